/*
 * Finds the control kind for an element tag by a linear, case-sensitive search of a fixed table; a
 * tag that is not listed gives None.
 */
#include "binding/ControlKind.h"

#include <array>
#include <utility>

ControlKind ControlKindOfTag(const std::string &tag)
{
    // The size must match the number of entries. If it were larger, the spare entries would hold
    // null names, and comparing tag with those is undefined.
    static const std::array<std::pair<const char *, ControlKind>, 18> kTags = {{
        {"section", ControlKind::Caption},
        {"label", ControlKind::Label},
        {"header", ControlKind::Label},
        {"br", ControlKind::Label},
        {"sep", ControlKind::Label},
        {"separator", ControlKind::Label},
        {"p", ControlKind::Label},
        {"col", ControlKind::Label},
        {"column", ControlKind::Label},
        {"button", ControlKind::Button},
        {"hyperlink", ControlKind::Hyperlink},
        {"edit", ControlKind::Edit},
        {"combo", ControlKind::Edit},
        {"range", ControlKind::Range},
        {"string", ControlKind::String},
        {"check", ControlKind::Check},
        {"patch", ControlKind::Patch},
        {"eg", ControlKind::Envelope},
    }};
    for (const auto &[name, kind] : kTags) {
        if (tag == name) {
            return kind;
        }
    }
    return ControlKind::None;
}
