#pragma once

#include <string>

/// The kind number every bound control reports; the numbers are those the panels and the device
/// use to tell controls apart.
enum class ControlKind
{
    None = 0,      ///< tags that create no control ("tab", "include", unknown tags)
    Caption = 1,   ///< the caption of a panel (the first "section" with a title)
    Label = 2,     ///< "label", "header", "br", "sep"/"separator", "p", "col"/"column", titles
    Button = 3,    ///< "button"
    Hyperlink = 4, ///< "hyperlink": read like a button, no control is created
    Edit = 5,      ///< "edit" and "combo"
    Range = 6,     ///< "range"
    String = 7,    ///< "string"
    Check = 8,     ///< "check"
    Patch = 9,     ///< "patch"
    Envelope = 10, ///< "eg"
};

/// The kind of control an element tag creates; ControlKind::None for tags that create none
/// ("section" gives Caption: whether it becomes one is the builder's decision).
ControlKind ControlKindOfTag(const std::string &tag);
