"""The floor of the app installs in bench/run-state-change: the same archives fetched and unpacked one
after the other in one process with Python's own library, each written file synced as the shell syncs
it, each app folder unpacked beside its place and renamed into it. Prints the milliseconds taken.

Usage: install_floor.py APPS_URI VERSION FOLDER APP_ID...
"""
import os
import sys
import time
import urllib.request
import zipfile


def write_synced(path, data):
    with open(path, "wb") as file:
        file.write(data)
        file.flush()
        os.fsync(file.fileno())


def install(apps_uri, version, folder, app_id):
    archive = os.path.join(folder, f"{app_id}-{version}.zip")
    with urllib.request.urlopen(f"{apps_uri}/{app_id}/{version}.zip") as answer:
        write_synced(archive, answer.read())
    unpacked = os.path.join(folder, f"{app_id}.unpacking")
    with zipfile.ZipFile(archive) as entries:
        for entry in entries.infolist():
            target = os.path.join(unpacked, entry.filename)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if not entry.is_dir():
                write_synced(target, entries.read(entry))
    os.rename(unpacked, os.path.join(folder, app_id))


def main():
    apps_uri, version, folder, *app_ids = sys.argv[1:]
    started = time.perf_counter()
    for app_id in app_ids:
        install(apps_uri, version, folder, app_id)
    print(f"{(time.perf_counter() - started) * 1000:.3f}")


main()
