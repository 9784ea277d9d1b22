#!/usr/bin/env python3
"""Fault-injecting HTTP test server, for tests on 127.0.0.1 only.

Usage:
  python3 fault_server.py --root DIR --port-file FILE [--log FILE]

It binds 127.0.0.1 on a free port, writes the port number (decimal, no line
break) to FILE once it listens, and serves the files under DIR as
/<mode>/<file path>; the query string is ignored for the file lookup. A file
that does not exist (or a path with "..") gets 404 in every mode but stall.
A request target in absolute form (through a proxy) is served by its path.
Every reply carries "Connection: close" and the connection is closed after it.

--log FILE: each request's request line and all its header lines, raw as
received (CR LF included, through the empty line that ends them), followed by
one more "\n", appended and flushed at once; so a block ends with
"\r\n\r\n\n".

Modes:
  normal        200 with the whole file, or 206 with Content-Range for a Range
                request (bytes=N- or bytes=N-M; 416 when N is past the end);
                Content-Length always
  noranges      always 200 with the whole file
  notfound      404 with the body "<html><body>404 Not Found</body></html>"
  error502      502 with an HTML body
  error503      503 with an HTML body and Retry-After: 1
  nolength      200 without Content-Length: the body, then close
  redirect      302 with Location: /normal/<same file>
  redirectloop  302 with Location: itself
  bigheader     200 whose reply header is over 64 KiB long
  cut           the first two replies for a given file send half their body
                (as normal would) and close; later replies are whole
  stall         reads the request and never answers, until the client goes
                or 60 s have passed
  shiftrange    a Range request gets 206 whose Content-Range starts 100 bytes
                after the requested start, with the body from there; a
                request without Range gets 200 with the whole file
  slow          as normal, but the body goes out in pieces of 8192 bytes with
                20 ms pauses (1 MiB takes about 2.6 s over one connection)
  cutnoranges   always 200 with the whole file (Range ignored); the first reply
                for a given file sends half its body and closes
  chunked       200 with Transfer-Encoding: chunked, the body in chunk framing
  chunkedlength the same with a Content-Length of the file's size as well
  twolengths    as normal, with a second Content-Length line of half the value
  partialfirst  a request without Range gets 206 for the first half of the file
                (Content-Range bytes 0-(half-1)/size); Range requests as normal
  changed       a request without Range is served as normal; a Range request
                gets its range of another version of the file, 1000 bytes
                longer (the total in Content-Range says so)
  redirectcr    302 whose Location holds a bare CR and an injected header line
  redirectlf    302 whose Location line ends in a bare LF followed by an
                injected header line (LF ends a header line)
  redirectspace 302 whose Location holds a space
  redirectschemerel   302 with Location: //127.0.0.1:PORT/normal/<file>
  redirectrelative    302 with Location: ../normal/<file>
  redirectabsolute    302 with Location: http://127.0.0.1:PORT/normal/<file>#part
  redirecthttps 302 with Location: https://127.0.0.1:PORT/normal/<file>
  redirectuserinfo  302 with Location: http://u:p@127.0.0.1:PORT/normal/<file>
  redirectlong  302 with Location: /normal/<file>?sig= and 6000 more bytes (a
                signed link), so that its header is over 6000 bytes long
  redirectv6    302 with Location: http://[::1]:PORT/normal/<file>
  junk          "garbage that is no HTTP reply" then close
  bodyonly      the file's bytes with no header at all, then close
  lfonly        as normal, but every header line ends in a bare LF
  status2000    as normal, but the status line reads "HTTP/1.1 2000 OK"
  interim100    as normal, each reply preceded by "HTTP/1.1 100 Continue" (in a
                packet of its own, then the final reply after 20 ms)
  interim103    as normal, each reply preceded by two "103 Early Hints" replies
                with Link lines, in the same packet as the final reply
  leadingzeros  as normal, with every number of Content-Length and
                Content-Range padded with zeros to 20 digits
  fixedcut      as normal, but every reply, ranged or not, stops at byte
                100 000 of the file and the connection closes (a reply that
                starts there or later sends its header only)

Modes that keep the connection alive (HTTP/1.1 persistent connections,
pipelined requests answered in order; "Connection: close" only when the
request asks for it) and send ETag and Last-Modified:
  keepalive     as normal
  overrun       every reply announces at most 1000 bytes (206, Content-Range
                START-(START+999)/size, also to a request without Range) and
                sends 4000 foreign bytes after them, then closes
  shortidle     the first two replies for a given file send half their body
                and then idle until the client goes (at most 60 s)
  trickle       the first Range request for a given file that does not start
                at 0 is answered at 200 bytes a second
  stallbody     the first Range request for a given file that does not start
                at 0 gets its header and then nothing (at most 60 s)
  limitconn     at most 2 connections at a time per file; a further one gets
                503 with Retry-After: 1 and is closed
  statusCODEatN the N-th request for a given file gets status CODE (429 with
                Retry-After: 1) and a closed connection; the others as
                keepalive (e.g. status503at3); statusCODEatNdate sends
                Retry-After as an HTTP date a second after its Date line
  lookupfailatN the N-th request for a given file gets a 302 to the same
                path on host "-.invalid", a name no resolver finds
  silentbody    every reply's header, then nothing (until the client goes)
  noahead       as keepalive, the body in pieces of 16 KiB 2 ms apart; a
                request that came before the last piece of the reply ahead
                of it was sent is logged and never answered
  mirrorCODE    every request gets a CODE redirect (301, 302, 303, 307, 308)
                to /keepalive/<same file>
  rangecut      a Range request gets its 206 header and the connection is
                closed; a request without Range gets the whole file
  changedetag   a Range request that does not start at 0 gets its range of
                another version of the file (same size, other bytes) with
                another ETag and Last-Modified; If-Range is ignored
  changedifrange  the same, but If-Range is honoured: a validator that is not
                the other version's gets 200 with the whole other version
  changedlastmod  as changedetag with Last-Modified only (no ETag)
  interimkept   as keepalive, each reply preceded by "100 Continue" (a packet
                of its own, 10 ms before the rest) and a "103 Early Hints"
  shortahead    the first reply for a given file sends its body but its last
                10 bytes, then reads and answers the next request at once;
                shortaheadN the same N bytes short
  shiftahead    the first second request on a connection for a given file
                gets its range 100 bytes later than asked (Content-Range says
                so)
  strictrange   a range whose end lies past the file's end gets 416 with
                Content-Range bytes */SIZE; strictrangebare the same 416
                without Content-Range
  chunkedrange  206 replies with Transfer-Encoding: chunked and no
                Content-Length: chunks of 5000 bytes with an extension, then a
                trailer line; a request without Range gets 200 as keepalive
  etaga, etagb  two mirrors of the same bytes with strong ETags and dates of
                their own; If-Range is honoured (another validator: 200 with
                the whole file). etagbig serves another version, 1000 bytes
                longer, with its own validators
  mirroretag    every request gets a 302 to one of two hosts in turn:
                http://127.0.0.1:PORT/etaga/<file>, http://localhost:PORT/etagb/<file>
  mirrorsize    the same with http://localhost:PORT/etagbig/<file> as the other
  laterangesMS  as keepalive, but every reply to a Range request that does not
                start at 0 begins MS milliseconds late (a cache miss, a busy
                back end), e.g. lateranges700
  lateallMS     as keepalive, every reply beginning MS milliseconds late

The server listens on [::1] at the same port as well where it can.
"""
import argparse
import os
import re
import select
import socket
import socketserver
import sys
import threading
import time

NOT_FOUND_BODY = b"<html><body>404 Not Found</body></html>"
BAD_GATEWAY_BODY = b"<html><body>502 Bad Gateway</body></html>"
UNAVAILABLE_BODY = b"<html><body>503 Service Unavailable</body></html>"
HEADER_LIMIT = 65536
REASONS = {200: "OK", 206: "Partial Content", 301: "Moved Permanently", 302: "Found",
           303: "See Other", 307: "Temporary Redirect", 308: "Permanent Redirect",
           404: "Not Found", 416: "Range Not Satisfiable", 429: "Too Many Requests",
           502: "Bad Gateway", 503: "Service Unavailable"}
KEEP_ALIVE_MODES = {"keepalive", "overrun", "shortidle", "trickle", "stallbody", "limitconn",
                    "rangecut", "changedetag", "changedifrange", "changedlastmod", "interimkept",
                    "shortahead", "shiftahead", "strictrange", "strictrangebare", "chunkedrange",
                    "etaga", "etagb", "etagbig", "mirroretag", "mirrorsize", "silentbody", "noahead"}
STATUS_AT = re.compile(r"status(\d{3})at(\d+)(date)?")
LOOKUP_FAIL_AT = re.compile(r"lookupfailat(\d+)")
SHORT_AHEAD = re.compile(r"shortahead(\d*)")
MIRROR = re.compile(r"mirror(30[12378])")
LATE = re.compile(r"late(ranges|all)(\d+)")
FIRST_VERSION = ('"v1"', "Mon, 01 Jan 2024 00:00:00 GMT")
OTHER_VERSION = ('"v2"', "Tue, 02 Jan 2024 00:00:00 GMT")
MIRROR_VERSIONS = {"etaga": ('"a1"', "Wed, 03 Jan 2024 00:00:00 GMT"),
                   "etagb": ('"b1"', "Thu, 04 Jan 2024 00:00:00 GMT"),
                   "etagbig": ('"b2"', "Fri, 05 Jan 2024 00:00:00 GMT")}


class State:
    root = "."
    log_path = None
    log_lock = threading.Lock()
    cut_lock = threading.Lock()
    cut_counts = {}
    open_counts = {}


def count(key):
    """How many times key was counted, this time included."""
    with State.cut_lock:
        State.cut_counts[key] = State.cut_counts.get(key, 0) + 1
        return State.cut_counts[key]


def log_request(raw):
    if not State.log_path:
        return
    with State.log_lock:
        with open(State.log_path, "ab") as log:
            log.write(raw + b"\n")
            log.flush()


class Reader:
    """Requests from one connection, one after another (pipelined ones too)."""

    def __init__(self, conn):
        self.conn = conn
        self.data = b""

    def next(self):
        while b"\r\n\r\n" not in self.data:
            chunk = self.conn.recv(4096)
            if not chunk:
                return None
            self.data += chunk
            if len(self.data) > HEADER_LIMIT:
                return None
        end = self.data.index(b"\r\n\r\n") + 4
        raw, self.data = self.data[:end], self.data[end:]
        return raw


def split_target(target):
    """The request target as a path (a proxy request names the whole
    address: its path is kept), and the mode and file name it asks for."""
    target = re.sub(r"^[A-Za-z][A-Za-z0-9+.-]*://[^/]*", "", target)
    path = target.split("?", 1)[0].split("#", 1)[0]
    pieces = path.lstrip("/").split("/", 1)
    return target, pieces[0], pieces[1] if len(pieces) > 1 else ""


def parse_request(raw):
    lines = raw.decode("latin-1").split("\r\n")
    parts = lines[0].split(" ")
    target = parts[1] if len(parts) > 1 else "/"
    headers = {}
    for line in lines[1:]:
        if ":" in line:
            name, value = line.split(":", 1)
            headers[name.strip().lower()] = value.strip()
    return (parts[0] if parts else ""), target, headers


def file_for(name):
    if not name or ".." in name.split("/"):
        return None
    path = os.path.join(State.root, name)
    return path if os.path.isfile(path) else None


def reply_head(status, headers, close=True):
    head = "HTTP/1.1 %d %s\r\n" % (status, REASONS.get(status, "Status"))
    for name, value in headers:
        head += "%s: %s\r\n" % (name, value)
    if close:
        head += "Connection: close\r\n"
    return (head + "\r\n").encode("latin-1")


def byte_range(headers, size):
    """(start, end exclusive) of a Range request, None without one, or 'bad'."""
    value = headers.get("range")
    if value is None:
        return None
    match = re.fullmatch(r"bytes=(\d+)-(\d*)", value)
    if not match:
        return None
    start = int(match.group(1))
    end = int(match.group(2)) + 1 if match.group(2) else size
    if start >= size:
        return "bad"
    return start, min(end, size)


def chunk_framed(body, size=65536, extension=b"", trailer=b""):
    framed = b""
    for offset in range(0, len(body), size):
        piece = body[offset: offset + size]
        framed += b"%x%s\r\n" % (len(piece), extension) + piece + b"\r\n"
    return framed + b"0\r\n" + trailer + b"\r\n"


def changed_version(data):
    """Another version of a file: other bytes, 1000 more of them."""
    return bytes(b ^ 0x5A for b in data) + b"v" * 1000


def send_body(conn, body, slow):
    if not slow:
        conn.sendall(body)
        return
    for offset in range(0, len(body), 8192):
        conn.sendall(body[offset: offset + 8192])
        time.sleep(0.02)


def serve_file(conn, method, data, headers, mode):
    size = len(data)
    ignores_ranges = mode in ("noranges", "cutonce", "chunked", "chunkedlength", "nolength")
    wanted = byte_range(headers, size) if not ignores_ranges else None
    if mode == "changed" and wanted is not None and wanted != "bad" and wanted[0] > 0:
        data = changed_version(data)
        size = len(data)
        wanted = byte_range(headers, size)
    if wanted == "bad":
        conn.sendall(reply_head(416, [("Content-Range", "bytes */%d" % size),
                                      ("Content-Length", "0")]))
        return
    if mode == "partialfirst" and wanted is None:
        wanted = (0, size // 2)
    status, start, end = 200, 0, size
    extra = []
    if wanted is not None:
        start, end = wanted
        if mode == "shiftrange":
            start = min(start + 100, size)
        status = 206
        number = "%020d" if mode == "leadingzeros" else "%d"
        extra.append(("Content-Range", ("bytes %s-%s/%s" % (number, number, number))
                      % (start, end - 1, size)))
    body = data[start:end]
    head = [("Content-Type", "application/octet-stream")] + extra
    if mode in ("nolength", "chunked"):
        head = [("Content-Type", "application/octet-stream")]
    elif mode == "leadingzeros":
        head.append(("Content-Length", "%020d" % len(body)))
    else:
        head.append(("Content-Length", str(len(body))))
    if mode in ("chunked", "chunkedlength"):
        head.append(("Transfer-Encoding", "chunked"))
        body = chunk_framed(body)
    if mode == "twolengths":
        head.append(("Content-Length", str(len(body) // 2)))
    if mode == "bigheader":
        head += [("X-Filler-%d" % i, "f" * 90) for i in range(700)]
    raw = reply_head(status, head)
    if mode == "lfonly":
        raw = raw.replace(b"\r\n", b"\n")
    if mode == "status2000":
        raw = raw.replace(b"HTTP/1.1 %d " % status, b"HTTP/1.1 %d0 " % status, 1)
    if mode == "interim100":
        conn.sendall(b"HTTP/1.1 100 Continue\r\n\r\n")
        time.sleep(0.02)
    if mode == "interim103":
        hints = b"HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload; as=style\r\n\r\n"
        raw = hints + hints + raw
    conn.sendall(raw)
    if method == "HEAD":
        return
    if mode in ("cut", "cutonce"):
        body = body[: len(body) // 2]
    if mode == "fixedcut":
        body = body[: max(0, 100000 - start)]
    send_body(conn, body, mode == "slow")


def redirect_location(mode, name, port):
    return {
        "redirect": "/normal/" + name,
        "redirectloop": "/redirectloop/" + name,
        "redirectcr": "/normal/" + name + "\rX-Injected: yes",
        "redirectlf": "/normal/" + name + "\nX-Injected: yes",
        "redirectspace": "/normal/" + name + " X",
        "redirectschemerel": "//127.0.0.1:%d/normal/%s" % (port, name),
        "redirectrelative": "../normal/" + name,
        "redirectabsolute": "http://127.0.0.1:%d/normal/%s#part" % (port, name),
        "redirecthttps": "https://127.0.0.1:%d/normal/%s" % (port, name),
        "redirectuserinfo": "http://u:p@127.0.0.1:%d/normal/%s" % (port, name),
        "redirectlong": "/normal/" + name + "?sig=" + "s" * 6000,
        "redirectv6": "http://[::1]:%d/normal/%s" % (port, name),
    }[mode]


def idle(conn):
    """Sends nothing more until the client goes or 60 s have passed."""
    stall(conn)


def stall(conn):
    conn.settimeout(1.0)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        try:
            if not conn.recv(4096):
                return
        except socket.timeout:
            continue
        except OSError:
            return


def version_of(mode, data, headers, wanted):
    """The bytes and validators (ETag or None, Last-Modified) a keep-alive
    reply serves."""
    later = wanted is not None and wanted != "bad" and wanted[0] > 0
    etag, modified = FIRST_VERSION
    if mode.startswith("changed") and later:
        data = bytes(b ^ 0x5A for b in data)
        etag, modified = OTHER_VERSION
    if mode == "changedlastmod":
        etag = None
    if mode in MIRROR_VERSIONS:
        etag, modified = MIRROR_VERSIONS[mode]
        if mode == "etagbig":
            data = changed_version(data)
    return data, etag, modified


def past_the_end(headers, size):
    """Whether a bounded Range asks for bytes past the file's end."""
    match = re.fullmatch(r"bytes=(\d+)-(\d+)", headers.get("range", ""))
    return bool(match) and int(match.group(2)) >= size


def serve_kept(conn, method, data, headers, mode, name, nth, reader):
    """One reply of a keep-alive mode (the nth request on its connection);
    False when the connection is to end."""
    close = headers.get("connection", "").lower() == "close"
    data, etag, modified = version_of(mode, data, headers, byte_range(headers, len(data)))
    size = len(data)
    wanted = byte_range(headers, size)
    late = LATE.fullmatch(mode)
    if late and (late.group(1) == "all" or (wanted not in (None, "bad") and wanted[0] > 0)):
        time.sleep(int(late.group(2)) / 1000)
    validators = [("Last-Modified", modified)] + ([("ETag", etag)] if etag else [])
    strict = mode.startswith("strictrange") and past_the_end(headers, size)
    if wanted == "bad" or strict:
        refusal = [] if mode == "strictrangebare" else [("Content-Range", "bytes */%d" % size)]
        conn.sendall(reply_head(416, refusal + [("Content-Length", "0")], close))
        return not close
    honours_if_range = mode == "changedifrange" or mode in MIRROR_VERSIONS
    if honours_if_range and wanted is not None and headers.get("if-range") not in (
            None, etag, modified):
        wanted = None
    if (mode == "shiftahead" and nth == 2 and wanted is not None
            and wanted[0] + 100 < wanted[1] and count(("shiftahead", name)) == 1):
        wanted = (wanted[0] + 100, wanted[1])
    if mode == "overrun":
        start = wanted[0] if wanted else 0
        wanted = (start, min(start + 1000, size))
    status, start, end = 200, 0, size
    extra = []
    if wanted is not None:
        status, (start, end) = 206, wanted
        extra.append(("Content-Range", "bytes %d-%d/%d" % (start, end - 1, size)))
    body = data[start:end]
    head = [("Content-Type", "application/octet-stream")] + validators + extra + [
        ("Content-Length", str(len(body)))]
    if mode == "chunkedrange" and wanted is not None:
        head[-1] = ("Transfer-Encoding", "chunked")
        body = chunk_framed(body, 5000, b";piece=1", b"X-Trailer: end\r\n")
    later = wanted is not None and start > 0
    if mode == "rangecut" and wanted is not None:
        conn.sendall(reply_head(status, head, True))
        return False
    raw = reply_head(status, head, close or mode == "overrun")
    if mode == "interimkept":
        conn.sendall(b"HTTP/1.1 100 Continue\r\n\r\n")
        time.sleep(0.01)
        raw = b"HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n" + raw
    conn.sendall(raw)
    if method == "HEAD":
        return not close
    if mode == "overrun":
        conn.sendall(body + b"\xee" * 4000)
        return False
    short = SHORT_AHEAD.fullmatch(mode)
    if short and count((mode, name)) == 1:
        conn.sendall(body[: -int(short.group(1) or 10)])
        return not close
    if mode == "shortidle" and count(("shortidle", name)) <= 2:
        conn.sendall(body[: len(body) // 2])
        idle(conn)
        return False
    if mode == "trickle" and later and count(("trickle", name)) == 1:
        for offset in range(0, len(body), 20):
            conn.sendall(body[offset: offset + 20])
            time.sleep(0.1)
        return not close
    if mode == "stallbody" and later and count(("stallbody", name)) == 1:
        idle(conn)
        return False
    if mode == "silentbody":
        idle(conn)
        return False
    if mode == "noahead":
        pieces = [body[offset: offset + 16384] for offset in range(0, len(body), 16384)] or [b""]
        for piece in pieces[:-1]:
            conn.sendall(piece)
            time.sleep(0.002)
        # What has come before the last piece was sent ahead.
        ahead = request_waiting(conn, reader)
        conn.sendall(pieces[-1])
        if ahead:
            raw = reader.next()
            if raw is not None:
                log_request(raw)
            idle(conn)
            return False
        return not close
    conn.sendall(body)
    return not close


def http_date(seconds):
    return time.strftime("%a, %d %b %Y %H:%M:%S GMT", time.gmtime(seconds))


def refuse(conn, status, retry_after=True, as_date=False):
    head = [("Content-Type", "text/html"), ("Content-Length", str(len(BAD_GATEWAY_BODY)))]
    if as_date:
        now = int(time.time())
        head += [("Date", http_date(now)), ("Retry-After", http_date(now + 1))]
    elif retry_after:
        head.append(("Retry-After", "1"))
    conn.sendall(reply_head(status, head) + BAD_GATEWAY_BODY)


def kept_mode(mode):
    return (mode in KEEP_ALIVE_MODES or STATUS_AT.fullmatch(mode) or MIRROR.fullmatch(mode)
            or LOOKUP_FAIL_AT.fullmatch(mode) or SHORT_AHEAD.fullmatch(mode)
            or LATE.fullmatch(mode))


def request_waiting(conn, reader):
    """Whether (part of) a next request has come already."""
    if reader.data:
        return True
    return bool(select.select([conn], [], [], 0)[0])


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        reader = Reader(conn)
        counted = None
        nth = 0
        try:
            while True:
                raw = reader.next()
                if raw is None:
                    return
                nth += 1
                log_request(raw)
                method, target, headers = parse_request(raw)
                target, mode, name = split_target(target)
                if not kept_mode(mode):
                    self.handle_one(conn, raw)
                    return
                local = file_for(name)
                if local is None:
                    conn.sendall(reply_head(404, [("Content-Length", str(len(NOT_FOUND_BODY)))])
                                 + NOT_FOUND_BODY)
                    return
                if mode == "limitconn" and counted is None:
                    with State.cut_lock:
                        counted = name
                        State.open_counts[name] = State.open_counts.get(name, 0) + 1
                        crowded = State.open_counts[name] > 2
                    if crowded:
                        refuse(conn, 503)
                        return
                status_at = STATUS_AT.fullmatch(mode)
                if status_at and count((mode, name)) == int(status_at.group(2)):
                    refuse(conn, int(status_at.group(1)), status_at.group(1) == "429",
                           status_at.group(3) is not None)
                    return
                lookup_fail = LOOKUP_FAIL_AT.fullmatch(mode)
                if lookup_fail and count((mode, name)) == int(lookup_fail.group(1)):
                    conn.sendall(reply_head(302, [("Location", "http://-.invalid:%d/keepalive/%s"
                                                   % (self.server.server_address[1], name)),
                                                  ("Content-Length", "0")]))
                    return
                if mode in ("mirroretag", "mirrorsize"):
                    other = "etagb" if mode == "mirroretag" else "etagbig"
                    port = self.server.server_address[1]
                    where = ("http://127.0.0.1:%d/etaga/%s" % (port, name)
                             if count((mode, name)) % 2 else
                             "http://localhost:%d/%s/%s" % (port, other, name))
                    conn.sendall(reply_head(302, [("Location", where), ("Content-Length", "0")],
                                            False))
                    continue
                mirror = MIRROR.fullmatch(mode)
                if mirror:
                    conn.sendall(reply_head(int(mirror.group(1)),
                                            [("Location", "/keepalive/" + name),
                                             ("Content-Length", "0")], False))
                    continue
                with open(local, "rb") as f:
                    data = f.read()
                if not serve_kept(conn, method, data, headers, mode, name, nth, reader):
                    return
        except OSError:
            pass
        finally:
            if counted is not None:
                with State.cut_lock:
                    State.open_counts[counted] -= 1

    def handle_one(self, conn, raw):
        """One reply of a mode that closes the connection after it."""
        try:
            method, target, headers = parse_request(raw)
            target, mode, name = split_target(target)
            if mode == "stall":
                stall(conn)
                return
            if mode == "notfound":
                conn.sendall(reply_head(404, [("Content-Type", "text/html"),
                                              ("Content-Length", str(len(NOT_FOUND_BODY)))])
                             + NOT_FOUND_BODY)
                return
            if mode == "error502":
                conn.sendall(reply_head(502, [("Content-Type", "text/html"),
                                              ("Content-Length", str(len(BAD_GATEWAY_BODY)))])
                             + BAD_GATEWAY_BODY)
                return
            if mode == "error503":
                conn.sendall(reply_head(503, [("Content-Type", "text/html"), ("Retry-After", "1"),
                                              ("Content-Length", str(len(UNAVAILABLE_BODY)))])
                             + UNAVAILABLE_BODY)
                return
            local = file_for(name)
            if local is None or mode not in MODES:
                conn.sendall(reply_head(404, [("Content-Type", "text/html"),
                                              ("Content-Length", str(len(NOT_FOUND_BODY)))])
                             + NOT_FOUND_BODY)
                return
            if mode.startswith("redirect"):
                where = redirect_location(mode, name, self.server.server_address[1])
                head = reply_head(302, [("Location", where), ("Content-Length", "0")])
                if mode == "redirectlf":
                    head = head.replace(b"\r\n", b"\n")
                conn.sendall(head)
                return
            if mode == "junk":
                conn.sendall(b"garbage that is no HTTP reply\r\n\r\n")
                return
            if mode in ("cut", "cutnoranges"):
                with State.cut_lock:
                    key = (mode, name)
                    State.cut_counts[key] = State.cut_counts.get(key, 0) + 1
                    cuts = 2 if mode == "cut" else 1
                    if State.cut_counts[key] > cuts:
                        mode = "normal" if mode == "cut" else "noranges"
                    elif mode == "cutnoranges":
                        mode = "cutonce"
            with open(local, "rb") as f:
                data = f.read()
            if mode == "bodyonly":
                conn.sendall(data)
                return
            serve_file(conn, method, data, headers, mode)
        except OSError:
            pass


MODES = {"normal", "noranges", "nolength", "redirect", "redirectloop", "bigheader", "cut",
         "shiftrange", "slow", "cutnoranges", "chunked", "chunkedlength", "twolengths",
         "partialfirst", "changed", "redirectcr", "redirectlf", "redirectspace",
         "redirectschemerel", "redirectrelative", "redirectabsolute", "redirecthttps",
         "redirectuserinfo", "junk", "bodyonly", "lfonly", "status2000", "interim100",
         "interim103", "leadingzeros", "redirectlong", "redirectv6", "fixedcut"}


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128


class Server6(Server):
    address_family = socket.AF_INET6


def main():
    parser = argparse.ArgumentParser(description="fault-injecting HTTP test server")
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log")
    args = parser.parse_args()
    State.root = os.path.abspath(args.root)
    State.log_path = args.log
    server = Server(("127.0.0.1", 0), Handler)
    try:
        server6 = Server6(("::1", server.server_address[1]), Handler)
        threading.Thread(target=server6.serve_forever, daemon=True).start()
    except OSError as error:
        print("no IPv6 loopback: %s" % error, file=sys.stderr)
    temporary = args.port_file + ".tmp"
    with open(temporary, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(temporary, args.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
