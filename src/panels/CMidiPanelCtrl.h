#pragma once

#include <QWidget>

class CColorTable;

/// The frame of a panel: a disabled child window behind the controls, filled with "Panel" and
/// shaded along its bottom edge. It never takes clicks or the focus.
class CMidiPanelCtrl : public QWidget
{
  public:
    /// table may be null (the default scheme); it must outlive the frame.
    CMidiPanelCtrl(QWidget *parent, const CColorTable *table);

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    const CColorTable *m_table = nullptr; // not owned
};
