/*
 * Paints an envelope and feeds pointer and key input to its CEnvelopeModel, which decides what is
 * selected, dragged or changed. The model works in unscaled pixels: ToModel converts input on the
 * way in, the painter is scaled on the way out, and PointPosition converts back for placing the
 * pointer. Created and resizeEvent hand the model its size. A press passes on the position first,
 * then the button, and then refreshes the cursor and the view. A page adds the framed graph and
 * the value table to the curve.
 */
#include "panels/CMidiEGCtrl.h"

#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <optional>

namespace {

constexpr int kEnabledTopShift = -10;
constexpr int kEnabledBottomShift = 12;
constexpr int kDisabledTopShift = -40;
constexpr int kDisabledBottomShift = -20;
constexpr int kNameRowHeight = 14;
constexpr int kValueIndent = 6;

// Windows-style rectangles: right and bottom exclusive.
QRect Exclusive(int left, int top, int right, int bottom)
{
    // A QRect made from two corner points includes both, so right and bottom lose 1: a span of 0
    // to 10 becomes pixels 0 to 9, which is 10 wide.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

std::optional<EnvelopeKey> KeyOf(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return EnvelopeKey::Up;
    case Qt::Key_Down:
        return EnvelopeKey::Down;
    case Qt::Key_PageUp:
        return EnvelopeKey::PageUp;
    case Qt::Key_PageDown:
        return EnvelopeKey::PageDown;
    case Qt::Key_Left:
        return EnvelopeKey::Left;
    case Qt::Key_Right:
        return EnvelopeKey::Right;
    case Qt::Key_Space:
        return EnvelopeKey::Space;
    default:
        return std::nullopt;
    }
}

} // namespace

CMidiEGCtrl::CMidiEGCtrl(CPanel *panel) : CBoundControl<CEnvelopeModel>(panel)
{
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button down too, because the cursor shape follows the point under
    // the pointer.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CMidiEGCtrl::Created()
{
    // Needs the binding to exist. resizeEvent passes no size on while there is none, so the model
    // gets its size here, in model pixels.
    m_binding->SetDetailed(m_panel == nullptr || m_panel->IsGridMode());
    m_binding->SetClientSize(ModelWidth(), ModelHeight());
    Changed();
}

double CMidiEGCtrl::Scale() const
{
    // A missing panel or a scale that is not positive counts as 1, which keeps ModelWidth,
    // ModelHeight and ToModel from dividing by zero.
    return m_panel != nullptr && m_panel->Scale() > 0 ? m_panel->Scale() : 1.0;
}

int CMidiEGCtrl::ModelWidth() const
{
    return static_cast<int>(std::lround(width() / Scale()));
}

int CMidiEGCtrl::ModelHeight() const
{
    return static_cast<int>(std::lround(height() / Scale()));
}

QPoint CMidiEGCtrl::ToModel(QPointF at) const
{
    // Floor maps a block of widget pixels to one model pixel and keeps positions left of the
    // widget negative: at scale 2, x 20 and 21 give 10, and x -1 gives -1 rather than 0.
    return {static_cast<int>(std::floor(at.x() / Scale())),
            static_cast<int>(std::floor(at.y() / Scale()))};
}

QPoint CMidiEGCtrl::PointPosition(int point) const
{
    // An index out of range, such as -1 for no selection, gives the point (0, 0).
    if (!m_binding || point < 0 || point >= m_binding->PointCount()) {
        return {};
    }
    // At scale 2 a model x of 10 covers widget pixels 20 and 21, and the result is 21.
    const EnvelopePixel p = m_binding->Position(point);
    // The middle of the model pixel, in widget pixels.
    return {static_cast<int>((p.x + 0.5) * Scale()), static_cast<int>((p.y + 0.5) * Scale())};
}

void CMidiEGCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_binding) {
        m_binding->SetClientSize(ModelWidth(), ModelHeight());
    }
}

// Painting

QColor CMidiEGCtrl::LineColor() const
{
    return m_binding->IsDetailed() ? QColor(kSegmentDetailed)
                                   : Colors().Role(ColorRole::ControlText);
}

void CMidiEGCtrl::PaintBackground(QPainter &painter) const
{
    const PanelColors colors = Colors();
    const QRect all(0, 0, ModelWidth(), ModelHeight());
    // Fills the whole area with the frame colour; the inside is painted over it below, which
    // leaves a border of one model pixel.
    painter.fillRect(all, colors.Role(hasFocus() ? ColorRole::SelectedBorder : ColorRole::Border));
    // Without focus the corner pixels take the panel's colour, so the frame looks rounded; with
    // focus it stays square.
    if (!hasFocus()) {
        painter.setPen(colors.Role(ColorRole::Panel));
        painter.drawPoint(all.topLeft());
        painter.drawPoint(all.topRight());
        painter.drawPoint(all.bottomLeft());
        painter.drawPoint(all.bottomRight());
    }
    const QRect inside = all.adjusted(1, 1, -1, -1);
    QLinearGradient gradient(inside.topLeft(), inside.bottomLeft());
    if (DrawsEnabled()) {
        const QColor controls = colors.Role(ColorRole::Controls);
        gradient.setColorAt(0, PanelColors::Shift(controls, kEnabledTopShift));
        gradient.setColorAt(1, PanelColors::Shift(controls, kEnabledBottomShift));
    } else {
        gradient.setColorAt(0, PanelColors::Shift(colors.Disabled(), kDisabledTopShift));
        gradient.setColorAt(1, PanelColors::Shift(colors.Disabled(), kDisabledBottomShift));
    }
    painter.fillRect(inside, gradient);
}

void CMidiEGCtrl::PaintGraph(QPainter &painter) const
{
    CEnvelopeModel &model = *m_binding;
    const int n = model.PointCount();
    const int m = model.Margin();
    const int bottom = ModelHeight() - model.Reserved() - m;
    const QColor frame = palette().color(QPalette::Dark);
    const EnvelopeBox area = model.GraphArea();
    if (model.IsDetailed()) {
        const QRect graph = Exclusive(area.left, area.top, area.right, area.bottom);
        // The frame comes from filling the full area first and then the same area less one pixel
        // per side.
        painter.fillRect(graph, frame);
        painter.fillRect(graph.adjusted(1, 1, -1, -1), QColor(kGraphFill));
    }

    QPen dotted(palette().color(QPalette::Dark), 1, Qt::DotLine);
    painter.setPen(dotted);
    // A negative index means that no point is selected, and then there are no guides. They are
    // drawn before the curve so that it lies on top.
    if (model.Selected() >= 0) {
        const EnvelopePixel p = model.Position(model.Selected());
        if (model.ShowsTimeGuide()) {
            painter.drawLine(p.x, m, p.x, bottom - 1);
        }
        if (model.ShowsLevelGuide()) {
            painter.drawLine(m, p.y, area.right - 1, p.y);
        }
    }
    // A negative y means that there is no zero line.
    if (const int zero = model.ZeroLineY(); zero >= 0) {
        dotted.setColor(frame);
        painter.setPen(dotted);
        painter.drawLine(area.left, zero, area.right - 1, zero);
    }

    model.ApplyLinks();
    const QColor line = LineColor();
    painter.setPen(QPen(line, 1));
    // Starts at 1 because a segment joins a point to the one before it: n points give n - 1
    // segments, and none for 0 or 1.
    for (int k = 1; k < n; ++k) {
        const EnvelopePixel a = model.Position(k - 1);
        const EnvelopePixel b = model.Position(k);
        painter.drawLine(a.x, a.y, b.x, b.y);
    }
    const QColor pointFill = Colors().Role(ColorRole::ControlText);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int k = 0; k < n; ++k) {
        // Points that cannot be adjusted still shape the line but get no circle.
        if (!CEnvelopeModel::IsAdjustable(model.Points()[static_cast<std::size_t>(k)])) {
            continue;
        }
        const EnvelopeBox c = model.PointCircle(k);
        painter.setBrush(k == model.Selected() ? line : pointFill);
        painter.drawEllipse(QRectF(c.left + 0.5, c.top + 0.5, c.right - c.left, c.bottom - c.top));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
}

void CMidiEGCtrl::PaintTable(QPainter &painter) const
{
    const CEnvelopeModel &model = *m_binding;
    const PanelColors colors = Colors();
    const int m = model.Margin();
    const int c = model.TableColumnWidth();
    const int top = ModelHeight() - CEnvelopeModel::kTableHeight;
    painter.setPen(DrawsEnabled() ? colors.Role(ColorRole::ControlText) : colors.DisabledText());
    // The painter is scaled; the font takes the zoom only through it.
    const double zoom = m_panel != nullptr ? m_panel->Zoom() : 1.0;
    const QFont normal = PanelFont(false, zoom / Scale());
    const QFont bold = PanelFont(true, zoom / Scale());
    // Writes one right-aligned cell. It is moved left by kValueIndent, so its text ends 6 pixels
    // before the column's right edge. Row 0 is the row of names, which is painted separately in
    // the loop below.
    auto value = [&](int column, int row, const QString &text, bool strong) {
        const int left = m + column * c - kValueIndent;
        const int y = top + row * CEnvelopeModel::kRowStep;
        painter.setFont(strong ? bold : normal);
        painter.drawText(Exclusive(left, y, left + c, y + kNameRowHeight),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    value(0, 1, QStringLiteral("Time"), false);
    value(0, 2, QStringLiteral("Level"), false);
    // Counted apart from k since unnamed points take no column: if points 0 and 2 are named and 1
    // is not, they stand in columns 1 and 2. Column 0 holds the row titles.
    int column = 1;
    for (int k = 0; k < model.PointCount(); ++k) {
        const EnvelopePointDefinition &point = model.Points()[static_cast<std::size_t>(k)];
        if (!CEnvelopeModel::IsNamed(point)) {
            continue;
        }
        const QRect name = Exclusive(m + column * c, top, m + column * c + c, top + kNameRowHeight);
        painter.fillRect(name, colors.Role(ColorRole::Caption));
        painter.setFont(normal);
        painter.drawText(name, Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromStdString(point.shortName));
        value(column, 1, QString::fromStdString(CEnvelopeModel::ValueText(point.time)),
              model.IsTimeBold(k));
        value(column, 2, QString::fromStdString(CEnvelopeModel::ValueText(point.level)),
              model.IsLevelBold(k));
        ++column;
    }
}

void CMidiEGCtrl::paintEvent(QPaintEvent *)
{
    if (!m_binding) {
        return;
    }
    QPainter painter(this);
    // Drawn in the model's pixels (the template's), scaled to the window's: sharp at any zoom.
    painter.scale(Scale(), Scale());
    PaintBackground(painter);
    PaintGraph(painter);
    if (m_binding->IsDetailed()) {
        PaintTable(painter);
    }
}

// Mouse and keys

void CMidiEGCtrl::UpdateCursor()
{
    // While dragging, the pointer is hidden whatever shape the model asks for.
    if (m_binding->IsDragging()) {
        setCursor(Qt::BlankCursor);
        return;
    }
    switch (m_binding->Cursor()) {
    case EnvelopeCursor::MoveAll:
        setCursor(Qt::SizeAllCursor);
        break;
    case EnvelopeCursor::UpDown:
        setCursor(Qt::SizeVerCursor);
        break;
    case EnvelopeCursor::LeftRight:
        setCursor(Qt::SizeHorCursor);
        break;
    case EnvelopeCursor::Arrow:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void CMidiEGCtrl::mousePressEvent(QMouseEvent *event)
{
    if (!m_binding) {
        return;
    }
    const QPoint at = ToModel(event->position());
    // The model must know the position before it hears of the button, as the button calls carry no
    // coordinates.
    m_binding->MouseMove(at.x(), at.y());
    if (event->button() == Qt::RightButton) {
        m_binding->RightButtonDown();
    } else if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        m_binding->LeftButtonDown();
    }
    UpdateCursor();
    Changed();
}

void CMidiEGCtrl::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_binding) {
        return;
    }
    const QPoint at = ToModel(event->position());
    if (m_binding->MouseMove(at.x(), at.y())) {
        Changed();
    }
    UpdateCursor();
}

void CMidiEGCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_binding || event->button() != Qt::LeftButton) {
        return;
    }
    // The order counts: the pointer is set on the point, the model is told the same place, and
    // then UpdateCursor picks the shape from it, which also ends the blank cursor of the drag.
    if (m_binding->LeftButtonUp()) {
        // The pointer reappears on the point it moved.
        QCursor::setPos(mapToGlobal(PointPosition(m_binding->Selected())));
        const QPoint on = ToModel(PointPosition(m_binding->Selected()));
        m_binding->MouseMove(on.x(), on.y());
        UpdateCursor();
        Changed();
    }
}

void CMidiEGCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_binding || event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint at = ToModel(event->position());
    if (m_binding->DoubleClick(at.x(), at.y())) {
        Changed();
    }
}

void CMidiEGCtrl::keyPressEvent(QKeyEvent *event)
{
    const std::optional<EnvelopeKey> key = KeyOf(event->key());
    if (!m_binding || !key) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The view is refreshed even for a key the model did not consume. The base class then ignores
    // the event, so it can reach the parent.
    const bool consumed = m_binding->KeyDown(*key);
    Changed();
    if (consumed) {
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

bool CMidiEGCtrl::event(QEvent *event)
{
    // Over a point the tip is its name; elsewhere an old tip is taken down. The circle is
    // converted to widget pixels because Qt hides the tip once the pointer leaves that rectangle.
    if (event->type() == QEvent::ToolTip && m_binding) {
        const QPoint at = ToModel(static_cast<QHelpEvent *>(event)->pos());
        const int point = m_binding->HitTest(at.x(), at.y());
        if (point >= 0) {
            const EnvelopeBox c = m_binding->PointCircle(point);
            const double scale = Scale();
            const QRect circle(
                QPoint(static_cast<int>(c.left * scale), static_cast<int>(c.top * scale)),
                QPoint(static_cast<int>(c.right * scale), static_cast<int>(c.bottom * scale)));
            QToolTip::showText(
                static_cast<QHelpEvent *>(event)->globalPos(),
                QString::fromStdString(m_binding->Points()[static_cast<std::size_t>(point)].name),
                this, circle);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void CMidiEGCtrl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The frame's colour and corners depend on the focus.
    update();
}

void CMidiEGCtrl::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
