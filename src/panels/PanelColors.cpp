#include "panels/PanelColors.h"

#include <algorithm>
#include <array>

namespace {
// The "Green" scheme, 0x00BBGGRR per role in table order.
std::array<int, 10> g_colors = {0x000000, 0x5F6354, 0xE0FFFF, 0xAEB1A9, 0xE0FFFF,
                                0x50554A, 0xFFFFF8, 0x033E00, 0x00FFFF, 0xF0F2EC};

int Clamp255(int value)
{
    return std::clamp(value, 0, 255);
}
} // namespace

QColor PanelColors::FromBgr(int colorBgr)
{
    return QColor(colorBgr & 0xFF, (colorBgr >> 8) & 0xFF, (colorBgr >> 16) & 0xFF);
}

QColor PanelColors::Role(SchemeRole role)
{
    return FromBgr(g_colors[static_cast<std::size_t>(role)]);
}

void PanelColors::SetRole(SchemeRole role, int colorBgr)
{
    g_colors[static_cast<std::size_t>(role)] = colorBgr & 0xFFFFFF;
}

QColor PanelColors::Shift(const QColor &color, int delta)
{
    return QColor(Clamp255(color.red() + delta), Clamp255(color.green() + delta),
                  Clamp255(color.blue() + delta));
}

QColor PanelColors::Scale(const QColor &color, double factor)
{
    auto scale = [factor](int channel) { return Clamp255(static_cast<int>(channel * factor)); };
    return QColor(scale(color.red()), scale(color.green()), scale(color.blue()));
}

QColor PanelColors::HighlightControl()
{
    const QColor controls = Role(SchemeRole::Controls);
    const QColor lighter = Shift(controls, 24);
    return lighter == controls ? Shift(controls, -24) : lighter;
}

QColor PanelColors::Disabled()
{
    return Shift(HighlightControl(), 20);
}

QColor PanelColors::DimmedText()
{
    const QColor text = Role(SchemeRole::ControlText);
    const QColor back = Role(SchemeRole::Controls);
    auto mix = [](int a, int b) { return Clamp255(static_cast<int>(0.67 * a + 0.33 * b)); };
    return QColor(mix(text.red(), back.red()), mix(text.green(), back.green()),
                  mix(text.blue(), back.blue()));
}

QFont PanelFont(bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.0);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}
