#!/usr/bin/env python3
"""Runs a command on a terminal of its own and passes bytes both ways, but
holds back the terminal's answers to a cursor-position query, as a slow
link would: --delay SECONDS sends each answer that much later (the bytes
typed after it wait behind it), --drop never sends one.

    answer_proxy.py (--delay SECONDS | --drop) COMMAND [ARGS...]
"""
import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios
import time
import tty

ANSWER = re.compile(rb"\x1b\[[0-9]+;[0-9]+R")


def main():
    args = sys.argv[1:]
    delay, drop = 0.0, False
    if args[0] == "--drop":
        drop = True
        args = args[1:]
    else:
        delay = float(args[1])
        args = args[2:]
    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(args[0], args)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, size)
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    held = []          # (time to send, bytes), in order
    try:
        while True:
            timeout = None
            if held:
                timeout = max(0.0, held[0][0] - time.monotonic())
            ready, _, _ = select.select([0, fd], [], [], timeout)
            now = time.monotonic()
            while held and held[0][0] <= now:
                os.write(fd, held.pop(0)[1])
            if fd in ready:
                try:
                    data = os.read(fd, 4096)
                except OSError:
                    break
                if not data:
                    break
                os.write(1, data)
            if 0 in ready:
                data = os.read(0, 4096)
                pieces = ANSWER.split(data)
                answers = ANSWER.findall(data)
                for i, piece in enumerate(pieces):
                    if piece:
                        if held:
                            held.append((held[-1][0], piece))
                        else:
                            os.write(fd, piece)
                    if i < len(answers) and not drop:
                        held.append((now + delay, answers[i]))
    finally:
        termios.tcsetattr(0, termios.TCSAFLUSH, saved)
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status) & 0xFF)


if __name__ == "__main__":
    main()
