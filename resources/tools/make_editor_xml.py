#!/usr/bin/env python3
"""Writes the performance-editor template (resource "XML" 181) from its markdown tables.

Usage: make_editor_xml.py TABLES.md [OUTPUT.xml]

TABLES.md is the markdown file that lists the editor template content: a heading ending in
"Editor template content", below it the paragraph "Resource 181: ...", the table of its sections
and, for every section, a paragraph 'Section "NAME", title "TITLE"[, attr="value"...]:' followed by
a table | Element | Title | Address | Further attributes | (or "(no elements)") and, for envelope
elements, a line 'Point list of "TITLE": "POINTS"'. The section list ends at "Resource 174:".

The output is written in the template dialect the program reads:
- one element per line, the tag name followed by single blanks between attributes (the reader
  splits the tag name at the first blank and accepts an attribute only at the start of the
  attribute text or after a blank, tab or double quote);
- attributes in the order title, address (or low and high for a range, the point list for an
  envelope), then the further attributes exactly as the table lists them; the title comes first so
  that a later "no_title" can never shadow it;
- values written raw: the reader decodes no entities, so "&" stays "&" and "|" stays "|" (the
  tables write "\\|"); a value holding a double quote, "<" or ">" cannot be written and stops the
  run.
Without OUTPUT the template goes to standard output.
"""

import re
import sys

HEADING_RE = re.compile(r"^# .*: Editor template content\s*$")
ROOT_RE = re.compile(r'^Resource 181: one root element "section" with the title "([^"]*)"')
END_RE = re.compile(r"^Resource 174:")
SECTION_RE = re.compile(r'^Section "([^"]*)", title "([^"]*)"(.*):\s*$')
POINTS_RE = re.compile(r'^Point list of "([^"]*)": "(.*)"\s*$')
PAIR_RE = re.compile(r'\s*([A-Za-z_][A-Za-z0-9_]*)="((?:[^"\\]|\\\|)*)"\s*(?:,|$)')
ADDRESS_RE = re.compile(r"^[0-9A-Fx]{6}$")
CELL_SPLIT_RE = re.compile(r"(?<!\\)\|")
POINT_LIST_CELL = "(point list below)"
ELEMENT_HEADER = ["Element", "Title", "Address", "Further attributes"]


class TableError(Exception):
    pass


def unescape(value, where):
    """Turns the tables' "\\|" into "|"; any other backslash is unexpected."""
    plain = value.replace("\\|", "|")
    if "\\" in plain:
        raise TableError(f"{where}: unexpected backslash in {value!r}")
    return plain


def split_row(line, where):
    text = line.strip()
    if not (text.startswith("|") and text.endswith("|")):
        raise TableError(f"{where}: not a table row: {line!r}")
    cells = CELL_SPLIT_RE.split(text)
    return [c.strip() for c in cells[1:-1]]


def parse_pairs(text, where):
    """Parses 'a="1", b="x\\|y"' into [("a", "1"), ("b", "x|y")], consuming all of the text."""
    pairs = []
    pos = 0
    text = text.strip()
    while pos < len(text):
        m = PAIR_RE.match(text, pos)
        if not m or m.end() == pos:
            raise TableError(f"{where}: cannot read attributes at {text[pos:]!r}")
        pairs.append((m.group(1), unescape(m.group(2), where)))
        pos = m.end()
    return pairs


def quoted(cell, where):
    """A title cell: empty (no title) or one double-quoted text."""
    if cell == "":
        return None
    if len(cell) >= 2 and cell[0] == '"' and cell[-1] == '"' and '"' not in cell[1:-1]:
        return unescape(cell[1:-1], where)
    raise TableError(f"{where}: title cell is not one quoted text: {cell!r}")


def quoted_list(cell, where):
    items = re.findall(r'"([^"]*)"', cell)
    rest = re.sub(r'"[^"]*"', "", cell).replace(",", "").strip()
    if rest:
        raise TableError(f"{where}: unexpected text {rest!r} in {cell!r}")
    return items


def read_block(lines):
    """Returns the lines from the template-content heading up to "Resource 174:"."""
    start = next((i for i, l in enumerate(lines) if HEADING_RE.match(l)), None)
    if start is None:
        raise TableError("heading '... Editor template content' not found")
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("# ")), len(lines))
    block = lines[start:end]
    first = next((i for i, l in enumerate(block) if ROOT_RE.match(l)), None)
    if first is None:
        raise TableError("paragraph 'Resource 181: ...' not found")
    last = next((i for i in range(first, len(block)) if END_RE.match(block[i])), len(block))
    return [(start + i + 1, block[i]) for i in range(first, last)]


def read_template(path):
    """Returns (root title, [section]) where a section is a dict with name, title, attrs, elements.

    An element is (tag, [(attribute, value), ...]) with the attributes in output order.
    """
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    block = read_block(lines)
    root_title = ROOT_RE.match(block[0][1]).group(1)

    # The section list: the first table after the root paragraph.
    listed = []
    i = 1
    while i < len(block) and not block[i][1].startswith("|"):
        i += 1
    header = split_row(block[i][1], f"line {block[i][0]}")
    if header[:2] != ["Section name", "Title"]:
        raise TableError(f"line {block[i][0]}: section list header expected, got {header}")
    i += 2  # header and |---| rows
    while i < len(block) and block[i][1].startswith("|"):
        where = f"line {block[i][0]}"
        cells = split_row(block[i][1], where)
        names = quoted_list(cells[0], where)
        titles = quoted_list(cells[1], where)
        if len(names) != len(titles) or not names:
            raise TableError(f"{where}: {len(names)} names but {len(titles)} titles")
        listed.extend(zip(names, titles))
        i += 1

    sections = []
    current = None
    pending_points = []  # indexes of "eg" elements of the current section waiting for points
    while i < len(block):
        number, line = block[i]
        where = f"line {number}"
        m = SECTION_RE.match(line)
        p = POINTS_RE.match(line)
        if m:
            finish_section(current, pending_points)
            extra = parse_pairs(m.group(3).lstrip(","), where) if m.group(3).strip() else []
            current = {"name": m.group(1), "title": m.group(2), "attrs": extra, "elements": []}
            pending_points = []
            sections.append(current)
        elif p:
            if current is None:
                raise TableError(f"{where}: point list outside a section")
            fill_points(current, pending_points, p.group(1), p.group(2), where)
        elif line.startswith("|"):
            if current is None:
                raise TableError(f"{where}: table outside a section")
            cells = split_row(line, where)
            if cells == ELEMENT_HEADER or all(set(c) <= {"-", ":"} for c in cells):
                i += 1
                continue
            if len(cells) != 4:
                raise TableError(f"{where}: expected 4 cells, got {len(cells)}")
            element, points_pending = read_element(cells, where)
            if points_pending:
                pending_points.append(len(current["elements"]))
            current["elements"].append(element)
        elif current is not None and line.strip() not in ("", "(no elements)"):
            # Prose is allowed between the section list and the first section only.
            raise TableError(f"{where}: unexpected line {line!r}")
        i += 1
    finish_section(current, pending_points)

    found = [(s["name"], s["title"]) for s in sections]
    if found != listed:
        raise TableError(f"sections {found} differ from the section list {listed}")
    return root_title, sections


def read_element(cells, where):
    tag, title_cell, address_cell, further_cell = cells
    if not re.fullmatch(r"[A-Za-z][A-Za-z0-9_-]*", tag):
        raise TableError(f"{where}: bad element tag {tag!r}")
    attrs = []
    title = quoted(title_cell, where)
    if title is not None:
        attrs.append(("title", title))
    points_pending = False
    if address_cell == POINT_LIST_CELL:
        if tag != "eg":
            raise TableError(f"{where}: point list on a {tag!r} element")
        attrs.append(("address", None))
        points_pending = True
    elif address_cell:
        parts = [a.strip() for a in address_cell.split(",")]
        for a in parts:
            if not ADDRESS_RE.match(a):
                raise TableError(f"{where}: bad address {a!r}")
        if len(parts) == 2:
            if tag != "range":
                raise TableError(f"{where}: two addresses on a {tag!r} element")
            attrs.extend([("low", parts[0]), ("high", parts[1])])
        elif len(parts) == 1:
            attrs.append(("address", parts[0]))
        else:
            raise TableError(f"{where}: {len(parts)} addresses")
    attrs.extend(parse_pairs(further_cell, where))
    names = [n for n, _ in attrs]
    if len(set(names)) != len(names):
        raise TableError(f"{where}: repeated attribute in {names}")
    return (tag, attrs), points_pending


def fill_points(section, pending, title, points, where):
    for k in pending:
        tag, attrs = section["elements"][k]
        if dict(attrs).get("title") == title:
            attrs[[n for n, _ in attrs].index("address")] = ("address", points)
            pending.remove(k)
            return
    raise TableError(f"{where}: no envelope titled {title!r} waits for a point list")


def finish_section(section, pending):
    if section is not None and pending:
        raise TableError(f"section {section['name']!r}: envelope without a point list")


def check_value(value, where):
    for bad in ('"', "<", ">", "\n", "\r"):
        if bad in value:
            raise TableError(f"{where}: value {value!r} holds {bad!r}, which the dialect cannot carry")


def attribute_text(attrs, where):
    out = []
    for name, value in attrs:
        check_value(value, f"{where} attribute {name}")
        out.append(f'{name}="{value}"')
    return " ".join(out)


def write_xml(root_title, sections):
    lines = [
        "<!-- Performance editor screens: one section per panel or page, one element per control."
        " Generated by resources/tools/make_editor_xml.py -->",
        f'<section {attribute_text([("title", root_title)], "root")}>',
    ]
    for s in sections:
        where = f"section {s['name']!r}"
        head = [("name", s["name"]), ("title", s["title"])] + s["attrs"]
        lines.append(f"\t<section {attribute_text(head, where)}>")
        for n, (tag, attrs) in enumerate(s["elements"]):
            text = attribute_text(attrs, f"{where} element {n}")
            lines.append(f"\t\t<{tag} {text}/>" if text else f"\t\t<{tag}/>")
        lines.append("\t</section>")
    lines.append("</section>")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    try:
        root_title, sections = read_template(argv[1])
        xml = write_xml(root_title, sections)
    except TableError as e:
        sys.stderr.write(f"make_editor_xml: {e}\n")
        return 1
    if len(argv) == 3:
        with open(argv[2], "w", encoding="ascii", newline="\n") as f:
            f.write(xml)
        total = sum(len(s["elements"]) for s in sections)
        print(f"{argv[2]}: {len(sections)} sections, {total} elements")
    else:
        sys.stdout.write(xml)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
