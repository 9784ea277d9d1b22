#!/usr/bin/env python3
"""A plain file service on 127.0.0.1 that times each fetch from its own side.

For every connection it writes one line to the log: the path, the time the
request's first byte arrived and the time the client closed the connection
after the whole reply (monotonic seconds). The reply is HTTP/1.0 with a
Content-Length, sent at once, and the server closes its sending side after
it, so the client's close comes once it has read the last byte.

Usage: fetch_timing_server.py PORT DIR LOG
"""
import os
import socket
import sys
import threading
import time


def answer(conn, root, log, lock):
    with conn:
        request = b""
        first = None
        while b"\r\n\r\n" not in request and len(request) < 65536:
            piece = conn.recv(4096)
            if not piece:
                return
            if first is None:
                first = time.monotonic()
            request += piece
        path = request.split(b" ", 2)[1].decode("latin-1").split("?")[0]
        name = os.path.join(root, os.path.basename(path))
        try:
            with open(name, "rb") as f:
                body = f.read()
            head = b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n"
        except OSError:
            body = b"not found"
            head = b"HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n"
        head += b"Content-Length: %d\r\nConnection: close\r\n\r\n" % len(body)
        conn.sendall(head + body)
        conn.shutdown(socket.SHUT_WR)
        conn.settimeout(30)
        try:
            while conn.recv(65536):
                pass
        except OSError:
            pass
        closed = time.monotonic()
        with lock:
            log.write(f"{path}\t{first:.6f}\t{closed:.6f}\n")
            log.flush()


def main():
    port, root, log_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(64)
    lock = threading.Lock()
    with open(log_path, "a", encoding="utf-8") as log:
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=answer, args=(conn, root, log, lock), daemon=True).start()


if __name__ == "__main__":
    main()
