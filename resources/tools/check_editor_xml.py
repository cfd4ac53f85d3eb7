#!/usr/bin/env python3
"""Checks resources/templates/editor.xml against the markdown tables it was written from.

Usage: check_editor_xml.py TABLES.md [EDITOR.xml]

The template is read the way the program reads it: a character walk that knows tags, attributes
and text only, and attribute lookup by the first occurrence of 'name=' that stands at the start of
the attribute text or after a blank, tab or double quote. The tables are read again here, without
the writer's code, and compared with the template:
- the root section, then the sections in the order of the section list, with name, title and
  their further attributes;
- in every section the elements in order: tag, and every attribute with its exact value, in the
  order title, address (low/high for a range), then the further attributes as listed;
- every attribute the panel builder reads for that tag gives the table's value, or nothing when the
  table has none (so no attribute shadows another, like "y" inside "velocity" or "title" inside
  "no_title");
- every address (address, low, high, the envelope point addresses, a check box's bit) resolves for
  each part index its section is built for, to three 7-bit bytes;
- the cases the editor depends on: part 2's and PLG part 1's bindings, the inactive lines of the
  common panel and of the part strips, the common panel's buttons naming existing pages, and the
  template still found by name after it is merged behind another template.
Prints the element counts per section and exits with 1 on any difference.
"""

import re
import sys

# ---------------------------------------------------------------------------------------------
# The template dialect, read as the program reads it.

WHITE = " \t\r\n"


class Node:
    def __init__(self, parent=None, name="", attrs=""):
        self.name = name
        self.attrs = attrs
        self.text = ""
        self.parent = parent
        self.children = []


def parse(text):
    root = Node()
    state = {"current": root}
    tag = []
    data = []
    in_tag = False
    for ch in text:
        if ch == "<":
            tag.append(ch)
            state["current"].text = "".join(data).strip(WHITE)
            data = []
            in_tag = True
        elif ch == ">":
            tag.append(ch)
            classify("".join(tag), root, state)
            tag = []
            in_tag = False
        elif in_tag:
            tag.append(ch)
        else:
            data.append(ch)
    return root


def classify(tag, root, state):
    prev = None
    name = []
    closing = False
    empty = False
    for ch in tag:
        if ch == "<":
            pass
        elif prev == "<" and ch in "!?":
            return
        elif prev == "<" and ch == "/":
            closing = True
        elif ch == ">":
            if prev == "/":
                empty = True
                name.pop()
        else:
            name.append(ch)
        prev = ch
    text = "".join(name)
    if not text:
        return
    current = state["current"]
    if not closing:
        node_name, _, attrs = text.partition(" ")
        attrs = attrs.strip(WHITE)
        if not root.name:
            root.name, root.attrs = node_name, attrs
        else:
            node = Node(current, node_name, attrs)
            current.children.append(node)
            state["current"] = current = node
    if (closing or empty) and current.parent is not None:
        state["current"] = current.parent


def attribute(node, name):
    key = name + "="
    at = node.attrs.find(key)
    if at < 0 or (at > 0 and node.attrs[at - 1] not in ' \t"'):
        return ""
    start = at + len(key) + 1
    end = node.attrs.find('"', start)
    return node.attrs[start:] if end < 0 else node.attrs[start:end]


def find(node, tag, name, value):
    if node.name == tag and attribute(node, name) == value:
        return node
    for child in node.children:
        hit = find(child, tag, name, value)
        if hit is not None:
            return hit
    return None


def attribute_names(node):
    """The attribute names of a node in order, or None when its text is not name="value" pairs."""
    names = []
    pos = 0
    pair = re.compile(r' ?([A-Za-z_][A-Za-z0-9_]*)="([^"]*)"')
    while pos < len(node.attrs):
        m = pair.match(node.attrs, pos)
        if not m or (pos > 0 and not m.group(0).startswith(" ")):
            return None
        names.append(m.group(1))
        pos = m.end()
    return names


# ---------------------------------------------------------------------------------------------
# What the panel builder reads.

COMMON = ["condition", "width", "height", "flag", "address_offset", "section", "subsection",
          "maxitems", "colwidth", "no_request", "no_title", "cc", "request", "group", "y", "cols",
          "hidden", "bold", "enable", "enable_values", "title", "tip", "request_id", "signed",
          "nibbles", "size", "index", "address", "items", "metric", "numbers", "multi", "divide",
          "offset"]
EDIT_OWN = ["mask", "tempo", "note", "velocity", "default", "max", "min"]
OWN = {
    "section": ["name", "type", "button", "bit", "value"], "tab": [], "include": ["template"],
    "template": ["name"], "col": [], "column": [], "p": [], "br": [], "sep": [], "separator": [],
    "label": [], "header": [], "button": ["sysex", "data"], "edit": EDIT_OWN, "combo": EDIT_OWN,
    "range": ["low", "high", "note", "velocity", "keys", "space", "classic", "max", "min"],
    "string": ["chars"], "check": ["key", "solo", "mute", "bit", "value", "use"],
    "patch": ["no_names", "no_banks", "reverse"], "eg": [], "hyperlink": ["sysex", "data"],
}
# Lines the builder skips; they are checked as the tag they stand for.
INACTIVE = {"edit1": "edit", "combo1": "combo", "button1": "button"}
# Part indexes each section is built for; every other section is built without a part.
PART_INDEXES = {"Perf:Part": range(4), "Perf:AEG": range(4), "Perf:FEG": range(4),
                "Perf:PLGPart": range(3), "Perf:PLG-AEG": range(3)}


def resolve(text, part):
    """An address text with part placeholders as a number, or None when it does not read."""
    if part is None and "x" in text:
        return None
    if part is not None:
        text = text.replace("xx", "%02X" % part).replace("x", "%01X" % part)
    if not re.fullmatch(r"[0-9A-F]+", text):
        return None
    return int(text, 16)


def seven_bit_address(value):
    return value is not None and value <= 0x7F7F7F and all(
        (value >> s) & 0xFF < 0x80 for s in (0, 8, 16))


def point_addresses(points):
    """The "address" values of an envelope point list."""
    found = []
    for point in points.split("|"):
        for field in [f for f in point.split(";") if f.strip()][2:4]:
            tokens = [t for t in re.split(r"[:=, ]+", field) if t]
            found += [v for k, v in zip(tokens[0::2], tokens[1::2]) if k == "address"]
    return found


# ---------------------------------------------------------------------------------------------
# The tables.

def read_tables(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = next(i for i, l in enumerate(lines) if re.match(r"^# .*: Editor template content", l))
    begin = next(i for i in range(start, len(lines)) if lines[i].startswith("Resource 181:"))
    end = next(i for i in range(begin, len(lines)) if lines[i].startswith("Resource 174:"))
    block = lines[begin:end]
    root_title = re.search(r'with the title "([^"]*)"', block[0]).group(1)

    def cells(line):
        return [c.strip().replace("\\|", "|") for c in re.split(r"(?<!\\)\|", line.strip())[1:-1]]

    listed = []
    sections = []
    for line in block[1:]:
        head = re.match(r'^Section "([^"]*)", title "([^"]*)"(.*):$', line)
        points = re.match(r'^Point list of "([^"]*)": "(.*)"$', line)
        if head:
            extra = re.findall(r'([a-z_]+)="([^"]*)"', head.group(3))
            sections.append({"name": head.group(1), "title": head.group(2), "extra": extra,
                             "rows": []})
        elif points:
            for row in sections[-1]["rows"]:
                if row["tag"] == "eg" and row["attrs"][0] == ("title", points.group(1)):
                    row["attrs"][1] = ("address", points.group(2))
        elif line.startswith("|") and not sections:
            c = cells(line)
            if c[0] != "Section name" and not c[0].startswith("---"):
                listed += list(zip(re.findall(r'"([^"]*)"', c[0]),
                                   re.findall(r'"([^"]*)"', c[1])))
        elif line.startswith("|"):
            c = cells(line)
            if c[0] in ("Element",) or c[0].startswith("---"):
                continue
            attrs = []
            if c[1]:
                attrs.append(("title", c[1][1:-1]))
            if c[2] == "(point list below)":
                attrs.append(("address", None))
            elif "," in c[2]:
                low, high = [a.strip() for a in c[2].split(",")]
                attrs += [("low", low), ("high", high)]
            elif c[2]:
                attrs.append(("address", c[2]))
            attrs += re.findall(r'([a-z_0-9]+)="([^"]*)"', c[3])
            sections[-1]["rows"].append({"tag": c[0], "attrs": attrs})
    return root_title, listed, sections


# ---------------------------------------------------------------------------------------------
# The comparison.

class Report:
    def __init__(self):
        self.faults = []
        self.notes = []

    def fault(self, where, what):
        self.faults.append(f"{where}: {what}")

    def note(self, where, what):
        self.notes.append(f"{where}: {what}")


def check_node(report, where, node, tag, expected):
    """Compares one node with its table row: tag, attribute order and every lookup."""
    if node.name != tag:
        report.fault(where, f"tag {node.name!r}, table has {tag!r}")
        return
    if node.children or node.text:
        report.fault(where, "holds children or text")
    names = attribute_names(node)
    if names != [n for n, _ in expected]:
        report.fault(where, f"attributes {node.attrs!r}, table has {expected}")
    values = dict(expected)
    known = OWN.get(INACTIVE.get(tag, tag))
    if known is None:
        report.fault(where, f"tag {tag!r} is outside the builder's vocabulary")
        known = []
    for name in dict.fromkeys(COMMON + known + list(values)):
        got = attribute(node, name)
        if got != values.get(name, ""):
            report.fault(where, f"{name} reads {got!r}, table has {values.get(name, '')!r}")
    for name in values:
        if name not in COMMON + known:
            report.note(where, f"attribute {name!r} is not read by the builder for {tag!r}")


def check_addresses(report, where, node, section_name):
    parts = PART_INDEXES.get(section_name, [None])
    texts = [attribute(node, n) for n in ("low", "high")]
    if node.name == "eg":
        texts += point_addresses(attribute(node, "address"))
    else:
        texts.append(attribute(node, "address"))
    size = max(1, int(attribute(node, "size") or 1))
    for part in parts:
        for text in filter(None, texts):
            if not seven_bit_address(resolve(text, part)):
                report.fault(where, f"address {text!r} does not resolve for part {part}")
        bit = attribute(node, "bit")
        if bit:
            value = resolve(bit, part)
            if value is None or value >= 7 * size:
                report.fault(where, f"bit {bit!r} gives {value} for part {part}, size {size}")


def check_edge_cases(report, root):
    def element(section, tag, title):
        sec = find(root, "section", "name", section)
        return next((c for c in sec.children if c.name == tag and attribute(c, "title") == title),
                    None) if sec else None

    cases = [
        ("Perf:Part", "edit", "Volume", "address", 2, 0x31020D),
        ("Perf:Part", "range", "Key Range", "low", 2, 0x310207),
        ("Perf:Part", "range", "Key Range", "high", 2, 0x310208),
        ("Perf:Part", "check", "Ins", "address", 2, 0x300060),
        ("Perf:Part", "check", "Ins", "bit", 2, 2),
        ("Perf:PLGPart", "edit", "Volume", "address", 1, 0x31610D),
        ("Perf:PLGPart", "check", "Ins", "bit", 1, 0x11),
    ]
    for section, tag, title, name, part, want in cases:
        node = element(section, tag, title)
        got = resolve(attribute(node, name), part) if node else None
        if got != want:
            report.fault(f"{section} {tag} {title!r}", f"{name} for part {part} gives {got}")
    ins = element("Perf:Part", "check", "Ins")
    if ins is None or attribute(ins, "size") != "4":
        report.fault("Perf:Part check 'Ins'", "is not a four-byte parameter")

    common = find(root, "section", "name", "Perf:Common")
    active = {attribute(c, "title") for c in common.children if c.name in OWN} if common else set()
    for title in ("Cutoff", "Reso", "InsA"):
        if title in active:
            report.fault("Perf:Common", f"{title!r} would create a control")
    for c in common.children if common else []:
        if c.name == "button" and find(root, "section", "name", attribute(c, "section")) is None:
            report.fault("Perf:Common", f"button {attribute(c, 'title')!r} opens no section")

    def walk(node):
        yield node
        for child in node.children:
            yield from walk(child)

    for node in walk(root):
        if node.name == "button" and attribute(node, "section") in (
                "Perf:AEG", "Perf:FEG", "Perf:PLG-AEG"):
            report.fault("envelope pages", "an active button opens one")


def check_merge(report, text, expected_names):
    """The editor template merged behind another template is still found by its section names."""
    other = '<section name="Effects Parameters">\r\n<template name="EQ1"><header title="x"/>' \
            '</template>\r\n</section>'
    first = "<section>%s\r\n%s</section>" % ("", other)
    merged = parse("<section>%s\r\n%s</section>" % (first, text))
    if len(merged.children) != 2 or attribute(merged.children[1], "title") != "PerformanceEditor":
        report.fault("merge", "the editor root is not the second child of the merged root")
        return
    for name in expected_names:
        node = find(merged, "section", "name", name)
        if node is None or node.parent is not merged.children[1]:
            report.fault("merge", f"section {name!r} is not found below the editor root")


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    xml_path = argv[2] if len(argv) == 3 else "resources/templates/editor.xml"
    root_title, listed, sections = read_tables(argv[1])
    with open(xml_path, encoding="ascii") as f:
        text = f.read()
    root = parse(text)
    report = Report()

    if [(s["name"], s["title"]) for s in sections] != listed:
        report.fault("tables", "section paragraphs differ from the section list")
    if root.name != "section" or root.attrs != f'title="{root_title}"':
        report.fault("root", f"<{root.name} {root.attrs}>")
    if root.text:
        report.fault("root", f"holds text {root.text!r}")
    if len(root.children) != len(sections):
        report.fault("root", f"{len(root.children)} sections, tables have {len(sections)}")

    print(f"{'section':<22}{'elements':>9}{'active':>8}{'inactive':>10}  tags")
    for number, (node, sec) in enumerate(zip(root.children, sections)):
        where = f"section {number} {sec['name']!r}"
        head = [("name", sec["name"]), ("title", sec["title"])] + sec["extra"]
        if node.name != "section" or attribute_names(node) != [n for n, _ in head] or any(
                attribute(node, n) != v for n, v in head):
            report.fault(where, f"<{node.name} {node.attrs}>")
        if node.text:
            report.fault(where, f"holds text {node.text!r}")
        for n, v in head:
            if n not in COMMON + OWN["section"]:
                report.note(where, f"attribute {n}={v!r} is not read by the builder")
        if len(node.children) != len(sec["rows"]):
            report.fault(where, f"{len(node.children)} elements, table has {len(sec['rows'])}")
        for i, (child, row) in enumerate(zip(node.children, sec["rows"])):
            element_where = f"{sec['name']} element {i} <{row['tag']}>"
            check_node(report, element_where, child, row["tag"], row["attrs"])
            check_addresses(report, element_where, child, sec["name"])
        tags = {}
        for child in node.children:
            tags[child.name] = tags.get(child.name, 0) + 1
        inactive = sum(v for k, v in tags.items() if k in INACTIVE)
        print(f"{sec['name']:<22}{len(node.children):>9}{len(node.children) - inactive:>8}"
              f"{inactive:>10}  " + ", ".join(f"{k} {v}" for k, v in tags.items()))

    total = sum(len(n.children) for n in root.children)
    print(f"{'total':<22}{total:>9}")
    check_edge_cases(report, root)
    check_merge(report, text, [s["name"] for s in sections])

    for line in report.notes:
        print("note:", line)
    for line in report.faults:
        print("FAULT:", line)
    print("editor.xml matches the tables" if not report.faults
          else f"{len(report.faults)} differences")
    return 1 if report.faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
