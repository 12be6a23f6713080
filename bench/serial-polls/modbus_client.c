/* The native peer: libmodbus reads 7 input registers from 4096 of unit 1 as often as it can.
 * Usage: modbus_client <serial device> <baud rate> <milliseconds>; prints the polls per second. */
#include <errno.h>
#include <modbus.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s <serial device> <baud rate> <milliseconds>\n", argv[0]);
    return 2;
  }
  modbus_t* bus = modbus_new_rtu(argv[1], atoi(argv[2]), 'N', 8, 1);
  if (!bus || modbus_set_slave(bus, 1) != 0 || modbus_connect(bus) != 0) {
    fprintf(stderr, "cannot open %s: %s\n", argv[1], modbus_strerror(errno));
    return 1;
  }
  modbus_set_response_timeout(bus, 1, 0);
  const double length = atof(argv[3]);
  uint16_t registers[7];
  long polls = 0;
  const double start = now_ms();
  while (now_ms() - start < length) {
    if (modbus_read_input_registers(bus, 4096, 7, registers) != 7) {
      fprintf(stderr, "poll failed: %s\n", modbus_strerror(errno));
      return 1;
    }
    polls++;
  }
  printf("%.1f\n", polls * 1000.0 / (now_ms() - start));
  modbus_close(bus);
  modbus_free(bus);
  return 0;
}
