#!/usr/bin/env python3
"""tavelo-download stopped by SIGINT or SIGTERM ends the task and deletes the
file, as a stopped task does.

cli_signal_test.py TAVELO-DOWNLOAD PORT-FILE OUT-DIR
"""
import os
import signal
import subprocess
import sys
import time


def main():
    tool, port_file, out_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(port_file) as f:
        port = f.read().strip()
    url = "http://127.0.0.1:%s/slow/random_1m.bin" % port
    failures = []
    for sig in (signal.SIGINT, signal.SIGTERM):
        local = os.path.join(out_dir, "cli_signal_%d.bin" % sig)
        if os.path.exists(local):
            os.remove(local)
        process = subprocess.Popen([tool, url, local, "--connections", "2"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 10
        while not os.path.exists(local) and time.monotonic() < deadline:
            time.sleep(0.01)
        if not os.path.exists(local):
            process.kill()
            failures.append("%s: the file never appeared" % sig.name)
            continue
        time.sleep(0.3)  # well inside the 2.6 s the slow mode takes
        process.send_signal(sig)
        try:
            code = process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            failures.append("%s: still running 5 s after the signal" % sig.name)
            continue
        stderr = process.stderr.read().decode(errors="replace")
        if code != 128 + sig:
            failures.append("%s: exit code %d, not %d (%s)" % (sig.name, code, 128 + sig, stderr))
        if os.path.exists(local):
            failures.append("%s: the file is still there (%d bytes)" %
                            (sig.name, os.path.getsize(local)))
            os.remove(local)
    for line in failures:
        print(line)
    print("%d of 2 signals handled" % (2 - len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
