/*
 * Lets the user choose, slot by slot, which board description to install or remove, and only
 * records those choices. The constructor builds one grid row per slot and wires its buttons to
 * Select and Remove, which update the slot's path and its shown name together. A path starts empty
 * and changes only through those two methods, so an untouched slot reports an empty path even
 * while a board name is shown. Cancel does not reset the paths, so they count only when exec()
 * returned QDialog::Accepted.
 */
#include "dialogs/CPlgSetupDlg.h"

#include "templates/IniFile.h"
#include "templates/IniSection.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kNameMinWidth = 220;
/// The name field: dark grey on light grey, as a read-only field that still reads well.
const QColor kNameText(32, 32, 32);
const QColor kNameBackground(245, 245, 245);

// Cancelling yields an empty string, which Select takes as no choice.
QString DefaultPicker(QWidget *parent, const QString &startFolder)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Load Description of PLG Board"),
                                        startFolder, QStringLiteral("Ini Files (*.ini)"));
}

} // namespace

CPlgSetupDlg::CPlgSetupDlg(const QString &startFolder,
                           const std::array<std::string, kSlotCount> &boardNames, QWidget *parent)
    : QDialog(parent), m_startFolder(startFolder), m_picker(DefaultPicker)
{
    setWindowTitle(QStringLiteral("PLG Boards Setup"));

    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < kSlotCount; ++i) {
        Slot &slot = m_slots[static_cast<std::size_t>(i)];
        auto *label = new QLabel(QStringLiteral("PLG%1:").arg(i + 1), this);
        slot.name =
            new QLineEdit(QString::fromStdString(boardNames[static_cast<std::size_t>(i)]), this);
        slot.name->setObjectName(QStringLiteral("plgName%1").arg(i + 1));
        slot.name->setReadOnly(true);
        slot.name->setFocusPolicy(Qt::NoFocus);
        slot.name->setMinimumWidth(kNameMinWidth);
        QPalette palette = slot.name->palette();
        palette.setColor(QPalette::Text, kNameText);
        palette.setColor(QPalette::Base, kNameBackground);
        slot.name->setPalette(palette);
        slot.select = new QPushButton(QStringLiteral("Select..."), this);
        // Push buttons in a dialog are auto-default otherwise, and Enter could then open the file
        // dialog or remove a board instead of confirming with OK.
        slot.select->setAutoDefault(false);
        slot.remove = new QPushButton(QStringLiteral("Remove"), this);
        slot.remove->setAutoDefault(false);
        // The row index is captured by value because i changes with the loop. The handlers take it
        // 0-based, so the row labelled PLG1 passes 0.
        connect(slot.select, &QPushButton::clicked, this, [this, i] { Select(i); });
        connect(slot.remove, &QPushButton::clicked, this, [this, i] { Remove(i); });
        grid->addWidget(label, i, 0);
        grid->addWidget(slot.name, i, 1);
        grid->addWidget(slot.select, i, 2);
        grid->addWidget(slot.remove, i, 3);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPlgSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPlgSetupDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CPlgSetupDlg::~CPlgSetupDlg() = default;

const std::string &CPlgSetupDlg::Path(int slotIndex) const
{
    // A negative index wraps to a huge unsigned value, so at() throws std::out_of_range for it
    // just as it does for 3.
    return m_slots.at(static_cast<std::size_t>(slotIndex)).path;
}

QString CPlgSetupDlg::ShownName(int slotIndex) const
{
    return m_slots.at(static_cast<std::size_t>(slotIndex)).name->text();
}

QPushButton *CPlgSetupDlg::SelectButton(int slotIndex) const
{
    return m_slots.at(static_cast<std::size_t>(slotIndex)).select;
}

QPushButton *CPlgSetupDlg::RemoveButton(int slotIndex) const
{
    return m_slots.at(static_cast<std::size_t>(slotIndex)).remove;
}

std::string CPlgSetupDlg::BoardNameOf(const std::string &path)
{
    CIniFile description;
    if (!description.LoadFile(path)) {
        return kNone;
    }
    const CIniSection *plg = description.FindSection("PLG");
    const std::string name = plg != nullptr ? plg->GetValue("Name") : std::string();
    return name.empty() ? std::string(kNone) : name;
}

void CPlgSetupDlg::Select(int slotIndex)
{
    const QString file = m_picker(this, m_startFolder);
    if (file.isEmpty()) {
        return;
    }
    // Shared by all slots: the next picker opens where the last file was chosen, whichever row
    // asks for it.
    m_startFolder = QFileInfo(file).absolutePath();
    Slot &slot = m_slots.at(static_cast<std::size_t>(slotIndex));
    // The path is kept even when no board name can be read from the file, so Path can name a file
    // while the row shows "(none)".
    slot.path = file.toStdString();
    slot.name->setText(QString::fromStdString(BoardNameOf(slot.path)));
}

void CPlgSetupDlg::Remove(int slotIndex)
{
    Slot &slot = m_slots.at(static_cast<std::size_t>(slotIndex));
    // An empty path here would leave the board in place instead of removing it.
    slot.path = kNone;
    slot.name->setText(QString::fromUtf8(kNone));
}
