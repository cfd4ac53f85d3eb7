#pragma once

#include <QAccessibleWidget>

class CPanel;
class IMidiWnd;

/// What screen readers see of the controls other than the value edits (those are
/// CMidiEditAccessible's): a check box that can be toggled, a text field, a key or velocity
/// range and a patch selector, each named with its panel's spoken name and its title ("Part 2
/// Use"), with the value it shows ("C-2 to G8", "PRE1:A01 Grand Piano").
class CMidiControlAccessible : public QAccessibleWidget
{
  public:
    /// control is the widget's IMidiWnd side; panel may be null.
    CMidiControlAccessible(QWidget *widget, IMidiWnd &control, CPanel *panel,
                           QAccessible::Role role);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

  private:
    IMidiWnd &m_control; // the widget's other side
    CPanel *m_panel;     // not owned, may be null
};
