#!/usr/bin/env python3
"""tavelo-download --verbose writes the engine's log to standard error: each
request's line and range, each retry and the failure with its reason, never
the whole header block or a password; without it only the failure message is
printed.

cli_verbose_test.py TAVELO-DOWNLOAD PORT-FILE OUT-DIR
"""
import os
import re
import subprocess
import sys

PASSWORD = "s3cret-Pw"
LINE = re.compile(r"^\d\d:\d\d:\d\d\.\d\d\d download: ")


def run(tool, args, local):
    if os.path.exists(local):
        os.remove(local)
    done = subprocess.run([tool] + args, capture_output=True, timeout=30)
    left = os.path.exists(local)
    if left:
        os.remove(local)
    return done.returncode, done.stderr.decode(errors="replace"), left


def main():
    tool, port_file, out_dir = sys.argv[1:4]
    with open(port_file) as f:
        port = f.read().strip()
    failures = []
    local = os.path.join(out_dir, "cli_verbose.bin")
    # 503 with Retry-After: 1 on every reply: five tries, a second apart.
    address = "http://127.0.0.1:%s/error503/random_100000.bin" % port
    served = "/error503/random_100000.bin"
    failed = "tavelo-download: failed: status 503 from the server"

    code, quiet, left = run(tool, [address, local, "--connections", "2"], local)
    if code != 1 or left:
        failures.append("quiet: exit %d, file left: %s" % (code, left))
    if quiet.strip() != failed:
        failures.append("quiet: says %r, not only %r" % (quiet.strip(), failed))

    code, loud, left = run(tool, [address, local, "--verbose", "--connections", "2"], local)
    lines = loud.splitlines()
    logged = [l for l in lines if LINE.match(l)]
    if code != 1 or left:
        failures.append("verbose: exit %d, file left: %s" % (code, left))
    if not lines or lines[-1] != failed:
        failures.append("verbose: the last line is not %r" % failed)
    if len(logged) != len(lines) - 1:
        failures.append("verbose: lines that are neither log lines nor the failure: %r"
                        % [l for l in lines[:-1] if not LINE.match(l)])
    requests = [l for l in logged if "request: GET %s HTTP/1.1" % served in l]
    if len(requests) != 5:  # the first request and four more after Retry-After
        failures.append("verbose: %d request lines, not 5" % len(requests))
    if not all(", Range: bytes=0-" in l for l in requests):
        failures.append("verbose: a request line without its range: %r" % requests)
    if not any("retry 1 of 4 in 1000 ms after: status 503 from the server" in l for l in logged):
        failures.append("verbose: no retry after the 503 logged")
    if not any("the task ended: failed: status 503 from the server" in l for l in logged):
        failures.append("verbose: the failure's reason is not logged")
    for header in ("Host:", "Referer:", "User-Agent:", "Retry-After:", "<html"):
        if header in loud:
            failures.append("verbose: %r is logged: more than the request line" % header)

    # Every range begins 2.5 s late, past the 2 s a kept-alive socket's reply
    # is first awaited. The first connection sends the rest of its part ahead
    # during its first reply, and that request may be said to go unanswered;
    # the other connections ask on new sockets, and none of those requests is
    # taken for one sent ahead, given up and asked again with the same range.
    late_address = "http://127.0.0.1:%s/lateranges2500/random_1m.bin" % port
    code, late, left = run(tool, [late_address, local, "--verbose", "--connections", "5"], local)
    if code != 0:
        failures.append("late ranges: exit %d" % code)
    ranges = re.findall(r"request: GET /lateranges2500/\S+ HTTP/1.1, Range: (bytes=\d+-\d*)", late)
    # The first request, one per other connection, a few for the first part.
    if len(ranges) > 10:
        failures.append("late ranges: %d requests, more than 10" % len(ranges))
    asked_again = sorted(r for r in set(ranges) if ranges.count(r) > 1)
    if asked_again:
        failures.append("late ranges: asked again with the same range: %r" % asked_again)

    # An address with a password never reaches the log.
    code, refused, _ = run(tool, ["http://u:%s@127.0.0.1:%s/normal/small_5000.bin"
                                  % (PASSWORD, port), local, "--verbose"], local)
    if PASSWORD in refused:
        failures.append("verbose: the password is shown")

    for line in failures:
        print(line)
    print("quiet run said: %s" % quiet.strip())
    print("verbose run said:\n%s" % loud)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
