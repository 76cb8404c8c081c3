#!/usr/bin/env python3
"""What a Windows program file carries: the application icon, the version information and
an application manifest (UTF-8 code page, long paths, common controls 6, and per-monitor
DPI awareness for the desktop program only), and no debug sections in a release build.

Usage: windows_image.py PROGRAM.exe ICON.ico OBJDUMP RELEASE(0|1) DPI_AWARE(0|1) VERSION
(VERSION: the four numbers of the version information, the build's version and 0)
"""
import struct
import subprocess
import sys

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def utf16(text):
    return text.encode("utf-16-le")


def main():
    exe_path, ico_path, objdump, release, dpi_aware, version = sys.argv[1:7]
    exe = open(exe_path, "rb").read()
    ico = open(ico_path, "rb").read()
    name = exe_path.replace("\\", "/").rsplit("/", 1)[-1]

    # The icon's first image, whole, is one of the program's icon resources.
    count = struct.unpack_from("<H", ico, 4)[0]
    check(count > 0, f"{ico_path} holds images")
    size, offset = struct.unpack_from("<II", ico, 6 + 8)
    check(ico[offset:offset + size] in exe, f"{name} carries the application icon")

    for key, value in [("OriginalFilename", name), ("ProductName", "Kitloom"), ("FileVersion", version),
                       ("ProductVersion", version), ("CompanyName", "The Kitloom developers")]:
        check(utf16(key) in exe and utf16(value) in exe, f"{name}'s version information has {key} {value}")

    for setting in [b"<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8<",
                    b"<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<",
                    b"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""]:
        check(setting in exe, f"{name}'s manifest has {setting.decode()}")
    check((b"PerMonitorV2</dpiAwareness>" in exe) == (dpi_aware == "1"),
          f"{name}'s manifest {'declares' if dpi_aware == '1' else 'does not declare'} per-monitor DPI awareness")

    if release == "1":
        sections = subprocess.run([objdump, "-h", exe_path], capture_output=True, text=True, check=True).stdout
        debug = [line.split()[1] for line in sections.splitlines()
                 if len(line.split()) > 1 and line.split()[1].startswith((".debug", ".zdebug"))]
        check(not debug, f"{name} carries no debug sections (found {debug})")

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
