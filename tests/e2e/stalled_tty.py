#!/usr/bin/env python3
"""stalled_tty.py SIGNALS COMMAND...: runs COMMAND on a pseudo-terminal of
its own (its controlling terminal) that nobody reads. Once the terminal's
buffer is full (the program's writes block), it sends each of the
comma-separated SIGNALS, the next once the program handles the one before
(or it has ended). Then it waits for the end and prints "status N" (or
"signal N"), "nonblock yes|no" for the terminal's open file, and "seconds S"
from the first signal to the end. A run that does not end in 20 seconds is
killed and reported as "hung".
"""
import fcntl
import os
import signal
import struct
import sys
import termios
import time


def queued(fd):
    return int.from_bytes(fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"), sys.byteorder)


def handling(pid, sig):
    """Whether pid is inside its handler of sig (the signal blocked there)."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("SigBlk:"):
                    return (int(line.split()[1], 16) >> (sig - 1)) & 1 == 1
    except OSError:
        pass
    return False


def main():
    signals = [getattr(signal, "SIG" + name) for name in sys.argv[1].split(",")]
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.close(master)
        os.execvp(sys.argv[2], sys.argv[2:])
    deadline = time.monotonic() + 20
    # Full: a good deal queued, and no more coming.
    last, still = -1, 0
    while still < 10 and time.monotonic() < deadline:
        now = queued(master)
        still = still + 1 if now == last and now >= 2048 else 0
        last = now
        time.sleep(0.01)
    started = time.monotonic()
    ended = None
    for i, sig in enumerate(signals):
        if i > 0:
            while time.monotonic() < deadline and not handling(pid, signals[i - 1]):
                done, status = os.waitpid(pid, os.WNOHANG)
                if done:
                    ended = status
                    break
                time.sleep(0.001)
        if ended is not None:
            break
        os.kill(pid, sig)
    while ended is None:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            ended = status
        elif time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            print("hung")
            return
        else:
            time.sleep(0.005)
    seconds = time.monotonic() - started
    if os.WIFSIGNALED(ended):
        print("signal", os.WTERMSIG(ended))
    else:
        print("status", os.WEXITSTATUS(ended))
    print("nonblock", "yes" if fcntl.fcntl(slave, fcntl.F_GETFL) & os.O_NONBLOCK else "no")
    print("seconds %.2f" % seconds)


main()
