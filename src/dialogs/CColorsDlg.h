#pragma once

#include "device/CColorTable.h"
#include "widgets/CColorButton.h"

#include <QDialog>

#include <array>

class QComboBox;

/// "Set Colors": one colour button per colour role and a list of the built-in schemes. Choosing
/// a scheme or picking a colour changes only the buttons; OK copies the ten buttons' colours into
/// the colour table (whose observers then redraw), Cancel leaves the table as it was. Modal: run
/// it with exec(), which gives QDialog::Accepted for OK.
class CColorsDlg : public QDialog
{
    Q_OBJECT

  public:
    /// `table` must outlive the dialog.
    explicit CColorsDlg(CColorTable &table, QWidget *parent = nullptr);

    /// The colours the ten buttons show now: what OK would apply.
    CColorTable::Colors ButtonColors() const;
    /// The button of a 0-based role, or nullptr outside 0..9.
    CColorButton *ColorButton(int role) const;
    QComboBox *SchemeCombo() const { return m_schemeCombo; }
    /// Gives every colour button this picker (see CColorButton::SetPicker).
    void SetColorPicker(const CColorButton::Picker &picker);

    void accept() override;

  private:
    void ShowScheme(int scheme);

    CColorTable &m_table;    // not owned
    int m_chosenScheme = -1; // the scheme last chosen in the list, -1 none: its readable flag goes
                             // to the table on OK
    QComboBox *m_schemeCombo = nullptr;
    std::array<CColorButton *, CColorTable::kRoleCount> m_buttons{};
};
