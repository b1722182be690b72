#!/usr/bin/env python3
"""What a person meets in Quillmark, checked on the real program through the system's
input (personharness.py): each group below starts the program once and runs its checks
in order; its screenshots stay in build/screenshots/person-<group>-*.png.
    tests/person/cases.py [group...]      (under xvfb-run, the person prefix made)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import programdata as data  # noqa: E402
from personharness import (TOP, WORK, CaseFailed, Person, ResourceFile, bands, check,  # noqa: E402
                           run_groups, runs_of, string_list, windoids)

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


def text_lines(s, box, inset=6):
    """The lines of text inside a box: bands of ink taller than a divider's line."""
    r = (box[0] + inset, box[1] + 3, box[2] - inset, box[3] - 3)
    return [b for b in bands(s.ink_rows(r), r[1], gap=2) if b[1] - b[0] > 3]


def glyphs_of(s, r, ground, threshold=60):
    """The glyphs of a line of text, each as its ink's bitmap (runs of inked columns)."""
    gl = 0.299 * ground[0] + 0.587 * ground[1] + 0.114 * ground[2]
    cols = [tuple(abs(s.luma(x, y) - gl) >= threshold for y in range(r[1], r[3])) for x in range(r[0], r[2])]
    glyphs, current = [], []
    for c in cols:
        if any(c):
            current.append(c)
        elif current:
            glyphs.append(tuple(current))
            current = []
    if current:
        glyphs.append(tuple(current))
    return glyphs


def bar_menus():
    """The main bar's menus in their order ('MBAR' 128 of the program's data), each as
    (title, items) with '&' left out of the title."""
    with open(os.path.join(data.RESOURCES, "menus.txt"), encoding="utf-8") as f:
        text = f.read()
    bar = text[text.index("MBAR {"):]
    ids = [line.split()[1] for line in bar.split("}")[0].splitlines() if line.startswith("Menu ")]
    menus = {m[0]: m for m in data.menu_bar()}
    return [(menus[i][1].replace("&", ""), menus[i][2]) for i in ids]


def bar_titles(s, frame):
    """The titles of the main bar as the screen shows them: the clusters of ink in the
    bar's line, as (x0, x1); the bar ends where the desktop's first line is."""
    top = frame[1]
    ground = s.pixel(frame[2] - 3, top + 3)
    bottom = top
    while bottom < frame[3] and s.pixel(frame[2] - 3, bottom) == ground:
        bottom += 1
    columns = [False] * (frame[2] - frame[0])
    gl = 0.299 * ground[0] + 0.587 * ground[1] + 0.114 * ground[2]
    for y in range(top + 2, bottom - 2):
        for x in range(frame[0], frame[2]):
            if abs(s.luma(x, y) - gl) >= 60:
                columns[x - frame[0]] = True
    return bands(columns, frame[0], gap=8), (top, bottom)


def group_menus():
    """Every pull-down of the main bar: a face of its own over the desktop and text that
    reads on it, closed by Escape alone; Alt+F opening File; the About box's version and
    its label."""
    with Person("menus") as p:
        p.start(SAMPLE)
        s0 = p.shot("start")
        frame = p.frame_rect()
        menus = bar_menus()
        titles, (bar_top, bar_bottom) = bar_titles(s0, frame)
        check(len(titles) == len(menus), "the bar shows %d titles (%s) for its %d menus"
              % (len(titles), titles, len(menus)))
        below = (frame[0], bar_bottom, frame[2], frame[3])
        faces = {}
        for (name, items), (x0, x1) in zip(menus, titles):
            before = p.grab()
            p.click((x0 + x1) // 2, (bar_top + bar_bottom) // 2)
            s = p.wait_change(before, below, timeout=20)
            check(s is not None, "a click on %s opens its menu" % name)
            s = p.shot("menu-" + name.lower())
            box = s.far_box(before, below)
            faces[name] = box
            on_screen(p, box, "the %s menu" % name)
            changed = s.changed_fraction(before, box)
            check(changed > 0.6, "the %s menu %s has a face of its own over the desktop (%.0f%% of it changed)"
                  % (name, box, 100 * changed))
            ground, ink, contrast = s.text_contrast(box)
            check(0.01 < ink < 0.5 and contrast >= 90,
                  "the %s menu's text reads on its ground %s (%.1f%% ink, %.0f apart in brightness)"
                  % (name, ground, 100 * ink, contrast))
            lines = text_lines(s, box)
            real = [i for i in items if i != "-"]
            check(len(lines) >= len(real), "the %s menu shows a line for each of its %d items (%d lines)"
                  % (name, len(real), len(lines)))
            p.key("Escape")
            s = p.wait_change(s, box, timeout=20)
            if s is not None:
                s = p.shot("escaped-" + name.lower())
            check(s is not None and s.far_fraction(before, box) < 0.002,
                  "Escape closes the %s menu and leaves the screen as it was" % name)
        # Alt and the File title's letter open File where a click opens it.
        before = p.grab()
        p.key("alt+f")
        s = p.wait_change(before, below, timeout=20)
        check(s is not None, "Alt+F opens a menu")
        s = p.shot("alt-f")
        box = s.far_box(before, below)
        check(near(box, faces["File"], 2), "Alt+F opens the File menu %s (%s)" % (faces["File"], box))
        p.key("Escape")
        s = p.wait_change(s, box, timeout=20)
        # The About box: the File menu's last line.
        file_items = menus[0][1]
        check(file_items[-1].startswith("About"), "About is the File menu's last item")
        p.click((titles[0][0] + titles[0][1]) // 2, (bar_top + bar_bottom) // 2)
        s = p.wait_change(before, below, timeout=20)
        lines = text_lines(s, box)
        about_line = lines[-1]
        body = body_colour(s0, frame)
        known = windoids(s0, body)
        before = s
        p.click(box[0] + 30, (about_line[0] + about_line[1]) // 2)
        s = p.wait_change(before, below, timeout=30)
        check(s is not None, "the About item opens something")
        s = p.settle(quiet=1.5)
        s = p.shot("about")
        about = the_new_windoid(s, body, known)
        on_screen(p, about, "the About box")
        dlog = data.resource("Dlog", 10501)
        r = in_window(about, data.part(dlog, pid=data.code("VerL")).rect)
        ground, ink, contrast = s.text_contrast(r)
        check(ink > 0.02 and contrast >= 90, "the About box shows its version's label at %s (%.1f%% ink)"
              % (r, 100 * ink))
        r = in_window(about, data.part(dlog, pid=data.code("VerT")).rect)
        ground, ink, contrast = s.text_contrast(r)
        glyphs = glyphs_of(s, r, ground)
        check(len(glyphs) >= 3 and contrast >= 90, "the About box shows a version at %s (%d glyphs)"
              % (r, len(glyphs)))
        # The bare "0.0" of a program file without a version begins and ends with one glyph.
        check(glyphs[0] != glyphs[-1], "the version is not the bare 0.0 (its first and last glyphs differ)")
        before = s
        p.key("Return")
        s = p.wait_change(before, about, timeout=30)
        check(s is not None and not windoids(s, body)[1:], "Return closes the About box by its OK button")
        check(p.quit(), "Control-Q ends the program")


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


def start_with_one_document(p, path):
    """Starts the program on the file: answers its first screen, the frame, the windoids'
    ground and the one document window it shows."""
    p.start(path)
    s0 = p.shot("start")
    frame = p.frame_rect()
    body = body_colour(s0, frame)
    docs = windoids(s0, body)
    check(len(docs) == 1, "one document window shows (%s)" % docs)
    return s0, frame, body, docs[0]


def work_folder(name):
    """The group's own folder under the work folder, made when missing."""
    work = os.path.join(WORK, name)
    os.makedirs(work, exist_ok=True)
    return work


def the_new_windoid(s, body, known):
    boxes = [b for b in windoids(s, body) if not any(near(b, k, 3) for k in known)]
    check(len(boxes) >= 1, "a new window shows")
    return max(boxes, key=lambda b: size(b)[0] * size(b)[1])


def near(a, b, slack):
    return all(abs(a[i] - b[i]) <= slack for i in range(4))


def overlap(a, b):
    r = (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))
    return r if r[0] < r[2] and r[1] < r[3] else None


def on_screen(p, box, what):
    """A window lies wholly inside the program's frame as the screen shows it."""
    f = p.frame_rect()
    area = (max(f[0], SCREEN[0]), max(f[1], SCREEN[1]), min(f[2], SCREEN[2]), min(f[3], SCREEN[3]))
    check(inside(box, area) and box[3] < area[3], "%s %s lies wholly on the screen, inside the program's frame %s"
          % (what, box, area))


def group_windows():
    """The document window dragged by its title (+300, +200), then (-200, -120), and
    grown by its grip (+80, +60); an editor a double click opens is in front."""
    with Person("windows") as p:
        s0, _, body, doc = start_with_one_document(p, SAMPLE)
        on_screen(p, doc, "the document window")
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
        on_screen(p, editor, "the editor")
        common = overlap(editor, doc)
        check(common is not None, "the editor %s overlaps its document window %s" % (editor, doc))
        check(s.changed_fraction(before, common) > 0.5,
              "the editor covers its document window where they overlap (%.2f changed)"
              % s.changed_fraction(before, common))
        for w in windoids(s, body):
            on_screen(p, w, "the window")
        check(p.quit(), "Control-Q ends the program")


def shown_rows(s, rect):
    """The rows a list shows: the bands of its text lines against its ground."""
    return bands(s.ink_rows(rect), rect[1], gap=3)


def in_window(win, r, bottom_margin=None):
    """A part's rectangle from the program's data placed in the window as it shows;
    parts bound to the window's bottom keep their margin to it."""
    x0, y0, x1, y1 = r
    if bottom_margin is not None:
        y1 = size(win)[1] - bottom_margin
    return (win[0] + x0, win[1] + y0, win[0] + x1, win[1] + y1)


def document_lists(doc):
    """A document window's row height and its types' and resources' lists as they show,
    from the program's 'Wind' 131; the lists keep their margin to the window's bottom."""
    wind = data.resource("Wind", 131)
    cell = int(data.part(wind, pid=3).body.field("CelH"))
    margin = 300 - data.part(wind, pid=4).rect[3]
    return (cell, in_window(doc, data.part(wind, pid=4).rect, margin),
            in_window(doc, data.part(wind, pid=5).rect, margin))


def bar_beside(window_block, scroll):
    """The scroll bar the program's data puts after a scroll part."""
    tree = data.parts(window_block)
    at = next(i for i, q in enumerate(tree) if q.rect == scroll.rect and q.cls == scroll.cls)
    bar = next((q for q in tree[at + 1:] if q.cls == "TKFScrollbarPart"), None)
    check(bar is not None, "the program's data gives the scroll part %s a scroll bar" % (scroll.rect,))
    return bar


def thumb_drag(p, column, track, top_state, bottom_state, label):
    """Drags a scroll bar's thumb from where it shows at the top of its list to past
    the track's end: the thumb is where the bar's column differs between the list
    scrolled to its top and to its end."""
    x = column
    changed = [top_state.pixel(x, y) != bottom_state.pixel(x, y) for y in range(track[0], track[1])]
    # The thumb's two places; a pressed arrow's few lines are no thumb.
    runs = [r for r in bands(changed, track[0], gap=4) if r[1] - r[0] >= 10]
    if not runs:
        print("  column %d track %s" % (x, track))
        print("  column at the top: %s" % [(y, top_state.pixel(x, y)) for y in range(track[0], track[1], 20)])
        print("  column at the end: %s" % [(y, bottom_state.pixel(x, y)) for y in range(track[0], track[1], 20)])
    check(len(runs) >= 1, "the scroll bar's thumb moves when the list scrolls (%s)" % label)
    thumb = runs[0]
    grab = (x, (thumb[0] + min(thumb[1], thumb[0] + 40)) // 2)
    print("  the %s thumb at %s, taken at %s" % (label, thumb, grab))
    p.drag(grab, (x, track[1] + 30), steps=20, pause=0.12, hold=0.5)
    return p.settle()


def group_long():
    """The window of a file of 109 types fits the screen; its last type is reached by
    the wheel and by the scroll bar's thumb, and so is the string editor's 14th string."""
    path = long_file()
    with Person("long") as p:
        s0, frame, body, doc = start_with_one_document(p, path)
        on_screen(p, doc, "the window of 109 types")
        check(inside(doc, frame), "the window of 109 types %s fits the desktop %s" % (doc, frame))
        wind = data.resource("Wind", 131)
        types_frame = data.part(wind, pid=4)
        res_frame = data.part(wind, pid=5)
        cell = int(data.part(wind, pid=3).body.field("CelH"))
        margin = 300 - types_frame.rect[3]  # the frames keep their margin to the bottom
        types = in_window(doc, types_frame.rect, margin)
        resources = in_window(doc, res_frame.rect, margin)
        rows_of = (resources[0] + 2, resources[1], resources[2] - 2, resources[3])
        last_row = (types[0] + 30, types[3] - cell // 2)
        types_bar = in_window(doc, bar_beside(wind, types_frame).rect, margin)
        bar = (types_bar[0] + types_bar[2]) // 2
        # The bottom row shown at the start is not the last type: one resource.
        p.click(*last_row)
        s = p.settle()
        check(len(shown_rows(s, rows_of)) == 1, "the bottom row at the start lists one resource (%d)"
              % len(shown_rows(s, rows_of)))
        p.wheel(types[0] + 60, (types[1] + types[3]) // 2, 45)
        p.settle()
        bottom_state = p.shot("wheeled-to-end")
        check(not bottom_state.same(s, types), "the wheel scrolled the type list")
        p.click(*last_row)
        s = p.settle()
        p.shot("last-type-by-wheel")
        n = len(shown_rows(s, rows_of))
        check(n == 5, "the last type, reached by the wheel, lists its five resources (%d rows)" % n)
        p.wheel(types[0] + 60, (types[1] + types[3]) // 2, 45, down=False)
        p.settle()
        p.click(*last_row)
        p.settle()
        top_state = p.shot("wheeled-back")
        check(len(shown_rows(top_state, rows_of)) == 1, "the wheel turned back brings the first types back")
        # The thumb, where the scroll bar's column differs between the two ends.
        s = thumb_drag(p, bar, (types_bar[1] + 18, types_bar[3] - 18), top_state, bottom_state, "types")
        p.shot("thumb-dragged")
        p.click(*last_row)
        s = p.settle()
        p.shot("last-type-by-thumb")
        n = len(shown_rows(s, rows_of))
        check(n == 5, "the last type, reached by the thumb, lists its five resources (%d rows)" % n)

        # The string editor on 'STR#' 128: the first type, its one resource.
        p.wheel(types[0] + 60, (types[1] + types[3]) // 2, 45, down=False)
        p.settle()
        p.click(types[0] + 30, types[1] + cell // 2)
        before = p.settle()
        p.double_click(rows_of[0] + 60, rows_of[1] + cell // 2)
        s = p.wait_change(before, timeout=60)
        check(s is not None, "the double click on 'STR#' 128 changed the screen")
        s = p.settle(quiet=1.5)
        p.shot("string-editor")
        editor = the_new_windoid(s, body, [doc])
        on_screen(p, editor, "the string editor")
        strings_wind = data.resource("Wind", 12013)
        scroll = next(q for q in data.parts(strings_wind) if q.cls == "TKFScrollPart")
        emargin = int(data.part(strings_wind).rect[3]) - scroll.rect[3]
        strings = in_window(editor, scroll.rect, emargin)
        text = (strings[0] + 4, strings[1], strings[2] - 4, strings[3])
        strings_bar = in_window(editor, bar_beside(strings_wind, scroll).rect, emargin)

        def longest(shot):
            return max([longest_line(shot, text, b) for b in shown_rows(shot, text)] or [0])

        start_longest = longest(s)
        p.wheel((strings[0] + strings[2]) // 2, (strings[1] + strings[3]) // 2, 20)
        p.settle()
        end_state = p.shot("strings-wheeled")
        check(not end_state.same(s, strings), "the wheel scrolled the string list")
        check(longest(end_state) > 3 * max(start_longest, 1),
              "the 14th string, reached by the wheel, shows its long text (%d against %d)"
              % (longest(end_state), start_longest))
        p.wheel((strings[0] + strings[2]) // 2, (strings[1] + strings[3]) // 2, 20, down=False)
        p.settle()
        top = p.shot("strings-wheeled-back")
        check(longest(top) < 2 * max(start_longest, 1), "the wheel turned back brings the first strings back")
        s = thumb_drag(p, (strings_bar[0] + strings_bar[2]) // 2, (strings_bar[1] + 18, strings_bar[3] - 18),
                       top, end_state, "strings")
        p.shot("strings-thumb-dragged")
        check(longest(s) > 3 * max(start_longest, 1),
              "the 14th string, reached by the thumb, shows its long text (%d against %d)"
              % (longest(s), start_longest))
        check(p.quit(), "Control-Q ends the program")


def longest_line(s, rect, band):
    """The width of a text band's ink, its field's frame lines left out."""
    counts = s.colours((rect[0], band[0], rect[2], band[1]))
    ground = max(counts, key=counts.get)
    widest = 0
    for y in range(band[0], band[1]):
        ext = s.ink_extent((rect[0], y, rect[2], y + 1), ground)
        if ext and ext[1] - ext[0] < (rect[2] - rect[0]) * 0.9:
            widest = max(widest, ext[1] - ext[0])
    return widest


def frame_lines(s, face, inset=3):
    """The lines inside a face (its own frame left out): columns and rows whose pixels
    are mostly one colour far darker than the face's ground, as a tiled frame or a line
    through the text draws them."""
    r = (face[0] + inset, face[1] + inset, face[2] - inset, face[3] - inset)
    counts = s.colours(r)
    ground = max(counts, key=counts.get)
    # The face proper: its ground's longest run along the middle line (a label beside
    # it lies on the window's ground).
    mid = (r[1] + r[3]) // 2
    runs = runs_of(s.row(mid, r[0], r[2]), ground, 10)
    if runs:
        x0, x1 = max(runs, key=lambda t: t[1] - t[0])
        r = (r[0] + x0 + inset, r[1], r[0] + x1 - inset, r[3])
    gl = 0.299 * ground[0] + 0.587 * ground[1] + 0.114 * ground[2]

    def is_line(pixels):
        counts = {}
        for c in pixels:
            counts[c] = counts.get(c, 0) + 1
        c, n = max(counts.items(), key=lambda kv: kv[1])
        return n >= 0.8 * len(pixels) and gl - (0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]) >= 40

    columns = [x for x in range(r[0], r[2]) if is_line([s.pixel(x, y) for y in range(r[1], r[3])])]
    rows = [y for y in range(r[1], r[3]) if is_line([s.pixel(x, y) for x in range(r[0], r[2])])]
    return columns, rows, r


def group_popups():
    """The preferences' text pop-ups: faces without a tiled frame inside them."""
    with Person("popups") as p:
        p.start(SAMPLE)
        s0 = p.shot("start")
        frame = p.frame_rect()
        body = body_colour(s0, frame)
        known = windoids(s0, body)
        menus = bar_menus()
        titles, (bar_top, bar_bottom) = bar_titles(s0, frame)
        below = (frame[0], bar_bottom, frame[2], frame[3])
        p.click((titles[0][0] + titles[0][1]) // 2, (bar_top + bar_bottom) // 2)
        s = p.wait_change(s0, below, timeout=20)
        check(s is not None, "a click on File opens its menu")
        box = s.far_box(s0, below)
        items = [i for i in menus[0][1] if i != "-"]
        lines = text_lines(s, box)
        check(len(lines) == len(items), "the File menu shows its %d items (%d lines)" % (len(items), len(lines)))
        line = lines[items.index("Preferences...")]
        p.click(box[0] + 30, (line[0] + line[1]) // 2)
        s = p.wait_change(s, below, timeout=30)
        check(s is not None, "Preferences... opens something")
        s = p.settle(quiet=1.5)
        s = p.shot("preferences")
        prefs = the_new_windoid(s, body, known)
        on_screen(p, prefs, "the preferences")
        dlog = data.resource("Dlog", 13000)
        popups = [q for q in data.parts(dlog) if q.cls == "TKFTextPopupPart"]
        check(len(popups) >= 1, "the preferences hold text pop-ups in the program's data")
        for q in popups:
            face = in_window(prefs, q.rect)
            columns, rows, inner = frame_lines(s, face)
            check(inner[2] - inner[0] > 100, "the pop-up at %s shows a face %s" % (face, inner))
            check(not columns and not rows,
                  "the pop-up's face %s has no frame lines inside it (columns %s, rows %s)"
                  % (inner, columns, rows))
            ground, ink, contrast = s.text_contrast(face)
            check(ink > 0.01 and contrast >= 90, "the pop-up at %s shows its text (%.1f%% ink)" % (face, 100 * ink))
        p.key("Escape")
        s = p.wait_change(s, prefs, timeout=30)
        check(s is not None, "Escape closes the preferences")
        check(p.quit(), "Control-Q ends the program")


GROUPS = {"menus": group_menus, "windows": group_windows, "long": group_long, "popups": group_popups}

if __name__ == "__main__":
    sys.exit(run_groups(GROUPS, sys.argv[1:]))
