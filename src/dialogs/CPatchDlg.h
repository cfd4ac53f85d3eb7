#pragma once

#include "base/MidiWord.h"

#include <QDialog>

#include <memory>
#include <string>

class BankVector;
class IBankNames;
class ISettingsStore;
class QComboBox;
class QTreeWidget;

/// Receives each selection of the patch dialog at once while the user moves through the results,
/// so that the instrument plays the patch under the cursor.
class IPatchPreview
{
  public:
    virtual ~IPatchPreview() = default;
    /// selection: (bank MSB << 16) | (bank LSB << 8) | program.
    virtual void PreviewPatch(int selection) = 0;
};

/// The "Patch Selection" dialog: finds an item by typing part of its name. In patch mode it lists
/// the programs of a set of banks and previews each selection; in parameter mode it lists the
/// entries of one value list. Run modally with exec(); read Selection() after it returns
/// QDialog::Accepted. The search history lives in the settings store.
class CPatchDlg : public QDialog
{
  public:
    /// Patch mode over banks named by bankNames; preview (may be null, not owned) gets each
    /// selected row at once. selection is the current patch code, returned unchanged when nothing
    /// else is chosen. settings and bankNames must outlive the dialog.
    CPatchDlg(ISettingsStore &settings, const IBankNames &bankNames, IPatchPreview *preview,
              const BankVector &banks, int selection, QWidget *parent = nullptr);
    /// Parameter mode over values; caption "" gives the default title "Parameter Search".
    CPatchDlg(ISettingsStore &settings, const MidiValueVector &values, int index,
              const std::string &caption, QWidget *parent = nullptr);
    ~CPatchDlg() override;

    /// The chosen item: a patch code in patch mode, an entry index in parameter mode; -1 none.
    int Selection() const;

    /// The search field: an editable combo whose list holds the recent search texts.
    QComboBox *SearchCombo() const;
    /// The results, one row per match; Qt::UserRole of column 0 holds the row's value.
    QTreeWidget *ResultList() const;
    /// Searches with the search field's text now, as the typing pause and Enter do.
    void Search();
    /// Whether the typing pause (700 ms after the last keystroke) is still running.
    bool IsSearchPending() const;

  private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
