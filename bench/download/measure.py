#!/usr/bin/env python3
"""Times the download tools against the benchmark nginx and prints a table.

measure.py PORT SOURCE-FILE OUT-DIR TAVELO-DOWNLOAD RUNS

SOURCE-FILE is the 200 MiB file; limit_1m.bin and limit_20m.bin beside it are
the files of the speed-limit runs.
"""
import os
import statistics
import subprocess
import sys
import time

port, source, out_dir, tavelo, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
www = os.path.dirname(source)
out = os.path.join(out_dir, "out.bin")
OURS = "tavelo-download --connections 5"


def tools(url):
    return [
        ("curl", ["curl", "-s", "-o", out, url]),
        ("aria2c -x5 -s5", ["aria2c", "-q", "-x5", "-s5", "--allow-overwrite=true",
                            "--file-allocation=none", "-d", out_dir, "-o", "out.bin", url]),
        ("axel -n 5", ["axel", "-q", "-n", "5", "-o", out, url]),
        (OURS, [tavelo, url, out, "--connections", "5"]),
        # The CLI's default, beside curl's one connection.
        ("tavelo-download --connections 1", [tavelo, url, out, "--connections", "1"]),
    ]


def same_as(path, original):
    if os.path.getsize(path) != os.path.getsize(original):
        return False
    with open(path, "rb") as a, open(original, "rb") as b:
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


def timed(command, original):
    clean()
    began = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - began
    if result.returncode != 0 or not same_as(out, original):
        sys.exit("failed: %s\n%s" % (" ".join(command), result.stderr.decode(errors="replace")))
    return elapsed


def spread(times):
    return min(times), statistics.median(times), max(times)


def table(title, url):
    """One row per tool: min, median and worst of the runs, the tools taking
    turns run by run so that a slow spell of the machine hits them alike."""
    times = {label: [] for label, _ in tools(url)}
    for _ in range(runs):
        for label, command in tools(url):
            times[label].append(timed(command, source))
    rows = ["### " + title, "",
            "| tool | min s | median s | worst s | median vs curl |",
            "|---|---|---|---|---|"]
    curl = statistics.median(times["curl"])
    for label, values in times.items():
        low, mid, high = spread(values)
        rows.append("| %s | %.3f | %.3f | %.3f | %.2f |" % (label, low, mid, high, mid / curl))
    rows += ["", "%s, every run (s): %s" % (OURS, " ".join("%.3f" % t for t in times[OURS]))]
    return rows, times


def limit_runs(url, original, limit, connections):
    size = os.path.getsize(original)
    rates = []
    for _ in range(runs):
        elapsed = timed([tavelo, url, out, "--connections", str(connections), "--limit",
                         str(limit)], original)
        rates.append(size / elapsed)
    return rates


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
name = os.path.basename(source)
lines = ["## %d MiB from nginx on 127.0.0.1 into tmpfs, %d runs each" %
         (os.path.getsize(source) >> 20, runs), ""]
rows, uncapped = table("uncapped", "%s/%s" % (base, name))
lines += rows + [""]
rows, capped = table("limit_rate 20m per connection (ideal 2.0 s for 5 connections)",
                     "%s/capped/%s" % (base, name))
lines += rows + [""]

lines += ["## Speed limit (`--limit`), whole task: file size / wall time of the process", "",
          "| limit | file | connections | min rate | median rate | worst rate | worst off |",
          "|---|---|---|---|---|---|---|"]
limit_ok = True
for limit, file_name in ((100000, "limit_1m.bin"), (10000000, "limit_20m.bin")):
    original = os.path.join(www, file_name)
    for connections in (1, 5):
        rates = limit_runs("%s/%s" % (base, file_name), original, limit, connections)
        worst = max(rates, key=lambda r: abs(r - limit))
        off = (worst - limit) / limit * 100
        limit_ok = limit_ok and abs(off) <= 5
        lines.append("| %d B/s | %d KiB | %d | %.0f | %.0f | %.0f | %+.1f %% |" % (
            limit, os.path.getsize(original) >> 10, connections, min(rates),
            statistics.median(rates), max(rates), off))
lines.append("")

peak = max(peak_anonymous_kib("%s/%s" % (base, name)) for _ in range(3))
ours_uncapped = statistics.median(uncapped[OURS])
curl_uncapped = statistics.median(uncapped["curl"])
capped_median = statistics.median(capped[OURS])
capped_worst = max(capped[OURS])
yes = lambda ok: "yes" if ok else "no"
lines += [
    "tavelo-download peak anonymous memory (RssAnon, largest of 3 runs): %.1f MiB" % (peak / 1024),
    "",
    "| target | measured | met |",
    "|---|---|---|",
    "| uncapped median at most curl's | %.2f x curl's median (%.3f s vs %.3f s) | %s |"
    % (ours_uncapped / curl_uncapped, ours_uncapped, curl_uncapped,
       yes(ours_uncapped <= curl_uncapped)),
    "| limit_rate 20m: median at most 2.1 s | %.3f s | %s |"
    % (capped_median, yes(capped_median <= 2.1)),
    "| limit_rate 20m: worst at most 2.2 s | %.3f s | %s |"
    % (capped_worst, yes(capped_worst <= 2.2)),
    "| speed limit within 5 %% in every run | see the table above | %s |" % yes(limit_ok),
    "| anonymous memory under 8 MB | %.1f MiB | %s |"
    % (peak / 1024, yes(peak * 1024 < 8_000_000)),
]
clean()
print("\n".join(lines))
