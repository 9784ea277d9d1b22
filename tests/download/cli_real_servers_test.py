#!/usr/bin/env python3
"""tavelo-download against real servers that behave badly in their own ways,
each started here on free loopback ports: nginx with a request-rate limit
(limit_req 10 r/s: 503 without Retry-After, or 429 with Retry-After: 1) and
with keepalive_requests 3 (it closes kept-alive connections after three
requests), a static server made with npm's `send` for an empty file, and
Python's http.server (HTTP/1.0, no ranges). Each row checks the file, the
outcome, the requests the server saw and the time.

cli_real_servers_test.py TAVELO-DOWNLOAD WORK-DIR NPM-DIR [SERVER...]
"""
import hashlib
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SEND_VERSION = "1.2.1"
MIB = 1 << 20

NGINX_CONF = """user root;
worker_processes 1;
daemon off;
pid {work}/nginx.pid;
error_log {work}/nginx-error.log warn;
events {{ worker_connections 256; }}
http {{
    log_format rows '$server_port $status $bytes_sent "$request" "$http_range"';
    access_log {work}/nginx-access.log rows;
    client_body_temp_path {work}/tmp;
    proxy_temp_path {work}/tmp;
    fastcgi_temp_path {work}/tmp;
    uwsgi_temp_path {work}/tmp;
    scgi_temp_path {work}/tmp;
    sendfile on;
    default_type application/octet-stream;
    limit_req_zone $binary_remote_addr zone=busy:1m rate=10r/s;
    limit_req_zone $binary_remote_addr zone=toomany:1m rate=10r/s;
    server {{
        listen 127.0.0.1:{rate503};
        root {work}/www;
        limit_req zone=busy;
    }}
    server {{
        listen 127.0.0.1:{rate429};
        root {work}/www;
        limit_req zone=toomany;
        limit_req_status 429;
        add_header Retry-After 1 always;
    }}
    server {{
        listen 127.0.0.1:{closing};
        root {work}/www;
        keepalive_requests 3;
    }}
}}
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process, what):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError("%s ended at start (exit %d)" % (what, process.returncode))
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("%s does not listen on %d" % (what, port))


def wait_for_file(path, process, what):
    deadline = time.monotonic() + 10
    while not os.path.exists(path):
        if process.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError("%s did not start" % what)
        time.sleep(0.05)
    with open(path) as f:
        return int(f.read())


def send_module(npm_dir):
    """The send package in npm_dir, installed there when missing (as
    scripts/install-deps.sh does); None when npm cannot have it."""
    modules = os.path.join(os.path.abspath(npm_dir), "node_modules")
    installed = os.path.join(modules, "send", "package.json")
    if not os.path.isfile(installed) and shutil.which("npm"):
        os.makedirs(npm_dir, exist_ok=True)
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--prefix", npm_dir,
                        "send@" + SEND_VERSION], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
    return modules if os.path.isfile(installed) and shutil.which("node") else None


class Servers:
    def __init__(self, work, npm_dir):
        self.work = work
        self.processes = []
        try:
            self.start_all(npm_dir)
        except BaseException:
            self.stop()  # none of the servers started so far is left running
            raise

    def start_all(self, npm_dir):
        work = self.work
        www = os.path.join(work, "www")
        os.makedirs(www, exist_ok=True)
        os.makedirs(os.path.join(work, "tmp"), exist_ok=True)
        generator = __import__("random").Random(20270103)
        self.files = {"big.bin": generator.randbytes(16 * MIB),
                      "one.bin": generator.randbytes(MIB), "empty.bin": b""}
        for name, data in self.files.items():
            with open(os.path.join(www, name), "wb") as f:
                f.write(data)
        self.ports = {"rate503": free_port(), "rate429": free_port(), "closing": free_port()}
        with open(os.path.join(work, "nginx.conf"), "w") as f:
            f.write(NGINX_CONF.format(work=work, **self.ports))
        self.start(["nginx", "-p", work, "-c", os.path.join(work, "nginx.conf"),
                    "-e", os.path.join(work, "nginx-error.log")], "nginx")
        for name in self.ports:
            wait_for_port(self.ports[name], self.processes[-1], "nginx")

        self.send_log = os.path.join(work, "send.log")
        port_file = os.path.join(work, "send.port")
        modules = send_module(npm_dir)
        if modules is not None:
            self.start(["node", os.path.join(HERE, "send_server.js"), modules, www, port_file,
                        self.send_log], "node")
            self.ports["send"] = wait_for_file(port_file, self.processes[-1], "the send server")

        self.python_log = os.path.join(work, "python.log")
        self.ports["python"] = free_port()
        log = open(self.python_log, "w")
        self.start([sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory",
                    www, str(self.ports["python"])], "http.server", stderr=log)
        wait_for_port(self.ports["python"], self.processes[-1], "http.server")

    def start(self, args, what, stderr=subprocess.DEVNULL):
        self.processes.append(subprocess.Popen(args, stdin=subprocess.DEVNULL,
                                               stdout=subprocess.DEVNULL, stderr=stderr))

    def stop(self):
        for process in self.processes:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for process in self.processes:
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def requests(self, server, path):
        """Requests for path that the server logged, as (status or None,
        range) pairs."""
        if server in ("rate503", "rate429", "closing"):
            seen = []
            port = str(self.ports[server])
            # nginx writes its log lines as each request ends.
            with open(os.path.join(self.work, "nginx-access.log")) as f:
                for line in f:
                    match = re.match(r'(\d+) (\d+) \d+ "GET (\S+) [^"]*" "([^"]*)"', line)
                    if match and match.group(1) == port and match.group(3).startswith(path):
                        seen.append((int(match.group(2)), match.group(4)))
            return seen
        log = self.send_log if server == "send" else self.python_log
        with open(log, errors="replace") as f:
            return [(None, line) for line in f if ("GET " + path) in line]


def main():
    tool, work, npm_dir = sys.argv[1:4]
    only = set(sys.argv[4:])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    servers = Servers(work, npm_dir)
    # (row, server, file, connections, extra arguments, exit code,
    #  most requests, longest time in s)
    rows = [
        ("limit_req 10 r/s, 503 without Retry-After", "rate503", "big.bin", 5, [], 0, 20, 5),
        ("limit_req 10 r/s, 429 with Retry-After: 1", "rate429", "big.bin", 5, [], 0, 20, 5),
        ("keepalive_requests 3", "closing", "big.bin", 5, [], 0, 40, 5),
        ("an empty file from send", "send", "empty.bin", 5, [], 0, 2, 5),
        ("a file from send", "send", "one.bin", 5, [], 0, 12, 5),
        ("HTTP/1.0 without ranges from http.server", "python", "one.bin", 5, [], 0, 2, 5),
    ]
    failures = []
    try:
        for i, (row, server, name, connections, extra, code, most, longest) in enumerate(rows):
            if only and server not in only:
                continue
            if server not in servers.ports:
                print("%s: skipped, npm's send is not installed (no registry reachable)" % row)
                continue
            path = "/%s?row=%d" % (name, i)
            address = "http://127.0.0.1:%d%s" % (servers.ports[server], path)
            local = os.path.join(work, "got-%d.bin" % i)
            began = time.monotonic()
            try:
                done = subprocess.run([tool, address, local, "--connections", str(connections)]
                                      + extra, capture_output=True, timeout=longest + 30)
            except subprocess.TimeoutExpired:
                failures.append("%s: still running after %d s" % (row, longest + 30))
                continue
            took = time.monotonic() - began
            time.sleep(0.2)  # nginx logs a request when it ends
            seen = servers.requests(server, path)
            stderr = done.stderr.decode(errors="replace").strip()
            statuses = sorted(set(s for s, _ in seen if s is not None))
            print("%s: exit %d after %.2f s, %d requests%s %s" % (
                row, done.returncode, took, len(seen),
                " (statuses %s)" % statuses if statuses else "", stderr))
            if done.returncode != code:
                failures.append("%s: exit %d, not %d (%s)" % (row, done.returncode, code, stderr))
            elif code == 0:
                data = open(local, "rb").read() if os.path.exists(local) else None
                if data is None or hashlib.sha256(data).digest() != hashlib.sha256(
                        servers.files[name]).digest():
                    failures.append("%s: the file is not the server's (%s bytes)" % (
                        row, None if data is None else len(data)))
            if len(seen) > most:
                failures.append("%s: %d requests, more than %d" % (row, len(seen), most))
            if took > longest:
                failures.append("%s: %.2f s, more than %d s" % (row, took, longest))
            if os.path.exists(local):
                os.remove(local)
    finally:
        servers.stop()
    for line in failures:
        print("FAIL: " + line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
