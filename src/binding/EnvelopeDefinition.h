#pragma once

#include "device/ParameterAddress.h"

#include <string>
#include <vector>

/// One axis (time or level) of an envelope point as its definition string sets it.
struct AxisDefinition
{
    ParameterRef parameter; ///< address kNoAddress: the axis has no parameter
    int min = 0;
    int max = 127;
    int offset = 0;       ///< added to the value for display
    int defaultValue = 0; ///< restored by a double click
    bool adjust = false;  ///< the user may change the value
    int watch = 0;        ///< -1 copies the previous point's value, 1 the next point's
    int current = 0;      ///< the value shown
};

/// Applies a definition string to an axis: tokens separated by any run of ":", "=", "," and " ",
/// read as key/value pairs (a last key without a value is ignored, unknown keys too). Before the
/// pairs, the address becomes none, adjust off and watch 0. Keys: "address" (hex with part
/// placeholders; adjust on, watch 0), "size" (at least 1), "min", "max", "offset" (when negative,
/// default and current become min - offset), "default" (also current; watch 0), "adjust" (watch
/// 0), "watch".
void ApplyAxisDefinition(const std::string &definition, int part, AxisDefinition &axis);

/// One point of an envelope: names and the two axes.
struct EnvelopePointDefinition
{
    std::string name;      ///< full name (tooltip)
    std::string shortName; ///< shown above the point's value column
    AxisDefinition time;
    AxisDefinition level;
};

/// The fields of a point text: split at runs of ";", each trimmed of blanks; at most four (name,
/// short name, time definition, level definition). A field written as a blank comes back empty.
std::vector<std::string> SplitPointFields(const std::string &pointText);

/// The points of an "eg" element's point list: points separated by "|", each "name; short name;
/// time definition; level definition". Every point after the first starts from the first point's
/// size, offset, min, max and default on both axes; an empty field keeps what the point starts
/// from.
std::vector<EnvelopePointDefinition> ParseEnvelopePoints(const std::string &pointList, int part);
