#!/usr/bin/env python3
"""Checks the shipped program file: its size, that it carries no debug
information but a debug link to its symbols beside it, the header's floor and
flags, and what its manifest states. Prints each fault and exits 1 on any.

Usage: scripts/check-exe.py EXE [--max-bytes N]   (default 1500000)
"""
import argparse
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

WINDOWS_7 = "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"
RT_MANIFEST = 24

# Header flags that must be set.
FILE_LARGE_ADDRESS_AWARE = 0x0020
DLL_DYNAMIC_BASE = 0x0040
DLL_NX_COMPAT = 0x0100
DLL_TERMINAL_SERVER_AWARE = 0x8000


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, count, _, self.symbols_at, self.symbol_count, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        if struct.unpack_from("<H", data, opt)[0] != 0x10B:
            raise ValueError("not a 32-bit (PE32) image")
        self.os_version = struct.unpack_from("<HH", data, opt + 40)
        self.subsystem_version = struct.unpack_from("<HH", data, opt + 48)
        self.dll_characteristics = struct.unpack_from("<H", data, opt + 70)[0]
        directories = struct.unpack_from("<I", data, opt + 92)[0]
        self.directory = [struct.unpack_from("<II", data, opt + 96 + 8 * i)
                          for i in range(min(directories, 16))]
        self.sections = []
        table = opt + optional_size
        for i in range(count):
            raw_name, vsize, rva, raw_size, raw_at = struct.unpack_from(
                "<8sIIII", data, table + 40 * i)
            self.sections.append((self.section_name(raw_name), rva, vsize, raw_at, raw_size))

    def section_name(self, raw):
        name = raw.rstrip(b"\0").decode("latin-1")
        # Long names live in the string table after the COFF symbols.
        if name.startswith("/") and name[1:].isdigit() and self.symbols_at:
            at = self.symbols_at + 18 * self.symbol_count + int(name[1:])
            end = self.data.find(b"\0", at)
            if at < len(self.data) and end > at:
                return self.data[at:end].decode("latin-1")
        return name

    def section(self, name):
        for s in self.sections:
            if s[0] == name:
                return self.data[s[3]:s[3] + min(s[2], s[4])]
        return None

    def at_rva(self, rva, size):
        for _, start, vsize, raw_at, raw_size in self.sections:
            if start <= rva < start + max(vsize, raw_size):
                at = raw_at + rva - start
                return self.data[at:at + size]
        raise ValueError("address 0x%x lies in no section" % rva)

    def manifest(self):
        rva, size = self.directory[2] if len(self.directory) > 2 else (0, 0)
        if not rva:
            return None
        base = rva

        def entries(dir_rva):
            head = self.at_rva(dir_rva, 16)
            named, ids = struct.unpack_from("<HH", head, 12)
            for i in range(named + ids):
                key, target = struct.unpack("<II", self.at_rva(dir_rva + 16 + 8 * i, 8))
                yield key, target

        for key, target in entries(base):
            if key == RT_MANIFEST and target & 0x80000000:
                for _, names in entries(base + (target & 0x7FFFFFFF)):
                    for _, leaf in entries(base + (names & 0x7FFFFFFF)):
                        data_rva, data_size = struct.unpack(
                            "<II", self.at_rva(base + (leaf & 0x7FFFFFFF), 8))
                        return self.at_rva(data_rva, data_size)
        return None


def local(tag):
    return tag.rsplit("}", 1)[-1]


def manifest_faults(text):
    try:
        root = ET.fromstring(text)
    except ET.ParseError as e:
        return ["the manifest is not well-formed XML (%s)" % e]
    seen = {}
    supported = set()
    controls = False
    for element in root.iter():
        name = local(element.tag)
        if name in ("dpiAware", "dpiAwareness", "gdiScaling"):
            seen[name] = (element.text or "").strip().lower()
        elif name == "supportedOS":
            supported.add(element.get("Id", "").lower())
        elif name == "assemblyIdentity" and element.get("name") == "Microsoft.Windows.Common-Controls":
            controls = element.get("version") == "6.0.0.0"
    faults = []
    expected = {"dpiAware": "false", "dpiAwareness": "unaware", "gdiScaling": "true"}
    for name, value in expected.items():
        if seen.get(name) != value:
            faults.append("the manifest states %s %r, not %r" % (name, seen.get(name), value))
    if WINDOWS_7 not in supported:
        faults.append("the manifest names no Windows 7 among the supported systems")
    if not controls:
        faults.append("the manifest asks for no Common Controls 6.0")
    return faults


def debug_link_faults(image, exe):
    link = image.section(".gnu_debuglink")
    if link is None:
        return ["no debug link to the symbols (.gnu_debuglink)"]
    end = link.find(b"\0")
    name = link[:end].decode("latin-1")
    crc_at = (end + 4) & ~3
    if end <= 0 or len(link) < crc_at + 4:
        return ["the debug link is malformed"]
    crc = struct.unpack_from("<I", link, crc_at)[0]
    path = os.path.join(os.path.dirname(os.path.abspath(exe)), name)
    if not os.path.isfile(path):
        return ["the debug link names %s, which is not beside the program" % name]
    with open(path, "rb") as f:
        if zlib.crc32(f.read()) & 0xFFFFFFFF != crc:
            return ["%s does not match the program's debug link (another build's symbols)" % name]
    return []


def faults_of(exe, max_bytes):
    with open(exe, "rb") as f:
        data = f.read()
    try:
        image = Image(data)
    except (ValueError, struct.error) as e:
        return ["not a Windows program: %s" % e]
    faults = []
    if len(data) > max_bytes:
        faults.append("%d bytes, more than %d" % (len(data), max_bytes))
    debug = [s[0] for s in image.sections
             if s[0].startswith((".debug", ".zdebug", ".stab")) or s[0].startswith("/")]
    if debug:
        faults.append("debug sections: %s" % " ".join(debug))
    if image.symbol_count:
        faults.append("a COFF symbol table of %d symbols" % image.symbol_count)
    if image.machine != 0x14C:
        faults.append("machine 0x%x, not x86" % image.machine)
    for what, version in (("OS", image.os_version), ("subsystem", image.subsystem_version)):
        if version != (6, 1):
            faults.append("%s version %d.%d, not 6.1" % (what, version[0], version[1]))
    if not image.characteristics & FILE_LARGE_ADDRESS_AWARE:
        faults.append("not large-address-aware")
    for flag, name in ((DLL_DYNAMIC_BASE, "dynamic base (ASLR)"), (DLL_NX_COMPAT, "NX"),
                       (DLL_TERMINAL_SERVER_AWARE, "terminal-server-aware")):
        if not image.dll_characteristics & flag:
            faults.append("not %s" % name)
    relocations = image.directory[5] if len(image.directory) > 5 else (0, 0)
    if not relocations[0] or not relocations[1]:
        faults.append("no base relocations: the system cannot move the image")
    faults += debug_link_faults(image, exe)
    try:
        manifest = image.manifest()
    except (ValueError, struct.error) as e:
        manifest, faults = None, faults + ["unreadable resources: %s" % e]
    if manifest is None:
        faults.append("no manifest resource")
    else:
        faults += manifest_faults(manifest)
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("exe")
    parser.add_argument("--max-bytes", type=int, default=1500000)
    args = parser.parse_args()
    faults = faults_of(args.exe, args.max_bytes)
    for fault in faults:
        print("%s: %s" % (args.exe, fault))
    if faults:
        return 1
    print("%s: %d bytes, stripped with a debug link, OS 6.1, LAA, ASLR, NX, tsaware, "
          "manifest as stated" % (args.exe, os.path.getsize(args.exe)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
