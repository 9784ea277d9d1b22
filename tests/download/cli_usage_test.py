#!/usr/bin/env python3
"""tavelo-download as a command-line tool: --help lists every option with its
default, a bad argument says what is wrong and exits 2 without a request, a
terminal gets a progress line at most four times a second (nothing on a pipe
or with --quiet), and --tries / --retry-wait bound the attempts.

cli_usage_test.py TAVELO-DOWNLOAD PORT-FILE OUT-DIR SERVER-LOG
"""
import os
import pty
import re
import socket
import subprocess
import sys
import threading
import time

OPTIONS = {"--connections": "[1]", "--limit": "[0]", "--tries": "[5]", "--retry-wait": "[5]",
           "--quiet": "[off]", "--verbose": "[off]", "--help": ""}
PROGRESS = re.compile(r"^\d+(\.\d)? (B|KiB|MiB)( of 1\.0 MiB  \d+%)?  \d+(\.\d)? (B|KiB|MiB)/s  "
                      r"(\d+:\d\d|--:--) left  \d+ connections?$")


def requests_for(log_path, path):
    try:
        with open(log_path, "rb") as f:
            return f.read().count(b"GET " + path.encode() + b" ")
    except OSError:
        return 0


def run_on_terminal(args):
    """Runs with stderr on a pseudo-terminal; (exit code, [(time, text)] as
    read from the terminal, seconds)."""
    master, slave = pty.openpty()
    chunks = []

    def read():
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:
                return
            if not data:
                return
            chunks.append((time.monotonic(), data.decode(errors="replace")))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    began = time.monotonic()
    done = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=slave,
                          timeout=60)
    took = time.monotonic() - began
    os.close(slave)
    reader.join(timeout=2)
    os.close(master)
    return done.returncode, chunks, took


def main():
    tool, port_file, out_dir, server_log = sys.argv[1:5]
    with open(port_file) as f:
        port = f.read().strip()
    failures = []

    done = subprocess.run([tool, "--help"], capture_output=True, timeout=10)
    usage = done.stdout.decode()
    if done.returncode != 0 or done.stderr:
        failures.append("--help: exit %d, stderr %r" % (done.returncode, done.stderr))
    for option, default in OPTIONS.items():
        line = next((l for l in usage.splitlines() if l.lstrip().startswith(option)
                     or l.lstrip().startswith("-h, " + option)), None)
        if line is None:
            failures.append("--help: no line for %s" % option)
            continue
        at = usage.index(line)
        entry = usage[at: usage.find("\n  -", at + 1)]
        if default and default not in entry:
            failures.append("--help: %s without its default %s: %r" % (option, default, entry))
    if any(len(l) > 79 for l in usage.splitlines()):
        failures.append("--help: lines wider than 79 columns")

    # Bad arguments: the message, exit code 2 and no request at all.
    local = os.path.join(out_dir, "cli_usage.bin")
    path = "/normal/cli_usage_never.bin"
    address = "http://127.0.0.1:%s%s" % (port, path)
    bad = [
        ([address, local, "--connections", "0"], "--connections 0: must be 1 to 64"),
        ([address, local, "--connections=65"], "--connections 65: must be 1 to 64"),
        (["--tries", "0", address, local], "--tries 0: must be 1 to 999"),
        ([address, local, "--retry-wait", "-1"], "--retry-wait -1: must be 0 to 3600"),
        ([address, local, "--limit", "10k"], "--limit 10k: must be 0 to "),
        ([address, local, "--limit"], "--limit: needs a value (BYTES)"),
        ([address, local, "--fast"], "--fast: unknown option"),
        ([address, local, "--quiet=yes"], "--quiet: takes no value"),
        ([address], "missing FILE"),
        ([], "missing URL and FILE"),
        ([address, local, "extra"], "extra: one URL and one FILE only"),
    ]
    for args, says in bad:
        done = subprocess.run([tool] + args, capture_output=True, timeout=10)
        stderr = done.stderr.decode(errors="replace")
        if done.returncode != 2 or not stderr.startswith("tavelo-download: " + says):
            failures.append("%r: exit %d, says %r, not %r" % (args, done.returncode, stderr,
                                                               says))
        if done.stdout or os.path.exists(local):
            failures.append("%r: printed %r or made the file" % (args, done.stdout))
    if requests_for(server_log, path) != 0:
        failures.append("a bad argument still sent a request")

    # On a terminal: the progress line, at most four times a second, erased
    # at the end. The slow mode takes about 1.3 s over two connections.
    path = "/slow/random_1m.bin"
    address = "http://127.0.0.1:%s%s" % (port, path)
    if os.path.exists(local):
        os.remove(local)
    code, chunks, took = run_on_terminal([tool, address, local, "--connections", "2"])
    text = "".join(c for _, c in chunks)
    lines = [d.replace("\x1b[K", "") for d in text.split("\r")]
    lines = [l for l in lines if l]
    print("terminal: exit %d after %.2f s, %d progress lines, last %r" % (
        code, took, len(lines), lines[-1] if lines else None))
    if code != 0 or os.path.getsize(local) != 1 << 20:
        failures.append("terminal: exit %d or an incomplete file" % code)
    if len(lines) < 2:
        failures.append("terminal: %d progress lines in %.2f s" % (len(lines), took))
    if len(lines) > took * 4 + 1:
        failures.append("terminal: %d progress lines in %.2f s, more than 4 a second"
                        % (len(lines), took))
    wrong = [l for l in lines if not PROGRESS.match(l)]
    if wrong:
        failures.append("terminal: lines that are not a progress line: %r" % wrong[:3])
    if not any("of 1.0 MiB  " in l and " 2 connections" in l for l in lines):
        failures.append("terminal: no line shows 2 connections at work")
    if not text.endswith("\r\x1b[K"):
        failures.append("terminal: the progress line is not erased at the end: %r"
                        % text[-40:])
    os.remove(local)

    # --quiet on a terminal, and a pipe: nothing on standard error.
    code, chunks, _ = run_on_terminal([tool, address, local, "--quiet"])
    if code != 0 or chunks:
        failures.append("--quiet: exit %d, the terminal got %r" % (code, chunks[:2]))
    os.remove(local)
    done = subprocess.run([tool, address, local, "--connections", "2"], capture_output=True,
                          timeout=30)
    if done.returncode != 0 or done.stderr:
        failures.append("pipe: exit %d, stderr %r" % (done.returncode, done.stderr[:80]))
    os.remove(local)

    # --tries and --retry-wait: a refused port, given up after the attempts.
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        refused = s.getsockname()[1]
    address = "http://127.0.0.1:%d/x.bin" % refused
    # One try takes no pause: well under the 5 s one (a loaded machine took
    # 1.0 s to start the ThreadSanitizer build and fail).
    for tries, wait, at_least, at_most in (("1", "5", 0.0, 2.5), ("3", "1", 1.8, 3.5)):
        began = time.monotonic()
        done = subprocess.run([tool, address, local, "--tries", tries, "--retry-wait", wait],
                              capture_output=True, timeout=30)
        took = time.monotonic() - began
        stderr = done.stderr.decode(errors="replace").strip()
        print("refused, --tries %s --retry-wait %s: exit %d after %.2f s: %s" % (
            tries, wait, done.returncode, took, stderr))
        if done.returncode != 1 or "connection refused" not in stderr:
            failures.append("--tries %s: exit %d, %r" % (tries, done.returncode, stderr))
        if not at_least <= took <= at_most:
            failures.append("--tries %s --retry-wait %s: %.2f s, not %.1f to %.1f s" % (
                tries, wait, took, at_least, at_most))

    for line in failures:
        print("FAIL: " + line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
