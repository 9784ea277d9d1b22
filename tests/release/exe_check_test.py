#!/usr/bin/env python3
"""The program file check on the shipped program and on copies of it spoiled
one way each: the program passes, every spoiled copy fails naming its fault.

Usage: exe_check_test.py CHECKER EXE OBJCOPY
Ends with "N passed, N failed".
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

checker, exe, objcopy = sys.argv[1:4]


def header_offsets(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return pe + 4 + 18, pe + 24  # COFF characteristics, optional header


def clear_bits(at_of, mask):
    def spoil(data):
        at = at_of(data)
        value = struct.unpack_from("<H", data, at)[0]
        struct.pack_into("<H", data, at, value & ~mask)
    return spoil


def set_version(field):
    def spoil(data):
        struct.pack_into("<HH", data, header_offsets(data)[1] + field, 4, 0)
    return spoil


def replace(old, new):
    assert len(old) == len(new)

    def spoil(data):
        at = data.find(old)
        assert at >= 0, old
        data[at:at + len(old)] = new
    return spoil


def grow(data):
    data.extend(b"\0" * 600000)


characteristics = lambda d: header_offsets(d)[0]
dll_characteristics = lambda d: header_offsets(d)[1] + 70

# (name, spoil the bytes, or an objcopy argument list, expected fault)
cases = [
    ("past 1.5 MB", grow, "more than 1500000"),
    ("debug sections", ["--add-section", ".debug_info=%s" % exe], "debug sections"),
    ("no large address awareness", clear_bits(characteristics, 0x20), "large-address-aware"),
    ("no ASLR", clear_bits(dll_characteristics, 0x40), "ASLR"),
    ("no NX", clear_bits(dll_characteristics, 0x100), "NX"),
    ("not terminal-server-aware", clear_bits(dll_characteristics, 0x8000), "terminal-server"),
    ("OS version 4.0", set_version(40), "OS version 4.0"),
    ("subsystem version 4.0", set_version(48), "subsystem version 4.0"),
    ("no base relocations", ["--remove-section", ".reloc"], "relocations"),
    ("gdiScaling off", replace(b">true</gdiScaling>", b">nope</gdiScaling>"), "gdiScaling"),
    ("DPI-aware", replace(b">false</dpiAware>", b">truex</dpiAware>"), "dpiAware"),
    ("no Windows 7", replace(b"35138b9a-5d96", b"35138b9a-5d97"), "Windows 7"),
    ("no debug link", ["--remove-section", ".gnu_debuglink"], "debug link"),
    ("symbols of another build", "other symbols", "does not match"),
    ("symbols missing", "no symbols", "not beside"),
]

passed = failed = 0


def result(ok, name, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print("ok     %s" % name)
    else:
        failed += 1
        print("FAILED %s %s" % (name, detail))


def run_check(path):
    p = subprocess.run([sys.executable, checker, path], capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


work = tempfile.mkdtemp()
try:
    debug = exe + ".debug"
    good = os.path.join(work, "good", "Tavelo.exe")
    os.makedirs(os.path.dirname(good))
    shutil.copy(exe, good)
    shutil.copy(debug, good + ".debug")
    rc, out = run_check(good)
    result(rc == 0, "the shipped program passes", out)

    for i, (name, spoil, expected) in enumerate(cases):
        folder = os.path.join(work, str(i))
        os.makedirs(folder)
        path = os.path.join(folder, "Tavelo.exe")
        shutil.copy(exe, path)
        if spoil != "no symbols":
            shutil.copy(debug, path + ".debug")
        if spoil == "other symbols":
            with open(path + ".debug", "ab") as f:
                f.write(b"\0")
        elif isinstance(spoil, list):
            subprocess.run([objcopy] + spoil + [path], check=True, capture_output=True)
        elif callable(spoil):
            with open(path, "rb") as f:
                data = bytearray(f.read())
            spoil(data)
            with open(path, "wb") as f:
                f.write(data)
        rc, out = run_check(path)
        result(rc == 1 and expected in out, name, "(rc %d): %s" % (rc, out.strip()))
finally:
    shutil.rmtree(work)

print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
