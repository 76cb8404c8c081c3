#!/usr/bin/env python3
"""kitloom-cli.exe under Wine, at a console and without one.

At a console (Wine makes one for a program started on a pseudo-terminal) a name outside
ASCII must arrive as the characters meant, not as the console's code page reads UTF-8
bytes ("Ã©quipe"); redirected, the same text must stay UTF-8 bytes. Started with no
arguments in a console of its own, as from Explorer, the program shows its help and waits
for a key; with no console it reports the usage error and ends at once.

Usage: windows_console.py KITLOOM_CLI_EXE WINE_RUNNER
"""
import os
import pty
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

NAME = "équipe ñ.bin"
# What a console shows when it reads the name's UTF-8 bytes in its own code page.
MOJIBAKES = [NAME.encode("utf-8").decode(page) for page in ("cp437", "cp850", "cp1252")]

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def read_until(fd, wanted, seconds):
    """What the terminal shows once `wanted` shows (None: until the program ends), or when
    time runs out."""
    seen = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if wanted is not None and wanted in screen_text(seen):
            break
        ready, _, _ = select.select([fd], [], [], 0.2)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the program ended and closed its side
            break
        if not chunk:
            break
        seen += chunk
    return screen_text(seen)


def screen_text(raw):
    """The text a terminal shows for what Wine's console wrote to it: Wine hides and shows
    the cursor around each character and moves it right (after erasing) for spaces."""
    text = re.sub(rb"\x1b\[\?25[lh]", b"", raw)
    text = re.sub(rb"\x1b\[K\x1b\[(\d*)C", lambda m: b" " * int(m.group(1) or 1), text)
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", text)
    return text.replace(b"\r", b"").decode("utf-8", errors="replace")


def start_at_terminal(arguments, folder):
    """Starts the program with a pseudo-terminal as its stdin, stdout and stderr."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.environ["LANG"] = "C.UTF-8"
        os.execv(arguments[0], arguments)
    return pid, fd


def wait_for(pid, seconds):
    """The exit status, or None while the program still runs after `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.1)
    return None


def main():
    exe, wine = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    if subprocess.run([wine, "--version"], capture_output=True).returncode != 0:
        print("no Wine: skipped")
        return 77
    # A first start may make Wine's prefix and say so; that is not what is checked.
    subprocess.run([wine, exe, "--version"], capture_output=True, timeout=120)

    with tempfile.TemporaryDirectory() as folder:
        # The image does not exist: the message that says so names it.
        pid, fd = start_at_terminal([wine, exe, "verify", NAME], folder)
        text = read_until(fd, None, 60)
        status = wait_for(pid, 30)
        os.close(fd)
        check(status == 1, f"verify of a missing image at a console ends with 1 (got {status})")
        check(NAME in text, f"the console shows the name {NAME!r}: {text!r}")
        check(not any(m in text for m in MOJIBAKES), "the console does not show the name's bytes in a code page")

        redirected = subprocess.run([wine, exe, "verify", NAME], cwd=folder, capture_output=True,
                                    stdin=subprocess.DEVNULL, timeout=120)
        said = redirected.stdout + redirected.stderr
        check(NAME.encode("utf-8") in said, f"redirected output holds the name as UTF-8 bytes: {said!r}")

        # No arguments, alone in a console: the help, then a wait for a key.
        pid, fd = start_at_terminal([wine, exe], folder)
        shown = read_until(fd, "close this window.", 60)
        check("Subcommands:" in shown and "make-sample-image" in shown and "Press any key" in shown,
              f"with no arguments in a console of its own it shows its help: {shown!r}")
        check(wait_for(pid, 2) is None, "and waits for a key before it ends")
        os.write(fd, b"x")
        status = wait_for(pid, 30)
        if status is None:
            os.kill(pid, signal.SIGKILL)
            wait_for(pid, 5)
        check(status == 0, f"a key ends it with 0 (got {status})")
        os.close(fd)

        # No arguments and no console (output to pipes): the usage error, no wait.
        try:
            bare = subprocess.run([wine, exe], cwd=folder, capture_output=True, stdin=subprocess.DEVNULL,
                                  timeout=60)
            check(bare.returncode == 2, f"with no arguments and no console it ends with 2 (got {bare.returncode})")
            check(b"Press any key" not in bare.stdout + bare.stderr, "and does not wait for a key")
        except subprocess.TimeoutExpired:
            check(False, "with no arguments and no console it ends at once")

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
