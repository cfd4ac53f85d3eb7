#!/usr/bin/env python3
"""Writes resources/templates/effects.xml, the effect parameter pages (XML resource 174).

Usage: make_effects_xml.py EFFECTS_DIR [LISTS_DIR] [-o OUTPUT]

EFFECTS_DIR holds effect_params.tsv (one line per parameter of each effect page), tables/
(the display tables, one file per value list) and, optionally, family_params.tsv (parameter lines
of the same effect family for lines effect_params.tsv leaves open, each with its confidence). LISTS_DIR holds the other value lists (PAN.txt);
by default it is EFFECTS_DIR/../lists. OUTPUT defaults to resources/templates/effects.xml next to
this script's parent folder.

The page list and the reusable templates are fixed below; the parameter lines of every page come
from effect_params.tsv. A parameter whose number is not known is never bound: a template keeps
its title as an inactive "edit1" line, and a page with any such parameter shows every parameter
number that no known control covers as "Param n" over the full two-byte range, so the effect stays
editable without a false name. Family lines of medium confidence fill a page's open lines (number,
name, range, display); a low-confidence family line changes nothing except that a "range
refinement" narrows the range of a line whose number is known. The page "unknown" shows all
sixteen parameters by number; the editor opens it for an effect type no list names. Warnings go to
stderr.
"""

import argparse
import os
import re
import sys
from dataclasses import dataclass, field

ROOT_NAME = "Effects Parameters"
TWO_BYTE_MAX = 16383
PARAMS_PER_PAGE = 16
DRY_WET_TITLE = "Dry/Wet Balance"
INSERTION_CONDITION = "insfx"

# name | included templates | titles of the value controls, in order
TEMPLATES = """
TemplateReverb||Reverb Time;Initial Delay;Reverb Delay;Dry/Wet Balance;HPF Cutoff Freq;LPF Cutoff Freq;Diffusion;Density;ER/Rev Balance;Feedback Level;Feedback High Damp
TemplateCanyon|TemplateReverb|Width;Height;Depth;Wall Type
TemplateLargeHall||Initial Delay;HPF Cutoff Freq;LPF Cutoff Freq;Diffusion;Room Size;High Ratio;Low Ratio;Decay
EQ1||Low Freq;Low Gain;High Freq;High Gain
EQ2||Low Freq;Low Gain;High Freq;High Gain;Mid Freq;Mid Gain;Mid Width
EQ3||Low Freq;Low Gain;High Freq;High Gain
EQ4||Low Freq;Low Gain;High Freq;High Gain
TemplateControlDelay|EQ3|Time;Transition Rate;Dry/Wet Balance;Control Type;Feedback Level;Feedback High Damp;Time Offset
TemplateTempoDelay|EQ1|Delay Time;Dry/Wet Balance;Lag;Diffusion;Feedback Level;Feedback High Damp
TemplateEarlyRefl||Room size;Dry/Wet Balance;Diffusion;Initial Delay;Liveness;Density;HPF Cutoff Freq;LPF Cutoff Freq;Feedback Level;Feedback High Damp
TemplateKaraoke||Delay Time;Feedback Level;Dry/Wet Balance;HPF Cutoff Freq;LPF Cutoff Freq;Density
TemplateChorus|EQ2|LFO Speed;LFO Depth;Input Mode;Delay Offset;Feedback Level;Dry/Wet Balance
TemplateFlanger|EQ2|LFO Speed;LFO Depth;LFO Phase Diff;Delay Offset;Feedback Level;Dry/Wet Balance
TemplateVintFlanger|EQ1|Speed;Manual;Depth;Feedback;Type;Spread;Mix
TemplateVintPhaserSt||Speed;Manual;Depth;FeedBack;Stage;Mode;Color;Spread
TemplateVintPhaserMn|EQ1|Speed;Manual;Depth;FeedBack;Stage;Mode;Color
TemplateDistRotary||LFO Speed;LFO Depth
Template2WayRot||Rotor Speed;Drive Low;Drive High;Low High Balance;Mic L-R Angle;Divide Freq
TemplateDualRotorSpeaker|EQ4|Speed Control;Rotor Time;Horn Time;Mic L-R Angle;Rotor Speed Slow;Horn Speed Slow;Rotor Speed Fast;Horn Speed Fast;Drive Low;Drive High;Low/High Balance
TemplateDist||Drive;Edge;Output Level;LPF Cutoff;Dry/Wet Balance;EQ Low Freq;EQ Low Gain;EQ Mid Freq;EQ Mid Gain;EQ Mid Width
TemplateDistDelay||Drive;EQ Low Gain;EQ Mid Gain;Output Level;Dry/Wet Balance;Time L;Time R;Feedback Time;Feedback Level;Delay Mix
TemplateCompDistDelay||Drive;EQ Low Gain;EQ Mid Gain;Output Level;Dry/Wet Balance;Time;Feedback Level;Delay Mix;Attack;Release;Threshold;Ratio
TemplatePitch||Pitch;Initial Delay;Feedback Level;Dry/Wet Balance;Fine1;Pan1;Output Level1;Fine2;Pan2;Output Level2
TemplateWah|EQ3|LFO Speed;LFO Depth;Cutoff Freq;Resonance;Dry/Wet Balance
TemplateAutoWahDist|TemplateWah|Drive;Low Gain;Mid Gain;LPF Cutoff;Output Level
TemplateVintAutoWah|EQ1|Speed;Bottom;Top;Resonance Offset;LFO Wave;Type;OverDrive;Output
TemplateTouchWah|EQ3|Sensitive;Cutoff;Resonance;Dry/Wet Balance
TemplateTouchWahDist|TemplateTouchWah|Drive;Dist Low Gain;Dist Mid Gain;LPF Cutoff Freq;Dist Output Level
TemplateVintageTouchWah|EQ1|Sensitivity;Bottom;Top;Resonance Offset;Direction;Type;OverDrive;Output;Attack Offset
TemplateWahDistDelay||Sensitivity;Cutoff;Resonance;Release;Dry/Wet Balance;Drive;Output Level;EQ Low Gain;EQ Mid Gain;Delay Time;Delay Feedback Level;Delay Mix
"""

# Two templates are fixed element for element; every other template is built from the parameter
# lines of the pages that use it.
FIXED_TEMPLATES = {
    "TemplateReverb": [
        ("edit", [("title", "Reverb Time"), ("index", "1"), ("size", "2"), ("min", "0"),
                  ("max", "69"), ("items", "tb_rvt"), ("metric", "s")]),
        ("edit", [("title", "Initial Delay"), ("index", "3"), ("size", "2"), ("min", "0"),
                  ("max", "127"), ("items", "tb_dly200"), ("metric", "ms")]),
        ("edit", [("title", "Reverb Delay"), ("index", "11"), ("size", "2"), ("min", "0"),
                  ("max", "127"), ("items", "tb_dly200"), ("metric", "ms")]),
        ("edit", [("title", "Dry/Wet Balance"), ("condition", "insfx"), ("index", "10"),
                  ("size", "2"), ("min", "1"), ("max", "127"), ("items", "DRY_WET")]),
        ("col", []),
        ("edit", [("title", "HPF Cutoff Freq"), ("index", "4"), ("size", "2"), ("min", "0"),
                  ("max", "52"), ("items", "FREQ"), ("metric", "Hz")]),
        ("edit", [("title", "LPF Cutoff Freq"), ("index", "5"), ("size", "2"), ("min", "34"),
                  ("max", "60"), ("items", "FREQ"), ("metric", "Hz")]),
        ("edit", [("title", "Diffusion"), ("index", "2"), ("size", "2"), ("min", "0"),
                  ("max", "10")]),
        ("edit", [("title", "Density"), ("index", "12"), ("size", "2"), ("min", "0"),
                  ("max", "4")]),
        ("col", []),
        ("edit", [("title", "ER/Rev Balance"), ("index", "13"), ("size", "2"), ("min", "1"),
                  ("max", "127"), ("items", "ER")]),
        ("edit", [("title", "Feedback Level"), ("index", "15"), ("size", "2"), ("min", "1"),
                  ("max", "127"), ("offset", "-64")]),
        ("edit", [("title", "Feedback High Damp"), ("index", "14"), ("size", "2"), ("min", "1"),
                  ("max", "10"), ("divide", "10")]),
    ],
    "EQ1": [
        ("header", [("title", "Equalizer")]),
        ("edit", [("title", "Low Freq"), ("index", "13"), ("size", "2"), ("min", "4"),
                  ("max", "40"), ("items", "FREQ"), ("metric", "Hz")]),
        ("edit", [("title", "Low Gain"), ("index", "14"), ("size", "2"), ("min", "52"),
                  ("max", "76"), ("offset", "-64"), ("metric", "dB")]),
        ("edit", [("title", "High Freq"), ("index", "15"), ("size", "2"), ("min", "28"),
                  ("max", "58"), ("items", "FREQ"), ("metric", "Hz")]),
        ("edit", [("title", "High Gain"), ("index", "16"), ("size", "2"), ("min", "52"),
                  ("max", "76"), ("offset", "-64"), ("metric", "dB")]),
    ],
}

EQ_TEMPLATES = ("EQ1", "EQ2", "EQ3", "EQ4")

# value | title | templates (comma separated) | number of value controls of its own
PAGES = """
0100|Hall 1|TemplateReverb|0
0101|Hall 2|TemplateReverb|0
0110|Room 1|TemplateReverb|0
0111|Room 2|TemplateReverb|0
0112|Room 3|TemplateReverb|0
0120|Stage 1|TemplateReverb|0
0121|Stage 2|TemplateReverb|0
0130|Plate|TemplateReverb|0
0140|White Room|TemplateCanyon|0
0141|Tunnel|TemplateCanyon|0
0142|Basement|TemplateCanyon|0
0143|Canyon|TemplateCanyon|0
0102|R3 Hall|TemplateReverb|0
0113|R3 Room|TemplateReverb|0
0131|R3 Plate|TemplateReverb|0
0108|Large Hall|TemplateLargeHall|1
0109|Medium Hall|TemplateLargeHall|1
0118|Warm Room|TemplateLargeHall|1
0119|Woody Room|TemplateLargeHall|1
0138|Rich Plate|TemplateLargeHall|1
0200|Delay L,C,R|EQ1|8
0210|Delay L,R|EQ1|7
0218|Delay L,R St|EQ1|7
0220|Echo|EQ1|9
0230|Cross Delay|EQ1|6
0240|Control Delay Mono|TemplateControlDelay|0
0248|Control Delay Stereo|TemplateControlDelay|0
0250|Tempo Delay Mono|TemplateTempoDelay|0
0258|Tempo Delay Stereo|TemplateTempoDelay|0
0260|Tempo Cross Delay|EQ1|7
0300|Early Refl 1|TemplateEarlyRefl|1
0301|Early Refl 2|TemplateEarlyRefl|1
0310|Gate Reverb|TemplateEarlyRefl|1
0320|Reverse Gate|TemplateEarlyRefl|1
0400|Karaoke 1|TemplateKaraoke|0
0401|Karaoke 2|TemplateKaraoke|0
0402|Karaoke 3|TemplateKaraoke|0
0500|Chorus 1|TemplateChorus|0
0501|Chorus 2|TemplateChorus|0
0502|Chorus 3|TemplateChorus|0
0508|Chorus 4|TemplateChorus|0
0509|Chorus 5|TemplateChorus|0
0510|Celeste 1|TemplateChorus|0
0511|Celeste 2|TemplateChorus|0
0512|Celeste 3|TemplateChorus|0
0518|Celeste 4|TemplateChorus|0
0520|Symphonic|EQ2|4
0530|Ensemble Detune|EQ4|4
0600|Flanger 1|TemplateFlanger|0
0601|Flanger 2|TemplateFlanger|0
0608|Flanger 3|TemplateFlanger|0
0610|V-Flanger|EQ2|9
0620|Vintage Flanger1|TemplateVintFlanger|0
0621|Vintage Flanger2|TemplateVintFlanger|0
0622|Vintage Flanger3|TemplateVintFlanger|0
0650|Tempo Flanger|EQ2|7
0660|Dynamic Flanger|EQ1|10
0700|Phaser 1|EQ3|7
0708|Phaser 2|EQ3|7
0720|Vintage Stereo Phaser 1|TemplateVintPhaserSt|0
0721|Vintage Stereo Phaser 2|TemplateVintPhaserSt|0
0730|Vintage Mono Phaser 1|TemplateVintPhaserMn|0
0731|Vintage Mono Phaser 2|TemplateVintPhaserMn|0
0750|Tempo Phaser|EQ3|8
0760|Dynamic Phaser|EQ1|10
0800|Tremolo|EQ2|5
0810|Auto Pan|EQ2|4
0811|Auto Pan 2|EQ2|6
0850|Rotary Speaker|EQ2|3
0851|Dist + Rotary Speaker|TemplateDistRotary,EQ3|3
0852|Overdrive + Rotary Speaker|TemplateDistRotary,EQ3|3
0853|Amp Sim + Rotary Speaker|TemplateDistRotary,EQ3|4
0860|2Way Rotary Speaker|Template2WayRot,EQ3|0
0861|Distortion + 2Way Rotary Speaker|Template2WayRot,EQ3|3
0862|Overdrive + 2Way Rotary Speaker|Template2WayRot,EQ3|3
0863|Amp Sim + 2Way Rotary Speaker|Template2WayRot,EQ3|4
0870|Dual Rotary Speaker 1|TemplateDualRotorSpeaker|0
0871|Dual Rotary Speaker 2|TemplateDualRotorSpeaker|0
0872|Dual Rotary Speaker 3|TemplateDualRotorSpeaker|0
0900|Distortion|TemplateDist|0
0901|Compression + Distortion|TemplateDist|4
0910|V-Distortion||12
0920|Overdrive|TemplateDist|0
0930|Amp Simulator||6
0931|Amp Simulator 2||5
0940|Distortion + Delay|TemplateDistDelay|0
0941|Overdrive + Delay|TemplateDistDelay|0
0A00|Compressor||5
0A20|Noise Gate||4
0A40|Comp+Dist+Delay|TemplateCompDistDelay|0
0A41|Comp+Overdrive+Delay|TemplateCompDistDelay|0
0A50|Multi Band Compressor||5
0A51|Multi Band Compressor 2||16
0B00|Pitch Change 1|TemplatePitch|0
0B01|Pitch Change 2|TemplatePitch|0
0C00|Auto Wah|TemplateWah|0
0C01|Auto Wah+Distortion|TemplateAutoWahDist|0
0C02|Auto Wah+Overdrive|TemplateAutoWahDist|0
0C20|Vintage Auto Wah 1|TemplateVintAutoWah|0
0C21|Vintage Auto Wah 2|TemplateVintAutoWah|0
0C10|Touch Wah|TemplateTouchWah|0
0C11|Touch Wah+Distortion|TemplateTouchWahDist|0
0C12|Touch Wah+Overdrive|TemplateTouchWahDist|0
0C30|Vintage Touch Wah 1|TemplateVintageTouchWah|0
0C31|Vintage Touch Wah 2|TemplateVintageTouchWah|0
0C40|Wah+Distortion+Delay|TemplateWahDistDelay|0
0C41|Wah+Overdrive+Delay|TemplateWahDistDelay|0
0D00|Lo-Fi||10
0D10|Low Resolution||7
0D20|Noisy||13
0D30|Attack LoFi||16
0D50|Digital Turntable||11
0E00|Digital Scratch||11
0E10|Auto Synth||16
0E20|Tech Mod||14
0E30|Jump||9
0E40|Isolator||7
0E50|Slice|EQ1|10
0F00|3 Band EQ||8
0F01|2 Band EQ||4
0F10|Enhancer||3
0F20|Voice Cancel||2
0F30|Ambience|EQ3|3
0F40|Talking Mod||4
0F50|Beat Change||9
0F60|Damper Resonance||8
0F70|Ring Modulator|EQ1|8
0F71|Dynamic Ring Modulator|EQ1|10
0F78|Dynamic Filter|EQ1|10
"""

UNKNOWN_PAGE_VALUE = "unknown"
UNKNOWN_PAGE_TITLE = "Unknown Effect Type"
MEDIUM = "medium"
RANGE_REFINEMENT = "range refinement"

# Units as the pages write them directly after a number.
UNIT_NAMES = {"semitones": None, "cents": "cent"}

# Parameter names whose wording differs between the page facts and the template titles.
NAME_ALIASES = {"cutofffreq": "cutofffreqoffset"}

# A display read as a table with no file of its own.
# The width, height and depth table of the room reverbs has no list in the value-list resource,
# so those controls show their raw numbers.
TABLE_ALIASES = {}

# The dialect cannot carry these characters inside an attribute value: ">" ends a tag early, "<"
# starts a new one, and a double quote ends the value.
TITLE_REPLACEMENTS = {"L>R": "L to R", "R>L": "R to L"}


@dataclass
class Row:
    page: str
    name: str
    index: int | None
    min: int | None
    max: int | None
    display: str
    confidence: str
    note: str = ""


@dataclass
class Control:
    """One value control; index None means its parameter number is not known."""

    title: str
    index: int | None = None
    attrs: list = field(default_factory=list)


@dataclass
class Template:
    name: str
    includes: list
    titles: list
    controls: list = field(default_factory=list)


@dataclass
class Page:
    value: str
    title: str
    templates: list
    own_count: int
    own: list = field(default_factory=list)
    fillers: list = field(default_factory=list)


warnings = []


def warn(text):
    warnings.append(text)


def parse_int_field(text):
    """Reads a range bound; "?" gives None, alternatives ("44 (XG) / 127 (SEQ)") give all."""
    numbers = [int(n) for n in re.findall(r"-?\d+", text)]
    return numbers


def read_rows(path):
    rows = {}
    with open(path, encoding="utf-8") as f:
        lines = [line for line in f if not line.startswith("#")]
        header = lines[0].rstrip("\n").split("\t")
        for line in lines[1:]:
            cells = line.rstrip("\n").split("\t")
            rec = dict(zip(header, cells))
            mins = parse_int_field(rec["min"])
            maxs = parse_int_field(rec["max"])
            index = int(rec["param_no"]) if rec["param_no"].isdigit() else None
            row = Row(
                page=rec["type_msb_lsb_hex"],
                name=rec["name"],
                index=index,
                # Where sources disagree on a bound, the widest range is kept so that no value
                # the instrument reports is clamped on display.
                min=min(mins) if mins else None,
                max=max(maxs) if maxs else None,
                display=rec["display"],
                confidence=rec.get("confidence", ""),
                note=rec.get("note", ""),
            )
            page_rows = rows.setdefault(row.page, [])
            if row.display == "as above" and page_rows:
                row.display = page_rows[-1].display
            page_rows.append(row)
    return rows


def merge_family(rows, family):
    """Applies the family lines to the page lines: a medium line gives an open line of the same
    name (or, failing that, the page's first unnamed open line) its number, range and display and
    refines the line of the same number; a low line only narrows the range of the line of its
    number when it is a range refinement. Returns the number of lines applied."""
    applied = 0
    for page, frows in family.items():
        prow = rows.setdefault(page, [])
        for f in frows:
            medium = f.confidence == MEDIUM
            refinement = RANGE_REFINEMENT in f.note
            if not medium and not refinement:
                continue
            same = [r for r in prow if r.index == f.index]
            if same:
                r = same[0]
                r.min, r.max = f.min, f.max
                if medium:
                    r.display = f.display
                applied += 1
                continue
            if not medium:
                continue
            open_rows = [r for r in prow if r.index is None]
            named = [r for r in open_rows
                     if not is_unnamed(r.name) and norm(clean_name(r.name)) == norm(f.name)]
            unnamed = [r for r in open_rows if is_unnamed(r.name)]
            if named:
                target = named[0]
            elif unnamed:
                target = unnamed[0]
                target.name = f.name
            else:
                warn(f"{page} {f.name}: no open line for family parameter {f.index}, added")
                target = Row(page, f.name, None, None, None, "", MEDIUM)
                prow.append(target)
            target.index, target.min, target.max = f.index, f.min, f.max
            target.display = f.display
            target.confidence = MEDIUM
            applied += 1
    return applied


def clean_name(raw):
    """The parameter's title. A note "(source: X)" gives the name the pages use, X; other
    notes in brackets are dropped."""
    m = re.search(r"\([A-Za-z]+: ([^)]+)\)\s*$", raw)
    if m:
        return m.group(1).strip()
    return re.sub(r"\s*\(.*\)\s*$", "", raw).strip()


def is_unnamed(raw):
    return raw.startswith("(")


def norm(name):
    n = re.sub(r"[^a-z0-9]", "", name.lower())
    n = n.replace("frequency", "freq").replace("difference", "diff")
    return NAME_ALIASES.get(n, n)


def names_match(title, raw, eq_template):
    """Whether a template title names the parameter line raw (exact first, then looser)."""
    if is_unnamed(raw):
        return 0
    t, r = norm(title), norm(clean_name(raw))
    if eq_template:
        if "eq" + t == r:
            return 2
        if t == r:
            return 1
        return 0
    if t == r:
        return 2
    if t + "freq" == r or t == r + "freq":
        return 1
    return 0


def find_row(rows, title, eq_template, used):
    best, best_score = None, 0
    for i, row in enumerate(rows):
        if i in used:
            continue
        score = names_match(title, row.name, eq_template)
        if score > best_score:
            best, best_score = i, score
    return best


def load_tables(tables_dir):
    tables = {}
    # Tables of the same effect family (list, raw, display, unit, ...): the list's unit.
    family = os.path.join(os.path.dirname(os.path.abspath(tables_dir)), "family_tables.tsv")
    if os.path.exists(family):
        with open(family, encoding="utf-8") as f:
            for line in f:
                cells = line.rstrip("\n").split("\t")
                if line.startswith("#") or len(cells) < 4 or cells[0] == "list":
                    continue
                tables[cells[0]] = cells[3] if cells[3] != "none" else ""
    for fname in os.listdir(tables_dir):
        if not fname.endswith(".tsv"):
            continue
        unit = ""
        with open(os.path.join(tables_dir, fname), encoding="utf-8") as f:
            for line in f:
                m = re.match(r"#\s*unit:\s*(\S+)", line)
                if m and m.group(1) != "none":
                    unit = m.group(1)
        tables[fname[:-4]] = unit
    return tables


def format_attrs(row, tables, lists):
    """Turns a parameter line's range and display into edit attributes."""
    lo = row.min if row.min is not None else 0
    hi = row.max if row.max is not None else TWO_BYTE_MAX
    attrs = [("size", "2"), ("min", str(lo)), ("max", str(hi))]
    fmt = display_format(row.display, lo, hi, tables, lists, row)
    return attrs + fmt


def display_format(display, lo, hi, tables, lists, row):
    d = display.strip()
    out = []

    def fmt(items=None, offset=None, divide=None, multi=None, metric=None):
        if items:
            out.append(("items", items))
        if offset:
            out.append(("offset", str(offset)))
        if divide:
            out.append(("divide", str(divide)))
        if multi:
            out.append(("multi", str(multi)))
        if metric:
            out.append(("metric", metric))
        return out

    if d.startswith("UNKNOWN") or d.startswith("UNVERIFIED") or d.startswith("SEQTRAK uses"):
        return out
    if d.startswith("XG/MU:"):
        return out
    for prefix, table in TABLE_ALIASES.items():
        if d.startswith(prefix):
            return fmt(items=table, metric=tables.get(table) or None)
    m = re.match(r"^([A-Za-z_][A-Za-z0-9_]*)", d)
    if m and not d.startswith("value"):
        name = m.group(1)
        if name in tables:
            return fmt(items=name, metric=tables[name] or None)
        if name in lists:
            return fmt(items=name)
        if re.match(r"^(tb_|disp_)", name):
            warn(f"{row.page} {row.name}: display table {name} not known, shown as a number")
            return out
    if d.startswith("2-byte value, 0.1 ms steps"):
        return fmt(divide=10, metric="ms")
    m = re.match(r"^\(value([+-]\d+)\)/(\d+)(?:\s+([A-Za-z%]+))?", d)
    if m:
        return fmt(offset=int(m.group(1)), divide=int(m.group(2)), metric=m.group(3))
    m = re.match(r"^\(value([+-]\d+)\)\*(\d+)(?:\s+(deg))?", d)
    if m:
        return fmt(offset=int(m.group(1)), multi=int(m.group(2)), metric=m.group(3))
    m = re.match(r"^value/(\d+)(?:\s+([A-Za-z%]+))?", d)
    if m:
        return fmt(divide=int(m.group(1)), metric=m.group(2))
    m = re.match(r"^value\*(\d+)(?:\s+(deg))?", d)
    if m:
        return fmt(multi=int(m.group(1)), metric=m.group(2))
    m = re.match(r"^value([+-]\d+)(?:\s+([A-Za-z%]+))?", d)
    if m:
        return fmt(offset=int(m.group(1)), metric=UNIT_NAMES.get(m.group(2), m.group(2)))
    m = re.match(r"^([+-]?\d+)\.\.([+-]?\d+)(?:\s*(%))?", d)
    if m:
        a, b = int(m.group(1)), int(m.group(2))
        offset = a - lo if (a != lo and b - a == hi - lo) else None
        return fmt(offset=offset, metric=m.group(3))
    m = re.match(r"^(.*?)([A-Z])\.\.([A-Z])$", d)
    if m:
        prefix = m.group(1)
        labels = [prefix + chr(c) for c in range(ord(m.group(2)), ord(m.group(3)) + 1)]
        return inline_list(labels, lo, hi, row, out)
    text = re.sub(r"^SEQTRAK:\s*", "", d).split(";")[0]
    text = re.sub(r"\s*\([^)]*\)\s*$", "", text).strip()
    if "," in text:
        labels = [t.strip() for t in text.split(",")]
        return inline_list(labels, lo, hi, row, out)
    warn(f"{row.page} {row.name}: display '{display}' not understood, shown as a number")
    return out


def inline_list(labels, lo, hi, row, out):
    if all(re.fullmatch(r"\d+", t) for t in labels):
        numbers = [int(t) for t in labels]
        if numbers == list(range(lo, hi + 1)):
            return out  # the raw value is the number shown
    if lo == 0 and hi < len(labels) and all(labels):
        out.append(("items", "|".join(labels)))
        return out
    if lo == 0 and hi >= len(labels):
        warn(f"{row.page} {row.name}: {len(labels)} labels for 0..{hi}, shown as a number")
        return out
    warn(f"{row.page} {row.name}: labels {labels} do not fit {lo}..{hi}, shown as a number")
    return out


def safe_title(title):
    for old, new in TITLE_REPLACEMENTS.items():
        title = title.replace(old, new)
    if any(c in title for c in '<>"'):
        raise SystemExit(f"title {title!r} cannot be written in the template dialect")
    return title


def control_from_row(title, row, tables, lists):
    attrs = [("title", safe_title(title))]
    if title == DRY_WET_TITLE:
        attrs.append(("condition", INSERTION_CONDITION))
    attrs.append(("index", str(row.index)))
    attrs += format_attrs(row, tables, lists)
    return Control(title=title, index=row.index, attrs=attrs)


def fixed_controls(elements):
    controls = []
    for tag, attrs in elements:
        a = dict(attrs)
        if tag == "edit":
            controls.append(Control(title=a["title"], index=int(a["index"]), attrs=attrs))
    return controls


def expand(name, templates):
    """The template and everything it includes, includes first."""
    out = []
    for inc in templates[name].includes:
        out += expand(inc, templates)
    out.append(name)
    return out


def build(effects_dir, lists_dir):
    rows = read_rows(os.path.join(effects_dir, "effect_params.tsv"))
    family_path = os.path.join(effects_dir, "family_params.tsv")
    if os.path.exists(family_path):
        merge_family(rows, read_rows(family_path))
    tables = load_tables(os.path.join(effects_dir, "tables"))
    lists = {f.rsplit(".", 1)[0] for f in os.listdir(lists_dir)} if os.path.isdir(lists_dir) else set()
    lists = {name for name in lists if name == "PAN"}

    templates = {}
    for line in TEMPLATES.strip().splitlines():
        name, inc, titles = line.split("|")
        templates[name] = Template(name, [i for i in inc.split(",") if i], titles.split(";"))
    pages = []
    for line in PAGES.strip().splitlines():
        value, title, tmpl, own = line.split("|")
        pages.append(Page(value, title, [t for t in tmpl.split(",") if t], int(own)))

    page_templates = {p.value: [n for t in p.templates for n in expand(t, templates)] for p in pages}

    # Each template control takes its facts from the pages that use the template.
    for tname, tmpl in templates.items():
        if tname in FIXED_TEMPLATES:
            tmpl.controls = fixed_controls(FIXED_TEMPLATES[tname])
            continue
        users = [p for p in pages if tname in page_templates[p.value]]
        eq = tname in EQ_TEMPLATES
        for title in tmpl.titles:
            found = []
            for p in users:
                i = find_row(rows.get(p.value, []), title, eq, set())
                if i is not None:
                    found.append(rows[p.value][i])
            known = [r for r in found if r.index is not None]
            if not known:
                tmpl.controls.append(Control(title=title))
                continue
            first = known[0]
            if any(r.index != first.index for r in known):
                warn(f"{tname} {title}: parameter numbers differ between pages, using {first.index}")
            merged = Row(first.page, first.name, first.index,
                         min((r.min for r in known if r.min is not None), default=None),
                         max((r.max for r in known if r.max is not None), default=None),
                         first.display, first.confidence)
            if any(r.display != first.display for r in known):
                warn(f"{tname} {title}: displays differ between pages, using '{first.display}'")
            tmpl.controls.append(control_from_row(title, merged, tables, lists))

    # Each page keeps the lines its templates do not cover.
    for p in pages:
        prow = rows.get(p.value, [])
        used = set()
        unknown = False
        covered = set()
        for tname in page_templates[p.value]:
            eq = tname in EQ_TEMPLATES
            for c in templates[tname].controls:
                if c.index is not None:
                    covered.add(c.index)
                    hits = [i for i, r in enumerate(prow) if r.index == c.index and i not in used]
                    if hits:
                        used.add(hits[0])
                    else:
                        warn(f"{p.value} {p.title}: no line for {tname} {c.title} ({c.index})")
                else:
                    unknown = True
                    i = find_row(prow, c.title, eq, used)
                    if i is not None and prow[i].index is None:
                        used.add(i)
        own_rows = [r for i, r in enumerate(prow) if i not in used]
        if len(own_rows) != p.own_count:
            warn(f"{p.value} {p.title}: {len(own_rows)} own lines, page lists {p.own_count}")
        for r in sorted((r for r in own_rows if r.index is not None), key=lambda r: r.index):
            if r.index in covered:
                warn(f"{p.value} {p.title}: parameter {r.index} twice, second dropped")
                continue
            title = f"Param {r.index}" if is_unnamed(r.name) else clean_name(r.name)
            p.own.append(control_from_row(title, r, tables, lists))
            covered.add(r.index)
        if any(r.index is None for r in own_rows):
            unknown = True
        if unknown:
            for n in range(1, PARAMS_PER_PAGE + 1):
                if n not in covered:
                    p.fillers.append(Control(
                        title=f"Param {n}", index=n,
                        attrs=[("title", f"Param {n}"), ("index", str(n)), ("size", "2"),
                               ("min", "0"), ("max", str(TWO_BYTE_MAX))]))
    return templates, pages


def element(tag, attrs, indent):
    text = " ".join(f'{k}="{v}"' for k, v in attrs)
    return f"{indent}<{tag}{' ' + text if text else ''}/>"


def render(templates, pages):
    out = [f'<section name="{ROOT_NAME}">']
    for name, tmpl in templates.items():
        out.append(f'\t<template name="{name}">')
        if name in FIXED_TEMPLATES:
            for tag, attrs in FIXED_TEMPLATES[name]:
                out.append(element(tag, attrs, "\t\t"))
        else:
            others = [i for i in tmpl.includes if i not in EQ_TEMPLATES]
            eqs = [i for i in tmpl.includes if i in EQ_TEMPLATES]
            for inc in others:
                out.append(element("include", [("template", inc)], "\t\t"))
            if others:
                out.append(element("col", [], "\t\t"))
            if name in EQ_TEMPLATES:
                out.append(element("header", [("title", "Equalizer")], "\t\t"))
            for c in tmpl.controls:
                if c.index is None:
                    attrs = [("title", safe_title(c.title))]
                    if c.title == DRY_WET_TITLE:
                        attrs.append(("condition", INSERTION_CONDITION))
                    out.append(element("edit1", attrs, "\t\t"))
                else:
                    out.append(element("edit", c.attrs, "\t\t"))
            for inc in eqs:
                out.append(element("col", [], "\t\t"))
                out.append(element("include", [("template", inc)], "\t\t"))
        out.append("\t</template>")
    for p in pages:
        out.append(f'\t<section value="{p.value}" title="{safe_title(p.title)}">')
        others = [t for t in p.templates if t not in EQ_TEMPLATES]
        eqs = [t for t in p.templates if t in EQ_TEMPLATES]
        lowest_template = min(
            (c.index for t in others for n in expand(t, templates)
             for c in templates[n].controls if c.index is not None), default=None)
        own_first = bool(p.own) and (lowest_template is None or p.own[0].index < lowest_template)
        blocks = []
        if own_first:
            blocks.append([element("edit", c.attrs, "\t\t") for c in p.own])
        for t in others:
            blocks.append([element("include", [("template", t)], "\t\t")])
        if p.own and not own_first:
            blocks.append([element("edit", c.attrs, "\t\t") for c in p.own])
        if p.fillers:
            blocks.append([element("edit", c.attrs, "\t\t") for c in p.fillers])
        for t in eqs:
            blocks.append([element("include", [("template", t)], "\t\t")])
        for i, block in enumerate(blocks):
            if i > 0:
                out.append(element("col", [], "\t\t"))
            out += block
        out.append("\t</section>")
    out.append(f'\t<section value="{UNKNOWN_PAGE_VALUE}" title="{UNKNOWN_PAGE_TITLE}">')
    for n in range(1, PARAMS_PER_PAGE + 1):
        if n > 1 and (n - 1) % 8 == 0:
            out.append(element("col", [], "\t\t"))
        out.append(element("edit", [("title", f"Param {n}"), ("index", str(n)), ("size", "2"),
                                    ("min", "0"), ("max", str(TWO_BYTE_MAX))], "\t\t"))
    out.append("\t</section>")
    out.append("</section>")
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("effects_dir")
    parser.add_argument("lists_dir", nargs="?")
    parser.add_argument("-o", "--output",
                        default=os.path.join(here, "..", "templates", "effects.xml"))
    args = parser.parse_args()
    lists_dir = args.lists_dir or os.path.join(args.effects_dir, "..", "lists")
    templates, pages = build(args.effects_dir, lists_dir)
    text = render(templates, pages)
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w", encoding="ascii", newline="") as f:
        f.write(text)
    for w in warnings:
        print("warning: " + w, file=sys.stderr)
    placeholders = [p for p in pages if p.fillers]
    print(f"{len(templates)} templates, {len(pages)} pages, "
          f"{len(placeholders)} pages with numbered placeholders", file=sys.stderr)


if __name__ == "__main__":
    main()
