/*
 * Connects the undo history and the A/B compare to the window's menus, device and performance
 * commands. The history is fed from three sides: sent messages through the device's send observer,
 * bulk changes through the bulk observer and received messages through OnReceive. Its change
 * listener then updates the texts and states of the actions, while handlers that act on the
 * compare update the compare actions themselves. The history asks back through NameOf for the name
 * of an edit, and the Differences window reads and takes over values through callbacks into this
 * object.
 */
#include "app/CHistoryCommands.h"

#include "app/CCalderaDlg.h"
#include "app/CDifferencesDlg.h"
#include "binding/PerformanceDump.h"
#include "device/CMotifES.h"
#include "device/CPerformanceCommands.h"
#include "device/CPlgBoards.h"
#include "midi/HexText.h"
#include "midi/MidiBufferVector.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace {

/// The parameter a control shows at address: one that starts there, else one whose parameters
/// reach it (a text field's characters, a range's high end); null when none does.
const DumpParameter *ParameterAt(const std::vector<DumpParameter> &parameters, int address)
{
    const DumpParameter *reaching = nullptr;
    for (const DumpParameter &parameter : parameters) {
        if (parameter.address == address) {
            return &parameter;
        }
        const auto count = static_cast<int>(parameter.raw.size());
        // Remembers only the first parameter that spans the address and keeps looking, since an
        // exact start further on wins. With start 100 and 10 raw values, 101 to 109 are reached
        // and 110 is not. Entries with a negative address cannot span anything.
        if (reaching == nullptr && parameter.address >= 0 && parameter.address < address &&
            address < parameter.address + count) {
            reaching = &parameter;
        }
    }
    return reaching;
}

} // namespace

// The compare is built on m_history, so m_history has to stay declared before m_compare in the
// class.
CHistoryCommands::CHistoryCommands(CCalderaDlg &window, CPerformanceCommands &performance,
                                   QObject *parent)
    : QObject(parent), m_window(window), m_performance(performance), m_history(window.Device()),
      m_compare(window.Device(), m_history)
{
    m_undo = new QAction(QStringLiteral("&Undo"), this);
    // The id stored as the action's data is the key RegisterActions uses later; an action without
    // it would be filed under 0.
    m_undo->setData(CCalderaDlg::kUndo);
    m_undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    m_redo = new QAction(QStringLiteral("&Redo"), this);
    m_redo->setData(CCalderaDlg::kRedo);
    m_redo->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    connect(m_undo, &QAction::triggered, this, [this] { m_history.Undo(); });
    connect(m_redo, &QAction::triggered, this, [this] { m_history.Redo(); });

    const auto add = [this](const char *text, int id) {
        auto *action = new QAction(QString::fromUtf8(text), this);
        action->setData(id);
        return action;
    };
    m_rememberA = add("Remember as &A", CCalderaDlg::kRememberA);
    m_compareAB = add("Compare A/&B", CCalderaDlg::kCompareAB);
    m_compareAB->setCheckable(true);
    m_compareAB->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    m_differences = add("&Differences...", CCalderaDlg::kDifferences);
    connect(m_rememberA, &QAction::triggered, this, [this] {
        m_compare.RememberA();
        UpdateCompareActions();
    });
    // A click has already flipped the check mark of a checkable action. The update afterwards sets
    // it to what the compare really shows, in case the toggle had no effect.
    connect(m_compareAB, &QAction::triggered, this, [this] {
        m_compare.Toggle();
        UpdateCompareActions();
    });
    connect(m_differences, &QAction::triggered, this, &CHistoryCommands::ShowDifferences);

    m_history.SetNamer([this](std::uint32_t address) { return NameOf(address); });
    m_history.SetChangedListener([this] {
        UpdateActions();
        UpdateCompareActions();
    });
    // This observer and the bulk observer below reach into m_history, so the destructor has to
    // take both away again.
    m_window.Device().SetSendObserver(
        [this](std::span<const std::uint8_t> message) { m_history.OnSent(message); });
    m_performance.SetBulkObserver(&m_history);
    // Sets the first texts and states here, without waiting for the history to report a change.
    UpdateActions();
    UpdateCompareActions();
}

CHistoryCommands::~CHistoryCommands()
{
    // The Differences window belongs to the main window but calls back into this object.
    delete m_differencesDlg.data();
    // The device and the performance commands are only referenced here; detaching keeps them from
    // calling into a history that is about to be destroyed.
    m_performance.SetBulkObserver(nullptr);
    m_window.Device().SetSendObserver({});
}

void CHistoryCommands::RegisterActions(std::map<int, QAction *> &actions) const
{
    for (QAction *action : {m_undo, m_redo, m_rememberA, m_compareAB, m_differences}) {
        actions[action->data().toInt()] = action;
    }
}

void CHistoryCommands::AddToMenu(QMenu &edit)
{
    // Each insertion goes before the same old first entry, so the order becomes Undo, Redo,
    // separator. In an empty menu the null pointer makes Qt append instead.
    QAction *first = edit.actions().isEmpty() ? nullptr : edit.actions().first();
    edit.insertAction(first, m_undo);
    edit.insertAction(first, m_redo);
    edit.insertSeparator(first);
}

void CHistoryCommands::AddToPerformanceMenu(QMenu &performance)
{
    // The last entry is looked up before anything is inserted; looked up later, it could be one of
    // the new actions.
    QAction *last = performance.actions().isEmpty() ? nullptr : performance.actions().last();
    performance.insertAction(last, m_rememberA);
    performance.insertAction(last, m_compareAB);
    performance.insertAction(last, m_differences);
    performance.insertSeparator(last);
}

void CHistoryCommands::Clear()
{
    // The compare is told first, while the history still holds its contents.
    m_compare.OnPerformanceChanged();
    m_history.Clear();
    UpdateCompareActions();
}

void CHistoryCommands::UpdateCompareActions()
{
    // Remembering and toggling need a complete performance in the history, whereas listing
    // differences needs only a remembered A.
    m_rememberA->setEnabled(m_history.HasWholePerformance());
    m_compareAB->setEnabled(m_compare.HasA() && m_history.HasWholePerformance());
    // setChecked does not emit triggered, so this cannot start another toggle.
    m_compareAB->setChecked(m_compare.IsShowingA());
    m_compareAB->setText(m_compare.IsShowingA() ? QStringLiteral("Compare A/&B (hearing A)")
                                                : QStringLiteral("Compare A/&B"));
    m_differences->setEnabled(m_compare.HasA());
}

DumpBanks CHistoryCommands::Banks()
{
    CMotifES *device = &m_window.Device();
    DumpBanks banks;
    banks.bankNames = device;
    // The lambda captures the device pointer by value, so it stays usable after this method
    // returns, for as long as the device lives. Parts count from 0 but section names from 1: part
    // 0 looks for "PLG1". Without that section, and for other strips, the common voice banks are
    // used.
    banks.banksFor = [device](const std::string &section, int part) -> const BankVector * {
        // A PLG strip offers its board's voices once the slot has an installed board file.
        if (section == "Perf:PLGPart" && part >= 0 && part < kPlgSlotCount &&
            device->GetValueLists().FindSection("PLG" + std::to_string(part + 1)) != nullptr) {
            return &device->GetPlgBanks(part);
        }
        return &device->GetVoiceBanks();
    };
    return banks;
}

CDifferencesDlg *CHistoryCommands::DifferencesWindow() const
{
    return m_differencesDlg.data();
}

void CHistoryCommands::ShowDifferences()
{
    // The window deletes itself on close, which resets the QPointer, so the next call builds a new
    // one. A new window fills itself in its constructor; only one already open needs the Refresh.
    if (m_differencesDlg == nullptr) {
        m_differencesDlg = new CDifferencesDlg(
            &m_window,
            [this] {
                CMotifES &device = m_window.Device();
                return m_compare.Differences(device.GetTemplates(), device.GetValueLists(),
                                             Banks());
            },
            [this](const DumpParameter &fromA) {
                // Only the compare actions are updated here; the window refreshes its own list
                // after this callback returns.
                m_compare.TakeOver(fromA);
                UpdateCompareActions();
            });
        m_differencesDlg->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        m_differencesDlg->Refresh();
    }
    m_differencesDlg->show();
    m_differencesDlg->raise();
}

void CHistoryCommands::UpdateActions()
{
    // With the name "Paste Part 2" the verb "&Undo" becomes "&Undo Paste Part 2"; without a name
    // the verb stands alone. Passing both strings to one arg call keeps a "%1" inside a name from
    // being replaced.
    const auto text = [](const char *verb, const std::string &name) {
        return name.empty() ? QString::fromUtf8(verb)
                            : QStringLiteral("%1 %2").arg(QString::fromUtf8(verb),
                                                          QString::fromStdString(name));
    };
    m_undo->setText(text("&Undo", m_history.UndoName()));
    m_redo->setText(text("&Redo", m_history.RedoName()));
    m_undo->setEnabled(m_history.CanUndo());
    m_redo->setEnabled(m_history.CanRedo());
}

EditStepName CHistoryCommands::NameOf(std::uint32_t address)
{
    CMotifES &device = m_window.Device();
    // Each lookup dumps the history's whole copy of the edit buffer, so the name fits the contents
    // at that moment.
    const std::vector<DumpParameter> parameters = DumpPerformance(
        device.GetTemplates(), device.GetValueLists(), m_history.Messages(m_history.Blocks()));
    const DumpParameter *parameter = ParameterAt(parameters, static_cast<int>(address));
    if (parameter == nullptr) {
        // No control shows this address, so the step is named by its three address bytes, high
        // byte first: 0x102030 gives 0x10, 0x20 and 0x30. The mask keeps each within 7 bits.
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>((address >> 16) & 0x7F),
                                      static_cast<std::uint8_t>((address >> 8) & 0x7F),
                                      static_cast<std::uint8_t>(address & 0x7F)};
        return {"Change " + HexText(bytes), HexText(bytes)};
    }
    std::string text = parameter->title;
    // A negative part means the parameter belongs to no strip and gets no suffix. Parts count from
    // 0, so part 1 reads "(Part 2)", or "(PLG 2)" when the section name contains "PLG".
    if (parameter->part >= 0) {
        const bool plg = parameter->section.find("PLG") != std::string::npos;
        text += (plg ? " (PLG " : " (Part ") + std::to_string(parameter->part + 1) + ")";
    }
    return {text, parameter->key};
}
