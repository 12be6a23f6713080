"""A Modbus RTU slave (pymodbus) that serves the four Modbus device models' registers with known values.

Usage: /usr/bin/python3 tests/modbus/slave.py <serial device> <baud rate>

Units: 1 the gas detector (tarko.sp110x), 2 the water meter (jlmeter.lxsg), 3 the smoke alarm
(renke.rsyg), 4 the electricity meter (chint.dxsu666), 5 a unit whose registers start at 100, so
reading register 0 is an illegal data address. Prints "ready" once it serves, then one JSON line per
request: unit, function code, address, count, whether it was served, and the time.
"""
import asyncio
import json
import struct
import sys
import time

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server import StartAsyncSerialServer


def registers(packed):
    """Big-endian 16-bit registers holding the bytes, padded to a whole register."""
    if len(packed) % 2:
        packed += b"\0"
    return list(struct.unpack(f">{len(packed) // 2}H", packed))


# tarko.sp110x, input registers from 4096: 23.45 °C, 51.20 %RH, alarm level 1 (so it is polled
# every 3 s), gas 3 (CO) of value 125 at scale 1 (12.5 ppm), AD value 812, battery 90.
GAS = registers(struct.pack("<hHhBBhBHB", 2345, 5120, 0, 0b0100_0000, 3, 125, 1, 812, 90))
# jlmeter.lxsg, holding registers from 0: 123456 m³ as uint32.
WATER = registers(struct.pack(">I", 123456))
# renke.rsyg, holding register 0: no alarm.
SMOKE = [0]
# chint.dxsu666, holding registers 6-7: current ratio 20, voltage ratio 100; from 8198 nine float32:
# voltages, currents and powers of phases A, B, C.
METER_RATIOS = registers(struct.pack(">hh", 20, 100))
METER_VALUES = registers(struct.pack(">9f", 220.5, 221.0, 219.5, 1.5, 2.0, 2.5, 0.25, 0.5, 0.75))


class LoggedUnit(ModbusSlaveContext):
    """A unit that reports every request it validates."""

    def __init__(self, unit, **blocks):
        super().__init__(zero_mode=True, **blocks)
        self.unit = unit

    def validate(self, fc_as_hex, address, count=1):
        served = super().validate(fc_as_hex, address, count)
        record = {"unit": self.unit, "function": fc_as_hex, "address": address, "count": count, "served": served}
        print(json.dumps({**record, "at": time.time()}), flush=True)
        return served


def block(address, values):
    return ModbusSequentialDataBlock(address, values)


def units():
    empty = block(60000, [0])
    return {
        1: LoggedUnit(1, ir=block(4096, GAS), hr=empty, di=empty, co=empty),
        2: LoggedUnit(2, hr=block(0, WATER), ir=empty, di=empty, co=empty),
        3: LoggedUnit(3, hr=block(0, SMOKE), ir=empty, di=empty, co=empty),
        4: LoggedUnit(4, hr=block(6, METER_RATIOS + [0] * (8198 - 8) + METER_VALUES), ir=empty, di=empty, co=empty),
        5: LoggedUnit(5, hr=block(100, [1, 2]), ir=empty, di=empty, co=empty),
    }


async def serve(device, baud_rate):
    context = ModbusServerContext(slaves=units(), single=False)
    asyncio.get_running_loop().call_soon(lambda: print("ready", flush=True))
    await StartAsyncSerialServer(context, framer=ModbusRtuFramer, port=device, baudrate=baud_rate)


if __name__ == "__main__":
    asyncio.run(serve(sys.argv[1], int(sys.argv[2])))
