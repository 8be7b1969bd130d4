#!/usr/bin/env python3
"""Drives doomvalues and `dialog --menu` in an 80x50 pseudo-terminal and
compares what each sends to the terminal, how fast it reacts, what it costs
while it waits for a key, and how much memory it holds.

Every run starts the program afresh in a scratch directory on a fresh copy of
the sample DOOM.EXE. The harness plays the terminal: it answers the window
size and the program's queries as xterm does (or, for the kitty keyboard
protocol's Esc figure, as kitty does), and sends the cursor keys in the form
the program asked for (application mode after smkx, normal mode otherwise;
Esc as CSI 27 u once the protocol's flags were pushed).

"Ready" means the program waits for a key: no output for a short while, no
typed-ahead input left in the terminal, and its main thread asleep in a read,
or in a poll/select without a timeout (from /proc/PID/syscall).
"""

import argparse
import fcntl
import json
import os
import platform
import re
import select
import signal
import shutil
import statistics
import struct
import sys
import tempfile
import termios
import time

COLS, ROWS = 80, 50
TERM = "xterm-256color"

MENU_TEXTS = [
    "INITIAL ARMOR", "INITIAL HEALTH", "INITIAL BULLETS", "MAXIMUM BULLETS",
    "ITEM BULLETS", "MAXIMUM SHELLS", "ITEM SHELLS", "MAXIMUM ROCKETS",
    "ITEM ROCKETS", "MAXIMUM CELLS", "ITEM CELLS", "DEFAULT VALUES",
    "SUPER VALUES", "TOUGH VALUES", "SAVE CHANGES", "DISCARD CHANGES",
]
# dialog does not wrap at the ends of its list, so the moves go down to the
# last item and back up part of the way; every one of them is a real move.
MOVES = ["down"] * 15 + ["up"] * 5

ESC, ENTER = b"\x1b", b"\r"
ARMOR_OFFSET = 324776  # file offset of InitialArmor, 16-bit little-endian

# Syscall numbers for the kinds of sleep that count as "waiting for a key".
_SYSCALLS = {
    "x86_64": dict(read=0, poll=7, select=23, pselect6=270, ppoll=271,
                   epoll_wait=232, epoll_pwait=281, epoll_pwait2=441),
    "aarch64": dict(read=63, pselect6=72, ppoll=73, epoll_pwait=22, epoll_pwait2=441),
}.get(platform.machine(), {})

QUIET_S = 0.03          # no output for this long, plus the /proc check
FALLBACK_QUIET_S = 0.3  # when /proc/PID/syscall cannot be read
READY_TIMEOUT_S = 10.0


class Failed(Exception):
    pass


def _infinite_int(v):
    return (v & 0xFFFFFFFF) == 0xFFFFFFFF


# What the harness answers to each query, per terminal it plays.
ANSWERS = {
    "xterm": {b"\x1b[?2026$p": b"\x1b[?2026;0$y", b"\x1bP$q q\x1b\\": b"\x1bP1$r2 q\x1b\\",
              b"\x1b[c": b"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
    "kitty": {b"\x1b[?u": b"\x1b[?0u", b"\x1b[?2026$p": b"\x1b[?2026;2$y",
              b"\x1bP$q q\x1b\\": b"\x1bP1$r2 q\x1b\\", b"\x1b[c": b"\x1b[?62;c"},
}
PUSH_FLAGS, POP_FLAGS = b"\x1b[>1u", b"\x1b[<u"


class PtyProcess:
    """One program on its own pseudo-terminal; the master side is drained
    continuously so the program never blocks on output."""

    def __init__(self, argv, cwd, env, terminal="xterm"):
        self.answers = ANSWERS[terminal]
        self.kitty_keys = False
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        self.chunks = []          # (monotonic time, bytes)
        self.total = 0
        self.app_cursor = False   # DECCKM, set by smkx
        self._tail = b""
        self.queries = []
        self.status = None
        self.exit_time = None
        self.t_start = time.monotonic()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(self.master)
                os.login_tty(os.dup(self.slave))
                os.closerange(3, 1024)
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid = pid
        self.pidfd = os.pidfd_open(pid)
        os.set_blocking(self.master, False)
        self.last_out = self.t_start
        self.last_in = self.t_start

    # --- output side -------------------------------------------------------
    def _read_available(self):
        got = 0
        while True:
            try:
                data = os.read(self.master, 65536)
            except BlockingIOError:
                break
            except OSError:
                break
            if not data:
                break
            now = time.monotonic()
            self.chunks.append((now, data))
            self.total += len(data)
            self.last_out = now
            got += len(data)
            self._scan(data)
        return got

    def _scan(self, data):
        buf = self._tail + data
        # the last DECCKM change in the buffer wins
        hi, lo = buf.rfind(b"\x1b[?1h"), buf.rfind(b"\x1b[?1l")
        if hi >= 0 or lo >= 0:
            self.app_cursor = hi > lo
        if b"\x1b[18t" in buf and b"\x1b[18t" not in self._tail:
            self.queries.append("CSI 18 t")
            self.write(b"\x1b[8;%d;%dt" % (ROWS, COLS), count_as_input=False)
        seen = [q for q in (b"\x1b[6n", b"\x1b[c", b"\x1b[>c", b"\x1b]11;?", b"\x1b[?u", b"\x1b[?2026$p",
                            b"\x1bP$q q\x1b\\") if q in buf and q not in self._tail]
        for q in sorted(seen, key=buf.find):  # answered in the order asked, as a terminal does
            self.queries.append(repr(q))
            if q in self.answers:
                self.write(self.answers[q], count_as_input=False)
        push, pop = buf.rfind(PUSH_FLAGS), buf.rfind(POP_FLAGS)
        if push >= 0 or pop >= 0:
            self.kitty_keys = push > pop
        self._tail = buf[-8:]

    def pump(self, timeout):
        """Waits up to timeout for output or exit, then drains everything."""
        fds = [self.master]
        if self.status is None:
            fds.append(self.pidfd)
        r, _, _ = select.select(fds, [], [], max(0.0, timeout))
        got = self._read_available()
        if self.status is None and self.pidfd in r:
            self._reap(time.monotonic())
        return got

    def _reap(self, when):
        pid, status = os.waitpid(self.pid, os.WNOHANG)
        if pid == self.pid:
            self.exit_time = when
            self.status = status
            self._read_available()

    @property
    def exited(self):
        return self.status is not None

    def exit_code(self):
        if self.status is None:
            return None
        if os.WIFEXITED(self.status):
            return os.WEXITSTATUS(self.status)
        return -os.WTERMSIG(self.status)

    def output_since(self, mark):
        data = b"".join(c for _, c in self.chunks)
        return data[mark:]

    def first_output_after(self, t):
        for when, _ in self.chunks:
            if when >= t:
                return when
        return None

    # --- input side --------------------------------------------------------
    def write(self, data, count_as_input=True):
        os.write(self.master, data)
        now = time.monotonic()
        if count_as_input:
            self.last_in = now
        return now

    def key(self, name):
        if name in ("down", "up"):
            final = b"B" if name == "down" else b"A"
            return self.write((b"\x1bO" if self.app_cursor else b"\x1b[") + final)
        if name == ESC and self.kitty_keys:
            return self.write(b"\x1b[27u")
        return self.write(name)

    def input_pending(self):
        buf = fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0")
        return struct.unpack("i", buf)[0]

    # --- /proc -------------------------------------------------------------
    def _proc(self, name):
        with open(f"/proc/{self.pid}/{name}") as f:
            return f.read()

    def wait_kind(self):
        """'key' when the main thread sleeps without a timeout, 'other' when
        it sleeps or runs otherwise, None when /proc cannot tell."""
        try:
            state = self._proc("stat").rsplit(")", 1)[1].split()[0]
            fields = self._proc("syscall").split()
        except OSError:
            return None
        if state != "S":
            return "other"
        if not fields or fields[0] in ("running", "-1") or not _SYSCALLS:
            return None if not _SYSCALLS else "other"
        nr = int(fields[0])
        args = [int(a, 16) for a in fields[1:7]]
        sc = _SYSCALLS
        if nr == sc.get("read"):
            return "key"
        if nr == sc.get("poll") and _infinite_int(args[2]):
            return "key"
        if nr == sc.get("ppoll") and args[2] == 0:
            return "key"
        if nr in (sc.get("select"), sc.get("pselect6")) and args[4] == 0:
            return "key"
        if nr in (sc.get("epoll_wait"), sc.get("epoll_pwait")) and _infinite_int(args[3]):
            return "key"
        if nr == sc.get("epoll_pwait2") and args[3] == 0:
            return "key"
        return "other"

    def wait_ready(self, timeout=READY_TIMEOUT_S):
        """Pumps until the program waits for a key; returns the time of the
        last output byte. Raises Failed when it exits or never settles."""
        deadline = time.monotonic() + timeout
        while True:
            self.pump(0.005)
            now = time.monotonic()
            if self.exited:
                tail = self.output_since(max(0, self.total - 300))
                raise Failed(f"program ended (exit code {self.exit_code()}) before waiting for a key; "
                             f"its last output: {tail!r}")
            if now > deadline:
                raise Failed(f"program did not settle within {timeout:.0f} s (last wait: {self.wait_kind()})")
            if now - max(self.last_out, self.last_in) < QUIET_S:
                continue
            if self.input_pending():
                continue
            kind = self.wait_kind()
            if kind == "key" or (kind is None and now - max(self.last_out, self.last_in) >= FALLBACK_QUIET_S):
                if self.pump(0.002) == 0 and not self.exited:
                    return self.last_out

    def wait_exit(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not self.exited:
            if time.monotonic() > deadline:
                raise Failed("program did not end")
            self.pump(min(0.05, deadline - time.monotonic()))
        # drain what the program left in the terminal
        while self.pump(0.01):
            pass
        return self.exit_time

    def usage(self):
        """CPU time and context switches, summed over all threads."""
        ticks = runtime_ns = vol = nonvol = 0
        for tid in os.listdir(f"/proc/{self.pid}/task"):
            base = f"/proc/{self.pid}/task/{tid}"
            with open(base + "/stat") as f:
                st = f.read().rsplit(")", 1)[1].split()
            ticks += int(st[11]) + int(st[12])  # utime, stime
            try:
                with open(base + "/schedstat") as f:
                    runtime_ns += int(f.read().split()[0])
            except OSError:
                pass
            with open(base + "/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        vol += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches:"):
                        nonvol += int(line.split()[1])
        return dict(ticks=ticks, runtime_ns=runtime_ns, vol=vol, nonvol=nonvol)

    def status_kb(self, field):
        for line in self._proc("status").splitlines():
            if line.startswith(field + ":"):
                return int(line.split()[1])
        return None

    def rss_by_mapping(self):
        """Resident KiB per mapped file (anonymous memory as [anon]), largest first."""
        sizes, name = {}, None
        for line in self._proc("smaps").splitlines():
            parts = line.split()
            if "-" in parts[0] and len(parts) >= 5 and ":" in parts[3]:
                name = parts[5] if len(parts) > 5 else "[anon]"
            elif parts[0] == "Rss:":
                sizes[name] = sizes.get(name, 0) + int(parts[1])
        ranked = sorted(sizes.items(), key=lambda kv: -kv[1])
        return "".join(f"{kb:6d} KiB  {os.path.basename(n) if n.startswith('/') else n}\n"
                       for n, kb in ranked if kb)

    def close(self):
        if not self.exited:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            os.waitpid(self.pid, 0)
        for fd in (self.master, self.slave, self.pidfd):
            try:
                os.close(fd)
            except OSError:
                pass


OUR_ENV = {}


class Scratch:
    def __init__(self, sample):
        self.dir = tempfile.mkdtemp(prefix="dv-bench-")
        self.sample = sample
        if sample:
            shutil.copyfile(sample, os.path.join(self.dir, "DOOM.EXE"))

    def env(self):
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "TERM": TERM, "LANG": "C.UTF-8",
               "LC_ALL": "C.UTF-8", "HOME": self.dir}
        if self.sample:
            env.update(OUR_ENV)
        return env

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.dir, ignore_errors=True)


def ms(a, b):
    return (b - a) * 1000.0


def measure_idle(p, seconds):
    before_bytes = p.total
    u0 = p.usage()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        p.pump(end - time.monotonic())
        if p.exited:
            raise Failed("program ended while waiting for a key")
    u1 = p.usage()
    return {
        "idle_cpu_ms": (u1["runtime_ns"] - u0["runtime_ns"]) / 1e6,
        "idle_cpu_ticks": u1["ticks"] - u0["ticks"],
        "idle_wakeups": u1["vol"] - u0["vol"],
        "idle_preempted": u1["nonvol"] - u0["nonvol"],
        "idle_output_bytes": p.total - before_bytes,
    }


def run_menu(argv, sample, idle_s, keep):
    """Start-up, idle, the menu moves, peak memory, and Esc out."""
    with Scratch(sample) as s:
        p = PtyProcess(argv, s.dir, s.env())
        try:
            last = p.wait_ready()
            m = {"first_frame_bytes": p.total, "first_frame_ms": ms(p.t_start, last),
                 "first_frame_cpu_ms": p.usage()["runtime_ns"] / 1e6}
            keep.setdefault("first_frame", p.output_since(0))
            m.update(measure_idle(p, idle_s))
            sizes, lat = [], []
            for i, move in enumerate(MOVES):
                mark = p.total
                t = p.key(move)
                last = p.wait_ready()
                sizes.append(p.total - mark)
                lat.append(ms(t, last) if p.total > mark else 0.0)
                if i == 1:
                    keep.setdefault("move", p.output_since(mark))
            m["move_bytes"] = statistics.mean(sizes)
            m["move_bytes_down"] = statistics.mean(sizes[:15])
            m["move_bytes_each"] = sizes
            m["move_ms"] = statistics.median(lat)
            m["vm_hwm_kb"] = p.status_kb("VmHWM")
            m["vm_rss_kb"] = p.status_kb("VmRSS")
            keep.setdefault("rss", p.rss_by_mapping().encode())
            t = p.key(ESC)
            end = p.wait_exit()
            m["esc_exit_ms"] = ms(t, end)
            m["exit_code"] = p.exit_code()
            m["queries"] = p.queries
            return m
        finally:
            p.close()


def run_esc(argv, sample, terminal):
    """Start-up, then a lone Esc in the main menu until the program has ended."""
    with Scratch(sample) as s:
        p = PtyProcess(argv, s.dir, s.env(), terminal)
        try:
            p.wait_ready()
            t = p.key(ESC)
            return {"esc_exit_ms": ms(t, p.wait_exit()), "kitty_keys_sent": p.kitty_keys or POP_FLAGS in
                    p.output_since(0), "exit_code": p.exit_code()}
        finally:
            p.close()


def run_start(argv, sample):
    """Start-up only, for a steadier median of the time to the first frame."""
    with Scratch(sample) as s:
        p = PtyProcess(argv, s.dir, s.env())
        try:
            last = p.wait_ready()
            return {"first_frame_bytes": p.total, "first_frame_ms": ms(p.t_start, last),
                    "first_frame_cpu_ms": p.usage()["runtime_ns"] / 1e6}
        finally:
            p.close()


def run_edit(argv, sample, idle_s):
    """Enter on item 1, 75, Enter; then the Esc cases beyond the main menu."""
    with Scratch(sample) as s:
        p = PtyProcess(argv, s.dir, s.env())
        try:
            p.wait_ready()
            m = {}
            mark = p.total
            p.key(ENTER); p.wait_ready()
            m["edit_open_bytes"] = p.total - mark
            idle = measure_idle(p, idle_s)
            m.update({"line_" + k: v for k, v in idle.items()})
            mark = p.total
            mark2 = p.total
            p.key(b"7"); p.wait_ready()
            p.key(b"5"); p.wait_ready()
            m["edit_echo_bytes"] = p.total - mark2
            mark2 = p.total
            p.key(ENTER); p.wait_ready()
            m["edit_close_bytes"] = p.total - mark2
            m["edit_bytes"] = p.total - mark + m["edit_open_bytes"]
            # Esc in the line editor erases the line.
            p.key(ENTER); p.wait_ready()
            p.key(b"7"); p.wait_ready()
            t = p.key(ESC); p.wait_ready()
            first = p.first_output_after(t)
            m["esc_line_ms"] = ms(t, first) if first else None
            p.key(b"5"); p.wait_ready()
            p.key(ENTER); p.wait_ready()
            # Esc in the main menu with a change pending shows the question.
            t = p.key(ESC); p.wait_ready()
            first = p.first_output_after(t)
            m["esc_confirm_ms"] = ms(t, first) if first else None
            # Esc in the question ends the run without saving.
            t = p.key(ESC)
            m["esc_submenu_exit_ms"] = ms(t, p.wait_exit())
            m["edit_exit_code"] = p.exit_code()
            with open(os.path.join(s.dir, "DOOM.EXE"), "rb") as f:
                f.seek(ARMOR_OFFSET)
                m["edit_saved_armor"] = int.from_bytes(f.read(2), "little")
            return m
        finally:
            p.close()


def check_save(argv, sample):
    """Once: an edit of item 1 to 75, then Esc and SAVE CHANGES, must leave
    75 in the file; proves the keys reach the program as meant."""
    with Scratch(sample) as s:
        p = PtyProcess(argv, s.dir, s.env())
        try:
            p.wait_ready()
            for k in (ENTER, b"7", b"5", ENTER, ESC):
                p.key(k); p.wait_ready()
            p.key(ENTER)
            p.wait_exit()
            with open(os.path.join(s.dir, "DOOM.EXE"), "rb") as f:
                f.seek(ARMOR_OFFSET)
                return p.exit_code(), int.from_bytes(f.read(2), "little")
        finally:
            p.close()


def run_dialog_input(dialog):
    """dialog's nearest analogue of typing a value: echo of 75 in an inputbox."""
    with Scratch(None) as s:
        argv = [dialog, "--inputbox", "ENTER VALUE (0 TO 200)", "8", "40"]
        p = PtyProcess(argv, s.dir, s.env())
        try:
            p.wait_ready()
            mark = p.total
            p.key(b"7"); p.wait_ready()
            p.key(b"5"); p.wait_ready()
            m = {"edit_echo_bytes": p.total - mark}
            mark = p.total
            t = p.key(ENTER)
            m["enter_exit_ms"] = ms(t, p.wait_exit())
            m["enter_exit_bytes"] = p.total - mark
            return m
        finally:
            p.close()


def dialog_argv(dialog):
    argv = [dialog, "--menu", "MENU", "23", "40", "16"]
    for i, text in enumerate(MENU_TEXTS, 1):
        argv += [str(i), text]
    return argv


def median_of(runs, key):
    vals = [r[key] for r in runs if r.get(key) is not None]
    return statistics.median(vals) if vals else None


def hexdump(data, width=16):
    out = []
    for i in range(0, len(data), width):
        chunk = data[i:i + width]
        hx = " ".join(f"{b:02x}" for b in chunk)
        asc = "".join(chr(b) if 32 <= b < 127 else "." for b in chunk)
        out.append(f"{i:06x}  {hx:<{width * 3}} {asc}")
    return "\n".join(out) + "\n"


_TOKEN = re.compile(rb"\x1b(?:\[[0-9;?>]*[ -/]*[@-~]|\][^\x07]*\x07|[()][0-9A-Za-z]|[=>78])")


def _kind(seq):
    if seq.startswith(b"\x1b[") and seq.endswith(b"m"):
        return "colour/attribute (SGR)"
    if seq.startswith(b"\x1b[") and seq[-1:] in b"HfGdABCD":
        return "cursor movement"
    if seq.startswith(b"\x1b[") and seq[-1:] in b"XKJ":
        return "erase"
    if seq.startswith(b"\x1b("):
        return "charset"
    return "other control"


def breakdown(data):
    """Bytes by kind, then the stream one sequence or text run per line."""
    totals, lines, i = {}, [], 0
    while i < len(data):
        m = _TOKEN.match(data, i)
        if m:
            seq, kind = m.group(0), _kind(m.group(0))
            i = m.end()
        elif data[i] < 0x20:
            seq, kind = data[i:i + 1], "cursor movement" if data[i] in b"\r\n\b" else "other control"
            i += 1
        else:
            j = i
            while j < len(data) and data[j] >= 0x20 and data[j] != 0x7F:
                j += 1
            j = max(j, i + 1)
            seq, kind = data[i:j], "text"
            i = j
        totals[kind] = totals.get(kind, 0) + len(seq)
        lines.append(f"{len(seq):4d}  {kind:24s} {seq!r}")
    head = [f"{len(data)} bytes"] + [f"{n:6d}  {k}" for k, n in sorted(totals.items(), key=lambda kv: -kv[1])]
    return "\n".join(head) + "\n\n" + "\n".join(lines) + "\n"


def fmt(v):
    if v is None:
        return "n/a"
    if isinstance(v, float):
        if v == int(v) and abs(v) >= 1 or v == 0:
            return str(int(v))
        return f"{v:.1f}" if abs(v) < 100 else f"{v:.0f}"
    return str(v)


def ratio(a, b):
    if a is None or b is None or b == 0:
        return "n/a"
    return f"{a / b:.2f}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--binary", required=True)
    ap.add_argument("--sample", required=True)
    ap.add_argument("--dialog", default=shutil.which("dialog"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--idle", type=float, default=3.0, help="seconds of waiting measured")
    ap.add_argument("--starts", type=int, default=9,
                    help="extra start-ups per run, for the time to the first frame")
    ap.add_argument("--out", help="directory for results.json and the captured bytes")
    ap.add_argument("--dialog-only", action="store_true")
    ap.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                    help="extra environment for doomvalues only (TERM, ESCDELAY, ...)")
    args = ap.parse_args()
    sys.stdout.reconfigure(line_buffering=True)
    OUR_ENV.update(kv.split("=", 1) for kv in args.env)

    binary = os.path.abspath(args.binary)
    sample = os.path.abspath(args.sample)
    out = args.out and os.path.abspath(args.out)
    if out:
        os.makedirs(out, exist_ok=True)
    if not args.dialog:
        sys.exit("dialog not found (scripts/install-deps installs it)")

    ours = {"menu": [], "edit": [], "start": [], "kitty": [], "errors": [], "keep": {}}
    theirs = {"menu": [], "edit": [], "start": [], "errors": [], "keep": {}}
    for i in range(args.runs):
        jobs = [(theirs, "menu", lambda: run_menu(dialog_argv(args.dialog), None, args.idle, theirs["keep"])),
                (theirs, "edit", lambda: run_dialog_input(args.dialog))]
        if not args.dialog_only:
            jobs[0:0] = [(ours, "menu", lambda: run_menu([binary], sample, args.idle, ours["keep"])),
                         (ours, "edit", lambda: run_edit([binary], sample, args.idle)),
                         (ours, "kitty", lambda: run_esc([binary], sample, "kitty"))]
        for _ in range(args.starts):
            if not args.dialog_only:
                jobs.append((ours, "start", lambda: run_start([binary], sample)))
            jobs.append((theirs, "start", lambda: run_start(dialog_argv(args.dialog), None)))
        for who, kind, job in jobs:
            try:
                who[kind].append(job())
            except Failed as e:
                who["errors"].append(f"run {i + 1} {kind}: {e}")
        print(f"run {i + 1}/{args.runs} done", file=sys.stderr, flush=True)

    save_check = None
    if not args.dialog_only:
        try:
            save_check = check_save([binary], sample)
        except Failed as e:
            ours["errors"].append(f"save check: {e}")

    def med(who, kind, key):
        return median_of(who[kind], key)

    rows = []

    def row(name, a, b, target="", met=None, note=""):
        r = ratio(a, b) if isinstance(a, (int, float)) and isinstance(b, (int, float)) else "n/a"
        rows.append((name, fmt(a), fmt(b) + note, r, target, "" if met is None else met))

    def yes(v, ok):
        return "n/a" if v is None else ("yes" if ok(v) else "NO")

    def both(kind, key):
        return med(ours, kind, key), med(theirs, kind, key)

    a, b = both("menu", "move_bytes_down")
    row("menu move (Down), bytes", a, b, "<= 60", yes(a, lambda v: v <= 60))
    a, b = both("menu", "move_bytes")
    row("menu move (15 Down + 5 Up), bytes", a, b)
    a, b = both("menu", "first_frame_bytes")
    row("first frame, bytes", a, b, "<= 2000", yes(a, lambda v: v <= 2000))
    a = median_of(ours["menu"] + ours["start"], "first_frame_ms")
    b = median_of(theirs["menu"] + theirs["start"], "first_frame_ms")
    row("start to first frame, ms", a, b, "<= dialog", yes(a, lambda v: b is not None and v <= b))
    a = median_of(ours["menu"] + ours["start"], "first_frame_cpu_ms")
    b = median_of(theirs["menu"] + theirs["start"], "first_frame_cpu_ms")
    row("  CPU time to first frame, ms", a, b)
    a, b = both("menu", "esc_exit_ms")
    row("lone Esc in main menu -> exit, ms", a, b, "<= 30", yes(a, lambda v: v <= 30))
    a = med(ours, "kitty", "esc_exit_ms")
    row("lone Esc in main menu -> exit, terminal answering as kitty, ms", a, None, "< 2", yes(a, lambda v: v < 2))
    for key, name in (("esc_confirm_ms", "Esc after a change -> question shown, ms"),
                      ("esc_submenu_exit_ms", "Esc in the question -> exit, ms"),
                      ("esc_line_ms", "Esc in the entry line -> line erased, ms")):
        a = med(ours, "edit", key)
        row(name, a, None, "<= 30", yes(a, lambda v: v <= 30))
    for key, name in (("idle_cpu_ms", f"CPU while waiting {args.idle:g} s, ms"),
                      ("idle_cpu_ticks", f"CPU while waiting {args.idle:g} s, clock ticks"),
                      ("idle_wakeups", f"wake-ups while waiting {args.idle:g} s"),
                      ("idle_output_bytes", f"output while waiting {args.idle:g} s, bytes")):
        a, b = both("menu", key)
        row(name, a, b, "0", yes(a, lambda v: v == 0))
    for key, name in (("line_idle_cpu_ms", f"CPU while waiting {args.idle:g} s in the entry line, ms"),
                      ("line_idle_wakeups", f"wake-ups while waiting {args.idle:g} s in the entry line")):
        a = med(ours, "edit", key)
        row(name, a, None, "0", yes(a, lambda v: v == 0))
    a, b = both("menu", "vm_hwm_kb")
    row("peak resident memory (VmHWM), KiB", a, b, "<= dialog", yes(a, lambda v: b is not None and v <= b))
    a = med(ours, "edit", "edit_bytes")
    row("one value edited (Enter, 75, Enter), bytes", a, None, note=" (skipped)")
    for key, name in (("edit_open_bytes", "  of which Enter: entry dialog opened"),
                      ("edit_echo_bytes", "  of which 7, 5: echo"),
                      ("edit_close_bytes", "  of which Enter: panel and menu redrawn")):
        a = med(ours, "edit", key)
        b = med(theirs, "edit", key) if key == "edit_echo_bytes" else None
        row(name, a, b, note=" (inputbox echo)" if b is not None else "")

    head = ("measurement", "doomvalues", "dialog", "ratio", "target", "met?")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    rule = "|" + "|".join("-" * (w + 2) for w in widths) + "|"
    print(f"\nmedians of {args.runs} runs ({args.runs * (1 + args.starts)} start-ups), "
          f"{COLS}x{ROWS} pty, TERM={TERM}, LANG=C.UTF-8\n")
    print(line(head))
    print(rule)
    for r in rows:
        print(line(r))
    print()
    if save_check is not None:
        code, armor = save_check
        print(f"save check (item 1 -> 75, Esc, SAVE CHANGES): exit code {code}, armour in file {armor}"
              + ("" if armor == 75 and code == 0 else "  <-- UNEXPECTED"))
    for who, name in ((ours, "doomvalues"), (theirs, "dialog")):
        codes = sorted({r.get("exit_code") for r in who["menu"]})
        print(f"{name}: exit codes after Esc {codes}; terminal queries seen "
              f"{sorted({q for r in who['menu'] for q in r.get('queries', [])}) or 'none'}")
        if who["menu"]:
            print(f"{name}: bytes of each move (run 1) {who['menu'][0]['move_bytes_each']}")
        for e in who["errors"]:
            print(f"{name}: FAILED {e}")

    if out:
        with open(os.path.join(out, "results.json"), "w") as f:
            json.dump({"ours": {k: v for k, v in ours.items() if k != "keep"},
                       "dialog": {k: v for k, v in theirs.items() if k != "keep"},
                       "save_check": save_check}, f, indent=1)
        for who, name in ((ours, "doomvalues"), (theirs, "dialog")):
            for what, data in who["keep"].items():
                if what == "rss":
                    with open(os.path.join(out, f"{name}-rss.txt"), "wb") as f:
                        f.write(data)
                    continue
                with open(os.path.join(out, f"{name}-{what}.bin"), "wb") as f:
                    f.write(data)
                with open(os.path.join(out, f"{name}-{what}.hex"), "w") as f:
                    f.write(hexdump(data))
                with open(os.path.join(out, f"{name}-{what}.txt"), "w") as f:
                    f.write(breakdown(data))
        with open(os.path.join(out, "table.md"), "w") as f:
            f.write(line(head) + "\n" + rule + "\n")
            f.writelines(line(r) + "\n" for r in rows)
        print(f"details: {out}")
    failed = ours["errors"] or theirs["errors"]
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
