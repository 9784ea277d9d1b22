#!/usr/bin/env python3
"""tavelo-download says why a download failed, leaves no file, and never
shows a password from the address.

cli_messages_test.py TAVELO-DOWNLOAD PORT-FILE OUT-DIR SMALL-DISK
"""
import os
import subprocess
import sys
import time

PASSWORD = "s3cret-Pw"


def main():
    tool, port_file, out_dir, small_disk = sys.argv[1:5]
    with open(port_file) as f:
        port = f.read().strip()
    base = "http://127.0.0.1:%s" % port
    disk_mounted = os.path.exists(os.path.join(small_disk, "mounted"))
    # (address, connections, exit code, what stderr says, longest time in s,
    #  local folder)
    cases = [
        (base + "/notfound/random_100000.bin", 5, 1,
         "tavelo-download: failed: status 404 from the server", 5, out_dir),
        # Retry-After: 1 on every reply, waited for five times.
        (base + "/error503/random_100000.bin", 5, 1,
         "tavelo-download: failed: status 503 from the server", 8, out_dir),
        (base + "/changed/random_1m.bin", 5, 1,
         "tavelo-download: failed: file changed on the server", 5, out_dir),
        (base + "/redirectloop/random_100000.bin", 1, 1,
         "tavelo-download: failed: too many redirects", 5, out_dir),
        (base + "/junk/random_100000.bin", 1, 1,
         "tavelo-download: failed: not an HTTP reply", 5, out_dir),
        (base + "/nolength/random_100000.bin", 1, 1,
         "tavelo-download: failed: the server did not give the file's size", 5, out_dir),
        ("http://nosuch.invalid/x.bin", 1, 1, "tavelo-download: failed: name ", 10, out_dir),
        ("http://user:%s@127.0.0.1:%s/normal/small_5000.bin" % (PASSWORD, port), 1, 1,
         "tavelo-download: cannot start: an address with user information", 2, out_dir),
        (base + "/interim103/random_100000.bin#x", 5, 0, "", 5, out_dir),
    ]
    if disk_mounted:
        cases.append((base + "/normal/random_1m.bin", 5, 1, "tavelo-download: failed: disk full",
                      5, small_disk))
    else:
        print("no small tmpfs at %s: the disk-full case is left out" % small_disk)
    failures = []
    failed_cases = set()
    for i, (address, connections, code, says, limit, folder) in enumerate(cases):
        shown = address.replace(PASSWORD, "***")
        local = os.path.join(folder, "cli_message_%d.bin" % i)
        if os.path.exists(local):
            os.remove(local)
        began = time.monotonic()
        try:
            done = subprocess.run([tool, address, local, "--connections", str(connections)],
                                  capture_output=True, timeout=limit + 5)
        except subprocess.TimeoutExpired:
            failures.append("%s: still running after %d s" % (shown, limit + 5))
            continue
        took = time.monotonic() - began
        stderr = done.stderr.decode(errors="replace")
        stdout = done.stdout.decode(errors="replace")
        if done.returncode != code:
            failures.append("%s: exit code %d, not %d (%s)" % (shown, done.returncode, code,
                                                               stderr.strip()))
        if says and not stderr.startswith(says):
            failures.append("%s: says %r, not %r..." % (shown, stderr.strip(), says))
        if took > limit:
            failures.append("%s: took %.1f s, more than %d s" % (shown, took, limit))
        if PASSWORD in stderr or PASSWORD in stdout:
            failures.append("%s: the password is shown" % shown)
        if code != 0 and os.path.exists(local):
            failures.append("%s: a file is left (%d bytes)" % (shown, os.path.getsize(local)))
        if os.path.exists(local):
            os.remove(local)
        if failures and failures[-1].startswith(shown):
            failed_cases.add(i)
        print("%s: exit %d after %.2f s: %s" % (shown, done.returncode, took, stderr.strip()))
    for line in failures:
        print(line)
    print("%d of %d cases as expected" % (len(cases) - len(failed_cases), len(cases)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
