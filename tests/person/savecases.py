#!/usr/bin/env python3
"""Saves as a person makes them (personharness.py): one program start on a small file
built here, whose header holds application data, with a 'STR#', a 'MENU', a resource of a
type only the hex editor opens and one nobody opens. Each editor is opened by a double
click on its row, given one edit through the keys, and saved with Control-S; after each
save and after the quit the WHOLE file is compared with the bytes expected: the edited
resource as edited, every other resource with its name and attributes, the header's
application data and the map as before. Resource by resource after each save; byte for
byte after the quit, where the map's order of types, references, names and data counts.
Group saves: the string, menu and hex editors. Group editorsaves, on a second file: the
body-part, COMP, file-type, mapped-string, textual (Control held on the double click), UI
image and visual editors, each closed with Control-W after its save.
    tests/person/savecases.py [group...]      (under xvfb-run, the visual prefix up)
"""

import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import programdata as data  # noqa: E402
from cases import document_lists, start_with_one_document, work_folder  # noqa: E402
from personharness import (Person, ResourceFile, bands, check, first_difference, pstring,  # noqa: E402
                           run_groups, string_list)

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


class Desk:
    """The program started on a file of one document window: opens its resources' editors
    by double clicks on their rows and saves them with Control-S, waiting on the screen."""

    def __init__(self, p, path):
        self.p, self.path = p, path
        s0, self.frame, _, self.doc = start_with_one_document(p, path)
        self.title = s0.pixel(self.doc[2] - 10, self.doc[1] + 3)  # the front window's title colour
        self.cell, self.types, self.resources = document_lists(self.doc)

    def pause(self, seconds=1.5, rect=None):
        # A field's caret blinks, so the screen never stands still while one shows:
        # the waits watch the document window, where the rows' marks change (or rect).
        self.p.settle(quiet=seconds, timeout=20, rect=rect or self.doc)

    def open_editor(self, row, label, keys=None):
        """The document in front, the type's row chosen, its one resource double clicked
        (with keys held: another editor): the editor that opens, as a box on the screen."""
        p, doc, cell = self.p, self.doc, self.cell
        p.click(doc[2] - 60, doc[1] + 10)  # right of the docked palette
        self.pause(1.0)
        p.click(self.types[0] + 30, self.types[1] + row * cell + cell // 2)
        self.pause(1.0)
        before = p.grab()
        at = (self.resources[0] + 60, self.resources[1] + cell // 2)
        if keys:
            p.move(*at)
            p.xdo("keydown", keys)
        p.double_click(*at)
        if keys:
            p.xdo("keyup", keys)
        # The new editor comes in front over the ones already open (they cascade):
        # what changed below the document window is its box.
        below = (0, doc[3] + 4, self.frame[2], self.frame[3])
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

    def save(self, label, watch=None):
        """Control-S; the wait ends once the file on disk has changed and stays so."""
        with open(self.path, "rb") as f:
            before = f.read()
        self.p.key("ctrl+s")
        now, since, end = before, time.time(), time.time() + 30
        while time.time() < end:
            time.sleep(0.3)
            with open(self.path, "rb") as f:
                got = f.read()
            if got != now:
                now, since = got, time.time()
            elif now != before and time.time() - since >= 0.6:
                break
        check(now != before, "Control-S wrote the file (%s)" % label)
        self.pause(1.0, watch)
        self.p.shot(label)


def group_saves():
    work = work_folder("saves")
    path = os.path.join(work, "Saves.rsrc")
    original = build(STRINGS, MENU_ITEMS, HEX)
    with open(path, "wb") as f:
        f.write(original)
    with Person("saves") as p:
        desk = Desk(p, path)
        open_editor, save, pause = desk.open_editor, desk.save, desk.pause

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


# ---- the other editors' resources, each written as its editor writes it

def field(n, text):
    """A text in a field of n + 1 bytes: its length, its bytes, zeros after them."""
    b = text.encode("mac_roman")
    return bytes([len(b)]) + b + b"\0" * (n - len(b))


def comp_record(name):
    """'COMP': family, class, name (64), properties (64), class version, short text (32),
    description (256), record version."""
    return (b"regiSmpl" + field(63, name) + field(63, "Hidden") + struct.pack(">i", 0x01020304)
            + field(31, "Plays samples") + field(255, "Plays back samples.") + struct.pack(">i", 3))


def ftyp_record(code):
    """'FTYP': a count, then each file type: its code, its name and zero, a count of codes
    and the codes, a count of extensions and each extension and zero."""
    out = struct.pack(">H", 1) + code + b"Plain text\0"
    out += struct.pack(">H", 2) + b"TEXTttro"
    return out + struct.pack(">H", 2) + b"txt\0text\0"


def room_record(name):
    """'Room': the name as a length and its bytes, then four numbers."""
    return pstring(name) + struct.pack(">hhhh", 1, 2, 3, 4)


def body_record(left):
    """'Body': the framework's token text, one token a line: the offsets, the four state
    images (none set), no slice."""
    lines = ["Body {", "TLof %d,3" % left, "BRof -4,-5"]
    for key in ("BImg", "AImg", "OImg", "CImg"):
        lines += [key + " {", "}"]
    lines.append("}")
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def packbits(data):
    """PackBits as the program writes it: a run of three or more equal bytes (two at a
    literal's start) as a repeat of at most 128, the bytes between as literals."""
    out, literal, i = bytearray(), bytearray(), 0

    def flush():
        if literal:
            out.extend(bytes([len(literal) - 1]) + literal)
            literal.clear()

    while i < len(data):
        n = 1
        while i + n < len(data) and data[i + n] == data[i] and n < 128:
            n += 1
        if n >= 3 or (n == 2 and not literal):
            flush()
            out.extend(bytes([257 - n, data[i]]))
        else:
            literal.extend(data[i : i + n])
            if len(literal) >= 127:
                out.extend(bytes([126]) + literal[:127])
                del literal[:127]
        i += n
    flush()
    return bytes(out)


def uimg_record(black=()):
    """'UImg' as the editor saves it: packed (flag 2), 32 x 32, three planes (red, green,
    blue) of white but for the black pixels at the (x, y) given."""
    planes = bytearray(b"\xff" * (32 * 32 * 3))
    for x, y in black:
        for c in range(3):
            planes[c * 32 * 32 + y * 32 + x] = 0
    return struct.pack(">IIII", 2, 32, 32, 3) + packbits(bytes(planes))


TEXT = b"Hello world"


def build_editors(body, comp, ftyp, room, text, uimg, wind):
    """The second file: one resource for each of the other editors, in the types' order,
    one untouched, the header's application data."""
    f = ResourceFile()
    f.add(b"Body", 128, body, name=b"frame", attributes=0x20)
    f.add(b"COMP", 128, comp, attributes=0x20)
    f.add(b"FTYP", 128, ftyp, name=b"types")
    f.add(b"Room", 128, room, attributes=0x20)
    f.add(b"TEXT", 128, text + b"\0", name=b"note")
    f.add(b"UImg", 128, uimg, attributes=0x20)
    f.add(b"Wind", 128, wind, name=b"Sample window", attributes=0x20)
    f.add(b"zzzz", 5, UNTOUCHED, name=b"nobody", attributes=0x10)
    blob = bytearray(f.bytes())
    blob[16:256] = APPLICATION
    return bytes(blob)


def group_editorsaves():
    from cases import SAMPLE
    from visualcases import stored_bytes, titled_box

    wind = stored_bytes(SAMPLE, b"Wind")
    check(wind is not None and b"PPsT 20,60\r\n" in wind, "the sample's window has its button at 20,60")
    work = work_folder("editorsaves")
    path = os.path.join(work, "Editors.rsrc")
    now = dict(body=body_record(2), comp=comp_record("Sampler"), ftyp=ftyp_record(b"TEXT"),
               room=room_record("Lobby"), text=TEXT, uimg=uimg_record(), wind=wind)
    with open(path, "wb") as f:
        f.write(build_editors(**now))
    with Person("editorsaves") as p:
        desk = Desk(p, path)
        pause = desk.pause

        def at(editor, rect):
            """A field's end in the editor's window: 10 left of its right, half its height."""
            return (editor[0] + rect[2] - 10, editor[1] + (rect[1] + rect[3]) // 2)

        def close(editor):
            """Control-W: the editor in front closes, the document is in front again."""
            before = p.grab()
            p.key("ctrl+w")
            check(p.wait_change(before, rect=editor, timeout=30) is not None, "Control-W closed the editor")
            pause(1.0)

        started = [time.time()]

        def saved(label, editor, watch=None, **changed):
            desk.save(label.replace(" ", "-") + "-saved", watch)
            now.update(changed)
            compare(path, build_editors(**now), "after the %s's save" % label)
            close(editor)
            print("  the %s's edit, save and close: %.0f s" % (label, time.time() - started[0]))
            started[0] = time.time()

        # Types in the list's order: Body, COMP, FTYP, Room, TEXT, UImg, Wind, zzzz.
        # ---- the body-part editor: the top left offset's left 2 made 7.
        editor = desk.open_editor(0, "body-part editor")
        offl = data.part(data.resource("Wind", 12003), pid=data.code("OffL")).rect
        p.click(*at(editor, offl))
        pause(1.0)
        p.key("End", "BackSpace")
        p.type_text("7")
        p.key("Tab")
        pause(1.5)
        p.shot("body-typed")
        saved("body-part editor", editor, body=body_record(7))

        # ---- the COMP editor: " Two" typed at the end of the name "Sampler".
        editor = desk.open_editor(1, "COMP editor")
        name = data.part(data.resource("Wind", 12015), pid=data.code("name")).rect
        p.click(*at(editor, name))
        pause(1.0)
        p.key("End")
        p.type_text(" Two")
        p.key("Tab")
        pause(1.5)
        p.shot("comp-typed")
        saved("COMP editor", editor, comp=comp_record("Sampler Two"))

        # ---- the file-type editor: the first file type's code TEXT made RTFx.
        editor = desk.open_editor(2, "file-type editor")
        code = data.part(data.resource("Wind", 12014), pid=data.code("FTID")).rect
        p.click(*at(editor, code))
        pause(1.0)
        # The field shows the code in quotes: the six characters are typed anew.
        p.key("End", *["BackSpace"] * 6)
        p.type_text("'RTFx'")
        p.key("Tab")
        pause(1.5)
        p.shot("ftyp-typed")
        saved("file-type editor", editor, ftyp=ftyp_record(b"RTFx"))

        # ---- the mapped-string editor: the room's name "Lobby" made "Lobby Hall".
        editor = desk.open_editor(3, "mapped-string editor")
        rows = data.part(data.resource("Wind", 12016), pid=data.code("SLis")).rect
        entry = data.part(data.resource("Node", 207), pid=data.code("SEnt")).rect
        p.click(editor[0] + rows[0] + entry[2] - 10, editor[1] + rows[1] + (entry[1] + entry[3]) // 2)
        pause(1.0)
        p.key("End")
        p.type_text(" Hall")
        p.key("Tab")
        pause(1.5)
        p.shot("room-typed")
        saved("mapped-string editor", editor, room=room_record("Lobby Hall"))

        # ---- the textual editor (Control held on the double click): "!" typed at the
        # end of the text.
        editor = desk.open_editor(4, "textual editor", keys="ctrl")
        text = data.part(data.resource("Wind", 12010), pid=data.code("RTxt")).rect
        p.click(editor[0] + text[0] + 200, editor[1] + text[1] + 8)
        pause(1.0)
        p.key("End")
        p.type_text("!")
        pause(1.5)
        p.shot("text-typed")
        saved("textual editor", editor, text=TEXT + b"!")

        # ---- the UI image editor: one pixel drawn with the pencil.
        editor = desk.open_editor(5, "UI image editor")
        pixels = data.part(data.resource("Wind", 12006), pid=data.code("IEdt")).rect
        p.click(editor[0] + pixels[0] + 10, editor[1] + pixels[1] + 5)
        pause(1.5)
        p.shot("pixel-drawn")
        saved("UI image editor", editor, uimg=uimg_record([(10, 5)]))

        # ---- the visual editor: the button dragged by its body by (+20, +10).
        desk.open_editor(6, "visual editor")
        # Its part palette and property drawer come docked at the desktop's sides: the
        # editor is the window in front between them.
        editor = titled_box(p.grab(), desk.title, desk.doc[3] + 4)
        check(editor is not None, "the visual editor shows between its palette and drawer")
        print("  visual editor %s" % (editor,))
        inner = (editor[0] + 10, editor[1] + 33)
        push = (inner[0] + 20 + 20, inner[1] + 23 + 60 + 12)
        # The docked palette covers the document's left: the waits watch the editor.
        p.click(*push)
        pause(1.5, editor)
        p.shot("button-selected")
        p.drag(push, (push[0] + 20, push[1] + 10), steps=10)
        pause(1.5, editor)
        p.shot("button-dragged")
        saved("visual editor", editor, editor, wind=wind.replace(b"PPsT 20,60\r\n", b"PPsT 40,70\r\n"))

        check(p.quit(), "Control-Q ends the program")
        p.shot("quit")
        compare(path, build_editors(**now), "after the quit", whole=True)


GROUPS = {"saves": group_saves, "editorsaves": group_editorsaves}

if __name__ == "__main__":
    sys.exit(run_groups(GROUPS, sys.argv[1:]))
