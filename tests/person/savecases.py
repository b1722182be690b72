#!/usr/bin/env python3
"""Saves as a person makes them (personharness.py): one program start on a small file
built here, whose header holds application data, with a 'STR#', a 'MENU', a resource of a
type only the hex editor opens and one nobody opens. Each editor is opened by a double
click on its row, given one edit through the keys, and saved with Control-S; after each
save and after the quit the WHOLE file is compared with the bytes expected: the edited
resource as edited, every other resource with its name and attributes, the header's
application data and the map as before. Resource by resource after each save; byte for
byte after the quit, where the map's order of types, references, names and data counts.
    tests/person/savecases.py [group...]      (under xvfb-run, the visual prefix up)
"""

import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import programdata as data  # noqa: E402
from cases import body_colour, in_window  # noqa: E402
from personharness import (WORK, Person, ResourceFile, bands, check, first_difference,  # noqa: E402
                           pstring, run_groups, string_list, windoids)

# What the file's own program keeps in the header after the 16 bytes of offsets.
APPLICATION = bytes((i * 7 + 3) & 0xFF for i in range(240))
STRINGS = ["Alpha", "Beta", "Gamma"]
HEX = bytes(range(16))
UNTOUCHED = b"left as it was\x00\xff"


def menu_record(title, items, flags):
    """'MENU': ID, width, height, procedure ID, filler, enable flags, the title, then each
    item's text, icon, key, mark and style; a zero byte ends the items, and the editor
    keeps one spare zero byte after it."""
    out = struct.pack(">hHHhHI", 300, 0, 0, 0, 0, flags) + pstring(title)
    for text, key in items:
        out += pstring(text) + bytes([0, ord(key) if key else 0, 0, 0])
    return out + b"\x00\x00"


MENU_ITEMS = [("Open", "O"), ("Close", ""), ("Quit", "Q")]
# The second item disabled, and the bits past the three items set as the program the
# menu belongs to may keep them.
MENU_FLAGS = 0xFFFFFFFB


def build(strings, menu_items, hexbytes):
    """The file's bytes: the resources in a fixed order, the header's application data."""
    f = ResourceFile()
    f.add(b"Junk", 1, hexbytes, name=b"raw bytes", attributes=0x20)
    f.add(b"MENU", 300, menu_record("Things", menu_items, MENU_FLAGS), attributes=0x04)
    f.add(b"STR#", 128, string_list(strings), name=b"Greetings", attributes=0x20)
    f.add(b"zzzz", 5, UNTOUCHED, name=b"nobody", attributes=0x10)
    blob = bytearray(f.bytes())
    blob[16:256] = APPLICATION
    return bytes(blob)


def resources_of(blob):
    """Every resource of a file read from the format's tables, as
    {(type, id): (name, attributes, data)}, and the header's bytes 16 to 255."""
    data_at, map_at, data_len, map_len = struct.unpack(">IIII", blob[:16])
    rmap = blob[map_at : map_at + map_len]
    type_at, names_at = struct.unpack(">HH", rmap[24:28])
    count = (struct.unpack(">H", rmap[type_at : type_at + 2])[0] + 1) & 0xFFFF
    out = {}
    for i in range(count):
        at = type_at + 2 + 8 * i
        code, n, refs = struct.unpack(">4sHH", rmap[at : at + 8])
        for k in range(n + 1):
            ref = type_at + refs + 12 * k
            rid, name_at, word = struct.unpack(">hHI", rmap[ref : ref + 8])
            name = None
            if name_at != 0xFFFF:
                length = rmap[names_at + name_at]
                name = rmap[names_at + name_at + 1 : names_at + name_at + 1 + length]
            offset = data_at + (word & 0xFFFFFF)
            length = struct.unpack(">I", blob[offset : offset + 4])[0]
            out[(code, rid)] = (name, word >> 24, blob[offset + 4 : offset + 4 + length])
    return out, blob[16:256]


def mine_order(blob):
    """The (type, id) pairs in the order of the map's type and reference lists."""
    data_at, map_at = struct.unpack(">II", blob[:8])
    rmap = blob[map_at:]
    type_at = struct.unpack(">H", rmap[24:26])[0]
    count = (struct.unpack(">H", rmap[type_at : type_at + 2])[0] + 1) & 0xFFFF
    out = []
    for i in range(count):
        code, n, refs = struct.unpack(">4sHH", rmap[type_at + 2 + 8 * i : type_at + 10 + 8 * i])
        for k in range(n + 1):
            out.append((code.decode("latin-1"), struct.unpack(">h", rmap[type_at + refs + 12 * k : type_at + refs + 12 * k + 2])[0]))
    return out


def compare(path, expected, what, whole=False):
    """The saved file against the expected bytes: resource by resource (to say what
    differs), then (whole) byte for byte: the map's order of types, references, names
    and data as the file had it."""
    with open(path, "rb") as f:
        got = f.read()
    mine, header = resources_of(got)
    theirs, want_header = resources_of(expected)
    check(header == want_header, "%s: the header's bytes 16 to 255 are as the file had them" % what)
    check(sorted(mine) == sorted(theirs), "%s: the file holds the same resources (%s)" % (what, sorted(mine)))
    for key in sorted(theirs):
        name, attrs, blob = mine[key]
        wname, wattrs, wblob = theirs[key]
        check((name, attrs) == (wname, wattrs),
              "%s: %s %d keeps its name %s and attributes 0x%02x (%s, 0x%02x)"
              % (what, key[0].decode(), key[1], wname, wattrs, name, attrs))
        check(blob == wblob, "%s: %s %d holds the bytes expected (%s, expected %s)"
              % (what, key[0].decode(), key[1], blob.hex(), wblob.hex()))
    if not whole:
        return
    order = [t for t, _ in mine_order(got)]
    print("  %s: the types in the saved map's order: %s" % (what, order))
    at = first_difference(path, expected)
    check(at is None, "%s: the whole file is byte for byte as expected (first difference at %s, %d bytes, "
          "expected %d)" % (what, at, len(got), len(expected)))


def group_saves():
    work = os.path.join(WORK, "saves")
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, "Saves.rsrc")
    original = build(STRINGS, MENU_ITEMS, HEX)
    with open(path, "wb") as f:
        f.write(original)
    with Person("saves") as p:
        p.start(path)
        s0 = p.shot("start")
        frame = p.frame_rect()
        body = body_colour(s0, frame)
        docs = windoids(s0, body)
        check(len(docs) == 1, "one document window shows (%s)" % docs)
        doc = docs[0]
        title = s0.pixel(doc[2] - 10, doc[1] + 3)  # the title colour of the window in front
        wind = data.resource("Wind", 131)
        cell = int(data.part(wind, pid=3).body.field("CelH"))
        margin = 300 - data.part(wind, pid=4).rect[3]
        types = in_window(doc, data.part(wind, pid=4).rect, margin)
        resources = in_window(doc, data.part(wind, pid=5).rect, margin)

        def pause(seconds=1.5):
            # A field's caret blinks, so the screen never stands still while one shows:
            # the waits watch the document window, where the rows' marks change.
            p.settle(quiet=seconds, timeout=20, rect=doc)

        def open_editor(row, label):
            """The document in front, the type's row chosen, its one resource double
            clicked: the editor that opens, as a box on the screen."""
            p.click(doc[2] - 60, doc[1] + 10)  # right of the docked palette
            pause(1.0)
            p.click(types[0] + 30, types[1] + row * cell + cell // 2)
            pause(1.0)
            before = p.grab()
            p.double_click(resources[0] + 60, resources[1] + cell // 2)
            # The new editor comes in front over the ones already open (they cascade):
            # what changed below the document window is its box.
            below = (0, doc[3] + 4, frame[2], frame[3])
            editor, end = None, time.time() + 90
            while editor is None and time.time() < end:
                time.sleep(0.5)
                editor = p.grab().far_box(before, below)
            check(editor is not None, "the double click opened the %s below its document window" % label)
            time.sleep(2.0)
            editor = p.grab().far_box(before, below)
            p.shot(label.replace(" ", "-"))
            print("  %s at %s" % (label, editor))
            return editor

        def save(label):
            before = p.grab()
            p.key("ctrl+s")
            p.wait_change(before, rect=doc, timeout=30)
            pause(2.0)
            p.shot(label)

        # Types in the list's order: Junk, MENU, STR#, zzzz.
        # ---- the string editor: ", Delta" typed at the end of the first string's text.
        editor = open_editor(2, "string editor")
        strings_wind = data.resource("Wind", 12013)
        scroll = next(q for q in data.parts(strings_wind) if q.cls == "TKFScrollPart")
        row = data.part(data.resource("Node", 204), cls="TKFEditTextPart").rect
        field = (editor[0] + scroll.rect[0] + row[2] - 20, editor[1] + scroll.rect[1] + (row[1] + row[3]) // 2)
        p.click(*field)
        pause(1.0)
        p.key("End")
        p.type_text(", Delta")
        p.key("Tab")
        pause(1.5)
        p.shot("string-typed")
        save("string-saved")
        strings = ["Alpha, Delta"] + STRINGS[1:]
        compare(path, build(strings, MENU_ITEMS, HEX), "after the string's save")

        # ---- the menu editor: the first item's text "Open" made "Open File".
        editor = open_editor(1, "menu editor")
        menuwin = data.resource("Wind", 12011)
        mlist = data.part(menuwin, pid=data.code("MLst")).rect
        item_title = data.part(menuwin, pid=data.code("ITtl")).rect
        p.click(editor[0] + mlist[0] + 40, editor[1] + mlist[1] + 9)
        pause(1.5)
        p.click(editor[0] + item_title[2] - 10, editor[1] + (item_title[1] + item_title[3]) // 2)
        pause(1.0)
        p.key("End")
        p.type_text(" File")
        p.key("Tab")
        pause(1.5)
        p.shot("menu-typed")
        save("menu-saved")
        items = [("Open File", "O")] + MENU_ITEMS[1:]
        compare(path, build(strings, items, HEX), "after the menu's save")

        # ---- the hex editor: "41" typed in the first line's second pair of digits.
        editor = open_editor(0, "hex editor")
        display = data.part(data.resource("Wind", 12008), cls="TQMBinaryDisplayPart").rect
        hexrect = (editor[0] + display[0], editor[1] + display[1], editor[0] + display[2], editor[1] + display[3])
        s = p.grab()
        line = (hexrect[0] + 2, hexrect[1] + 2, hexrect[2] - 2, hexrect[1] + 14)
        gl = s.luma(hexrect[2] - 10, hexrect[1] + 8)
        ink = [any(s.luma(x, y) < gl - 40 for y in range(line[1], line[3])) for x in range(line[0], line[2])]
        pairs = bands(ink, line[0], gap=3)[-8:]
        check(len(pairs) == 8, "the first line shows eight pairs of digits (%s)" % pairs)
        # In the middle of the third byte's two digits (the first half of the second
        # pair): the caret stands before it.
        p.click(pairs[1][0] + (pairs[1][1] - pairs[1][0]) // 4, hexrect[1] + 8)
        pause(1.0)
        p.type_text("41")
        pause(1.5)
        p.shot("hex-typed")
        save("hex-saved")
        hexbytes = HEX[:2] + b"\x41" + HEX[2:]
        expected = build(strings, items, hexbytes)
        compare(path, expected, "after the hex editor's save")

        check(p.quit(), "Control-Q ends the program")
        p.shot("quit")
        compare(path, expected, "after the quit", whole=True)


GROUPS = {"saves": group_saves}

if __name__ == "__main__":
    sys.exit(run_groups(GROUPS, sys.argv[1:]))
