#!/usr/bin/env python3
"""Times the download tools against the benchmark nginx and prints a table.

measure.py PORT SOURCE-FILE OUT-DIR TAVELO-DOWNLOAD RUNS
"""
import os
import statistics
import subprocess
import sys
import threading
import time

port, source, out_dir, tavelo, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
name = os.path.basename(source)
size = os.path.getsize(source)
out = os.path.join(out_dir, "out.bin")


def tools(url):
    return [
        ("curl", ["curl", "-s", "-o", out, url]),
        ("aria2c -x5 -s5", ["aria2c", "-q", "-x5", "-s5", "--allow-overwrite=true",
                            "--file-allocation=none", "-d", out_dir, "-o", "out.bin", url]),
        ("axel -n 5", ["axel", "-q", "-n", "5", "-o", out, url]),
        ("tavelo-download --connections 5", [tavelo, url, out, "--connections", "5"]),
    ]


def same_as_source(path):
    if os.path.getsize(path) != size:
        return False
    with open(path, "rb") as a, open(source, "rb") as b:
        while True:
            x, y = a.read(1 << 22), b.read(1 << 22)
            if x != y:
                return False
            if not x:
                return True


def clean():
    for leftover in os.listdir(out_dir):
        if leftover.startswith("out.bin"):
            os.remove(os.path.join(out_dir, leftover))


def timed(command):
    clean()
    began = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - began
    if result.returncode != 0 or not same_as_source(out):
        sys.exit("failed: %s\n%s" % (" ".join(command), result.stderr.decode(errors="replace")))
    return elapsed


def table(title, url):
    medians = {}
    for label, command in tools(url):
        times = [timed(command) for _ in range(runs)]
        medians[label] = statistics.median(times)
    rows = ["### " + title, "",
            "| tool | median s (%d runs) | vs curl | vs tavelo-download |" % runs,
            "|---|---|---|---|"]
    ours = medians["tavelo-download --connections 5"]
    for label, median in medians.items():
        rows.append("| %s | %.3f | %.2f | %.2f |" % (label, median, median / medians["curl"],
                                                    median / ours))
    return rows, medians


def peak_anonymous_kib(url):
    clean()
    process = subprocess.Popen([tavelo, url, out, "--connections", "5"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    status = "/proc/%d/status" % process.pid
    while process.poll() is None:
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith("RssAnon:"):
                        peak = max(peak, int(line.split()[1]))
        except OSError:
            break
        time.sleep(0.001)
    return peak


base = "http://127.0.0.1:%s" % port
lines = ["## %d MiB from nginx on 127.0.0.1 into tmpfs" % (size >> 20), ""]
rows, uncapped = table("uncapped", "%s/%s" % (base, name))
lines += rows + [""]
rows, capped = table("limit_rate 20m per connection (ideal 2.0 s for 5 connections)",
                     "%s/capped/%s" % (base, name))
lines += rows + [""]
peak = max(peak_anonymous_kib("%s/%s" % (base, name)) for _ in range(3))
ours_uncapped = uncapped["tavelo-download --connections 5"]
ours_capped = capped["tavelo-download --connections 5"]
lines += [
    "tavelo-download peak anonymous memory (RssAnon, largest of 3 runs): %.1f MiB" % (peak / 1024),
    "",
    "| target | measured | met |",
    "|---|---|---|",
    "| uncapped at least as fast as curl | %.2f x curl's time | %s |"
    % (ours_uncapped / uncapped["curl"], "yes" if ours_uncapped <= uncapped["curl"] else "no"),
    "| capped within 5 %% of 2.0 s | %.3f s | %s |"
    % (ours_capped, "yes" if abs(ours_capped - 2.0) <= 0.1 else "no"),
    "| anonymous memory under 8 MB | %.1f MiB | %s |"
    % (peak / 1024, "yes" if peak * 1024 < 8_000_000 else "no"),
]
clean()
print("\n".join(lines))
