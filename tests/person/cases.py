#!/usr/bin/env python3
"""What a person meets in Quillmark, checked on the real program through the system's
input (personharness.py): each group below starts the program once and runs its checks
in order; its screenshots stay in build/screenshots/person-<group>-*.png.
    tests/person/cases.py [group...]      (under xvfb-run, the visual prefix up)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import programdata as data  # noqa: E402
from personharness import (TOP, WORK, CaseFailed, Person, ResourceFile, bands, check,  # noqa: E402
                           run_groups, string_list, windoids)

SAMPLE = os.path.join(TOP, "samples", "QuillmarkSample.rsr")
SCREEN = (0, 0, 1280, 1024)


# ---- finding things on the screen


def desktop_colour(s, frame):
    """The desktop's ground: the commonest colour of the frame's lower half."""
    x0, y0, x1, y1 = frame
    counts = s.colours((x0 + 8, (y0 + y1) // 2, x1 - 8, y1 - 8))
    return max(counts, key=counts.get)


def window_box(after, before, frame):
    """The rectangle of what appeared (or moved) on the desktop between two screenshots."""
    box = after.diff_box(before, frame)
    check(box is not None, "a window appeared on the desktop")
    return box


def inside(box, area, slack=0):
    return (box[0] >= area[0] - slack and box[1] >= area[1] - slack and box[2] <= area[2] + slack
            and box[3] <= area[3] + slack)


def size(box):
    return box[2] - box[0], box[3] - box[1]


def title_point(box):
    """A point of a windoid's title bar (its first 23 lines in the program's data)."""
    return (box[0] + (box[2] - box[0]) // 3, box[1] + 10)


def windoid_box(s, ground, near):
    """A windoid's rectangle grown from a point inside it: the run of lines and columns
    that are not the desktop's ground around it."""
    x, y = near

    def is_ground(px, py):
        return s.pixel(px, py) == ground

    left = x
    while left > 0 and not all(is_ground(left - 1, yy) for yy in (y, y + 1, y + 2)):
        left -= 1
    right = x
    while right < s.width - 1 and not all(is_ground(right + 1, yy) for yy in (y, y + 1, y + 2)):
        right += 1
    top = y
    while top > 0 and not all(is_ground(xx, top - 1) for xx in (left + 4, (left + right) // 2)):
        top -= 1
    bottom = y
    while bottom < s.height - 1 and not all(is_ground(xx, bottom + 1) for xx in (left + 4, (left + right) // 2)):
        bottom += 1
    return (left, top, right + 1, bottom + 1)


# ---- the files the groups open


def long_file():
    """A file like a system file: 109 types, one of them 'STR#' 128 with 14 strings (the
    last one long, so it shows when reached), the last type 'zzzz' with five resources
    (every other one has one), so that the resource list tells that row apart."""
    f = ResourceFile()
    codes = ["STR#"] + ["T%03d" % i for i in range(107)] + ["zzzz"]
    for c in codes[1:-1]:
        f.add(c.encode(), 128, b"\0\1\2\3" + c.encode())
    strings = ["s%d" % i for i in range(1, 14)] + ["the fourteenth string is the last one here"]
    f.add(b"STR#", 128, string_list(strings))
    for i in range(5):
        f.add(b"zzzz", 128 + i, bytes([i]) * 8)
    check(len(codes) == 109, "the long file holds 109 types")
    return f.write(os.path.join(WORK, "Types109.rsrc"))


# ---- the groups


def group_menus():
    """Every pull-down of the main bar: its own face over the desktop, text that reads
    against it, Escape closing it; Alt+F opening File; the About box."""
    with Person("menus") as p:
        p.start(SAMPLE)
        s0 = p.shot("start")
        frame = p.frame_rect()
        bar = data.menu_bar()
        bar_titles = [m for m in bar if m[0] in ("128", "129", "130", "131")]
        # The bar's titles: the first band of ink under the frame's caption.
        ground = desktop_colour(s0, frame)
        print("  frame %s desktop %s" % (frame, ground))
        # The native menu bar (Wine draws it under the caption): find the titles by their
        # ink in the line of the bar.
        raise CaseFailed("not calibrated yet")


def body_colour(s, frame):
    """The windoids' ground: the commonest bright colour on the frame's desktop, with
    one document window open."""
    counts = {c: n for c, n in s.colours(frame).items()
              if 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2] > 150}
    # Of the commonest, the one that makes the largest windoid (a list's ground makes
    # smaller ones inside it).
    best = sorted(counts, key=counts.get, reverse=True)[:4]

    def largest(c):
        return max([size(b)[0] * size(b)[1] for b in windoids(s, c)] or [0])

    return max(best, key=largest)


def the_new_windoid(s, body, known):
    boxes = [b for b in windoids(s, body) if not any(near(b, k, 3) for k in known)]
    check(len(boxes) >= 1, "a new window shows")
    return max(boxes, key=lambda b: size(b)[0] * size(b)[1])


def near(a, b, slack):
    return all(abs(a[i] - b[i]) <= slack for i in range(4))


def overlap(a, b):
    r = (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))
    return r if r[0] < r[2] and r[1] < r[3] else None


def on_screen(box, what):
    check(inside(box, SCREEN) and box[3] < SCREEN[3], "%s %s lies wholly on the screen" % (what, box))


def group_windows():
    """The document window dragged by its title (+300, +200), then (-200, -120), and
    grown by its grip (+80, +60); an editor a double click opens is in front."""
    with Person("windows") as p:
        p.start(SAMPLE)
        s0 = p.shot("start")
        body = body_colour(s0, p.frame_rect())
        docs = windoids(s0, body)
        check(len(docs) == 1, "one document window shows (%s)" % docs)
        doc = docs[0]
        on_screen(doc, "the document window")
        for label, (dx, dy) in (("dragged-right-down", (300, 200)), ("dragged-left-up", (-200, -120))):
            grab = title_point(doc)
            p.drag(grab, (grab[0] + dx, grab[1] + dy), steps=15)
            s = p.settle()
            p.shot(label)
            moved = windoids(s, body)
            check(len(moved) == 1, "one document window after the drag (%s)" % moved)
            m = moved[0]
            check(abs(m[0] - doc[0] - dx) <= 2 and abs(m[1] - doc[1] - dy) <= 2,
                  "the window dragged by (%d, %d) went from %s to %s" % (dx, dy, doc[:2], m[:2]))
            check(size(m) == size(doc), "the dragged window kept its size %s (%s)" % (size(doc), size(m)))
            doc = m
        # The grip lies over the window's bottom right corner.
        grip = (doc[2] + 1, doc[3] + 1)
        p.drag(grip, (grip[0] + 80, grip[1] + 60), steps=15)
        s = p.settle()
        p.shot("grown")
        grown = windoids(s, body)
        check(len(grown) == 1, "one document window after the growth (%s)" % grown)
        g = grown[0]
        check(g[:2] == doc[:2], "the grown window kept its place %s (%s)" % (doc[:2], g[:2]))
        check(abs(size(g)[0] - size(doc)[0] - 80) <= 2 and abs(size(g)[1] - size(doc)[1] - 60) <= 2,
              "the window grown by (80, 60) went from %s to %s" % (size(doc), size(g)))
        doc = g
        # The first type's first resource, double-clicked where the program's data puts
        # the resource list.
        rows = data.part(data.resource("Wind", 131), pid=6)
        before = p.grab()
        p.double_click(doc[0] + rows.rect[0] + 60, doc[1] + rows.rect[1] + 9)
        s = p.wait_change(before, timeout=60)
        check(s is not None, "the double click changed the screen")
        s = p.settle(quiet=1.5)
        p.shot("editor-opened")
        editor = the_new_windoid(s, body, [doc])
        on_screen(editor, "the editor")
        common = overlap(editor, doc)
        check(common is not None, "the editor %s overlaps its document window %s" % (editor, doc))
        check(s.changed_fraction(before, common) > 0.5,
              "the editor covers its document window where they overlap (%.2f changed)"
              % s.changed_fraction(before, common))
        for w in windoids(s, body):
            on_screen(w, "the window")
        check(p.quit(), "Control-Q ends the program")


GROUPS = {"menus": group_menus, "windows": group_windows}

if __name__ == "__main__":
    sys.exit(run_groups(GROUPS, sys.argv[1:]))
