#!/usr/bin/env python3
"""Runs and tabulates the wide-area benchmark (bench/download/wan.sh).

wan_measure.py cell --cell ID --label TEXT --url URL --original FILE
    --out-dir DIR --tavelo PATH [--against PATH] --runs N --timeout S --rtt-ms MS
    --server-ns NAME --log ACCESS-LOG --results RESULTS.jsonl
  Runs every tool RUNS times against URL, the tools taking turns, from the
  client namespace it is started in; appends one JSON line per run. --against:
  another build of tavelo-download, measured as one more tool in the same
  turns (a change against its base, under the same load).
wan_measure.py table --results RESULTS.jsonl
  Prints the markdown tables.
"""
import argparse
import hashlib
import json
import math
import os
import re
import signal
import statistics
import subprocess
import sys
import threading
import time

OURS = "tavelo-download"
AGAINST = "tavelo-against"
PEERS = ("curl", "aria2c", "axel")
LABELS = {
    OURS: "tavelo-download --connections 5",
    AGAINST: "tavelo-download --connections 5, the --against build",
    "aria2c": "aria2c -x5 -s5 -k1M",
    "axel": "axel -n 5",
    "curl": "curl",
}
LOG_LINE = re.compile(r'^(\d+) (\d+) (\d+) (\d+) ([\d.]+) "([^"]*)" "([^"]*)"$')
RUN_TAG = re.compile(r"[?&]run=([^ &]+)")
RTT = re.compile(r"\brtt:([\d.]+)/")


def tools(args, url, out):
    against = [(AGAINST, [args.against, url, out, "--connections", "5"])] if args.against else []
    return [
        (OURS, [args.tavelo, url, out, "--connections", "5"]),
    ] + against + [
        ("aria2c", ["aria2c", "-q", "-x5", "-s5", "-k1M", "--allow-overwrite=true",
                    "--file-allocation=none", "-d", args.out_dir, "-o", "out.bin", url]),
        ("axel", ["axel", "-q", "-n", "5", "-o", out, url]),
        ("curl", ["curl", "-sS", "-f", "-o", out, url]),
    ]


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.file_digest(f, "sha256").hexdigest()


def clean(out_dir):
    for leftover in os.listdir(out_dir):
        os.remove(os.path.join(out_dir, leftover))


def server_sockets(namespace, extra):
    """ss output of the server's connections on port 80, TIME-WAIT left out."""
    return subprocess.run(
        ["ip", "netns", "exec", namespace, "ss", "-Htn"] + extra +
        ["state", "connected", "exclude", "time-wait", "( sport = :80 )"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout


def path_counters(namespace):
    """The server's TCP segments sent and retransmitted, and the packets its
    tap device could not hand to the hub (the emulated link's own losses)."""
    text = subprocess.run(
        ["ip", "netns", "exec", namespace, "sh", "-c",
         "cat /proc/net/snmp; echo tx_dropped $(cat /sys/class/net/*/statistics/tx_dropped)"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.splitlines()
    tcp = [line.split()[1:] for line in text if line.startswith("Tcp:")]
    fields = dict(zip(tcp[0], map(int, tcp[1])))
    dropped = [line.split()[1:] for line in text if line.startswith("tx_dropped")][0]
    return {"out_segs": fields["OutSegs"], "retrans": fields["RetransSegs"],
            "tap_drops": sum(map(int, dropped))}


def wait_quiet(args):
    """No run starts while the server still sends to the last one."""
    deadline = time.monotonic() + 30
    while server_sockets(args.server_ns, []).strip() and time.monotonic() < deadline:
        time.sleep(0.05)
    time.sleep(args.rtt_ms / 1000 + 0.1)


class RttSampler(threading.Thread):
    """The server's smoothed round trip of its connections, every 0.25 s."""

    def __init__(self, namespace):
        super().__init__(daemon=True)
        self.namespace, self.samples, self.done = namespace, [], threading.Event()

    def run(self):
        while not self.done.wait(0.25):
            self.samples += [float(v) for v in RTT.findall(server_sockets(self.namespace, ["-i"]))]

    def stop(self):
        self.done.set()
        self.join()
        return self.samples


def timed(args, command, out, original_size, original_sum):
    """(status, seconds or None, round-trip samples, path counters) of one run."""
    clean(args.out_dir)
    counted = path_counters(args.server_ns)
    sampler = RttSampler(args.server_ns)
    began = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               start_new_session=True)
    sampler.start()
    status, elapsed, err = "ok", None, b""
    try:
        _, err = process.communicate(timeout=args.timeout)
        elapsed = time.perf_counter() - began
    except subprocess.TimeoutExpired:
        status = "timeout"
    finally:
        # Also on a time-out or Ctrl-C: the tool's own session goes with it.
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        sampler.stop()
    after = path_counters(args.server_ns)
    counted = {key: after[key] - counted[key] for key in after}
    if process.returncode != 0 and status != "timeout":
        status = "exit %d: %s" % (process.returncode, err.decode(errors="replace").strip()[-200:])
    elif status == "ok" and (not os.path.exists(out) or os.path.getsize(out) != original_size):
        status = "wrong size"
    elif status == "ok" and sha256(out) != original_sum:
        status = "wrong bytes"
    return status, elapsed if status == "ok" else None, sampler.samples, counted


def server_bytes(log, tags):
    """Sum of $bytes_sent and number of requests for every run tag."""
    sent = {tag: [0, 0] for tag in tags}
    with open(log) as f:
        for line in f:
            fields = LOG_LINE.match(line.rstrip("\n"))
            tag = fields and RUN_TAG.search(fields.group(6))
            if tag and tag.group(1) in sent:
                sent[tag.group(1)][0] += int(fields.group(4))
                sent[tag.group(1)][1] += 1
    return sent


def cell(args):
    out = os.path.join(args.out_dir, "out.bin")
    size, digest = os.path.getsize(args.original), sha256(args.original)
    records = []
    for run in range(args.runs):
        order = tools(args, "", out)
        order = order[run % len(order):] + order[:run % len(order)]
        report = []
        for name, _ in order:
            tag = "%s.%d.%s" % (args.cell, run, name)
            command = dict(tools(args, "%s?run=%s" % (args.url, tag), out))[name]
            wait_quiet(args)
            status, elapsed, rtts, counted = timed(args, command, out, size, digest)
            records.append(dict(counted, cell=args.cell, label=args.label, tool=name, run=run,
                                tag=tag, status=status, seconds=elapsed, size=size, rtt_ms=rtts))
            report.append("%s %s" % (name, "%.2f s" % elapsed if status == "ok" else status))
        print("  run %d/%d: %s" % (run + 1, args.runs, ", ".join(report)), file=sys.stderr)
    wait_quiet(args)
    time.sleep(0.5)  # the last log lines of a killed run
    sent = server_bytes(args.log, [r["tag"] for r in records])
    with open(args.results, "a") as f:
        for r in records:
            r["bytes"], r["requests"] = sent[r["tag"]]
            f.write(json.dumps(r) + "\n")
    clean(args.out_dir)


def seconds(value):
    if value is None or math.isinf(value):
        return "—"
    return "%.3f" % value if value < 10 else "%.2f" % value


def ratio(a, b):
    return "—" if math.isinf(a) or math.isinf(b) else "%.2f" % (a / b)


def spread(runs):
    """min, median, worst; a failed or timed-out run counts as endless."""
    times = [r["seconds"] if r["status"] == "ok" else math.inf for r in runs]
    return min(times), statistics.median(times), max(times)


def failures(runs):
    bad = [r["status"] for r in runs if r["status"] != "ok"]
    return "%d/%d" % (len(runs) - len(bad), len(runs)) + (
        " (%s)" % ", ".join(sorted(set(bad))) if bad else "")


def table(args):
    with open(args.results) as f:
        records = [json.loads(line) for line in f]
    cells = []
    for r in records:
        if r["cell"] not in cells:
            cells.append(r["cell"])
    ours = (OURS,) + ((AGAINST,) if any(r["tool"] == AGAINST for r in records) else ())
    by = {(c, t): [r for r in records if r["cell"] == c and r["tool"] == t]
          for c in cells for t in ours + PEERS}
    label = {r["cell"]: r["label"] for r in records}
    times = lambda runs: " ".join(seconds(r["seconds"]) if r["status"] == "ok" else "t/o"
                                  if r["status"] == "timeout" else "fail" for r in runs)
    bytes_x = lambda runs: [r["bytes"] / r["size"] for r in runs]

    lines = ["### %s against the best peer of the same run" % LABELS[OURS], "",
             "Goal: median and worst at or below the best peer's median; server bytes at most "
             "1.03 × the file.", "",
             "| condition | tavelo min / median / worst s | best peer median s | median ratio | "
             "worst ratio | server bytes per run, tavelo / curl (× file, median) | goal met |",
             "|---|---|---|---|---|---|---|"]
    for c in cells:
        peers = sorted((spread(by[c, p])[1], p) for p in PEERS)
        best, best_name = peers[0]
        for t in ours:
            low, mid, high = spread(by[c, t])
            ours_bytes = statistics.median(bytes_x(by[c, t]))
            met = mid <= best and high <= best and max(bytes_x(by[c, t])) <= 1.03
            lines.append("| %s%s | %s / %s / %s | %s %s | %s | %s | %.3f / %.3f | %s |" % (
                label[c], " (the --against build)" if t == AGAINST else "", seconds(low),
                seconds(mid), seconds(high), best_name, seconds(best), ratio(mid, best),
                ratio(high, best), ours_bytes, statistics.median(bytes_x(by[c, "curl"])),
                "yes" if met else "no"))

    lines += ["", "### Every tool", "",
              "| condition | tool | min s | median s | worst s | good runs | server bytes per run "
              "(× file: median / max) | requests per run (median) | srtt under load ms "
              "(median / max) | segments the server retransmitted per run (median / max, median % of "
              "its segments) | every run s |",
              "|---|---|---|---|---|---|---|---|---|---|---|"]
    for c in cells:
        for t in ours + PEERS:
            runs = by[c, t]
            low, mid, high = spread(runs)
            rtts = [v for r in runs for v in r["rtt_ms"]]
            retrans = [r["retrans"] for r in runs]
            share = statistics.median(100 * r["retrans"] / max(r["out_segs"], 1) for r in runs)
            lines.append("| %s | %s | %s | %s | %s | %s | %.3f / %.3f | %g | %s | %g / %d, %.2f %% | %s |" % (
                label[c], LABELS[t], seconds(low), seconds(mid), seconds(high), failures(runs),
                statistics.median(bytes_x(runs)), max(bytes_x(runs)),
                statistics.median(r["requests"] for r in runs),
                "%.0f / %.0f" % (statistics.median(rtts), max(rtts)) if rtts else "—",
                statistics.median(retrans), max(retrans), share, times(runs)))
    print("\n".join(lines))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    c = sub.add_parser("cell")
    for name in ("cell", "label", "url", "original", "out-dir", "tavelo", "server-ns", "log",
                 "results"):
        c.add_argument("--" + name, required=True)
    c.add_argument("--against", default="")
    c.add_argument("--runs", type=int, required=True)
    c.add_argument("--timeout", type=float, required=True)
    c.add_argument("--rtt-ms", type=float, required=True)
    t = sub.add_parser("table")
    t.add_argument("--results", required=True)
    args = parser.parse_args()
    # A stopped bench takes the running tool with it (see timed).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    cell(args) if args.command == "cell" else table(args)


if __name__ == "__main__":
    main()
