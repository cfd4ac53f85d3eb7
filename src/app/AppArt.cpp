/*
 * Draws the program's pictures with QPainter instead of loading image files, and derives the look
 * of buttons and windows from the panel colours. One mountain drawing, scaled by the side of its
 * box, serves both the application icon and the splash picture, while the store icon has its own
 * engine that paints at whatever size Qt asks for. The style sheet and the palette read their
 * colours from the PanelColors passed in, so they must be built again when those colours change.
 * Nothing is cached between calls.
 */
#include "app/AppArt.h"

#include "base/ColorMath.h"
#include "panels/PanelColors.h"

#include <QFont>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace {

class CStoreIconEngine final : public QIconEngine
{
  public:
    // Only the disabled mode changes the colours; the active and selected modes look like the
    // normal one, and the on/off state is ignored.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const bool disabled = mode == QIcon::Disabled;
        const QColor body = disabled ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x4A, 0x6F, 0x9C);
        const QColor edge = disabled ? QColor(0x80, 0x80, 0x80) : QColor(0x2C, 0x44, 0x63);
        const QColor arrow = disabled ? QColor(0x90, 0x90, 0x90) : QColor(0x2E, 0x9A, 0x3C);
        // The picture is laid out on a 16 by 16 grid and centred in the rectangle. For 32 by 24
        // pixels s is 1.5, so the drawing is 24 wide and starts 4 pixels from the left.
        const double s = std::min(rect.width(), rect.height()) / 16.0;
        // The painter belongs to the caller, so its transform, pen, brush and hints are put back
        // at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // The offset is in the caller's units, so it must be applied before the scaling.
        painter->translate(rect.left() + (rect.width() - 16 * s) / 2,
                           rect.top() + (rect.height() - 16 * s) / 2);
        painter->scale(s, s);
        // The memory: a flat box with a slot.
        painter->setPen(QPen(edge, 1.0));
        painter->setBrush(body);
        painter->drawRoundedRect(QRectF(1.5, 9.5, 13, 5), 1.2, 1.2);
        painter->setPen(QPen(QColor(0xFF, 0xFF, 0xFF, disabled ? 120 : 200), 1.0));
        painter->drawLine(QPointF(4, 12), QPointF(12, 12));
        // The arrow down into it.
        QPainterPath path;
        // The tip at y = 10 reaches just below the top of the box at 9.5; drawing the arrow after
        // the box keeps the tip visible.
        path.moveTo(6, 1.5);
        path.lineTo(10, 1.5);
        path.lineTo(10, 5.5);
        path.lineTo(12.5, 5.5);
        path.lineTo(8, 10);
        path.lineTo(3.5, 5.5);
        path.lineTo(6, 5.5);
        path.closeSubpath();
        painter->setPen(QPen(arrow.darker(140), 0.8));
        painter->setBrush(arrow);
        painter->drawPath(path);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        // A new pixmap holds undefined pixels, so it is cleared before the icon is painted over
        // part of it.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    // The engine has no state, so a fresh one is a full copy. The caller owns it.
    QIconEngine *clone() const override { return new CStoreIconEngine; }
};

/// The mountain with its crater and the glow rising from it, in a box of side s at the origin.
void PaintCaldera(QPainter &painter, double s, const QColor &rock, const QColor &glow)
{
    // All coordinates are shares of s: with s = 200 the rim lies at y = 80 and the foot at y =
    // 172. The curve between the two rim points sags to 0.435 s, which forms the crater.
    QPainterPath mountain;
    mountain.moveTo(0.06 * s, 0.86 * s);
    mountain.lineTo(0.36 * s, 0.40 * s);
    mountain.quadTo(0.50 * s, 0.47 * s, 0.64 * s, 0.40 * s);
    mountain.lineTo(0.94 * s, 0.86 * s);
    mountain.closeSubpath();
    QLinearGradient rockFill(0, 0.40 * s, 0, 0.86 * s);
    rockFill.setColorAt(0, rock.lighter(135));
    rockFill.setColorAt(1, rock.darker(140));
    painter.fillPath(mountain, rockFill);

    QRadialGradient fire(QPointF(0.50 * s, 0.42 * s), 0.22 * s);
    fire.setColorAt(0, glow);
    // The outer stop is the glow colour itself with alpha 0, so the light fades out without
    // turning to another colour.
    QColor fade = glow;
    fade.setAlpha(0);
    fire.setColorAt(1, fade);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fire);
    painter.drawEllipse(QPointF(0.50 * s, 0.42 * s), 0.22 * s, 0.16 * s);

    // Three waves rising from the crater: the sound.
    QPen wave(glow.lighter(120), std::max(1.0, 0.035 * s), Qt::SolidLine, Qt::RoundCap);
    // The pen is 0.035 s wide but at least 1: at s = 200 it is 7, while at 16 it would be 0.56 and
    // the waves would nearly vanish.
    painter.setPen(wave);
    painter.setBrush(Qt::NoBrush);
    // Each wave sits higher and spreads wider than the one before: with s = 200, y is 60, 42 and
    // 24 and the half width 20, 30 and 40.
    for (int i = 0; i < 3; ++i) {
        const double y = (0.30 - 0.09 * i) * s;
        const double w = (0.10 + 0.05 * i) * s;
        QPainterPath arc;
        arc.moveTo(0.50 * s - w, y + 0.03 * s);
        arc.quadTo(0.50 * s, y - 0.05 * s, 0.50 * s + w, y + 0.03 * s);
        painter.drawPath(arc);
    }
}

} // namespace

namespace AppArt {

QPixmap IconPixmap(int size)
{
    QPixmap pixmap(size, size);
    // The corners outside the rounded box are never painted, so they must start out transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QLinearGradient sky(0, 0, 0, s);
    sky.setColorAt(0, QColor(0x3B, 0x4A, 0x3A));
    sky.setColorAt(1, QColor(0x12, 0x18, 0x12));
    QPainterPath box;
    box.addRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), 0.18 * s, 0.18 * s);
    painter.fillPath(box, sky);
    // The clip is set after the background is filled and keeps the mountain and its glow inside
    // the rounded corners.
    painter.setClipPath(box);
    PaintCaldera(painter, s, QColor(0x6E, 0x73, 0x62), QColor(0xFF, 0xB0, 0x3A));
    return pixmap;
}

QIcon ApplicationIcon()
{
    QIcon icon;
    // Each size is drawn anew rather than scaled from one picture, so the minimum line width of
    // the waves takes effect in the small ones.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(IconPixmap(size));
    }
    return icon;
}

QPixmap SplashPixmap(const QString &title, const QString &version)
{
    const int width = 440;
    const int height = 240;
    QPixmap pixmap(width, height);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, height);
    background.setColorAt(0, QColor(0x2E, 0x36, 0x2B));
    background.setColorAt(1, QColor(0x0C, 0x0F, 0x0B));
    // This covers the whole pixmap, which is why it needs no clearing first.
    painter.fillRect(pixmap.rect(), background);

    painter.save();
    // The mountain's box spans x = 220 .. 420 and y = 40 .. 240. It is painted before the texts,
    // so a long title runs over it and stays on top.
    painter.translate(width - 220, 40);
    PaintCaldera(painter, 200, QColor(0x5F, 0x63, 0x54), QColor(0xFF, 0xB0, 0x3A));
    painter.restore();

    QFont titleFont(QStringLiteral("Tahoma"));
    // Sizes in pixels, not points, keep the texts in step with the fixed rectangles on screens of
    // any resolution.
    titleFont.setPixelSize(44);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(QColor(0xFF, 0xFF, 0xE0));
    painter.drawText(QRect(28, 52, width - 56, 56), Qt::AlignLeft | Qt::AlignVCenter, title);

    QFont textFont(QStringLiteral("Tahoma"));
    textFont.setPixelSize(14);
    painter.setFont(textFont);
    painter.setPen(QColor(0xC8, 0xD0, 0xB8));
    painter.drawText(QRect(30, 112, width - 60, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Performance editor for the Motif ES"));
    painter.drawText(QRect(30, 134, width - 60, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("ES6 \u00B7 ES7 \u00B7 ES8"));
    painter.setPen(QColor(0x8A, 0x93, 0x7E));
    painter.drawText(QRect(30, height - 40, width - 60, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Version ") + version);
    painter.setPen(QColor(0x55, 0x5C, 0x4E));
    // The half-pixel offset centres the 1-pixel line on the outermost pixels, so antialiasing does
    // not smear it over two rows.
    painter.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
    return pixmap;
}

} // namespace AppArt

namespace {

QString ColorName(const QColor &color)
{
    // Gives the form #rrggbb, which style sheets accept; any alpha is dropped.
    return color.name(QColor::HexRgb);
}

} // namespace

QString AppArt::ButtonStyleSheet(const PanelColors &colors)
{
    const QColor face = colors.Role(ColorRole::Face3D);
    const QColor text = colors.TabText();
    const QColor border = PanelColors::Shift(face, -72);
    // The order of the rules matters: a pressed button is usually hovered too, and among equally
    // specific rules the later one wins, so pressed must follow hover. The single arg call fills
    // all the places at once, including %1, %2 and %5, which occur more than once.
    return QStringLiteral(
               "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 "
               "%1, stop:1 %2);"
               " color: %3; border: 1px solid %4; border-radius: 3px; padding: 1px 6px; }"
               "QPushButton:hover { background: %1; border-color: %5; }"
               "QPushButton:pressed { background: %2; }"
               "QPushButton:focus { border-color: %5; }"
               "QPushButton:disabled { color: %6; }")
        .arg(ColorName(PanelColors::Shift(face, 12)), ColorName(PanelColors::Shift(face, -18)),
             ColorName(text), ColorName(border),
             ColorName(colors.Role(ColorRole::SelectedBorder).darker(130)),
             ColorName(colors.DisabledButtonText()));
}

QIcon AppArt::StoreIcon()
{
    // QIcon takes ownership of the engine.
    return QIcon(new CStoreIconEngine);
}

QPalette AppArt::WindowPalette(const PanelColors &colors, const QPalette &standard)
{
    const QColor panel = colors.Role(ColorRole::Panel);
    constexpr int kDarkPanel = 100; // lightness (0..255) below which the panels count as dark
    // Light panels keep the palette passed in unchanged. A panel of 2E362B, for example, has a
    // lightness of about 48 and goes on to the dark palette.
    if (panel.lightness() >= kDarkPanel) {
        return standard;
    }
    const QColor window = colors.Role(ColorRole::Workspace);
    const QColor text = colors.Role(ColorRole::LabelText);
    const QColor base = colors.Role(ColorRole::Controls);
    const QColor baseText = colors.Role(ColorRole::ControlText);
    const QColor accent = colors.Role(ColorRole::SelectedBorder);
    // Mixes per channel, with share as the weight of a: 200 and 50 at 0.7 give 155. The result is
    // opaque.
    const auto blend = [](const QColor &a, const QColor &b, double share) {
        return QColor::fromRgbF(a.redF() * share + b.redF() * (1 - share),
                                a.greenF() * share + b.greenF() * (1 - share),
                                a.blueF() * share + b.blueF() * (1 - share));
    };
    QPalette palette;
    // Without a colour group, setColor sets the active, inactive and disabled groups alike, so the
    // disabled colours further down must come after these.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, panel);
    palette.setColor(QPalette::Text, baseText);
    palette.setColor(QPalette::Button, panel);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, accent);
    // The bevel shades step down from Light through Midlight to Mid as factors of the panel
    // colour. The factors multiply brightness, so a pure black panel would stay black in all
    // three.
    palette.setColor(QPalette::Light, panel.lighter(160));
    palette.setColor(QPalette::Midlight, panel.lighter(130));
    palette.setColor(QPalette::Mid, panel.lighter(115));
    palette.setColor(QPalette::Dark, window.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, accent);
    // rgb() carries the alpha in its top byte; the mask leaves 0xRRGGBB, the form of the black and
    // white values it is compared with.
    const int accentRgb = static_cast<int>(accent.rgb() & 0xFFFFFF);
    // Selected text is black or white, whichever contrasts more with the accent; a tie goes to
    // black.
    palette.setColor(QPalette::HighlightedText,
                     ContrastRatio(0x000000, accentRgb) >= ContrastRatio(0xFFFFFF, accentRgb)
                         ? Qt::black
                         : Qt::white);
    palette.setColor(QPalette::ToolTipBase, panel);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, blend(baseText, base, 0.7));
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::LinkVisited, accent);
    // Disabled texts stay readable: mostly text, a little background.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
        // Window and button texts are mixed with the panel colour, while the text of input fields
        // below is mixed with base, the background it stands on.
        palette.setColor(QPalette::Disabled, role, blend(text, panel, 0.7));
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, blend(baseText, base, 0.7));
    return palette;
}
