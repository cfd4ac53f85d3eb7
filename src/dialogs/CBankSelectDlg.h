#pragma once

#include <QDialog>

#include <string>

class BankVector;
class IBankNames;
class QLabel;
class QTreeWidget;

/// The "Select Banks" dialog: a prompt and one check-box row per offered bank, every row ticked
/// when it opens. OK replaces the selected banks with copies (key, program count and names) of the
/// ticked banks, in the offered order; Cancel leaves them as they were. UI thread; run with exec().
class CBankSelectDlg final : public QDialog
{
    Q_OBJECT

  public:
    /// The width of the one column "Bank", in pixels.
    static constexpr int kColumnWidth = 180;

    /// bankNames names the rows (with the bank-name map); offered and selected are not owned and
    /// must outlive the dialog.
    CBankSelectDlg(const IBankNames &bankNames, const BankVector &offered, BankVector &selected,
                   const std::string &prompt, QWidget *parent = nullptr);
    ~CBankSelectDlg() override;

    QTreeWidget *BankList() const { return m_list; }
    QLabel *Prompt() const { return m_prompt; }

  public slots:
    void accept() override;

  private:
    const BankVector &m_offered;   // not owned
    BankVector &m_selected;        // not owned
    QLabel *m_prompt = nullptr;    // owned through Qt
    QTreeWidget *m_list = nullptr; // owned through Qt
};
