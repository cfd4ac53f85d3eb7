#pragma once

#include "binding/ItemInfo.h"
#include "panels/CMidiWnd.h"
#include "panels/CPanelDlg.h"

#include <QPointer>
#include <QPushButton>

/// A push button (kind 3) in the "3D Face" colour. A click opens the page its description names
/// (chosen by the value of the control just before it when it has a subsection), or sends its
/// fixed hex text, or sends its data as a parameter change.
class CMidiButton : public CMidiWnd<QPushButton>
{
  public:
    explicit CMidiButton(CPanel *panel);
    ~CMidiButton() override;

    bool Create(const QRect &rect, QWidget *parent, int id, const ItemInfo &info) override;
    ControlKind GetKind() const override { return ControlKind::Button; }
    const ItemInfo &GetInfo() const override { return m_info; }
    void Receive(const CMidiBuffer &) override {}
    void Request() override {}

    /// The control whose value chooses the page (the one created just before; not owned).
    void SetLinkedControl(IMidiWnd *control) { m_linked = control; }
    /// What a click does.
    void OnClick();
    /// The page dialog of the last opening (null before or when it closed at once).
    CPanelDlg *PageDialog() const { return m_page.data(); }

  protected:
    /// Takes the table's colours first when they changed since the last time.
    void paintEvent(QPaintEvent *event) override;

  private:
    /// The face, window and text colours of the table (the text goes with the face, not with
    /// the window's palette, which is light text under dark panels).
    void ApplyColors();

    ButtonInfo m_info;
    QColor m_face;                // the face the palette was last made for
    IMidiWnd *m_linked = nullptr; // not owned
    QPointer<CPanelDlg> m_page;   // owned
};
