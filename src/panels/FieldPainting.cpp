#include "panels/FieldPainting.h"

#include "panels/PanelColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {
QColor Mix(const QColor &start, const QColor &end, int step, int steps)
{
    if (steps <= 1) {
        return start;
    }
    auto channel = [&](int a, int b) { return a + (b - a) * step / (steps - 1); };
    return QColor(channel(start.red(), end.red()), channel(start.green(), end.green()),
                  channel(start.blue(), end.blue()));
}
} // namespace

void FillHorizontalGradient(QPainter &painter, int from, int to, int top, int bottom,
                            const QColor &start, const QColor &end)
{
    const int steps = to - from;
    for (int i = 0; i < steps; ++i) {
        painter.fillRect(QRect(from + i, top, 1, bottom - top), Mix(start, end, i, steps));
    }
}

void FillVerticalGradient(QPainter &painter, int left, int right, int top, int bottom,
                          const QColor &start, const QColor &end)
{
    const int steps = bottom - top;
    for (int i = 0; i < steps; ++i) {
        painter.fillRect(QRect(left, top + i, right - left, 1), Mix(start, end, i, steps));
    }
}

void PaintFieldFrame(QPainter &painter, const QRect &rect, bool focused, bool enabledLook,
                     const PanelColors &colors)
{
    painter.fillRect(rect, colors.Role(focused ? ColorRole::SelectedBorder : ColorRole::Border));
    if (!focused) {
        const QColor panel = colors.Role(ColorRole::Panel);
        painter.fillRect(QRect(rect.left(), rect.top(), 1, 1), panel);
        painter.fillRect(QRect(rect.right(), rect.top(), 1, 1), panel);
        painter.fillRect(QRect(rect.left(), rect.bottom(), 1, 1), panel);
        painter.fillRect(QRect(rect.right(), rect.bottom(), 1, 1), panel);
    }
    QColor top;
    QColor bottom;
    if (enabledLook) {
        const QColor controls = colors.Role(ColorRole::Controls);
        top = PanelColors::Shift(controls, -10);
        bottom = PanelColors::Shift(controls, 12);
    } else {
        const QColor disabled = colors.Disabled();
        top = PanelColors::Shift(disabled, -40);
        bottom = PanelColors::Shift(disabled, -20);
    }
    FillVerticalGradient(painter, rect.left() + 1, rect.right(), rect.top() + 1, rect.bottom(), top,
                         bottom);
}

void PaintArrowMarks(QPainter &painter, const QRect &rect, double scale, const QColor &up,
                     const QColor &down)
{
    auto px = [scale](int templatePixels) {
        return static_cast<int>(std::lround(templatePixels * scale));
    };
    const int tip = rect.left() + rect.width() - px(5) - px(2);
    const int bottom = rect.top() + rect.height();
    for (int row = 0; row < 3; ++row) {
        painter.fillRect(QRect(tip - px(row), rect.top() + px(3) + px(row), px(2 * row + 1), px(1)),
                         up);
    }
    for (int row = 0; row < 3; ++row) {
        painter.fillRect(
            QRect(tip - px(2 - row), bottom - px(4) - px(3 - row), px(2 * (2 - row) + 1), px(1)),
            down);
    }
}

FittedText FitText(const QFont &font, const QString &text, int width)
{
    // Narrower faces in steps; the last one is also the one a shortened text is drawn in.
    constexpr int kStretches[] = {QFont::Unstretched, 90, 80};
    QFont narrowed = font;
    for (const int stretch : kStretches) {
        narrowed.setStretch(stretch);
        if (QFontMetrics(narrowed).horizontalAdvance(text) <= width) {
            return {narrowed, text};
        }
    }
    const bool numbered = !text.isEmpty() && text.back().isDigit();
    return {narrowed, QFontMetrics(narrowed).elidedText(
                          text, numbered ? Qt::ElideMiddle : Qt::ElideRight, std::max(width, 0))};
}
