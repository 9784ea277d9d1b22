#!/usr/bin/env python3
"""tavelo-download against name servers that fail: a name that does not exist
ends the task at once, a resolver that fails or stays silent within 10 s, and
SIGINT or SIGTERM during a lookup end the process within 1 s and delete the
file.

cli_lookup_test.py TAVELO-DOWNLOAD FAULT-SERVER SERVER-ROOT

It runs itself in new mount and network namespaces (root only; exit code 77,
"skipped", elsewhere): a loopback of its own, /etc/resolv.conf bound to one
that names a small name server on 127.0.0.1:53, which answers by the first
label of the name asked for:
  nxdomain   "no such name"
  servfail   "server failure" (the resolver may ask again later)
  silent     nothing, ever
  once       127.0.0.1 to the first question for an IPv4 address, nothing to
             later ones; no IPv6 address
  six        ::1 and no IPv4 address
  none       neither an IPv4 nor an IPv6 address
  dual       2001:db8::1, where every packet is dropped, and 127.0.0.1
and the fault server inside the namespace, for the "once" and "six" hosts.
"""
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
SILENT_V6 = "2001:db8::1"


class NameServer:
    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 53))
        self.questions = {}
        self.lock = threading.Lock()
        threading.Thread(target=self.serve, daemon=True).start()

    def count(self, label):
        with self.lock:
            return self.questions.get(label, 0)

    def serve(self):
        while True:
            query, peer = self.sock.recvfrom(512)
            if len(query) < 12:
                continue
            ident, flags = struct.unpack(">HH", query[:4])
            at, labels = 12, []
            while at < len(query) and query[at] != 0:
                labels.append(query[at + 1: at + 1 + query[at]].decode("ascii", "replace"))
                at += 1 + query[at]
            question = query[12: at + 5]
            qtype = struct.unpack(">H", query[at + 1: at + 3])[0] if at + 3 <= len(query) else 0
            label = labels[0] if labels else ""
            with self.lock:
                asked = self.questions.get(label, 0)
                self.questions[label] = asked + 1
                first_a = qtype == 1 and (label, 1) not in self.questions
                self.questions[(label, qtype)] = True
            recursion = flags & 0x0100
            no_data = struct.pack(">HHHHHH", ident, 0x8080 | recursion, 1, 0, 0, 0) + question
            if label == "nxdomain":
                reply = struct.pack(">HHHHHH", ident, 0x8083 | recursion, 1, 0, 0, 0) + question
            elif label == "servfail":
                reply = struct.pack(">HHHHHH", ident, 0x8082 | recursion, 1, 0, 0, 0) + question
            elif label == "once" and first_a:
                answer = struct.pack(">HHHIH", 0xC00C, 1, 1, 60, 4) + socket.inet_aton("127.0.0.1")
                reply = struct.pack(">HHHHHH", ident, 0x8080 | recursion, 1, 1, 0, 0) + question
                reply += answer
            elif label in ("six", "dual") and qtype == 28:
                where = "::1" if label == "six" else SILENT_V6
                address = socket.inet_pton(socket.AF_INET6, where)
                answer = struct.pack(">HHHIH", 0xC00C, 28, 1, 60, 16) + address
                reply = struct.pack(">HHHHHH", ident, 0x8080 | recursion, 1, 1, 0, 0) + question
                reply += answer
            elif label == "dual" and qtype == 1:
                answer = struct.pack(">HHHIH", 0xC00C, 1, 1, 60, 4) + socket.inet_aton("127.0.0.1")
                reply = struct.pack(">HHHHHH", ident, 0x8080 | recursion, 1, 1, 0, 0) + question
                reply += answer
            elif label == "none" or (label in ("once", "six") and qtype in (1, 28)):
                reply = no_data
            else:
                continue  # silent, and "once" after its first answer
            self.sock.sendto(reply, peer)


def enter_namespaces():
    if os.environ.get("TAVELO_LOOKUP_NAMESPACE") == "1":
        return True
    if os.geteuid() != 0:
        print("skipped: needs root for the name server's namespaces")
        sys.exit(SKIP)
    env = dict(os.environ, TAVELO_LOOKUP_NAMESPACE="1")
    try:
        done = subprocess.run(["unshare", "--mount", "--net", sys.executable] + sys.argv, env=env)
    except OSError as error:
        print("skipped: %s" % error)
        sys.exit(SKIP)
    sys.exit(done.returncode)


def prepare_namespace(work):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    resolv = os.path.join(work, "resolv.conf")
    with open(resolv, "w") as f:
        f.write("nameserver 127.0.0.1\n")
    subprocess.run(["mount", "--make-rprivate", "/"], check=True)
    subprocess.run(["mount", "--bind", resolv, "/etc/resolv.conf"], check=True)
    # An IPv6 address that swallows every packet sent to it, where nftables
    # is at hand.
    subprocess.run(["ip", "-6", "addr", "add", SILENT_V6 + "/128", "dev", "lo"], check=True)
    rules = ("add table inet silent\n"
             "add chain inet silent out { type filter hook output priority 0; }\n"
             "add rule inet silent out ip6 daddr %s drop\n" % SILENT_V6)
    try:
        return subprocess.run(["nft", "-f", "-"], input=rules.encode(),
                              capture_output=True).returncode == 0
    except OSError:
        return False


def start_fault_server(fault_server, root, work):
    port_file = os.path.join(work, "port")
    server = subprocess.Popen([sys.executable, fault_server, "--root", root,
                               "--port-file", port_file],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while not os.path.exists(port_file) and time.monotonic() < deadline:
        time.sleep(0.02)
    with open(port_file) as f:
        return server, f.read().strip()


# ThreadSanitizer waits a second at every exit for threads that still run,
# which is its own time, not the program's.
CHILD_ENV = dict(os.environ, TSAN_OPTIONS=(os.environ.get("TSAN_OPTIONS", "") +
                                           " atexit_sleep_ms=0").strip())


def run_to_end(tool, address, local, connections, limit):
    began = time.monotonic()
    try:
        done = subprocess.run([tool, address, local, "--connections", str(connections)],
                              capture_output=True, timeout=limit + 10, env=CHILD_ENV)
    except subprocess.TimeoutExpired:
        return None, "", limit + 10
    return done.returncode, done.stderr.decode(errors="replace"), time.monotonic() - began


def stop_during_lookup(tool, address, local, connections, sig, wait_for_file):
    process = subprocess.Popen([tool, address, local, "--connections", str(connections)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=CHILD_ENV)
    if wait_for_file:
        deadline = time.monotonic() + 10
        while not os.path.exists(local) and time.monotonic() < deadline:
            time.sleep(0.01)
        if not os.path.exists(local):
            process.kill()
            process.wait()
            return None, 0, "the file never appeared"
    time.sleep(0.5)  # the lookups are under way
    sent = time.monotonic()
    process.send_signal(sig)
    try:
        code = process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        process.kill()
        code = None
    return code, time.monotonic() - sent, process.stderr.read().decode(errors="replace")


def main():
    enter_namespaces()
    tool, fault_server, root = sys.argv[1:4]
    failures = []
    cases = 0
    with tempfile.TemporaryDirectory() as work:
        silent_v6 = prepare_namespace(work)
        names = NameServer()
        server, port = start_fault_server(fault_server, root, work)
        try:
            local = os.path.join(work, "out.bin")
            # (name, what stderr says, longest time in s, at least this many questions)
            for name, says, limit, asked in (
                    ("nxdomain.test", "tavelo-download: failed: name not resolved", 2, 1),
                    ("servfail.test", "tavelo-download: failed: name lookup failed", 10, 2),
                    ("silent.test", "tavelo-download: failed: name lookup failed", 10, 1),
                    ("none.test", "tavelo-download: failed: no IPv4 or IPv6 address", 2, 1)):
                cases += 1
                code, stderr, took = run_to_end(tool, "http://%s/x.bin" % name, local, 1, limit)
                label = name.split(".")[0]
                print("%s: exit %s after %.2f s, %d questions: %s" %
                      (name, code, took, names.count(label), stderr.strip()))
                if code != 1 or not stderr.startswith(says) or took > limit:
                    failures.append("%s: exit %s after %.1f s, %r (want 1 within %d s, %r)" %
                                    (name, code, took, stderr.strip(), limit, says))
                if names.count(label) < asked:
                    failures.append("%s: %d questions, not at least %d" %
                                    (name, names.count(label), asked))
            # A name with an IPv6 address only.
            cases += 1
            address = "http://six.test:%s/keepalive/random_1m.bin" % port
            code, stderr, took = run_to_end(tool, address, local, 5, 10)
            print("six.test: exit %s after %.2f s: %s" % (code, took, stderr.strip()))
            with open(os.path.join(root, "random_1m.bin"), "rb") as source:
                whole = source.read()
            if code != 0 or not os.path.exists(local) or open(local, "rb").read() != whole:
                failures.append("six.test: exit %s, %r (want 0 and the file)" %
                                (code, stderr.strip()))
            if os.path.exists(local):
                os.remove(local)
            # IPv6 first, on a path that drops it: IPv4 takes over after a
            # short wait, not after the whole connect time-out (20 s).
            if silent_v6:
                cases += 1
                address = "http://dual.test:%s/keepalive/random_1m.bin" % port
                code, stderr, took = run_to_end(tool, address, local, 5, 10)
                print("dual.test: exit %s after %.2f s: %s" % (code, took, stderr.strip()))
                if code != 0 or took > 10 or open(local, "rb").read() != whole:
                    failures.append("dual.test: exit %s after %.1f s, %r (want 0 within 10 s)" %
                                    (code, took, stderr.strip()))
                if os.path.exists(local):
                    os.remove(local)
            else:
                print("dual.test: skipped (no nftables to drop IPv6 packets)")
            # Stopped while every connection waits for the silent name server,
            # and while four of five do with the file already made.
            for sig in (signal.SIGINT, signal.SIGTERM):
                for address, connections, wait_for_file in (
                        ("http://silent.test/x.bin", 1, False),
                        ("http://once.test:%s/slow/random_1m.bin" % port, 5, True)):
                    cases += 1
                    names.questions.pop("once", None)
                    names.questions.pop(("once", 1), None)
                    if os.path.exists(local):
                        os.remove(local)
                    code, took, stderr = stop_during_lookup(tool, address, local, connections,
                                                            sig, wait_for_file)
                    what = "%s during %s" % (sig.name, address)
                    print("%s: exit %s %.3f s after the signal" % (what, code, took))
                    if code is None:
                        failures.append("%s: %s" % (what, stderr or "still running after 15 s"))
                    elif code != 128 + sig or took > 1.0:
                        failures.append("%s: exit %s after %.2f s (want %d within 1 s): %s" %
                                        (what, code, took, 128 + sig, stderr.strip()))
                    if os.path.exists(local):
                        failures.append("%s: the file is still there" % what)
                        os.remove(local)
        finally:
            server.terminate()
            server.wait()
            subprocess.run(["umount", "/etc/resolv.conf"])
    for line in failures:
        print(line)
    print("%d cases, %d failures" % (cases, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
