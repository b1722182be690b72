"""The program's data as its resource texts (quillmark/resources/*.txt) give it: where
the parts of a window lie inside it and what its menus hold, so that the harness finds
a list or a pop-up where the program puts it, not where a number in the test says."""

import glob
import os

from personharness import TOP

RESOURCES = os.path.join(TOP, "quillmark", "resources")


class Block:
    def __init__(self, key):
        self.key, self.fields, self.children = key, {}, []

    def field(self, key, default=None):
        return self.fields.get(key, default)

    def blocks(self, key):
        return [c for c in self.children if c.key == key]


def parse(text):
    root = Block("")
    stack = [root]
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line == "}":
            stack.pop()
            continue
        key, _, value = line.partition(" ")
        if value == "{":
            b = Block(key)
            stack[-1].children.append(b)
            stack.append(b)
        else:
            if value.startswith('"') and value.endswith('"'):
                value = value[1:-1]
            stack[-1].fields[key] = value
    return root


def resources(rtype):
    """Every top-level resource block of the type across the resource texts."""
    out = []
    for path in sorted(glob.glob(os.path.join(RESOURCES, "*.txt"))):
        with open(path, encoding="utf-8") as f:
            out += parse(f.read()).blocks(rtype)
    return out


def resource(rtype, rid):
    for b in resources(rtype):
        if b.field("RsID") == str(rid):
            return b
    raise KeyError("no %s %d in the program's data" % (rtype, rid))


class Part:
    """A part of a window's tree: its class, id, and its rectangle in the window's own
    coordinates (the sum of the offsets of the parts that hold it)."""

    def __init__(self, cls, pid, rect, body):
        self.cls, self.pid, self.rect, self.body = cls, pid, rect, body

    def __repr__(self):
        return "Part(%s %s %s)" % (self.cls, self.pid, self.rect)


def _pair(text):
    a, b = text.split(",")
    return int(a), int(b)


def parts(window_block):
    """The parts of a window resource ('Wind' or 'Dlog' block) in tree order, the window
    itself first at (0, 0)."""
    out = []

    def walk(pcls, ox, oy, top):
        cls = pcls.field("ClsN")
        body = next((c for c in pcls.children), None)
        if body is None:
            return
        x, y = _pair(body.field("PPsT", "0,0"))
        w, h = _pair(body.field("PSzT", "0,0"))
        if top:
            x, y = 0, 0
        x, y = ox + x, oy + y
        out.append(Part(cls, body.field("PIDT"), (x, y, x + w, y + h), body))
        for chld in body.blocks("Chld"):
            for p in chld.blocks("PCls"):
                walk(p, x, y, False)

    for p in window_block.blocks("PCls"):
        walk(p, 0, 0, True)
    return out


def part(window_block, pid=None, cls=None):
    for p in parts(window_block):
        if (pid is None or p.pid == str(pid)) and (cls is None or p.cls == cls):
            return p
    raise KeyError("no part %s %s" % (pid, cls))


def code(text):
    """A four-character id as the number the data stores in PIDT."""
    b = text.encode("latin-1")
    return str(int.from_bytes(b, "big"))


def menu_bar():
    """The main bar's menus ('MBAR' 128's 'CMNU's, in the data's order) as (title, items)."""
    menus = []
    for b in resources("CMNU"):
        items = [i.field("Name", "") for i in b.blocks("Item")]
        menus.append((b.field("RsID"), b.field("Titl"), items))
    return menus
