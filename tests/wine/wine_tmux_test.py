#!/usr/bin/env python3
"""The real doomvalues.exe under wine, in an 80 by 50 tmux pane of its own.

    wine_tmux_test.py CASE --exe EXE --sample-maker EXE --golden FILE

Each case starts the program in a fresh directory, types into the pane, and
checks what the pane shows, the exit code and the bytes of DOOM.EXE. The wine
prefix comes from WINEPREFIX (the build's own), wine from DV_WINE.
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

DEADLINE = 40.0  # seconds for any one condition; a wine start can take a few
MAX_SHELLS = 548352
PATCH_AT = 324772
PATCH = bytes([0x00, 0xC7, 0x45, 0x2E])


class Failure(Exception):
    pass


class Pane:
    """A tmux server of our own (its own -L socket) with one 80x50 pane."""

    def __init__(self, name, command, rows=50):
        self.socket = f"dvwine-{name}-{os.getpid()}"
        self.last = ""
        # The pane stays after the program ends, for the last capture.
        self.tmux("new-session", "-d", "-x", "80", "-y", str(rows), command,
                  ";", "set-option", "-g", "remain-on-exit", "on")

    def tmux(self, *args, check=True):
        r = subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True)
        if check and r.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout

    def rows(self):
        text = self.tmux("capture-pane", "-p", check=False)
        self.last = text
        rows = text.split("\n")
        return (rows + [""] * 50)[:50]

    def screen(self):
        return "\n".join(self.rows())

    def send(self, *keys):
        self.tmux("send-keys", *keys)

    def wait_for(self, what, test):
        until = time.monotonic() + DEADLINE
        while time.monotonic() < until:
            if test():
                return
            time.sleep(0.05)
        raise Failure(f"no {what} within {DEADLINE:.0f}s; the pane:\n{self.last}")

    def wait_text(self, text):
        self.wait_for(repr(text), lambda: text in self.screen())

    def close(self):
        self.tmux("kill-server", check=False)


class Run:
    """One run of the program in a scratch directory."""

    def __init__(self, args, name, with_file=True, rows=50):
        self.args = args
        self.dir = tempfile.mkdtemp(prefix="dvwine-")
        self.file = os.path.join(self.dir, "DOOM.EXE")
        self.status = os.path.join(self.dir, "status")
        if with_file:
            wine(args, [args.sample_maker, "DOOM.EXE"], cwd=self.dir)
        self.before = self.bytes()
        cmd = (f"cd {shlex.quote(self.dir)} && {shlex.quote(os.environ['DV_WINE'])} {shlex.quote(args.exe)}; "
               f"echo $? >status.new && mv status.new status")
        self.pane = Pane(name, cmd, rows)

    def bytes(self):
        try:
            with open(self.file, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def menu(self):
        self.pane.wait_text("DISCARD CHANGES")

    def exit_code(self):
        self.pane.wait_for("exit", lambda: os.path.exists(self.status))
        with open(self.status) as f:
            return int(f.read())

    def close(self):
        self.pane.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def wine(args, argv, cwd, **kw):
    return subprocess.run([os.environ["DV_WINE"], *argv], cwd=cwd, check=True, timeout=DEADLINE, **kw)


def expect(cond, what, run=None):
    if not cond:
        raise Failure(what + ("" if run is None else "; the pane:\n" + run.pane.last))


def golden_rows(path, rows=32, columns=52):
    """The glyph rows of an in-memory golden screen ("NN " then the cells)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    glyphs = [line[3:] for line in lines if line[:2].isdigit()]
    return [g[:columns] for g in glyphs[:rows]]


# The cases: each starts, types, and checks what a user sees and keeps.

def case_main_screen(args):
    run = Run(args, "main")
    try:
        run.menu()
        want = golden_rows(args.golden)
        got = [r[:52].ljust(52) for r in run.pane.rows()[:32]]
        for n, (w, g) in enumerate(zip(want, got), 1):
            expect(w == g, f"row {n} differs from the golden screen:\n want {w!r}\n got  {g!r}", run)
        run.pane.send("Escape")
        expect(run.exit_code() == 0, "exit code not 0", run)
        expect(run.bytes() == run.before, "DOOM.EXE changed")
    finally:
        run.close()


def case_one_edit_saved(args):
    run = Run(args, "edit")
    try:
        run.menu()
        run.pane.send("Down", "Down", "Down", "Down", "Down", "Enter")
        run.pane.wait_text("ENTER VALUE ( 0 TO   1000000)")
        run.pane.send("7", "5", "Enter")
        run.pane.wait_for("75 in the panel", lambda: run.pane.rows()[6].startswith("▌MAX SHELLS     :  75 "))
        run.pane.send("Escape")
        run.pane.wait_text("▐▌SAVE CHANGES")
        run.pane.send("Enter")
        expect(run.exit_code() == 0, "exit code not 0", run)
        after = run.bytes()
        want = bytearray(run.before)
        want[PATCH_AT:PATCH_AT + 4] = PATCH
        want[MAX_SHELLS:MAX_SHELLS + 4] = (75).to_bytes(4, "little")
        expect(after == bytes(want), "DOOM.EXE is not the sample with the patch and MaxShells 75")
    finally:
        run.close()


def case_preset_discarded(args):
    run = Run(args, "preset")
    try:
        run.menu()
        first = run.pane.rows()[1]
        run.pane.send(*(["Down"] * 12), "Enter")  # item 13, the second preset
        run.pane.wait_for("the preset in the panel", lambda: run.pane.rows()[1] != first)
        run.pane.send("Escape")
        run.pane.wait_text("▐▌SAVE CHANGES")
        run.pane.send("Down", "Enter")
        expect(run.exit_code() == 0, "exit code not 0", run)
        expect(run.bytes() == run.before, "DOOM.EXE changed after DISCARD CHANGES")
    finally:
        run.close()


def case_esc_unchanged(args):
    run = Run(args, "esc")
    try:
        run.menu()
        run.pane.send("Escape")
        expect(run.exit_code() == 0, "exit code not 0", run)
        expect("▐▌SAVE CHANGES" not in run.pane.last, "asked about saving with nothing changed", run)
        expect(run.bytes() == run.before, "DOOM.EXE changed")
    finally:
        run.close()


def case_no_doom_exe(args):
    run = Run(args, "missing", with_file=False)
    try:
        run.pane.wait_text("Hit any key to return to system")
        screen = run.pane.screen()
        expect("File not found in line 0 of module DVEDITOR at address " in screen, "no report", run)
        expect(not os.path.exists(run.status), "ended without waiting for a key", run)
        run.pane.send("x")
        expect(run.exit_code() == 255, "exit code not 255", run)
        expect(run.bytes() is None, "DOOM.EXE was created")
    finally:
        run.close()


def case_second_copy_refused(args):
    run = Run(args, "second")
    try:
        run.menu()
        # The second copy's output is a file, so it reports without a prompt.
        r = subprocess.run([os.environ["DV_WINE"], args.exe], cwd=run.dir, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=DEADLINE)
        out = r.stdout.decode("ascii", "replace")
        expect(r.returncode == 255, f"second copy's exit code {r.returncode}, output {out!r}")
        expect("Permission denied in line 0 of module DVEDITOR" in out, f"second copy's report: {out!r}")
        run.pane.send("Escape")
        expect(run.exit_code() == 0, "first copy's exit code not 0", run)
        expect(run.bytes() == run.before, "DOOM.EXE changed")
    finally:
        run.close()


def case_ctrl_c_in_dialog(args):
    run = Run(args, "break")
    try:
        run.menu()
        run.pane.send("Enter")
        run.pane.wait_text("ENTER VALUE ( 0 TO 200 )")
        run.pane.send("1", "2")
        run.pane.wait_for("the typed 12", lambda: "▌12 " in run.pane.rows()[14])
        run.pane.send("C-c")
        run.pane.wait_text("Hit any key to return to system")
        expect("12*Break*" in run.pane.screen(), "no *Break* after the typed text", run)
        run.pane.send("x")
        expect(run.exit_code() == 0, "exit code not 0", run)
        expect(run.bytes() == run.before, "DOOM.EXE changed")
    finally:
        run.close()


def case_small_pane_refused(args):
    run = Run(args, "small", rows=25)
    try:
        run.pane.wait_text("Hit any key to return to system")
        expect("Illegal function call in line 0 of module DVEDITOR" in run.pane.screen(), "no report", run)
        expect("DISCARD CHANGES" not in run.pane.last, "the editor's screen was shown", run)
        run.pane.send("x")
        expect(run.exit_code() == 255, "exit code not 255", run)
        expect(run.bytes() == run.before, "DOOM.EXE changed")
    finally:
        run.close()


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(CASES))
    p.add_argument("--exe", required=True)
    p.add_argument("--sample-maker", required=True)
    p.add_argument("--golden", required=True)
    args = p.parse_args()
    if shutil.which("tmux") is None:
        print("no tmux")
        return 77
    try:
        CASES[args.case](args)
    except Failure as e:
        print(f"FAILED {args.case}: {e}")
        return 1
    print(f"passed {args.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
