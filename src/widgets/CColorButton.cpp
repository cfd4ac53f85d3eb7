#include "widgets/CColorButton.h"

#include "widgets/QtColor.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
// The swatch sits this far inside the button's contents, so the button's own frame and focus
// mark stay visible around it.
constexpr int kSwatchInset = 2;
// Size of the button, in multiples of the font's height, so it grows with the font and the
// screen's resolution. The smallest size is the classic 72 x 22 pixels.
constexpr double kWidthInLines = 5.0;
constexpr double kHeightInLines = 1.6;
constexpr int kMinimumWidth = 72;
constexpr int kMinimumHeight = 22;
} // namespace

CColorButton::CColorButton(QWidget *parent) : QPushButton(parent)
{
    setAccessibleDescription(ToQColor(m_color).name());
    connect(this, &QPushButton::clicked, this, &CColorButton::Pick);
}

void CColorButton::SetColor(int color)
{
    color &= 0xFFFFFF;
    if (color == m_color)
        return;
    m_color = color;
    setAccessibleDescription(ToQColor(m_color).name());
    update();
    emit ColorChanged(m_color);
}

void CColorButton::SetPicker(Picker picker)
{
    m_picker = std::move(picker);
}

QSize CColorButton::sizeHint() const
{
    const int line = fontMetrics().height();
    return {std::max(kMinimumWidth, static_cast<int>(line * kWidthInLines)),
            std::max(kMinimumHeight, static_cast<int>(line * kHeightInLines))};
}

QSize CColorButton::minimumSizeHint() const
{
    return {kMinimumWidth, kMinimumHeight};
}

void CColorButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect swatch = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    swatch.adjust(kSwatchInset, kSwatchInset, -kSwatchInset, -kSwatchInset);
    if (swatch.isEmpty())
        return;
    const QColor fill =
        isEnabled() ? ToQColor(m_color) : palette().color(QPalette::Disabled, QPalette::Button);
    // One neutral outline for every colour, so black, white and mid-grey swatches all show
    // their edge the same way.
    const QColor outline =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Dark);
    painter.fillRect(swatch, fill);
    painter.setPen(outline);
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));

    if (hasFocus()) {
        // A focus mark of the style's own making, just outside the swatch.
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = swatch.adjusted(-kSwatchInset, -kSwatchInset, kSwatchInset, kSwatchInset);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void CColorButton::Pick()
{
    const std::optional<int> picked = m_picker ? m_picker(this, m_color, m_pickerTitle)
                                               : PickWithColorDialog(this, m_color, m_pickerTitle);
    if (picked)
        SetColor(*picked);
}

std::optional<int> CColorButton::PickWithColorDialog(QWidget *parent, int current,
                                                     const QString &title)
{
    const QColor chosen = QColorDialog::getColor(ToQColor(current), parent, title);
    if (!chosen.isValid())
        return std::nullopt;
    return FromQColor(chosen);
}
