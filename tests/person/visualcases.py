#!/usr/bin/env python3
"""The visual editor as a person meets it (personharness.py), on a copy of the sample
file's 'Wind' 128 opened by a double click: the editor's own menus in the bar while it
is in front and gone when the document is, the part hierarchy opened from them, the
edited window wholly inside its editor, a corner handle dragged by (+30, +20) on a window
away from the desktop's corner, and the Edit menu opened with a part changed about as
fast as with none. Group refuseddrop: in the part hierarchy a container dropped after its
own last child, which the editor refuses, leaves the Edit menu's first item and the
document's mark of the resource as they were.
    tests/person/visualcases.py [group...]      (under xvfb-run, the person prefix made)
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import programdata as data  # noqa: E402
from cases import (SAMPLE, bar_titles, document_lists, shown_rows,  # noqa: E402
                   start_with_one_document, work_folder)
from personharness import Person, bands, check, run_groups, runs_of, windoids  # noqa: E402

BLUE = (0, 0, 255)  # the selection frame
GREEN = (0, 255, 0)  # the handles
# The docked part palette and property drawer stand at the desktop's sides.
MIDDLE = (205, 25, 740, 1000)


def box_of(s, colour, rect):
    """The smallest rectangle holding every pixel of the colour inside rect, or None."""
    x0, y0, x1, y1 = s.clip(rect)
    xs, ys = [], []
    for y in range(y0, y1):
        row = s.row(y, x0, x1)
        for i in range(0, len(row), 3):
            if tuple(row[i : i + 3]) == colour:
                xs.append(x0 + i // 3)
                ys.append(y)
    if not xs:
        return None
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1)


def titled_box(s, title, y0, x0=MIDDLE[0], x1=MIDDLE[2]):
    """The first window below line y0 whose title bar has the colour: its title's run
    gives the left and right, its light frame below the title the bottom."""
    for y in range(y0, s.height - 30):
        runs = [r for r in runs_of(s.row(y, x0, x1), title, 150)]
        if not runs:
            continue
        # Near the title bar's foot the rounded corners and the title's text are past.
        foot = runs_of(s.row(y + 20, x0, x1), title, 20) or runs
        left, right = x0 + min(r[0] for r in foot), x0 + max(r[1] for r in foot)
        bottom = y + 24
        while bottom < s.height and s.luma(left + 3, bottom) > 120:
            bottom += 1
        return (left, y, right, bottom)
    return None


def open_time(p, at, before, rect):
    """Seconds from a click at the point until the rectangle of the screen changes."""
    started = time.time()
    p.click(*at)
    end = started + 30
    while time.time() < end:
        if not p.grab().same(before, rect):
            return time.time() - started
    return None


def open_part_hierarchy(p, frame, bar, titles, area=None):
    """The part hierarchy chosen from the editor's own menu (the bar's last title, the
    editor in front): the box of what changed on the screen (inside area)."""
    layout = titles[-1]
    before = p.grab()
    p.click((layout[0] + layout[1]) // 2, (bar[0] + bar[1]) // 2)
    s = p.settle(quiet=1.5)
    p.shot("layout-menu")
    menu = s.diff_box(before, (layout[0] - 20, bar[1], layout[0] + 300, 700))
    check(menu is not None, "the editor's menu opens")
    rows = shown_rows(s, (menu[0] + 4, menu[1] + 2, menu[2] - 4, menu[3] - 2))
    items = [i.field("Name", "") for i in data.resource("CMNU", 1200).blocks("Item")]
    check("Part Hierarchy" in items, "the editor's menu lists the part hierarchy")
    at = items.index("Part Hierarchy")
    check(len(rows) >= at + 1, "the menu shows its items (%d rows)" % len(rows))
    row = rows[at]
    before = p.grab()
    p.click(menu[0] + 30, (row[0] + row[1]) // 2)
    s = p.wait_change(before, timeout=60)
    check(s is not None, "choosing the part hierarchy changes the screen")
    s = p.settle(quiet=1.5)
    p.shot("part-hierarchy")
    shown = s.diff_box(before, area or (0, bar[1] + 2, frame[2], frame[3]))
    check(shown is not None and (shown[2] - shown[0]) > 80, "a part hierarchy window shows %s" % (shown,))
    return shown


def group_visual():
    path = shutil.copy(SAMPLE, os.path.join(work_folder("visual"), "Sample.rsr"))
    with Person("visual") as p:
        s0, frame, _, doc = start_with_one_document(p, path)
        titles0, bar = bar_titles(s0, frame)
        print("  bar titles at the start: %s" % titles0)
        cell, types, resources = document_lists(doc)
        # The sample's types in order: CMNU, PICT, STR#, Wind.
        p.click(types[0] + 30, types[1] + 3 * cell + cell // 2)
        p.settle()
        before = p.shot("wind-type")
        p.double_click(resources[0] + 60, resources[1] + cell // 2)
        s = p.wait_change(before, timeout=90)
        check(s is not None, "the double click opened something")
        s = p.settle(quiet=2.0, timeout=90)
        opened = p.shot("editor-opened")
        # The editor in front wears the title colour the document wore at the start.
        title = s0.pixel(doc[2] - 10, doc[1] + 3)
        editor = titled_box(opened, title, doc[3] + 4)
        check(editor is not None, "the editor window shows below its document window")
        print("  editor %s" % (editor,))

        # Its own menus while it is in front (a click on its title brings it there).
        title_at = (editor[0] + (editor[2] - editor[0]) // 2, editor[1] + 10)
        p.click(*title_at)
        s = p.settle(quiet=1.5)
        p.shot("editor-in-front")
        titles, _ = bar_titles(s, frame)
        check(len(titles) == len(titles0) + 1,
              "the editor in front adds its menu to the bar (%d titles, %d at the start)"
              % (len(titles), len(titles0)))
        p.click(doc[2] - 60, doc[1] + 10)  # right of the docked palette
        s = p.settle(quiet=1.5)
        p.shot("document-in-front")
        check(len(bar_titles(s, frame)[0]) == len(titles0),
              "the document in front takes the editor's menu away")
        p.click(*title_at)
        s = p.settle(quiet=1.5)
        titles, _ = bar_titles(s, frame)
        check(len(titles) == len(titles0) + 1, "the editor in front again brings its menu back")

        # The edited window wholly inside the editor: the editor's own ground all along
        # its inner right and bottom edges, the edited window ending just inside them.
        ground = s.pixel(editor[0] + 4, editor[3] - 4)
        # (The window's grip covers its very corner.)
        right = [s.pixel(x, y) for x in range(editor[2] - 7, editor[2] - 3)
                 for y in range(editor[1] + 30, editor[3] - 16)]
        bottom = [s.pixel(x, y) for y in range(editor[3] - 7, editor[3] - 3)
                  for x in range(editor[0] + 3, editor[2] - 16)]
        check(all(c == ground for c in right), "a margin of the editor's ground runs down its right")
        check(all(c == ground for c in bottom), "a margin of the editor's ground runs along its bottom")
        inner = (editor[0] + 10, editor[1] + 33, editor[2] - 10, editor[3] - 10)
        corner = s.pixel(inner[2] - 2, inner[3] - 2)
        check(corner != ground, "the edited window reaches its bottom right corner %s" % (inner[2:],))

        # The button of the sample ('Push' at (20, 60) of the edited window's content):
        # selected by a click, its frame found by its blue.
        push = (inner[0] + 20 + 20, inner[1] + 23 + 60 + 12)
        p.click(*push)
        s = p.settle(quiet=1.5)
        p.shot("button-selected")
        area = (inner[0], inner[1], inner[2] + 40, inner[3] + 40)
        framed = box_of(s, BLUE, area)
        check(framed is not None, "the clicked button shows its selection frame")
        print("  selection frame %s" % (framed,))
        check(s.pixel(framed[2] - 2, framed[3] - 2) == GREEN, "its bottom right handle is green")

        # The Edit menu with nothing changed yet, timed, then closed.
        edit_title = titles[1]
        edit_at = ((edit_title[0] + edit_title[1]) // 2, (bar[0] + bar[1]) // 2)
        menu_area = (edit_title[0], bar[1] + 2, edit_title[0] + 200, bar[1] + 120)
        s_before = p.grab()
        unchanged = open_time(p, edit_at, s_before, menu_area)
        check(unchanged is not None, "the Edit menu opens")
        p.settle()
        p.key("Escape")
        p.settle()

        # The handle dragged by (+30, +20): the corner goes where the mouse is let go.
        press = (framed[2] - 2, framed[3] - 2)
        release = (press[0] + 30, press[1] + 20)
        p.drag(press, release, steps=10)
        s = p.settle(quiet=1.5)
        p.shot("handle-dragged")
        after = box_of(s, BLUE, area)
        check(after is not None, "the resized button is still selected")
        print("  after the drag %s" % (after,))
        check(after[:2] == framed[:2], "the button's origin stays at %s (%s)" % (framed[:2], after[:2]))
        check(abs(after[2] - (release[0] + 1)) <= 1 and abs(after[3] - (release[1] + 1)) <= 1,
              "its bottom right corner follows the handle to %s (%s)" % (release, after[2:]))
        grown = (after[2] - framed[2], after[3] - framed[3])
        check(abs(grown[0] - 30) <= 2 and abs(grown[1] - 20) <= 2,
              "dragged by (+30, +20) it is %d wider and %d taller" % grown)

        # The Edit menu again, with the part changed.
        p.settle()
        s_before = p.grab()
        changed = open_time(p, edit_at, s_before, menu_area)
        check(changed is not None, "the Edit menu opens with a part changed")
        p.settle()
        p.shot("edit-menu-with-a-change")
        print("  the Edit menu opened in %.2f s unchanged, %.2f s with a part changed"
              % (unchanged, changed))
        check(changed <= 1.5 * unchanged + 0.25,
              "with a part changed the Edit menu opens within 1.5 times its time with none")
        p.key("Escape")
        p.settle()

        # The part hierarchy from the editor's own menu.
        open_part_hierarchy(p, frame, bar, titles)
        p.quit()


def stored_bytes(path, rtype):
    """The first resource of the type in a resource file on disk, read from the format's
    tables: the header's data and map offsets, the map's type list and reference list."""
    import struct

    with open(path, "rb") as f:
        blob = f.read()
    data_at, map_at = struct.unpack(">II", blob[:8])
    rmap = blob[map_at:]
    type_at = struct.unpack(">H", rmap[24:26])[0]
    count = struct.unpack(">H", rmap[type_at : type_at + 2])[0] + 1
    for i in range(count):
        at = type_at + 2 + 8 * i
        code, _, refs = struct.unpack(">4sHH", rmap[at : at + 8])
        if code == rtype:
            ref = type_at + refs
            offset = struct.unpack(">I", rmap[ref + 4 : ref + 8])[0] & 0xFFFFFF
            length = struct.unpack(">I", blob[data_at + offset : data_at + offset + 4])[0]
            return blob[data_at + offset + 4 : data_at + offset + 4 + length]
    return None


def open_only_resource(p, path, what, shot):
    """Starts the program on a file of one resource and opens its editor by a double
    click on the resource's row; answers the document window's and the editor's boxes."""
    s0, frame, _, doc = start_with_one_document(p, path)
    cell, _, resources = document_lists(doc)
    before = p.grab()
    p.double_click(resources[0] + 60, resources[1] + cell // 2)
    s = p.wait_change(before, timeout=90)
    check(s is not None, "the double click opened the " + what)
    s = p.settle(quiet=2.0, timeout=90)
    p.shot(shot)
    editor = titled_box(s, s0.pixel(doc[2] - 10, doc[1] + 3), doc[3] + 4, 0, frame[2])
    check(editor is not None, "the %s shows" % what)
    return doc, editor


def group_hex():
    """A click in the display of a hex editor that stands behind makes it take the keys:
    its caret shows at once, and two hexadecimal digits insert their byte there."""
    from personharness import ResourceFile

    work = work_folder("hex")
    path = ResourceFile().add(b"Junk", 1, bytes(range(16))).write(os.path.join(work, "Junk.rsrc"))
    hexwin = data.resource("Wind", 12008)
    display = data.part(hexwin, cls="TQMBinaryDisplayPart").rect
    with Person("hex") as p:
        doc, editor = open_only_resource(p, path, "hex editor", "hex-opened")
        # Its window as the program's data lays it out: the box's right and bottom.
        left, top = editor[0], editor[1]
        hexrect = (left + display[0], top + display[1], left + display[2], top + display[3])
        print("  editor %s, hex display %s" % (editor, hexrect))
        # The document window in front: the editor stands behind.
        p.click(doc[2] - 60, doc[1] + 10)  # right of the docked palette
        p.settle(quiet=1.5)
        before = p.shot("document-in-front")
        # Inside the third byte of the first line: the line's sixteen bytes show as eight
        # pairs of digits, the last eight clusters of its ink.
        line = (hexrect[0] + 2, hexrect[1] + 2, hexrect[2] - 2, hexrect[1] + 14)
        gl = before.luma(hexrect[2] - 10, hexrect[1] + 8)
        ink = [any(before.luma(x, y) < gl - 40 for y in range(line[1], line[3]))
               for x in range(line[0], line[2])]
        pairs = bands(ink, line[0], gap=3)[-8:]
        check(len(pairs) == 8, "the first line shows eight pairs of digits (%s)" % pairs)
        at = (pairs[1][0] + 2, hexrect[1] + 8)
        p.click(*at)
        # The caret: a dark column as tall as the line that was not there before the
        # click, anywhere in the line's digits (the window turns white as it comes
        # forward, so columns are read, not diffed; the caret blinks, so it is watched).
        rows = range(line[1] - 1, line[3] + 2)
        columns = range(pairs[0][0], pairs[-1][1] + 4)

        def dark(shot, x):
            g = shot.luma(hexrect[2] - 10, hexrect[1] + 8)
            return sum(1 for y in rows if shot.luma(x, y) < g - 80)

        # The line numbers' rule stands before the click too: it is no caret.
        rule = [x for x in columns if dark(before, x) >= len(rows) - 2]
        check(len(rule) <= 2, "no caret stands in the line before the click (%s)" % rule)
        columns = [x for x in columns if x not in rule and x - 1 not in rule and x + 1 not in rule]
        # The caret blinks and the digits stand still: the columns whose ink comes and
        # goes over three seconds are the caret's.
        frames = []
        end = time.time() + 3.0
        while time.time() < end:
            frames.append((time.time(), p.grab()))
            time.sleep(0.05)
        p.shot("hex-clicked")
        counts = {x: [dark(f, x) for _, f in frames] for x in columns}
        caret = [x for x, c in counts.items() if max(c) >= 7 and max(c) - min(c) >= 6]
        check(caret != [], "the caret shows and blinks in the clicked line within 3 s")
        first = next(i for i, _ in enumerate(frames) if any(counts[x][i] >= 7 for x in caret))
        print("  caret first seen %.2f s after the first look" % (frames[first][0] - frames[0][0]))
        check(frames[first][0] - frames[0][0] < 0.5, "the caret shows at once")
        print("  caret at x %s, clicked at x %d" % (caret, at[0]))
        # Before the clicked byte: a byte is half a pair of digits.
        pitch = pairs[2][0] - pairs[1][0]
        check(0 <= at[0] - caret[0] <= pitch, "the caret stands before the clicked byte")
        p.type_text("41")
        p.settle(quiet=1.5)
        p.shot("hex-typed")
        p.key("ctrl+s")
        p.settle(quiet=2.0, timeout=60)
        p.shot("saved")
        stored = stored_bytes(path, b"Junk")
        check(stored is not None, "the saved file holds the resource")
        original = bytes(range(16))
        at_byte = next((k for k in range(1, 17) if stored == original[:k] + b"\x41" + original[k:]), None)
        check(at_byte is not None, "the two digits inserted one byte 0x41 where the caret stood (%s)" % stored.hex())
        print("  0x41 inserted before byte %d" % at_byte)
        p.quit()


def group_menukey():
    """A menu item's key typed as '1' in the menu editor, which the key byte cannot hold:
    refused with an alert, and the item keeps its key in the saved file."""
    path = shutil.copy(SAMPLE, os.path.join(work_folder("menukey"), "Sample.rsr"))
    original = stored_bytes(path, b"CMNU")
    check(original is not None and b"\x03New\x00N" in original, "the sample's File menu has New with N")
    menuwin = data.resource("Wind", 12011)
    rows = data.part(menuwin, pid=data.code("MLst")).rect
    keyfield = data.part(menuwin, pid=data.code("ItmK")).rect
    with Person("menukey") as p:
        doc, editor = open_only_resource(p, path, "menu editor", "menu-editor")
        left, top = editor[0], editor[1]
        p.click(left + rows[0] + 40, top + rows[1] + 9)
        p.settle(quiet=1.5)
        # A double click selects the field's one character, which the typed key replaces.
        p.double_click(left + (keyfield[0] + keyfield[2]) // 2, top + (keyfield[1] + keyfield[3]) // 2)
        p.settle()
        before = p.shot("key-field")
        p.type_text("1")
        p.key("Tab")
        s = p.wait_change(before, (editor[0] - 200, editor[1] - 200, editor[2] + 200, editor[3] + 200), timeout=30)
        s = p.settle(quiet=1.5)
        p.shot("key-typed")
        changed = s.diff_box(before)
        check(changed is not None and changed[2] - changed[0] > 150 and changed[3] - changed[1] > 60,
              "an alert tells that the key cannot be kept (%s)" % (changed,))
        p.key("Return")
        p.settle(quiet=1.5)
        p.shot("alert-dismissed")
        p.key("ctrl+s")
        p.settle(quiet=2.0, timeout=60)
        p.shot("saved")
        stored = stored_bytes(path, b"CMNU")
        check(stored is not None, "the saved file holds the menu")
        check(b"\x03New\x00N" in stored, "New keeps its key N, not a byte read as another key")
        p.quit()


def group_refuseddrop():
    """In the part hierarchy, a container dragged and dropped after its own last child, a
    move into itself the editor refuses: the Edit menu's first item reads as before the
    drop and the document shows the resource as unchanged as before."""
    path = shutil.copy(SAMPLE, os.path.join(work_folder("refuseddrop"), "Sample.rsr"))
    with Person("refuseddrop") as p:
        s0, frame, body, start = start_with_one_document(p, path)
        title = s0.pixel(start[2] - 10, start[1] + 3)
        titles0, bar = bar_titles(s0, frame)
        # The document dragged by its title to the right, away from where the editor's
        # docked palette comes: its rows' marks stay in sight.
        p.drag((start[0] + 250, start[1] + 10), (start[0] + 550, start[1] + 10), steps=10)
        s = p.settle(quiet=1.5)
        docs = windoids(s, body)
        check(len(docs) == 1 and docs[0][0] >= start[0] + 250, "the document window moved right (%s)" % docs)
        doc = docs[0]
        cell, types, resources = document_lists(doc)
        # The sample's types in order: CMNU, PICT, STR#, Wind.
        p.click(types[0] + 30, types[1] + 3 * cell + cell // 2)
        p.settle()
        before = p.grab()
        p.double_click(resources[0] + 60, resources[1] + cell // 2)
        check(p.wait_change(before, timeout=90) is not None, "the double click opened the visual editor")
        s = p.settle(quiet=2.0, timeout=90)
        p.shot("editor-opened")
        editor = titled_box(s, title, doc[3] + 4)
        check(editor is not None, "the visual editor shows below its document window")
        p.click(editor[0] + (editor[2] - editor[0]) // 2, editor[1] + 10)
        s = p.settle(quiet=1.5)
        titles, _ = bar_titles(s, frame)
        check(len(titles) == len(titles0) + 1, "the editor in front adds its menu to the bar")
        # The hierarchy comes in front over the editor and reaches past its right; the
        # docked drawer at the right changes with it. Its right and top are what changed
        # right of the editor; its width is the program's data's.
        drawer = frame[2] - 285
        shown = open_part_hierarchy(p, frame, bar, titles, (editor[2] + 2, bar[1] + 2, drawer, frame[3]))
        width = int(data.resource("Wind", 12000).blocks("PCls")[0].children[0].field("PSzT").split(",")[0])
        box = (shown[2] - width, shown[1], shown[2], shown[3])
        mark = (resources[0], resources[1], resources[0] + 24, resources[1] + cell)
        # The rows of the hierarchy: the window, its two parts, the node and the node's
        # label, a line each below the window's title and the columns' heads.
        s = p.grab()
        lines = shown_rows(s, (box[0] + 10, box[1] + 44, box[0] + 150, box[3] - 4))
        print("  hierarchy %s, its rows %s" % (box, lines))
        check(len(lines) == 5, "the hierarchy shows five rows")
        node, last = lines[3], lines[4]
        at_node = (box[0] + 90, (node[0] + node[1]) // 2)
        # The container's row chosen first, so that the drag alone is what follows.
        p.click(*at_node)
        p.settle(quiet=1.5)

        edit_title = titles[1]
        edit_at = ((edit_title[0] + edit_title[1]) // 2, (bar[0] + bar[1]) // 2)

        def first_item(label):
            """The Edit menu opened, its first item's line as the screen shows it."""
            closed = p.grab()
            p.click(*edit_at)
            s = p.settle(quiet=1.0)
            p.shot(label)
            menu = s.diff_box(closed, (edit_title[0] - 20, bar[1], edit_title[0] + 300, 700))
            check(menu is not None, "the Edit menu opens")
            rows = shown_rows(s, (menu[0] + 4, menu[1] + 2, menu[2] - 4, menu[3] - 2))
            check(len(rows) >= 2, "the Edit menu shows its items (%d rows)" % len(rows))
            line = (menu[0] + 2, rows[0][0] - 2, menu[2] - 2, rows[0][1] + 2)
            crop = [s.row(y, line[0], line[2]) for y in range(line[1], line[3])]
            p.key("Escape")
            p.settle(quiet=1.0)
            return line, crop

        line_before, undo_before = first_item("edit-menu-before")
        marked_before = p.grab()
        # Pressed on the node's row, moved in steps to the lower half of its last child's
        # row (after that child), held, let go: the drag shows its red row frames.
        drop = (box[0] + 120, last[1] + 3)
        p.press(*at_node)
        time.sleep(0.3)
        for i in range(1, 11):
            p.move(at_node[0] + (drop[0] - at_node[0]) * i // 10, at_node[1] + (drop[1] - at_node[1]) * i // 10)
            time.sleep(0.05)
        time.sleep(0.5)
        s = p.shot("dragging")
        check(box_of(s, (255, 0, 0), (0, bar[1] + 2, frame[2], frame[3])) is not None,
              "the drag shows the dragged rows' red frames")
        p.release(*drop)
        s = p.settle(quiet=1.5)
        p.shot("dropped")
        check(s.same(marked_before, mark),
              "the document's mark of the resource is as before the drop (not marked changed)")
        line_after, undo_after = first_item("edit-menu-after")
        check(line_after == line_before and undo_after == undo_before,
              "the Edit menu's first item reads as before the drop (%s, %s)" % (line_before, line_after))
        p.quit()


GROUPS = {"visual": group_visual, "hex": group_hex, "menukey": group_menukey,
          "refuseddrop": group_refuseddrop}

if __name__ == "__main__":
    sys.exit(run_groups(GROUPS, sys.argv[1:]))
