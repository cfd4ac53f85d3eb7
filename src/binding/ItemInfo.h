#pragma once

#include "binding/ValueFormat.h"
#include "device/ParameterAddress.h"

#include <string>

/// The item description of one template element as the panel plan reads it; every control keeps
/// its own copy. One record serves every kind: the common attributes first, then those only some
/// kinds read (the others keep their defaults). Fields without an attribute are filled by the
/// plan (tab, part) or by the opener of a page (valueText). Integer flags are 0 or not 0, as
/// written in the template.
struct ItemInfo
{
    int addressOffset = 0;    ///< "address_offset": added to a page base taken from this control
    std::string valueText;    ///< selector value that chose a page (only in a page's copy)
    std::string section;      ///< "section": template section this control opens
    std::string subsection;   ///< "subsection": "dec" or "hex", choose the page by value
    std::string flag;         ///< "flag": condition word handed to the opened page
    int rows = 24;            ///< "maxitems": rows per column of the opened page
    int columnWidth = 100;    ///< "colwidth": column width in pixels of the opened page
    ParameterRef parameter;   ///< "address", "size", "nibbles", "signed", resolved
    int index = 0;            ///< "index": place of an address-less parameter, counted in sizes
    int tab = -1;             ///< tab page the element belongs to, -1 before the first tab
    int width = 0;            ///< "width": pixels, 0 = layout default
    int height = 0;           ///< "height": pixels, 0 = layout default
    int y = 0;                ///< "y": vertical shift in pixels
    int cols = 1;             ///< "cols": layout columns spanned
    std::string condition;    ///< "condition": built only on pages opened with this flag
    std::string enable;       ///< "enable": title of the control that enables this one
    std::string enableValues; ///< "enable_values": "|"-separated values ("1" when enable is set)
    int noRequest = 0;        ///< "no_request": never request this parameter
    int noTitle = 0;          ///< "no_title": no title label
    int request = 0;          ///< "request": group requested again after this control sends
    int group = 0;            ///< "group": request group of this control
    int requestId = 0;        ///< "request_id": device-wide refresh id
    int hidden = 0;           ///< "hidden": never shown
    int bold = 0;             ///< "bold": bold font
    std::string title;        ///< "title": also the name other controls refer to
    std::string tip;          ///< "tip": tooltip text
    int part = -1;            ///< 0-based part index of the panel that built the control
    int cc = 0;               ///< "cc": MIDI controller number mirrored by this control (0 = none)

    // Edit and combo ("edit", "combo"), and range ("range"): the value's limits and display.
    ValueFormat format;      ///< "items", "metric", "numbers", "multi", "divide", "offset"
    bool combo = false;      ///< the element was "combo"
    int min = 0;             ///< "min"
    int max = 0;             ///< "max"; 0 in the template means the default maximum
    int mask = 0;            ///< "mask" (edit): two hex digits, bits of the byte this control owns
    int note = 0;            ///< "note": learns a note number
    int velocity = 0;        ///< "velocity": learns a velocity
    int defaultValue = 0;    ///< "default" (edit)
    bool hasDefault = false; ///< "default" was given (not empty)
    int tempo = 0;           ///< "tempo" (edit): tap tempo with Space

    // Check box ("check", and the hidden box behind a caption with "button").
    int bit = -1;    ///< "bit": hex with part placeholders; -1 = the whole value
    int value = -1;  ///< "value": hex with part placeholders; -1 = none
    int use = 0;     ///< "use": the box is the panel's in-use switch
    std::string key; ///< "key": hot key text ("F8", "A")
    int solo = 0;    ///< "solo": solo marker, does not mark the performance modified
    int mute = 0;    ///< "mute": mute marker (read only when solo is 0)

    // Range ("range"): a low and a high end on two parameters.
    ParameterRef low;  ///< "low", resolved with index 0 and no base
    ParameterRef high; ///< "high", resolved with index 0 and no base
    int space = 0;     ///< "space"
    int keys = 0;      ///< "keys"
    int classic = 0;   ///< "classic"

    // Button ("button", "hyperlink").
    int data = 0;      ///< "data": value sent as a parameter change
    std::string sysex; ///< "sysex": hex text sent as it stands

    // Text field ("string").
    int chars = 0; ///< "chars": characters, one one-byte parameter each

    // Patch selector ("patch").
    int noNames = 0; ///< "no_names"
    int noBanks = 0; ///< "no_banks"
    int reverse = 0; ///< "reverse": program, bank low, bank high

    // Caption of a panel (the first "section" with a title).
    std::string type = "Part"; ///< "type", "Part" when empty
    int button = 0;            ///< "button": a hidden use box follows the caption
};

/// The names the bindings and readers use for the record of their kind; all are ItemInfo.
using EditInfo = ItemInfo;
using CheckInfo = ItemInfo;
using RangeInfo = ItemInfo;
using ButtonInfo = ItemInfo;
using StringInfo = ItemInfo;
using PatchInfo = ItemInfo;
using CaptionInfo = ItemInfo;
