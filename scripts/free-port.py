#!/usr/bin/env python3
"""Prints loopback TCP ports that nobody listens on now, chosen at random below
the system's range for outgoing connections (whose local ports would otherwise
take them), so that two checkouts choosing at once get different ones.

Usage: scripts/free-port.py [COUNT]   (default 1; one port a line)
"""
import random
import socket
import sys


def ephemeral_range():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low, high = (int(x) for x in f.read().split())
            return low, high
    except (OSError, ValueError):
        return 32768, 60999


def free(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        s.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False
    finally:
        s.close()


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    low, high = ephemeral_range()
    # Below the outgoing range when there is room, else above it.
    span = (20000, low - 1) if low > 21000 else (high + 1, 65535)
    chosen = []
    for _ in range(10000):
        port = random.randint(*span)
        if port not in chosen and free(port):
            chosen.append(port)
            if len(chosen) == count:
                print("\n".join(str(p) for p in chosen))
                return 0
    print("no free loopback port found", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
