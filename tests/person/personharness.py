"""The person-level harness: the real Quillmark.exe with its "Quillmark.dat", under the
a person Wine prefix (made as the visual one) on the X display the caller gives (an Xvfb
screen of 1280x1024x24 of its own, so the cases need not wait for the shared screen),
driven through the system's own input with xdotool: the pointer moves, the buttons and
keys go down and up as a person's do, and every tracking loop polls real state. What it
checks it reads from the screen's pixels, from the program's native windows (its frame
and the system's own dialogs are X windows; the framework draws its windows, menus and
dialogs inside the frame) or from the program's data, never from numbers that could hide
a fault.

    from personharness import Person, ResourceFile
    with Person("menus") as p:             # screenshots: build/screenshots/person-menus-*.png
        p.start(path)                       # Quillmark on a file (None: no file), waits for it
        before = p.shot("start")            # a Screen: pixel(), region tests, diff boxes
        p.click(x, y); p.double_click(x, y); p.drag((x0, y0), (x1, y1), steps=12)
        p.wheel(x, y, notches=5); p.key("alt+f"); p.type_text("abc")
        p.popups()                          # its shown X windows beyond its frame (system dialogs)
        p.settle()                          # waits until the screen stops changing
        p.quit()                            # Control-Q; True when the program ended by itself
    ResourceFile().add(b"STR#", 128, data).write(path)   # a resource file built by hand
    copy = fresh_copy(SAMPLE, "edit-strings.rsr")    # the program edits a copy in WORK
    first_difference(copy, expected_bytes)           # None when the saved file is as expected

Windows, rows and faces are found on the screen (windoids(): the framework's windows by
their ground under a 23-line title bar; Screen.far_box(): what changed between two
screenshots) and placed by the program's data (programdata.py: a part's rectangle in its
window). A case fails by raising CaseFailed (through check()); a group of checks runs as
one CTest case (tests/person/cases.py <group>, registered in tests/CMakeLists.txt), one
program start per group. A new group is a function added to GROUPS in cases.py and its
name to the foreach of person_<group> in tests/CMakeLists.txt.
"""

import os
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
BUILD = os.environ.get("KR_BUILD", os.path.join(TOP, "build"))
# KR_QUILLMARK: another build of the program (with its "Quillmark.dat" beside it).
PROGRAM = os.environ.get("KR_QUILLMARK", os.path.join(BUILD, "quillmark", "Quillmark.exe"))
# KR_SCREEN_PREFIX: which of the screen prefixes (the cases run side by side, one in each).
PREFIX = os.path.join(BUILD, "wine", os.environ.get("KR_SCREEN_PREFIX", "screen-1"))
SHOTS = os.path.join(BUILD, "screenshots")
WORK = os.path.join(BUILD, "person")


class CaseFailed(Exception):
    pass


def check(condition, what):
    """Records a check; a failing one raises with what it claimed."""
    if condition:
        print("  ok: " + what, flush=True)
    else:
        print("  FAILED: " + what, flush=True)
        raise CaseFailed(what)


class Screen:
    """One screenshot: 24-bit pixels, rows top-down."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def from_ppm(blob):
        # P6 <w> <h> <max> then the bytes; the header's fields end at whitespace.
        fields, at = [], 0
        while len(fields) < 4:
            while blob[at : at + 1].isspace():
                at += 1
            start = at
            while not blob[at : at + 1].isspace():
                at += 1
            fields.append(blob[start:at])
        at += 1
        if fields[0] != b"P6" or fields[3] != b"255":
            raise CaseFailed("the screenshot is not a 24-bit picture")
        w, h = int(fields[1]), int(fields[2])
        return Screen(w, h, blob[at : at + w * h * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i : i + 3])

    def row(self, y, x0, x1):
        return self.data[(y * self.width + x0) * 3 : (y * self.width + x1) * 3]

    def clip(self, rect):
        x0, y0, x1, y1 = rect
        return (max(0, x0), max(0, y0), min(self.width, x1), min(self.height, y1))

    def diff_box(self, other, rect=None):
        """The smallest rectangle (x0, y0, x1, y1) holding every pixel that differs from
        the other screenshot's, inside rect; None when none does."""
        x0, y0, x1, y1 = self.clip(rect or (0, 0, self.width, self.height))
        top = bottom = left = right = None
        for y in range(y0, y1):
            a, b = self.row(y, x0, x1), other.row(y, x0, x1)
            if a == b:
                continue
            if top is None:
                top = y
            bottom = y
            n = len(a) // 3
            lo = next(i for i in range(n) if a[i * 3 : i * 3 + 3] != b[i * 3 : i * 3 + 3])
            hi = next(i for i in range(n - 1, -1, -1) if a[i * 3 : i * 3 + 3] != b[i * 3 : i * 3 + 3])
            left = lo if left is None else min(left, lo)
            right = hi if right is None else max(right, hi)
        if top is None:
            return None
        return (x0 + left, top, x0 + right + 1, bottom + 1)

    def far_box(self, other, rect=None, tolerance=6):
        """As diff_box, pixels that differ by no more than tolerance in a channel left out."""
        x0, y0, x1, y1 = self.clip(rect or (0, 0, self.width, self.height))
        box = None
        for y in range(y0, y1):
            a, b = self.row(y, x0, x1), other.row(y, x0, x1)
            if a == b:
                continue
            xs = [i // 3 for i in range(0, len(a), 3)
                  if max(abs(a[i + k] - b[i + k]) for k in range(3)) > tolerance]
            if not xs:
                continue
            lo, hi = x0 + xs[0], x0 + xs[-1] + 1
            box = (lo, y, hi, y + 1) if box is None else (min(box[0], lo), box[1], max(box[2], hi), y + 1)
        return box

    def same(self, other, rect):
        x0, y0, x1, y1 = self.clip(rect)
        return all(self.row(y, x0, x1) == other.row(y, x0, x1) for y in range(y0, y1))

    def far_fraction(self, other, rect, tolerance=6):
        """The share of pixels inside rect that differ from the other screenshot's by
        more than tolerance in a channel (a gradient drawn again may round apart)."""
        x0, y0, x1, y1 = self.clip(rect)
        far = 0
        for y in range(y0, y1):
            a, b = self.row(y, x0, x1), other.row(y, x0, x1)
            if a != b:
                far += sum(1 for i in range(0, len(a), 3)
                           if max(abs(a[i + k] - b[i + k]) for k in range(3)) > tolerance)
        return far / max(1, (x1 - x0) * (y1 - y0))

    def changed_fraction(self, other, rect):
        x0, y0, x1, y1 = self.clip(rect)
        changed = total = 0
        for y in range(y0, y1):
            a, b = self.row(y, x0, x1), other.row(y, x0, x1)
            total += x1 - x0
            if a != b:
                changed += sum(1 for i in range(0, len(a), 3) if a[i : i + 3] != b[i : i + 3])
        return changed / total if total else 0.0

    def colours(self, rect):
        """How often each colour occurs inside rect."""
        x0, y0, x1, y1 = self.clip(rect)
        counts = {}
        for y in range(y0, y1):
            r = self.row(y, x0, x1)
            for i in range(0, len(r), 3):
                c = r[i : i + 3]
                counts[c] = counts.get(c, 0) + 1
        return counts

    def luma(self, x, y):
        r, g, b = self.pixel(x, y)
        return 0.299 * r + 0.587 * g + 0.114 * b

    def text_contrast(self, rect):
        """The ground (the commonest colour inside rect), the share of pixels far from it
        in brightness (the ink) and the mean brightness difference of that ink: text
        that reads has ink well apart from its ground."""
        counts = self.colours(rect)
        if not counts:
            return None, 0.0, 0.0
        ground = max(counts, key=counts.get)
        gl = 0.299 * ground[0] + 0.587 * ground[1] + 0.114 * ground[2]
        ink, total, spread = 0, 0, 0.0
        for c, n in counts.items():
            total += n
            d = abs(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2] - gl)
            if d >= 60:
                ink += n
                spread += d * n
        return tuple(ground), ink / total, (spread / ink if ink else 0.0)

    def ink_rows(self, rect, ground=None, threshold=60):
        """For each line of rect, whether it holds a pixel far in brightness from the
        ground (the commonest colour when not given)."""
        if ground is None:
            counts = self.colours(rect)
            ground = tuple(max(counts, key=counts.get))
        gl = 0.299 * ground[0] + 0.587 * ground[1] + 0.114 * ground[2]
        x0, y0, x1, y1 = self.clip(rect)
        out = []
        for y in range(y0, y1):
            out.append(any(abs(self.luma(x, y) - gl) >= threshold for x in range(x0, x1)))
        return out

    def ink_extent(self, rect, ground, threshold=60):
        """The leftmost and rightmost columns of rect holding ink, or None."""
        gl = 0.299 * ground[0] + 0.587 * ground[1] + 0.114 * ground[2]
        x0, y0, x1, y1 = self.clip(rect)
        cols = [x for x in range(x0, x1) if any(abs(self.luma(x, y) - gl) >= threshold for y in range(y0, y1))]
        return (cols[0], cols[-1]) if cols else None


def runs_of(row, colour, least):
    """The runs (x0, x1) of a pixel row's bytes that are colour, at least least long."""
    out, pattern, at = [], bytes(colour) * least, 0
    while True:
        i = row.find(pattern, at)
        if i < 0:
            return out
        if i % 3:
            at = i + 1
            continue
        end = i + len(pattern)
        while row[end : end + 3] == bytes(colour):
            end += 3
        out.append((i // 3, end // 3))
        at = end


def windoids(s, body, title=23, least=60):
    """The windoids on the screen as (x0, y0, x1, y1): a body of the windoids' ground
    colour (read from the screen at the start) under a title bar of title lines, found
    from the body's top run and its left column."""
    found = []
    for y in range(1, s.height):
        for x0, x1 in runs_of(s.row(y, 0, s.width), body, least):
            if s.pixel(x0 + 2, y - 1) == tuple(body):
                continue
            bottom = y
            while bottom < s.height and s.pixel(x0 + 2, bottom) == tuple(body):
                bottom += 1
            if bottom - y < 20:
                continue
            # A dialog's button bar below the body, in a ground of its own, is the
            # windoid's too: it ends at the dark desktop.
            bar = s.pixel(x0 + 2, bottom) if bottom < s.height else None
            if bar and bar != tuple(body) and s.luma(x0 + 2, bottom) > 120:
                while bottom < s.height and s.pixel(x0 + 2, bottom) == bar:
                    bottom += 1
            box = (x0, y - title, x1, bottom)
            # A windoid's title bar is dark; a field's ground inside a window has the
            # window's bright body above it.
            if y - 5 >= 0 and s.luma(x0 + 4, y - 5) > 120:
                continue
            if not any(abs(box[0] - f[0]) <= 2 and abs(box[1] - f[1]) <= 2 for f in found):
                found.append(box)
    return found


def bands(flags, start=0, gap=1):
    """The runs of True in flags as (first, end) offsets from start, runs apart by less
    than gap joined."""
    runs, at = [], None
    for i, f in enumerate(flags):
        if f and at is None:
            at = i
        elif not f and at is not None:
            runs.append([start + at, start + i])
            at = None
    if at is not None:
        runs.append([start + at, start + len(flags)])
    joined = []
    for r in runs:
        if joined and r[0] - joined[-1][1] < gap:
            joined[-1][1] = r[1]
        else:
            joined.append(r)
    return [tuple(r) for r in joined]


class ResourceFile:
    """A resource file laid out from the format's tables: the 16-byte header, the data
    (each resource's length, then its bytes), the map (a copy of the header, the type
    list, the reference lists, the names)."""

    def __init__(self):
        self.resources = []  # (type, id, name or None, data, attributes)

    def add(self, rtype, rid, data, name=None, attributes=0):
        assert len(rtype) == 4
        self.resources.append((rtype, rid, name, bytes(data), attributes))
        return self

    def bytes(self):
        types = []
        for r in self.resources:
            if r[0] not in types:
                types.append(r[0])
        data = bytearray()
        names = bytearray()
        refs = bytearray()
        type_list = bytearray(struct.pack(">H", (len(types) - 1) & 0xFFFF))
        ref_base = 2 + 8 * len(types)
        for t in types:
            mine = [r for r in self.resources if r[0] == t]
            type_list += t + struct.pack(">HH", len(mine) - 1, ref_base + len(refs))
            for _, rid, name, blob, attrs in mine:
                name_at = 0xFFFF
                if name is not None:
                    name_at = len(names)
                    names += bytes([len(name)]) + name
                refs += struct.pack(">hHI", rid, name_at, (attrs << 24) | len(data)) + b"\0" * 4
                data += struct.pack(">I", len(blob)) + blob
        map_body = type_list + refs
        type_at = 28
        names_at = type_at + len(map_body)
        map_len = names_at + len(names)
        data_at = 256
        map_at = data_at + len(data)
        header = struct.pack(">IIII", data_at, map_at, len(data), map_len)
        rmap = header + b"\0" * 6 + struct.pack(">HHH", 0, type_at, names_at) + map_body + names
        return header + b"\0" * (data_at - 16) + bytes(data) + rmap

    def write(self, path):
        # The case may be the first of the run to write below the work folder.
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(self.bytes())
        return path


def pstring(text):
    b = text.encode("mac_roman")
    return bytes([len(b)]) + b


def string_list(strings):
    """'STR#': a count, then Pascal strings."""
    return struct.pack(">H", len(strings)) + b"".join(pstring(s) for s in strings)


def fresh_copy(path, name):
    """A copy of a file in the harness's work folder, for the program to edit."""
    import shutil

    os.makedirs(WORK, exist_ok=True)
    target = os.path.join(WORK, name)
    shutil.copyfile(path, target)
    return target


def first_difference(path, expected):
    """The first offset at which a file differs from the expected bytes (its length
    when one ends early), or None when they are the same."""
    with open(path, "rb") as f:
        got = f.read()
    for i, (a, b) in enumerate(zip(got, expected)):
        if a != b:
            return i
    return None if len(got) == len(expected) else min(len(got), len(expected))


def run(*args, check_rc=True, **kw):
    return subprocess.run(args, check=check_rc, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


class Person:
    """One person at the program: starts it, moves the system's pointer, presses its
    buttons and keys, and takes the screenshots kept for a person to look at."""

    def __init__(self, group):
        self.group = group
        self.process = None
        self.shots = 0
        os.makedirs(SHOTS, exist_ok=True)
        os.makedirs(WORK, exist_ok=True)
        for f in os.listdir(SHOTS):
            if f.startswith("person-%s-" % group) and f.endswith(".png"):
                os.remove(os.path.join(SHOTS, f))
        if not os.environ.get("DISPLAY"):
            raise CaseFailed("no display is set: the harness runs under xvfb-run")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    # ---- the program
    def start(self, path=None, title="Quillmark", timeout=240):
        """Starts Quillmark.exe (on path, through drive Z:) and waits until its frame is
        mapped and the screen has stopped changing."""
        self.frame_before = set(self.x_windows())
        args = [os.path.join(TOP, "tools", "wine-run.sh"), PREFIX, PROGRAM]
        if path:
            args.append("Z:" + os.path.abspath(path))
        self.log = open(os.path.join(WORK, "%s-program.log" % self.group), "wb")
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        end = time.time() + timeout
        self.frame = None
        while time.time() < end:
            if self.process.poll() is not None:
                raise CaseFailed("Quillmark ended at its start (%d)" % self.process.returncode)
            found = self.search(title)
            if found:
                self.frame = found[0]
                break
            time.sleep(0.5)
        if not self.frame:
            raise CaseFailed("Quillmark showed no frame in %d s" % timeout)
        self.settle(quiet=2.0, timeout=120)
        return self.frame

    def running(self):
        return self.process is not None and self.process.poll() is None

    def quit(self, timeout=60):
        """Control-Q, as a person ends the program; True when it ended by itself."""
        self.key("ctrl+q")
        try:
            self.process.wait(timeout)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        if self.running():
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.process = None

    # ---- native windows
    def search(self, name):
        r = run("xdotool", "search", "--onlyvisible", "--name", name, check_rc=False)
        return [int(w) for w in r.stdout.split()]

    def x_windows(self):
        r = run("xdotool", "search", "--onlyvisible", "--name", ".*", check_rc=False)
        return [int(w) for w in r.stdout.split()]

    def geometry(self, window):
        """(x, y, width, height) of an X window on the screen."""
        r = run("xdotool", "getwindowgeometry", "--shell", str(window))
        g = dict(line.split("=", 1) for line in r.stdout.decode().split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def name_of(self, window):
        return run("xdotool", "getwindowname", str(window), check_rc=False).stdout.decode().strip()

    def popups(self):
        """The program's shown X windows beyond those there at its start and its frame:
        its open menus and dialogs, as (window, name, (x0, y0, x1, y1))."""
        out = []
        for w in self.x_windows():
            if w == self.frame or w in self.frame_before:
                continue
            try:
                x, y, width, height = self.geometry(w)
            except subprocess.CalledProcessError:
                continue  # gone meanwhile
            if width > 1 and height > 1:
                out.append((w, self.name_of(w), (x, y, x + width, y + height)))
        return out

    def frame_rect(self):
        x, y, w, h = self.geometry(self.frame)
        return (x, y, x + w, y + h)

    # ---- the screen
    def grab(self):
        blob = run("import", "-window", "root", "-depth", "8", "ppm:-").stdout
        return Screen.from_ppm(blob)

    def shot(self, label):
        """A screenshot, kept as build/screenshots/person-<group>-<nn>-<label>.png."""
        s = self.grab()
        self.shots += 1
        name = os.path.join(SHOTS, "person-%s-%02d-%s.png" % (self.group, self.shots, label))
        header = b"P6 %d %d 255\n" % (s.width, s.height)
        subprocess.run(["convert", "ppm:-", "-depth", "8", name], input=header + s.data, check=True)
        return s

    def settle(self, quiet=1.0, timeout=30, rect=None):
        """Waits until the screen (or rect of it) has not changed for quiet seconds."""
        end = time.time() + timeout
        last = self.grab()
        still_since = time.time()
        while time.time() < end:
            time.sleep(0.3)
            now = self.grab()
            if now.same(last, rect or (0, 0, now.width, now.height)):
                if time.time() - still_since >= quiet:
                    return now
            else:
                still_since = time.time()
                last = now
        return last

    def wait_change(self, before, rect=None, timeout=30):
        """Waits until the screen differs from before (inside rect), then until it settles."""
        end = time.time() + timeout
        while time.time() < end:
            now = self.grab()
            if not now.same(before, rect or (0, 0, now.width, now.height)):
                return self.settle(quiet=0.8, timeout=max(5, end - time.time()))
            time.sleep(0.3)
        return None

    # ---- the system's input
    def xdo(self, *args):
        run("xdotool", *[str(a) for a in args])

    def move(self, x, y):
        self.xdo("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        self.move(x, y)
        time.sleep(0.05)
        self.xdo("click", button)

    def double_click(self, x, y):
        self.move(x, y)
        time.sleep(0.05)
        self.xdo("click", "--repeat", 2, "--delay", 80, 1)

    def press(self, x, y, button=1):
        self.move(x, y)
        self.xdo("mousedown", button)

    def release(self, x, y, button=1):
        self.move(x, y)
        self.xdo("mouseup", button)

    def drag(self, start, end, steps=12, pause=0.04, button=1, hold=0.3):
        """Button down at start, the pointer moved to end in steps, held still, up."""
        self.press(start[0], start[1], button)
        time.sleep(hold)
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            self.move(x, y)
            time.sleep(pause)
        time.sleep(hold)
        self.release(end[0], end[1], button)

    def wheel(self, x, y, notches, down=True, pause=0.05):
        """The wheel turned by notches with the pointer at (x, y): X buttons 5 (down), 4 (up)."""
        self.move(x, y)
        for _ in range(notches):
            self.xdo("click", 5 if down else 4)
            time.sleep(pause)

    def key(self, *keys):
        self.xdo("key", "--delay", 60, *keys)

    def type_text(self, text):
        self.xdo("type", "--delay", 60, text)


def stop_server():
    """Ends the person prefix's wineserver and its system processes: they belong to the
    display they started on, and the next run has a screen of its own."""
    env = dict(os.environ, WINEPREFIX=os.path.realpath(PREFIX))
    subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)


def run_groups(groups, names):
    """Runs the named groups (every one without names) with the prefix's server started on
    this display; the exit code counts failures."""
    stop_server()
    try:
        return run_named_groups(groups, names)
    finally:
        stop_server()


def run_named_groups(groups, names):
    failed = []
    for name in names or list(groups):
        print("== person group %s" % name, flush=True)
        started = time.time()
        try:
            groups[name]()
            print("== %s: passed (%.0f s)" % (name, time.time() - started), flush=True)
        except CaseFailed as e:
            print("== %s: FAILED: %s (%.0f s)" % (name, e, time.time() - started), flush=True)
            failed.append(name)
    if failed:
        print("failed groups: " + " ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit("personharness is a library: run tests/person/cases.py")
