#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QLineEdit;
class QPushButton;

/// The "PLG Boards Setup" dialog: for each of the three PLG slots the board's name, a
/// "Select..." button that picks a board description file and a "Remove" button. OK returns one
/// path per slot: "" leaves the slot as it is, "(none)" removes its board, any other text is the
/// description to install. The dialog only reads the chosen file's board name; a file that cannot
/// be read or names no board shows "(none)". UI thread; run with exec().
class CPlgSetupDlg final : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int kSlotCount = 3;
    /// The path that removes a slot's board, and the name shown for a slot without one.
    static constexpr const char *kNone = "(none)";

    /// Asks for a description file, starting in a folder; "" when the user cancels.
    using FilePicker = std::function<QString(QWidget *parent, const QString &startFolder)>;

    /// startFolder is where the file dialog opens; boardNames are the current names of slots
    /// 1 .. 3.
    CPlgSetupDlg(const QString &startFolder, const std::array<std::string, kSlotCount> &boardNames,
                 QWidget *parent = nullptr);
    ~CPlgSetupDlg() override;

    /// Replaces the file dialog (tests).
    void SetFilePicker(FilePicker picker) { m_picker = std::move(picker); }

    /// The path of a 0-based slot as OK returns it.
    const std::string &Path(int slotIndex) const;
    /// The board name shown for a 0-based slot.
    QString ShownName(int slotIndex) const;
    QPushButton *SelectButton(int slotIndex) const;
    QPushButton *RemoveButton(int slotIndex) const;
    /// The folder the next file dialog opens in (that of the last chosen file).
    const QString &StartFolder() const { return m_startFolder; }

    /// The "Name" of the "PLG" section of a description file; "(none)" when the file cannot be
    /// read, has no such section, or the name is empty.
    static std::string BoardNameOf(const std::string &path);

  private:
    struct Slot
    {
        std::string path;
        QLineEdit *name = nullptr;     // owned through Qt
        QPushButton *select = nullptr; // owned through Qt
        QPushButton *remove = nullptr; // owned through Qt
    };

    void Select(int slotIndex);
    void Remove(int slotIndex);

    std::array<Slot, kSlotCount> m_slots;
    QString m_startFolder;
    FilePicker m_picker;
};
