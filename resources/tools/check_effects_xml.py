#!/usr/bin/env python3
"""Checks resources/templates/effects.xml, the effect parameter pages.

Usage: check_effects_xml.py [XML] [--types effect_types.tsv] [--tables DIR] [--ini FILE]

The file is read the way the editor reads its templates (tags, raw attribute text, attribute
lookup by first "name=" after a blank, tab or quote), so a value that the editor would misread
shows up here. Checked:
- one root section "Effects Parameters" holding 30 templates, 129 pages and the page "unknown",
  which shows parameters 1..16 as "Param 1".."Param 16" over the full two-byte range;
- page values are four upper-case hexadecimal digits, unique, each page with a title;
- every include names a template, and templates do not include themselves;
- every value control has index 1..16, size 2 and 0 <= min <= max <= 16383, and no page binds the
  same parameter twice or ends up without a control;
- every "Dry/Wet Balance" line carries condition="insfx" and no other line carries a condition;
- TemplateReverb and EQ1 hold exactly their fixed lines;
- with --types: every effect type other than the off entry has a page; with --ini, the same for the
  entries of REVERB_TYPES, CHORUS_TYPES, INSFX_TYPES and MASTER_FX_TYPES;
- with --ini, also: no control's maximum lies beyond the entries of the list it names;
- with --tables: every value list named by "items" is a display table there, in the
  family_tables.tsv next to it, or PAN.
Prints the value lists the pages name and the pages that still show a parameter as "Param n"
(placeholders: parameters whose name is not known). Exits 1 on any failure.
"""

import argparse
import os
import re
import sys

ROOT_NAME = "Effects Parameters"
TEMPLATE_COUNT = 30
PAGE_COUNT = 129
DRY_WET_TITLE = "Dry/Wet Balance"
DRY_WET_PAGES = 48
TWO_BYTE_MAX = 16383
VALUE_TAGS = ("edit", "combo")
OTHER_LISTS = {"PAN"}
UNKNOWN_PAGE_VALUE = "unknown"
PLACEHOLDER_TITLE = re.compile(r"Param \d+")

FIXED = {
    "TemplateReverb": [
        'edit title="Reverb Time" index="1" size="2" min="0" max="69" items="tb_rvt" metric="s"',
        'edit title="Initial Delay" index="3" size="2" min="0" max="127" items="tb_dly200" metric="ms"',
        'edit title="Reverb Delay" index="11" size="2" min="0" max="127" items="tb_dly200" metric="ms"',
        'edit title="Dry/Wet Balance" condition="insfx" index="10" size="2" min="1" max="127" items="DRY_WET"',
        "col",
        'edit title="HPF Cutoff Freq" index="4" size="2" min="0" max="52" items="FREQ" metric="Hz"',
        'edit title="LPF Cutoff Freq" index="5" size="2" min="34" max="60" items="FREQ" metric="Hz"',
        'edit title="Diffusion" index="2" size="2" min="0" max="10"',
        'edit title="Density" index="12" size="2" min="0" max="4"',
        "col",
        'edit title="ER/Rev Balance" index="13" size="2" min="1" max="127" items="ER"',
        'edit title="Feedback Level" index="15" size="2" min="1" max="127" offset="-64"',
        'edit title="Feedback High Damp" index="14" size="2" min="1" max="10" divide="10"',
    ],
    "EQ1": [
        'header title="Equalizer"',
        'edit title="Low Freq" index="13" size="2" min="4" max="40" items="FREQ" metric="Hz"',
        'edit title="Low Gain" index="14" size="2" min="52" max="76" offset="-64" metric="dB"',
        'edit title="High Freq" index="15" size="2" min="28" max="58" items="FREQ" metric="Hz"',
        'edit title="High Gain" index="16" size="2" min="52" max="76" offset="-64" metric="dB"',
    ],
}


class Node:
    def __init__(self, name="", attrs="", parent=None):
        self.name = name
        self.attrs = attrs
        self.parent = parent
        self.children = []

    def attr(self, key):
        """First "key=" that starts the text or follows a blank, tab or quote; else absent."""
        pos = self.attrs.find(key + "=")
        if pos < 0:
            return ""
        if pos > 0 and self.attrs[pos - 1] not in ' \t"':
            return ""
        rest = self.attrs[pos + len(key) + 2:]
        end = rest.find('"')
        return rest if end < 0 else rest[:end]


def parse(text):
    """Reads the text the way the editor's template reader does."""
    root = Node()
    current = root
    tag = None
    for ch in text:
        if tag is None:
            if ch == "<":
                tag = "<"
            continue
        tag += ch
        if ch != ">":
            continue
        body = tag[1:-1]
        tag = None
        if not body or body[0] in "!?":
            continue
        closing = body.startswith("/")
        empty = body.endswith("/")
        body = body.strip("/") if not closing else body[1:]
        if closing:
            if current.parent is not None:
                current = current.parent
            continue
        name, _, attrs = body.partition(" ")
        attrs = attrs.strip()
        if not root.name:
            root.name, root.attrs = name, attrs
            continue
        node = Node(name, attrs, current)
        current.children.append(node)
        current = node
        if empty:
            current = node.parent
    return root


def walk(node):
    yield node
    for c in node.children:
        yield from walk(c)


def raw_attrs(node):
    return dict(re.findall(r'([A-Za-z_]+)="([^"]*)"', node.attrs))


class Checker:
    def __init__(self):
        self.failures = []

    def fail(self, text):
        self.failures.append(text)

    def check(self, cond, text):
        if not cond:
            self.fail(text)
        return cond


def as_int(text):
    return int(text) if re.fullmatch(r"-?\d+", text or "") else None


def expand(node, templates, stack=()):
    """Elements built for a node, includes replaced by the template's elements."""
    out = []
    for c in node.children:
        if c.name == "include":
            name = c.attr("template")
            if name in stack or name not in templates:
                continue
            out += expand(templates[name], templates, stack + (name,))
        else:
            out.append(c)
            out += expand(c, templates, stack)
    return out


def check_file(text, ck):
    root = parse(text)
    ck.check(root.name == "section" and root.attr("name") == ROOT_NAME,
             f'root is not section name="{ROOT_NAME}"')
    ck.check(text.count("<") == text.count(">"), "unbalanced angle brackets")
    templates = {}
    pages = []
    unknown_pages = []
    for c in root.children:
        if c.name == "template":
            name = c.attr("name")
            ck.check(name not in templates, f"template {name} defined twice")
            templates[name] = c
        elif c.name == "section" and c.attr("value") == UNKNOWN_PAGE_VALUE:
            check_unknown_page(c, ck)
            unknown_pages.append(c)
        elif c.name == "section":
            pages.append(c)
        else:
            ck.fail(f"unexpected element {c.name} at the top level")
    ck.check(len(templates) == TEMPLATE_COUNT, f"{len(templates)} templates, expected {TEMPLATE_COUNT}")
    ck.check(len(pages) == PAGE_COUNT, f"{len(pages)} pages, expected {PAGE_COUNT}")
    ck.check(len(unknown_pages) == 1, f"{len(unknown_pages)} pages {UNKNOWN_PAGE_VALUE!r}, expected 1")

    # Every attribute the editor looks up must read back as written.
    for node in walk(root):
        for key, value in raw_attrs(node).items():
            ck.check(node.attr(key) == value,
                     f"{node.name} {node.attrs!r}: {key} reads {node.attr(key)!r}, not {value!r}")

    for name, tmpl in templates.items():
        for node in walk(tmpl):
            if node.name == "include":
                target = node.attr("template")
                ck.check(target in templates, f"template {name} includes unknown {target}")
                ck.check(target != name, f"template {name} includes itself")
    for name, lines in FIXED.items():
        if name in templates:
            got = [(c.name + " " + c.attrs).strip() for c in templates[name].children]
            ck.check(got == lines, f"template {name} differs from its fixed lines")

    values = {}
    items = {}
    placeholders = []
    dry_wet = 0
    for node in walk(root):
        title = node.attr("title")
        cond = node.attr("condition")
        if title == DRY_WET_TITLE and node.name in VALUE_TAGS + ("edit1",):
            dry_wet += 1
            ck.check(cond == "insfx", f"{DRY_WET_TITLE} without condition=\"insfx\": {node.attrs}")
        elif cond:
            ck.fail(f"condition on a line other than {DRY_WET_TITLE}: {node.attrs}")
    ck.check(0 < dry_wet <= DRY_WET_PAGES,
             f"{dry_wet} {DRY_WET_TITLE} lines, at most {DRY_WET_PAGES} expected")

    for page in pages:
        value, title = page.attr("value"), page.attr("title")
        label = f"page {value} {title!r}"
        ck.check(re.fullmatch(r"[0-9A-F]{4}", value) is not None, f"{label}: value not 4 hex digits")
        ck.check(value not in values, f"{label}: value also used by {values.get(value)!r}")
        ck.check(bool(title), f"{label}: no title")
        values[value] = title
        for node in walk(page):
            if node.name == "include":
                ck.check(node.attr("template") in templates,
                         f"{label}: includes unknown {node.attr('template')}")
        built = [n for n in expand(page, templates) if n.name in VALUE_TAGS]
        ck.check(bool(built), f"{label}: no value control")
        for insertion in (False, True):
            seen = {}
            for n in built:
                if n.attr("condition") and not insertion:
                    continue
                idx = as_int(n.attr("index"))
                if idx in seen:
                    ck.fail(f"{label}: parameter {idx} bound by {seen[idx]!r} and {n.attr('title')!r}")
                seen[idx] = n.attr("title")
        for n in built:
            check_control(n, label, ck, items)
        if any(PLACEHOLDER_TITLE.fullmatch(n.attr("title")) for n in built):
            placeholders.append(f"{value} {title}")
    for name, tmpl in templates.items():
        for n in walk(tmpl):
            if n.name in VALUE_TAGS:
                check_control(n, f"template {name}", ck, items)
    return values, items, dry_wet, placeholders


def check_unknown_page(page, ck):
    controls = [n for n in walk(page) if n.name in VALUE_TAGS]
    got = [(n.attr("title"), n.attr("index"), n.attr("size"), n.attr("min"), n.attr("max"))
           for n in controls]
    want = [(f"Param {i}", str(i), "2", "0", str(TWO_BYTE_MAX)) for i in range(1, 17)]
    ck.check(got == want, f"page {UNKNOWN_PAGE_VALUE!r} does not show Param 1..16 over 0..{TWO_BYTE_MAX}")
    ck.check(not any(n.name == "include" for n in walk(page)),
             f"page {UNKNOWN_PAGE_VALUE!r} includes a template")


def check_control(n, label, ck, items):
    what = f"{label}: {n.attr('title')!r}"
    ck.check(bool(n.attr("title")), f"{label}: control without title")
    idx, size = as_int(n.attr("index")), as_int(n.attr("size"))
    lo, hi = as_int(n.attr("min")), as_int(n.attr("max"))
    ck.check(idx is not None and 1 <= idx <= 16, f"{what}: index {n.attr('index')!r}")
    ck.check(size == 2, f"{what}: size {n.attr('size')!r}")
    ck.check(lo is not None and hi is not None and 0 <= lo <= hi <= TWO_BYTE_MAX,
             f"{what}: range {n.attr('min')!r}..{n.attr('max')!r}")
    for key in ("offset", "divide", "multi"):
        if n.attr(key):
            ck.check(as_int(n.attr(key)) is not None, f"{what}: {key} {n.attr(key)!r}")
    listed = n.attr("items")
    if listed and "|" in listed:
        labels = [s for s in listed.split("|") if s]
        ck.check(lo is not None and hi is not None and hi < len(labels),
                 f"{what}: {len(labels)} labels for a maximum of {hi}")
    elif listed:
        items[listed] = max(items.get(listed, 0), hi or 0)


def type_entries_from_tsv(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        f.readline()
        for line in f:
            cells = line.rstrip("\n").split("\t")
            entries.append((cells[0], f"{cells[1]}{cells[2]}".upper(), cells[3]))
    return entries


def list_totals_from_ini(path):
    """The "Total" of every section of a value-list resource."""
    totals = {}
    section = None
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            m = re.fullmatch(r"\[+(.*?)\]+", line)
            if m:
                section = m.group(1)
            elif section is not None and line.startswith("Total="):
                totals[section] = int(line[len("Total="):] or 0)
    return totals


def type_entries_from_ini(path):
    entries = []
    section = None
    wanted = ("REVERB_TYPES", "CHORUS_TYPES", "INSFX_TYPES", "MASTER_FX_TYPES")
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            m = re.fullmatch(r"\[+(.*?)\]+", line)
            if m:
                section = m.group(1)
                continue
            if section in wanted and re.match(r"^\d+=", line):
                tokens = [t.strip() for t in line.split("=", 1)[1].split(",") if t.strip()]
                if len(tokens) >= 3:
                    code = f"{int(tokens[0], 16):02X}{int(tokens[1], 16):02X}"
                    entries.append((section, code, tokens[2]))
    return entries


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("xml", nargs="?", default=os.path.join(here, "..", "templates", "effects.xml"))
    ap.add_argument("--types", help="effect_types.tsv")
    ap.add_argument("--tables", help="folder of display tables (*.tsv)")
    ap.add_argument("--ini", help="value-list resource holding the effect type lists")
    args = ap.parse_args()

    ck = Checker()
    with open(args.xml, encoding="latin-1", newline="") as f:
        text = f.read()
    values, items, dry_wet, placeholders = check_file(text, ck)

    entries = []
    if args.types:
        entries += type_entries_from_tsv(args.types)
    if args.ini:
        entries += type_entries_from_ini(args.ini)
    for block, code, name in entries:
        if code == "0000":
            continue
        ck.check(code in values, f"{block} type {code} {name!r} has no page")
    if args.ini:
        totals = list_totals_from_ini(args.ini)
        for name, highest in sorted(items.items()):
            if name not in totals:
                print(f"note: list {name!r} is not in the value-list resource; shown as numbers")
            else:
                ck.check(highest < totals[name],
                         f"items {name!r}: a maximum of {highest} but only {totals[name]} entries")
    if args.tables:
        tables = {f[:-4] for f in os.listdir(args.tables) if f.endswith(".tsv")}
        family = os.path.join(os.path.dirname(os.path.abspath(args.tables)), "family_tables.tsv")
        if os.path.exists(family):
            with open(family, encoding="utf-8") as f:
                tables |= {line.split("\t")[0] for line in f
                           if not line.startswith("#") and "\t" in line} - {"list"}
        for name in sorted(items):
            ck.check(name in tables or name in OTHER_LISTS, f"items {name!r} names no known list")

    print(f"{len(values)} pages, {dry_wet} {DRY_WET_TITLE} lines, "
          f"{len(entries)} effect type entries checked")
    print("value lists named: " + ", ".join(sorted(items)))
    print(f"{len(placeholders)} pages with placeholders (\"Param n\"): " + ", ".join(placeholders))
    for failure in ck.failures:
        print("FAIL: " + failure)
    return 1 if ck.failures else 0


if __name__ == "__main__":
    sys.exit(main())
