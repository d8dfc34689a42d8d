#!/usr/bin/env python3
"""A slow link between a terminal and a command: runs the command on a
terminal of its own and passes bytes both ways, late.

    answer_proxy.py [--link SECONDS] [--delay SECONDS | --drop]
                    [--spread SECONDS] [--stall-while FILE]
                    COMMAND [ARGS...]
    answer_proxy.py --listen SECONDS

--link holds every byte, each way, that long (a slow ssh link). --delay holds
the terminal's answers to a cursor-position query that much longer (the
bytes typed after one wait behind it); --drop never sends one. --spread sends
an answer's bytes that far apart. --stall-while takes nothing from the command
while FILE exists, as a terminal that stopped reading: its writes then wait
once the buffers fill.

--listen is the next program that reads the terminal: it reads whatever
comes for SECONDS and prints "HEARD: none", or "HEARD:" and the bytes.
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


def listen(seconds):
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    heard = b""
    end = time.monotonic() + seconds
    try:
        while True:
            left = end - time.monotonic()
            if left <= 0:
                break
            ready, _, _ = select.select([0], [], [], left)
            if ready:
                heard += os.read(0, 4096)
    finally:
        termios.tcsetattr(0, termios.TCSAFLUSH, saved)
    print("HEARD: " + (heard.hex(" ") if heard else "none"), flush=True)


def main():
    args = sys.argv[1:]
    if args[0] == "--listen":
        listen(float(args[1]))
        return
    link, delay, spread, drop, stall = 0.0, 0.0, 0.0, False, None
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--drop":
            drop = True
        elif option == "--link":
            link = float(args.pop(0))
        elif option == "--delay":
            delay = float(args.pop(0))
        elif option == "--spread":
            spread = float(args.pop(0))
        elif option == "--stall-while":
            stall = args.pop(0)
    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(args[0], args)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, size)
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    to_command = []   # (time to send, bytes), in order
    to_terminal = []

    def hold(queue, at, data):
        queue.append((max(at, queue[-1][0]) if queue else at, data))

    try:
        command_open = True
        while command_open or to_terminal:
            now = time.monotonic()
            while to_command and to_command[0][0] <= now:
                try:
                    os.write(fd, to_command.pop(0)[1])
                except OSError:
                    to_command.clear()
            while to_terminal and to_terminal[0][0] <= now:
                os.write(1, to_terminal.pop(0)[1])
            due = [q[0][0] for q in (to_command, to_terminal) if q]
            timeout = max(0.0, min(due) - now) if due else None
            readers = [0, fd] if command_open else []
            if stall and os.path.exists(stall):
                readers = [0]
                timeout = 0.05 if timeout is None else min(timeout, 0.05)
            ready, _, _ = select.select(readers, [], [], timeout)
            now = time.monotonic()
            if fd in ready:
                try:
                    data = os.read(fd, 4096)
                except OSError:
                    data = b""
                if not data:
                    command_open = False
                    continue
                hold(to_terminal, now + link, data)
            if 0 in ready:
                data = os.read(0, 4096)
                pieces = ANSWER.split(data)
                answers = ANSWER.findall(data)
                for i, piece in enumerate(pieces):
                    if piece:
                        hold(to_command, now + link, piece)
                    if i < len(answers) and not drop:
                        at = now + link + delay
                        if spread > 0:
                            for k, byte in enumerate(answers[i]):
                                hold(to_command, at + k * spread, bytes([byte]))
                        else:
                            hold(to_command, at, answers[i])
    finally:
        termios.tcsetattr(0, termios.TCSAFLUSH, saved)
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status) & 0xFF)


if __name__ == "__main__":
    main()
