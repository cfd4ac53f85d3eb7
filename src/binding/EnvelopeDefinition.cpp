/*
 * Turns the text of an envelope's points into records by splitting it in three stages: points at
 * "|", fields at ";", then keys and values within an axis field. ParseEnvelopePoints drives the
 * work: it cuts each point's text with SplitPointFields and lets ApplyAxisDefinition write the
 * pairs over an axis that already holds starting values. The first point has to be finished before
 * the others, because they copy its axes. Nothing is kept between calls.
 */
#include "binding/EnvelopeDefinition.h"

#include "binding/ItemReader.h"

namespace {

// A run of separators counts as one and separators at either end yield nothing, so no token is
// ever empty. "a;;b" gives two tokens, which is why a field left out must be written as a blank to
// keep its place.
std::vector<std::string> Tokens(const std::string &text, const char *separators)
{
    std::vector<std::string> tokens;
    std::size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        const std::size_t end = text.find_first_of(separators, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        // After the last token end is npos; a search from there finds nothing and ends the loop.
        start = text.find_first_not_of(separators, end);
    }
    return tokens;
}

std::string Trim(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Address, adjust, watch and current are not taken over, so a later point has to name its own
// parameter.
AxisDefinition StartFrom(const AxisDefinition &first)
{
    AxisDefinition axis;
    axis.parameter.size = first.parameter.size;
    axis.offset = first.offset;
    axis.min = first.min;
    axis.max = first.max;
    axis.defaultValue = first.defaultValue;
    return axis;
}

} // namespace

void ApplyAxisDefinition(const std::string &definition, int part, AxisDefinition &axis)
{
    axis.parameter.address = kNoAddress;
    axis.adjust = false;
    axis.watch = 0;
    const std::vector<std::string> tokens = Tokens(definition, ":=, ");
    // Pairs take effect in text order and later ones win: "address" turns adjust on, so "adjust=0"
    // has to follow it to count.
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
        const std::string &key = tokens[i];
        const std::string &text = tokens[i + 1];
        const int number = ReadTemplateInt(text);
        if (key == "address") {
            axis.parameter.SetAddressText(text, part < 0 ? 0 : part);
            axis.adjust = true;
            axis.watch = 0;
        } else if (key == "size") {
            axis.parameter.size = number < 1 ? 1 : number;
        } else if (key == "min") {
            axis.min = number;
        } else if (key == "max") {
            axis.max = number;
        } else if (key == "offset") {
            axis.offset = number;
            // With min 0, an offset of -64 gives a default of 64, which is displayed as 0. The min
            // used is the one known so far, so "min" has to stand before "offset", and an explicit
            // "default" after it.
            if (number < 0) {
                axis.defaultValue = axis.min - number;
                axis.current = axis.defaultValue;
            }
        } else if (key == "default") {
            axis.defaultValue = number;
            axis.current = number;
            axis.watch = 0;
        } else if (key == "adjust") {
            axis.adjust = number != 0;
            axis.watch = 0;
        } else if (key == "watch") {
            axis.watch = number;
        }
    }
}

std::vector<std::string> SplitPointFields(const std::string &pointText)
{
    std::vector<std::string> fields = Tokens(pointText, ";");
    if (fields.size() > 4) {
        fields.resize(4);
    }
    for (std::string &field : fields) {
        field = Trim(field);
    }
    return fields;
}

std::vector<EnvelopePointDefinition> ParseEnvelopePoints(const std::string &pointList, int part)
{
    std::vector<EnvelopePointDefinition> points;
    std::size_t start = 0;
    // The body runs at least once, so an empty list still yields one point with default axes, and
    // a trailing "|" adds a point without names.
    while (true) {
        const std::size_t end = pointList.find('|', start);
        const std::string text =
            pointList.substr(start, end == std::string::npos ? end : end - start);
        EnvelopePointDefinition point;
        if (!points.empty()) {
            point.time = StartFrom(points.front().time);
            point.level = StartFrom(points.front().level);
        }
        const std::vector<std::string> fields = SplitPointFields(text);
        auto field = [&fields](std::size_t i) {
            return i < fields.size() ? fields[i] : std::string();
        };
        if (!field(0).empty()) {
            point.name = field(0);
        }
        if (!field(1).empty()) {
            point.shortName = field(1);
        }
        if (!field(2).empty()) {
            ApplyAxisDefinition(field(2), part, point.time);
        }
        if (!field(3).empty()) {
            ApplyAxisDefinition(field(3), part, point.level);
        }
        points.push_back(std::move(point));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return points;
}
