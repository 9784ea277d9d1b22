#!/usr/bin/env python3
"""Starts or stops the fault server for CTest.

  fault_server_fixture.py start --root DIR --port-file FILE --log FILE
      fills DIR with the fixed files, starts the server in the background,
      waits until it listens and keeps its process id in FILE.pid
  fault_server_fixture.py stop --port-file FILE
      ends the server started with that port file
"""
import argparse
import os
import random
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def fixed_files(root):
    os.makedirs(root, exist_ok=True)
    generator = random.Random(20240122)
    files = {
        "random_1m.bin": generator.randbytes(1 << 20),
        "random_100000.bin": generator.randbytes(100000),
        "small_5000.bin": generator.randbytes(5000),
        "hello.txt": b"hello from the fault server\r\n",
    }
    for name, data in files.items():
        path = os.path.join(root, name)
        if not os.path.exists(path) or os.path.getsize(path) != len(data):
            with open(path, "wb") as f:
                f.write(data)


def stop(port_file):
    pid_file = port_file + ".pid"
    try:
        with open(pid_file) as f:
            pid = int(f.read().strip())
        os.kill(pid, signal.SIGTERM)
    except (OSError, ValueError):
        pass
    for path in (pid_file, port_file):
        try:
            os.remove(path)
        except OSError:
            pass


def start(root, port_file, log):
    stop(port_file)
    fixed_files(root)
    open(log, "wb").close()
    server = subprocess.Popen(
        [sys.executable, os.path.join(HERE, "fault_server.py"), "--root", root,
         "--port-file", port_file, "--log", log],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True)
    with open(port_file + ".pid", "w") as f:
        f.write(str(server.pid))
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if os.path.exists(port_file):
            return 0
        if server.poll() is not None:
            break
        time.sleep(0.02)
    print("fault server did not start", file=sys.stderr)
    return 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=["start", "stop"])
    parser.add_argument("--root")
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log")
    args = parser.parse_args()
    if args.action == "start":
        return start(args.root, args.port_file, args.log)
    stop(args.port_file)
    return 0


if __name__ == "__main__":
    sys.exit(main())
