#!/usr/bin/env python3
"""Check the value-list resource resources/lists/values.ini.

Usage: check_values.py [VALUES_INI]

Reads the file with the same line rules as the program's INI reader and checks:
- the file form: first line ";MOTIF ES", line feeds only, nothing a reader would silently drop;
- the 78 lists, each once, in their order;
- no key twice in a list (the reader would keep only the last one);
- the format keys and the entry count of every list whose count is fixed;
- every entry parses in the form its list uses, numbers in range, and a list never mixes entries
  with and without numbers (a combo picks its matching rule from the first entry alone);
- no two entries of a numbered list carry the same numbers (the second could never be received);
- the entries the program's logic relies on, word for word;
- the lists whose labels were assumed (OUTPUT, FILTERS, EQFrequency) carry a label only on the
  entries whose label is established; their other entries carry numbers and no label, which the
  editor shows as the number.

Standard library only. Exit status 0 when everything holds, 1 otherwise.
"""

import os
import re
import sys

ORDER = [
    "MODES", "CATEGORIES", "BankNo", "ProgramNo", "PERFORMANCES", "MASTERS", "VOICES",
    "VOICES_NODRUM", "VOICES_USER", "DRUMS_USER", "PLG_USER", "VOICES_USER_ALL", "GM", "PRE1",
    "PRE2", "PRE3", "PRE4", "PRE5", "PRE6", "DR:PRE", "DR:GM", "DR:USER", "SAMPLE", "MIX",
    "REVERB_TYPES", "CHORUS_TYPES", "MASTER_FX_TYPES", "INSFX_TYPES", "FILTERS", "DRY_WET", "FREQ",
    "SampFreq", "RING_MOD_COURSE", "disp_lfo", "CompAttack", "CompRelease", "CompRatio",
    "CompGain", "DynAttack", "DynRelease", "VFlangerDelay", "VintageFlangerSpeed",
    "VintagePhaserSpeed", "VintagePhaserStage", "VintageWahSpeed", "WahRelease", "tb_srvt_h",
    "tb_dly200", "tb_srvt_r", "tb_srvt_p", "tb_rvt", "ER", "LowHigh", "disp_len", "disp_tempo",
    "tb_room", "tb_dly400", "tb_dly50", "tb_dly740", "tb_dly1480", "ModPhase", "PAN", "PAN_DIR",
    "NOTENAME", "Detune", "OUTPUT", "CHANNELS", "EQFrequency", "ARPType", "INSERT_CONNECT1",
    "INSERT_CONNECT2", "CONTROLLERS", "FOOT_SWITCH", "AB_DEST", "CTRL_SRC", "CTRL_DEST",
    "WaveList", "WaveList2",
]

# Entry forms.
PLAIN = "plain"          # label only, the position is the value
PAIR = "pair"            # Size=2: "hh,ll,label" or "hhhh,label" (14-bit hexadecimal)
SINGLE = "single"        # Size=1: "n,label"
EMPTY = "empty"          # count only, no entries

TYPE_KEYS = {"Hex": "1", "Size": "2"}
BANK_KEYS = {"Size": "2"}
SIZE1_KEYS = {"Size": "1"}

# name -> (form, format keys other than Total, fixed count or None)
RULES = {
    "MODES": (PLAIN, {}, 4),
    "CATEGORIES": (PLAIN, {}, 17),
    "BankNo": (PLAIN, {}, 128),
    "ProgramNo": (PLAIN, SIZE1_KEYS, 128),
    "PERFORMANCES": (PAIR, BANK_KEYS, 1),
    "MASTERS": (PAIR, BANK_KEYS, 1),
    "VOICES": (PAIR, BANK_KEYS, 12),
    "VOICES_NODRUM": (PAIR, BANK_KEYS, 9),
    "VOICES_USER": (PAIR, BANK_KEYS, 2),
    "DRUMS_USER": (PAIR, BANK_KEYS, 1),
    "PLG_USER": (PAIR, BANK_KEYS, 3),
    "VOICES_USER_ALL": (PAIR, BANK_KEYS, 6),
    "DR:USER": (EMPTY, {}, 32),
    "SAMPLE": (EMPTY, {}, 128),
    "MIX": (EMPTY, {}, 16),
    "REVERB_TYPES": (PAIR, TYPE_KEYS, 21),
    "CHORUS_TYPES": (PAIR, TYPE_KEYS, 50),
    "MASTER_FX_TYPES": (PAIR, TYPE_KEYS, 8),
    "INSFX_TYPES": (PAIR, TYPE_KEYS, 117),
    "FILTERS": (SINGLE, SIZE1_KEYS, 19),
    "PAN": (PLAIN, {}, 128),
    "NOTENAME": (PLAIN, {}, 128),
    "Detune": (PAIR, TYPE_KEYS, 256),
    "OUTPUT": (SINGLE, SIZE1_KEYS, 26),
    "CHANNELS": (PLAIN, {}, None),
    "EQFrequency": (PAIR, TYPE_KEYS, 256),
    "ARPType": (PAIR, TYPE_KEYS, 2044),
    "INSERT_CONNECT1": (PLAIN, SIZE1_KEYS, 3),
    "INSERT_CONNECT2": (SINGLE, SIZE1_KEYS, 2),
    "CONTROLLERS": (PLAIN, {}, None),
    "CTRL_SRC": (SINGLE, SIZE1_KEYS, 10),
    "CTRL_DEST": (PLAIN, {}, None),
    "WaveList": (PAIR, TYPE_KEYS, 1860),
    "WaveList2": (PAIR, TYPE_KEYS, 1860),
}
# Program-name lists of the preset banks: the count of programs, names read from the instrument.
for _name in ["PRE1", "PRE2", "PRE3", "PRE4", "PRE5", "PRE6", "DR:PRE", "DR:GM"]:
    RULES[_name] = (EMPTY, {}, 128)
# The GM bank carries the General MIDI Level 1 program names.
RULES["GM"] = (PLAIN, {}, 128)
# Display tables (label by raw value). Those whose contents are unknown are empty, so the controls
# naming them show plain numbers.
for _name in ["DRY_WET", "FREQ", "SampFreq", "RING_MOD_COURSE", "disp_lfo", "CompAttack",
              "CompRelease", "CompRatio", "CompGain", "DynAttack", "DynRelease", "VFlangerDelay",
              "VintageFlangerSpeed", "VintagePhaserSpeed", "VintagePhaserStage", "VintageWahSpeed",
              "tb_srvt_h", "tb_dly200", "tb_srvt_r", "tb_rvt", "ER", "LowHigh", "disp_tempo",
              "tb_room", "tb_dly400", "tb_dly50", "ModPhase", "PAN_DIR", "WahRelease"]:
    RULES[_name] = (PLAIN, {}, None)
for _name in ["tb_srvt_p", "disp_len", "tb_dly740", "tb_dly1480", "FOOT_SWITCH",
              "AB_DEST"]:
    RULES[_name] = (EMPTY, {}, 0)

# Counts that knowingly differ from the fixed count, with the count the file holds instead.
# resources/README.md gives the reasons.
DEPARTURES = {
    "CHORUS_TYPES": 13,   # only twelve chorus-block types are known
    "INSFX_TYPES": 118,   # the one type that is not an insertion type is not known
    "ARPType": 2043,      # 1787 presets and 256 user types; nothing else is an arpeggio type
}

# Lists whose entries carry numbers but whose labels are mostly not known: the entries (by number)
# whose label is established. Every other entry must have no label.
LABEL_FACTS = {
    "OUTPUT": {0, 1},
    "FILTERS": {1},
    "EQFrequency": {0},
}

VOICE_BANKS = [
    "63,00,PRE1", "63,01,PRE2", "63,02,PRE3", "63,03,PRE4", "63,04,PRE5", "63,05,PRE6",
    "00,00,GM", "63,08,USER1", "63,09,USER2", "127,00,DR:GM", "63,32,DR:PRE", "63,40,DR:USER",
]

# Whole lists that must read exactly so.
EXACT = {
    "MODES": ["Voice", "Performance", "Pattern", "Song"],
    "CATEGORIES": ["--", "Ap", "Kb", "Or", "Gt", "Ba", "St", "Br", "Rp", "Ld", "Pd", "Sc", "Cp",
                   "Dr", "Se", "Me", "Co"],
    "VOICES": VOICE_BANKS,
    "VOICES_NODRUM": VOICE_BANKS[:9],
    "VOICES_USER": ["63,08,USER1", "63,09,USER2"],
    "DRUMS_USER": ["63,40,DR:USER"],
    "PLG_USER": ["63,24,P1-USER", "63,25,P2-USER", "63,26,P3-USER"],
    "VOICES_USER_ALL": ["63,08,USER1", "63,09,USER2", "63,40,DR:USER", "63,24,P1-USER",
                        "63,25,P2-USER", "63,26,P3-USER"],
    "PERFORMANCES": ["63,64,USER"],
    "MASTERS": ["127,127,MASTER"],
    "MASTER_FX_TYPES": ["02,48,Control Delay", "09,10,V-Distortion", "0A,50,MultBandCompr",
                        "0D,00,Lo-Fi", "0E,40,Isolator", "0E,50,Slice", "0F,70,Ring Modulator",
                        "0F,78,Dynamic Filter"],
    "INSERT_CONNECT1": ["Parallel", "InsA to InsB", "InsB to InsA"],
    "INSERT_CONNECT2": ["1,InsA to InsB", "2,InsB to InsA"],
    "BankNo": ["%03d" % n for n in range(128)],
    "ProgramNo": ["%03d" % n for n in range(1, 129)],
}

# Single entries that must read exactly so: (list, entry number, text).
ROWS = [
    ("REVERB_TYPES", 1, "01,08,Large Hall"),
    ("FILTERS", 1, "1,LPF24A"),
    ("OUTPUT", 0, "00,L&R"),
    ("OUTPUT", 1, "08,asnL&R"),
    ("CTRL_SRC", 2, "3,AT"),
    ("ARPType", 0, "0000,Seq:UpOct1"),
    ("WaveList", 0, "0000,0000:-- SinTest"),
    ("WaveList", 1, "0001,0001:Ap GrndStSw1"),
    ("WaveList2", 1, "0001,0001:Ap GrndStSw1"),
    ("Detune", 0, "00,00,-12.8"),
    ("Detune", 5, "00,05,-12.3"),
    ("EQFrequency", 0, "00,00,0.014"),
    ("PAN", 0, "L64"),
    ("NOTENAME", 60, "C3"),
    ("WahRelease", 52, "10"),
    ("WahRelease", 67, "680"),
    ("GM", 0, "Acoustic Grand Piano"),
    ("GM", 40, "Violin"),
    ("GM", 127, "Gunshot"),
]

FORMAT_KEYS = {"Total", "Size", "Hex", "Name"}
BLANKS = " \t\r\n"


class Problems:
    def __init__(self):
        self.items = []

    def add(self, where, text):
        self.items.append("%s: %s" % (where, text))


def read_sections(text, problems):
    """Parse like the program's reader; returns [(name, [(key, value, line number)])]."""
    sections = []
    current = None
    for number, raw in enumerate(text.split("\n"), start=1):
        line = raw.strip(BLANKS)
        if line != raw and raw.strip(BLANKS):
            problems.add("line %d" % number, "blanks around the line")
        if not line or line.startswith(";"):
            continue
        close = line.find("]", 2)
        if line.startswith("[") and close >= 2:
            name = line.lstrip("[").rstrip("]")
            current = (name, [])
            sections.append(current)
            continue
        if current is None:
            problems.add("line %d" % number, "key line before any list is dropped by the reader")
            continue
        if "=" not in line:
            problems.add("line %d" % number, "line without '=' reads as an empty key")
            continue
        key, value = line.split("=", 1)
        current[1].append((key, value, number))
    return sections


def tokens(value):
    return [t.strip(" \t") for t in value.split(",") if t.strip(" \t") != ""]


def read_byte(text, hexadecimal):
    digits = "0123456789abcdefABCDEF" if hexadecimal else "0123456789"
    if not text or any(c not in digits for c in text):
        return None
    n = int(text, 16 if hexadecimal else 10)
    return n if n <= 127 else None


def check_entry(where, form, hexadecimal, value, problems, unlabelled=False):
    """Returns the numbers the reader takes from the entry, or None for a label alone. With
    unlabelled the entry must carry numbers and no label; otherwise it needs a label."""
    if form in (PAIR, SINGLE) and "," in value:
        parts = tokens(value)
        labelled = len(parts) == 3 or (len(parts) == 2 and (form == SINGLE or len(parts[0]) == 4))
        if unlabelled and labelled:
            problems.add(where, "a label that is not established: %r" % value)
            return None
        if unlabelled:
            value = value.rstrip(BLANKS + ",") + ",#"  # checked like an entry with a label
        elif not labelled and value.rstrip(BLANKS).endswith(","):
            problems.add(where, "entry without a label: %r" % value)
            return None
    if "," not in value:
        if form in (PAIR, SINGLE):
            problems.add(where, "no numbers in a list whose entries carry numbers: %r" % value)
        if not value.strip(BLANKS):
            problems.add(where, "empty label")
        return None
    if form == PLAIN:
        problems.add(where, "comma in a label-only list turns the entry into numbers: %r" % value)
        return None
    parts = tokens(value)
    if form == SINGLE:
        if len(parts) != 2:
            problems.add(where, "expected 'number,label': %r" % value)
            return None
        low = read_byte(parts[0], hexadecimal)
        if low is None:
            problems.add(where, "bad number %r" % parts[0])
        return (0, low)
    if len(parts) == 2 and len(parts[0]) == 4:
        if not re.fullmatch(r"[0-9A-F]{4}", parts[0]) or int(parts[0], 16) > 0x3FFF:
            problems.add(where, "bad 14-bit number %r" % parts[0])
            return None
        n = int(parts[0], 16)
        return (n >> 7, n & 0x7F)
    if len(parts) != 3:
        problems.add(where, "expected 'high,low,label' or 'hhhh,label': %r" % value)
        return None
    high, low = read_byte(parts[0], hexadecimal), read_byte(parts[1], hexadecimal)
    if high is None or low is None:
        problems.add(where, "bad numbers %r" % value)
        return None
    return (high, low)


def check_list(name, lines, problems):
    form, format_keys, fixed = RULES[name]
    keys = {}
    for key, value, number in lines:
        if key in keys:
            problems.add(name, "key %r twice (lines %d and %d)" % (key, keys[key][1], number))
        keys[key] = (value, number)

    total_text = keys.get("Total", ("", 0))[0]
    if not re.fullmatch(r"[0-9]+", total_text):
        problems.add(name, "no decimal Total")
        return
    total = int(total_text)
    expected = DEPARTURES.get(name, fixed)
    if expected is not None and total != expected:
        problems.add(name, "Total=%d, expected %d" % (total, expected))

    for key, want in format_keys.items():
        if keys.get(key, ("",))[0] != want:
            problems.add(name, "expected %s=%s" % (key, want))
    for key in FORMAT_KEYS - set(format_keys) - {"Total"}:
        if key in keys:
            problems.add(name, "unexpected format key %s" % key)

    entries = {}
    for key, (value, number) in keys.items():
        if key in FORMAT_KEYS:
            continue
        if not re.fullmatch(r"0|[1-9][0-9]*", key):
            problems.add(name, "line %d: key %r is neither a format key nor an entry number"
                         % (number, key))
        elif int(key) >= total:
            problems.add(name, "entry %s beyond Total=%d is never loaded" % (key, total))
        else:
            entries[int(key)] = value

    if form == EMPTY:
        if entries:
            problems.add(name, "placeholder list holds entries")
        return
    missing = [i for i in range(total) if i not in entries]
    if missing:
        problems.add(name, "%d entries missing, first %d" % (len(missing), missing[0]))

    hexadecimal = keys.get("Hex", ("0",))[0] not in ("", "0")
    numbered = {}
    seen = {}
    facts = LABEL_FACTS.get(name)
    for i in sorted(entries):
        unlabelled = facts is not None and i not in facts
        numbers = check_entry("%s %d" % (name, i), form, hexadecimal, entries[i], problems,
                              unlabelled)
        numbered[i] = "," in entries[i]
        if numbers is not None and None not in numbers:
            if numbers in seen:
                problems.add(name, "entries %d and %d carry the same numbers %r"
                             % (seen[numbers], i, numbers))
            seen.setdefault(numbers, i)
    if len(set(numbered.values())) > 1:
        problems.add(name, "entries with and without numbers are mixed")

    if name in EXACT and [entries.get(i) for i in range(total)] != EXACT[name]:
        problems.add(name, "entries differ from the fixed list")


def check(path):
    problems = Problems()
    with open(path, "rb") as f:
        data = f.read()
    if b"\r" in data:
        problems.add(path, "carriage return found; lines end with a line feed only")
    if not data.endswith(b"\n"):
        problems.add(path, "last line has no line feed")
    text = data.decode("utf-8")
    if not text.startswith(";MOTIF ES\n"):
        problems.add(path, "first line is not ';MOTIF ES'")
    if any(ord(c) > 126 for c in text):
        problems.add(path, "characters outside printable ASCII")

    sections = read_sections(text, problems)
    names = [name for name, _ in sections]
    for name in sorted(set(names)):
        if names.count(name) > 1:
            problems.add(name, "list appears %d times; the reader keeps only the last"
                         % names.count(name))
    if names != ORDER:
        problems.add(path, "lists are not the 78 lists in their order")
    for name, lines in sections:
        if name in RULES:
            check_list(name, lines, problems)
        else:
            problems.add(name, "unknown list")

    by_name = {name: {k: v for k, v, _ in lines} for name, lines in sections}
    for name, index, want in ROWS:
        got = by_name.get(name, {}).get(str(index))
        if got != want:
            problems.add(name, "entry %d is %r, expected %r" % (index, got, want))
    return problems.items, sections


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    path = argv[1] if len(argv) > 1 else os.path.join(here, "..", "lists", "values.ini")
    items, sections = check(path)
    for item in items:
        print("FAIL " + item)
    if items:
        print("%d problem(s) in %s" % (len(items), path))
        return 1
    for name, fixed in sorted(DEPARTURES.items()):
        print("note: %s holds %d entries where %d are expected (see resources/README.md)"
              % (name, fixed, RULES[name][2]))
    print("ok: %d lists checked in %s" % (len(sections), path))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
