#pragma once

#include <QWidget>

/// The frame of a panel: a disabled child window behind the controls, filled with "Panel" and
/// shaded along its bottom edge. It never takes clicks or the focus.
class CMidiPanelCtrl : public QWidget
{
  public:
    explicit CMidiPanelCtrl(QWidget *parent);

  protected:
    void paintEvent(QPaintEvent *event) override;
};
