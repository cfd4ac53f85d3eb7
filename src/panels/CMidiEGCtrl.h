#pragma once

#include "binding/CEnvelopeModel.h"
#include "panels/CBoundControl.h"

#include <QWidget>

/// The envelope control (kind 10) of "eg": the points of an envelope as a polyline over a
/// gradient, on a page (grid) with a framed graph area and a table of the named points' values
/// below it. A point is dragged with the mouse (the pointer hidden while dragging; a right click
/// on a point steps between both axes, the level only and the time only), moved with the arrow
/// and page keys, chosen with Space and reset by a double click; each change is sent at once
/// through its CEnvelopeModel, and received values move the points.
class CMidiEGCtrl : public CBoundControl<CEnvelopeModel>
{
  public:
    static constexpr QRgb kGraphFill = 0xFFFFCC5C;
    static constexpr QRgb kSegmentDetailed = 0xFF000000;

    explicit CMidiEGCtrl(CPanel *panel);

    ControlKind GetKind() const override { return ControlKind::Envelope; }
    /// A point's position in widget pixels.
    QPoint PointPosition(int point) const;

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    /// Widget pixels per model pixel: the model and the drawing work in template pixels.
    double Scale() const;
    int ModelWidth() const;
    int ModelHeight() const;
    /// A widget position in model pixels.
    QPoint ToModel(QPointF at) const;
    void Created() override;
    void UpdateCursor();
    void PaintBackground(QPainter &painter) const;
    void PaintGraph(QPainter &painter) const;
    void PaintTable(QPainter &painter) const;
    QColor LineColor() const;
};
