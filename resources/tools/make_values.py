#!/usr/bin/env python3
"""Generate resources/lists/values.ini, the program's value-list resource ("INI" 150).

Usage: make_values.py INSTRUMENT_DATA_DIR [OUTPUT]

INSTRUMENT_DATA_DIR is the folder of instrument facts (lists/ and effects/ with their tables).
OUTPUT defaults to resources/lists/values.ini next to this script's folder.

The lists the program's own logic names (modes, categories, bank lists, master effect types, insert
connections, bank and program numbers) are written out here; the longer lists come from the fact
files. Where a label is not known the entry shows its number; where only the numbering is known the
entries still carry the real numbers so that what is sent is right.

Standard library only. The output is committed; the build does not run this script.
"""

import csv
import os
import sys

HEADER = ";MOTIF ES"

# Order of the lists in the resource. The reader does not depend on it, but people and the check
# script do.
LIST_ORDER = [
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

VOICE_BANKS = [
    "63,00,PRE1", "63,01,PRE2", "63,02,PRE3", "63,03,PRE4", "63,04,PRE5", "63,05,PRE6",
    "00,00,GM", "63,08,USER1", "63,09,USER2", "127,00,DR:GM", "63,32,DR:PRE", "63,40,DR:USER",
]
PLG_BANKS = ["63,24,P1-USER", "63,25,P2-USER", "63,26,P3-USER"]

MASTER_FX = [
    "02,48,Control Delay", "09,10,V-Distortion", "0A,50,MultBandCompr", "0D,00,Lo-Fi",
    "0E,40,Isolator", "0E,50,Slice", "0F,70,Ring Modulator", "0F,78,Dynamic Filter",
]

# Effect type 00 00 switches the block off.
NO_EFFECT = "00,00,No Effect"

# Display tables taken from effects/tables: list name -> file name. Every table is indexed by the
# raw parameter value, so the entry number is the value the control holds.
EFFECT_TABLES = [
    "DRY_WET", "FREQ", "SampFreq", "RING_MOD_COURSE", "disp_lfo", "CompAttack", "CompRelease",
    "CompRatio", "CompGain", "DynAttack", "DynRelease", "VFlangerDelay", "VintageFlangerSpeed",
    "VintagePhaserSpeed", "VintagePhaserStage", "VintageWahSpeed", "tb_srvt_h", "tb_dly200",
    "tb_srvt_r", "tb_rvt", "ER", "LowHigh", "disp_tempo", "tb_room", "tb_dly400", "tb_dly50",
    "ModPhase", "PAN_DIR",
]

# Display tables whose contents are not known: written empty ("Total=0"), so a control that names
# one shows the plain number.
UNKNOWN_TABLES = ["tb_srvt_p", "disp_len", "tb_dly740", "tb_dly1480"]
# Display tables taken from effects/family_tables.tsv (the same effect family on other
# instruments), rows of medium confidence only.
FAMILY_TABLES = ["WahRelease"]

# Lists with no known entries and no known range: written empty for the same reason.
UNKNOWN_LISTS = ["FOOT_SWITCH", "AB_DEST"]

ARP_PRESET_LAST = 1786          # presets 0..1786
ARP_USER_FIRST = 8192           # users 8192..8447
ARP_USER_COUNT = 256
WAVE_LAST = 1859                # waves 1..1859, entry 0 is the test wave
OUTPUT_COUNT = 26

# The 128 program names of the General MIDI Level 1 sound set, program 1 first.
GM_NAMES = [
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone",
    "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)",
    "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar",
    "Distortion Guitar", "Guitar harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "SynthStrings 1", "SynthStrings 2",
    "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "SynthBrass 1", "SynthBrass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute",
    "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
    "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
    "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bag pipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
    "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot",
]
FILTER_COUNT = 19
CTRL_DEST_COUNT = 69            # destinations 00..44 hex
CONTROLLER_LAST = 95            # control change numbers 0..95
CHANNEL_COUNT = 16


class Section:
    def __init__(self, name, keys=None, entries=None):
        self.name = name
        self.keys = list(keys or [])        # (key, value) format lines, written first
        self.entries = list(entries or [])  # entry texts, keys 0 .. n-1

    def lines(self):
        out = ["[%s]" % self.name]
        out += ["%s=%s" % kv for kv in self.keys]
        out += ["%d=%s" % (i, text) for i, text in enumerate(self.entries)]
        return out


def fact_rows(path):
    """Rows of a tab-separated fact file, without '#' comments, blank lines and a 'raw' heading."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.split("\t")
            if cells[0] == "raw":
                continue
            rows.append(cells)
    return rows


def need(cond, message):
    if not cond:
        sys.exit("make_values: " + message)


def indexed_labels(path, first_index=0):
    """Labels of a table whose first column is the raw value, checked to run without gaps."""
    rows = fact_rows(path)
    labels = []
    for expect, row in enumerate(rows, start=first_index):
        need(int(row[0]) == expect, "%s: raw %s where %d was expected" % (path, row[0], expect))
        label = row[1].strip()
        need(label and "," not in label, "%s: unusable label %r" % (path, label))
        labels.append(label)
    return labels


def plain(name, labels):
    return Section(name, [("Total", len(labels))], labels)


def placeholder(name, total):
    return Section(name, [("Total", total)])


def effect_table(data, name):
    path = os.path.join(data, "effects", "tables", name + ".tsv")
    rows = fact_rows(path)
    first = int(rows[0][0])
    labels = indexed_labels(path, first)
    # Tables that start above 0 (the balance tables start at 1) get their missing low entries
    # labelled by number, so that entry i still belongs to raw value i.
    return plain(name, [str(i) for i in range(first)] + labels)


def family_table(data, name):
    path = os.path.join(data, "effects", "family_tables.tsv")
    labels = {}
    for cells in fact_rows(path):
        if cells[0] != name:
            continue
        need(len(cells) >= 6 and cells[5].strip() == "medium", "%s: row %r" % (path, cells))
        label = cells[2].strip()
        need(label and "," not in label, "%s: unusable label %r" % (path, label))
        labels[int(cells[1])] = label
    need(labels, "%s: no rows for %s" % (path, name))
    last = max(labels)
    # Raw values below the table are labelled by number, so that entry i belongs to raw value i.
    return plain(name, [labels.get(i, str(i)) for i in range(last + 1)])


def effect_types(data):
    """Effect type rows per block: block -> list of (msb, lsb, name)."""
    path = os.path.join(data, "effects", "effect_types.tsv")
    blocks = {}
    with open(path, encoding="utf-8") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            blocks.setdefault(row["block"], []).append(
                (int(row["msb_hex"], 16), int(row["lsb_hex"], 16), row["name"].strip()))
    return blocks


def type_label(name):
    # A label ends at the first comma, so "Delay L,C,R" is written "Delay L/C/R".
    return name.replace(",", "/")


def type_entry(msb, lsb, name):
    return "%02X,%02X,%s" % (msb, lsb, type_label(name))


def type_list(name, entries):
    return Section(name, [("Hex", 1), ("Size", 2), ("Total", len(entries))], entries)


def reverb_types(blocks):
    types = [t for t in blocks["reverb"] if (t[0], t[1]) != (0, 0)]
    large_hall = [t for t in types if (t[0], t[1]) == (0x01, 0x08)]
    need(large_hall, "reverb type 01 08 missing")
    rest = sorted(t for t in types if (t[0], t[1]) != (0x01, 0x08))
    # Large Hall is the second entry of the instrument's list; the order of the others is not
    # known, so they follow in type order.
    entries = [NO_EFFECT, "01,08,Large Hall"] + [type_entry(*t) for t in rest]
    return type_list("REVERB_TYPES", entries)


def block_types(blocks, block, name):
    types = sorted(t for t in blocks[block] if (t[0], t[1]) != (0, 0))
    return type_list(name, [NO_EFFECT] + [type_entry(*t) for t in types])


def arp_types():
    entries = ["0000,Seq:UpOct1"]
    entries += ["%04X,Preset %04d" % (n, n) for n in range(1, ARP_PRESET_LAST + 1)]
    entries += ["%04X,User %04d" % (n, n)
                for n in range(ARP_USER_FIRST, ARP_USER_FIRST + ARP_USER_COUNT)]
    # Nothing else is an arpeggio type: a slot holding another number (the 7F 7F the initial
    # performance writes) is shown as an unknown value, not as an entry.
    return type_list("ARPType", entries)


def wave_list(name):
    entries = ["0000,0000:-- SinTest", "0001,0001:Ap GrndStSw1"]
    entries += ["%04X,Wave %04d" % (n, n) for n in range(2, WAVE_LAST + 1)]
    return type_list(name, entries)


def detune(data):
    rows = fact_rows(os.path.join(data, "lists", "Detune.tsv"))
    entries = []
    for expect, (index, high, low, label) in enumerate(rows):
        need(int(index) == expect, "Detune: index %s where %d was expected" % (index, expect))
        entries.append("%s,%s,%s" % (high, low, label))
    return type_list("Detune", entries)


def eq_frequency():
    # Only the first label is known; the others carry their raw value (two 7-bit groups) and no
    # label, so the editor shows the raw number without a unit.
    entries = ["00,00,0.014"]
    entries += ["%02X,%02X," % (n >> 7, n & 0x7F) for n in range(1, 256)]
    return type_list("EQFrequency", entries)


def size1(name, entries):
    return Section(name, [("Size", 1), ("Total", len(entries))], entries)


def output_list():
    # Known: value 0 is "L&R" and entry 1 is value 8 ("asnL&R"). The other values are taken to be
    # 1..25 without 8, in rising order, without a label: the editor shows their numbers.
    known = {0: "00,L&R", 1: "08,asnL&R"}
    others = [v for v in range(OUTPUT_COUNT) if v not in (0, 8)]
    entries = []
    for i in range(OUTPUT_COUNT):
        if i in known:
            entries.append(known[i])
        else:
            entries.append("%02d," % others.pop(0))
    return size1("OUTPUT", entries)


def filters():
    # Only entry 1 is known; the others carry their number and no label.
    entries = ["%d," % n for n in range(FILTER_COUNT)]
    entries[1] = "1,LPF24A"
    return size1("FILTERS", entries)


def ctrl_src(data):
    rows = fact_rows(os.path.join(data, "lists", "CTRL_SRC.tsv"))
    entries = []
    for expect, (index, value, label) in enumerate(rows):
        need(int(index) == expect, "CTRL_SRC: index %s" % index)
        entries.append("%d,%s" % (int(value), label))
    return size1("CTRL_SRC", entries)


def list_labels(data, file_name):
    return indexed_labels(os.path.join(data, "lists", file_name))


def build(data):
    blocks = effect_types(data)
    sections = [
        plain("MODES", ["Voice", "Performance", "Pattern", "Song"]),
        plain("CATEGORIES", list_labels(data, "CATEGORIES.txt")),
        plain("BankNo", ["%03d" % n for n in range(128)]),
        Section("ProgramNo", [("Size", 1), ("Total", 128)], ["%03d" % n for n in range(1, 129)]),
        Section("PERFORMANCES", [("Total", 1), ("Size", 2)], ["63,64,USER"]),
        Section("MASTERS", [("Total", 1), ("Size", 2)], ["127,127,MASTER"]),
        Section("VOICES", [("Total", 12), ("Size", 2)], VOICE_BANKS),
        Section("VOICES_NODRUM", [("Total", 9), ("Size", 2)], VOICE_BANKS[:9]),
        Section("VOICES_USER", [("Total", 2), ("Size", 2)], VOICE_BANKS[7:9]),
        Section("DRUMS_USER", [("Total", 1), ("Size", 2)], VOICE_BANKS[11:12]),
        Section("PLG_USER", [("Total", 3), ("Size", 2)], PLG_BANKS),
        Section("VOICES_USER_ALL", [("Total", 6), ("Size", 2)],
                VOICE_BANKS[7:9] + VOICE_BANKS[11:12] + PLG_BANKS),
    ]
    # The GM bank follows the General MIDI Level 1 sound set. Program names of the other preset
    # banks are read from the instrument; the lists only fix the program count.
    need(len(GM_NAMES) == 128 and all("," not in n for n in GM_NAMES), "GM names")
    sections.append(plain("GM", GM_NAMES))
    for name in ["PRE1", "PRE2", "PRE3", "PRE4", "PRE5", "PRE6", "DR:PRE", "DR:GM"]:
        sections.append(placeholder(name, 128))
    sections += [placeholder("DR:USER", 32), placeholder("SAMPLE", 128), placeholder("MIX", 16)]
    sections += [
        reverb_types(blocks),
        block_types(blocks, "chorus", "CHORUS_TYPES"),
        Section("MASTER_FX_TYPES", [("Hex", 1), ("Total", 8), ("Size", 2)], MASTER_FX),
        block_types(blocks, "insertion", "INSFX_TYPES"),
        filters(),
    ]
    for name in EFFECT_TABLES:
        sections.append(effect_table(data, name))
    for name in FAMILY_TABLES:
        sections.append(family_table(data, name))
    for name in UNKNOWN_TABLES + UNKNOWN_LISTS:
        sections.append(placeholder(name, 0))
    sections += [
        plain("PAN", list_labels(data, "PAN.txt")),
        plain("NOTENAME", list_labels(data, "NOTENAME.txt")),
        detune(data),
        output_list(),
        plain("CHANNELS", [str(n) for n in range(1, CHANNEL_COUNT + 1)]),
        eq_frequency(),
        arp_types(),
        Section("INSERT_CONNECT1", [("Size", 1), ("Total", 3)],
                ["Parallel", "InsA to InsB", "InsB to InsA"]),
        Section("INSERT_CONNECT2", [("Size", 1), ("Total", 2)],
                ["1,InsA to InsB", "2,InsB to InsA"]),
        plain("CONTROLLERS", [str(n) for n in range(CONTROLLER_LAST + 1)]),
        ctrl_src(data),
        plain("CTRL_DEST", [str(n) for n in range(CTRL_DEST_COUNT)]),
        wave_list("WaveList"),
        wave_list("WaveList2"),
    ]
    by_name = {}
    for s in sections:
        need(s.name not in by_name, "list %s built twice" % s.name)
        by_name[s.name] = s
    need(sorted(by_name) == sorted(LIST_ORDER), "built lists differ from the list order")
    return [by_name[name] for name in LIST_ORDER]


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit(__doc__)
    data = argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[2] if len(argv) == 3 else os.path.join(here, "..", "lists", "values.ini")
    lines = [HEADER]
    for section in build(data):
        lines += section.lines()
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote %s: %d lists, %d lines" % (out, len(LIST_ORDER), len(lines)))


if __name__ == "__main__":
    main(sys.argv)
