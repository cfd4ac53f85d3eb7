/*
 * Turns the entries of a colour table into the Qt colours that panels paint with. Each lookup
 * reads the table afresh through a reference, so nothing is cached here and the table must outlive
 * the object. The shift and scale helpers need no table, and the panel font is built anew on each
 * call.
 */
#include "panels/PanelColors.h"

#include "widgets/QtColor.h"

#include <algorithm>

namespace {
int Clamp255(int value)
{
    return std::clamp(value, 0, 255);
}
} // namespace

// Both arms are lvalues of the same type, so the reference binds to the caller's own table and not
// to a temporary copy.
PanelColors::PanelColors(const CColorTable *table)
    : m_table(table != nullptr ? *table : DefaultTable())
{}

const CColorTable &PanelColors::DefaultTable()
{
    // Built on the first call and kept until the program exits, so objects may hold references to
    // it.
    static const CColorTable table;
    return table;
}

QColor PanelColors::Role(ColorRole role) const
{
    return ToQColor(m_table.Color(role));
}

QColor PanelColors::HighlightControl() const
{
    return ToQColor(m_table.HighlightControlColor());
}

QColor PanelColors::Disabled() const
{
    return ToQColor(m_table.DisabledColor());
}

QColor PanelColors::DimmedText() const
{
    return ToQColor(m_table.DimmedTextColor());
}

QColor PanelColors::DisabledText() const
{
    return ToQColor(m_table.DisabledTextColor());
}

QColor PanelColors::DimmedLabelText() const
{
    return ToQColor(m_table.DimmedLabelTextColor());
}

QColor PanelColors::BoldLabelText() const
{
    return ToQColor(m_table.BoldLabelTextColor());
}

QColor PanelColors::BoldLabelBackground() const
{
    return ToQColor(m_table.BoldLabelBackgroundColor());
}

QColor PanelColors::TabText() const
{
    return ToQColor(m_table.TabTextColor());
}

QColor PanelColors::DisabledButtonText() const
{
    return ToQColor(m_table.DisabledButtonTextColor());
}

QColor PanelColors::Shift(const QColor &color, int delta)
{
    return QColor(Clamp255(color.red() + delta), Clamp255(color.green() + delta),
                  Clamp255(color.blue() + delta));
}

QColor PanelColors::Scale(const QColor &color, double factor)
{
    // The cast drops the fraction before the clamp: 101 x 0.5 gives 50, and 200 x 1.5 gives 300,
    // which becomes 255.
    auto scale = [factor](int channel) { return Clamp255(static_cast<int>(channel * factor)); };
    return QColor(scale(color.red()), scale(color.green()), scale(color.blue()));
}

QFont PanelFont(bool bold, double zoom)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    // A zoom of 0 or less counts as 1; a zoom of 1.5 gives 12 points.
    font.setPointSizeF(8.0 * (zoom > 0 ? zoom : 1.0));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}
