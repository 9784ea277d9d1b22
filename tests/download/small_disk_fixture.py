#!/usr/bin/env python3
"""Mounts or unmounts a small tmpfs for the full-disk test.

  small_disk_fixture.py start DIR   mounts 256 KiB of tmpfs on DIR and writes
                                    DIR/mounted; where mount is not allowed it
                                    says so and leaves DIR without the marker
  small_disk_fixture.py stop DIR    unmounts DIR
"""
import os
import subprocess
import sys


def unmount(path):
    while os.path.ismount(path):
        if subprocess.run(["umount", path], stderr=subprocess.DEVNULL).returncode != 0:
            break


def main():
    action, path = sys.argv[1], sys.argv[2]
    unmount(path)
    if action == "stop":
        return 0
    os.makedirs(path, exist_ok=True)
    marker = os.path.join(path, "mounted")
    if os.path.exists(marker):
        os.remove(marker)
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0777", "tmpfs", path],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if result.returncode != 0:
        print("no small disk: mount is not allowed here (%s)" %
              result.stderr.decode(errors="replace").strip())
        return 0
    with open(marker, "w") as f:
        f.write("tmpfs of 256 KiB\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
