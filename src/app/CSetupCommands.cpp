#include "app/CSetupCommands.h"

#include "app/CCalderaDlg.h"
#include "device/CMotifES.h"
#include "device/MotifDumpReader.h"
#include "dialogs/CBankSelectDlg.h"
#include "dialogs/CDevicesDlg.h"
#include "dialogs/CPlgSetupDlg.h"
#include "widgets/CProgressWindow.h"

#include <QDir>

CSetupCommands::CSetupCommands(CCalderaDlg &window) : m_window(window)
{
    m_progress = new CProgressWindow(&window);
    CMotifES &device = window.Device();
    m_reader = std::make_unique<MotifDumpReader>(device, device, m_timers, *m_progress);
}

CSetupCommands::~CSetupCommands()
{
    // A reading still running gives the panels their messages back as the reader leaves.
    m_reader.reset();
}

void CSetupCommands::ShowMidiSetup()
{
    CMotifES &device = m_window.Device();
    // A port plugged in since the start is offered now.
    device.RefreshPortNames();
    int intervalMs = device.GetInterval();
    const MidiSetupPorts ports{
        device.GetInPortNames(), device.GetOutPortNames(), device.GetMidiIn(), device.GetMidiOut(),
        device.GetAux1In(),      device.GetAux2In(),       intervalMs};
    CDevicesDlg dialog(ports, &m_window);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    device.SetInterval(intervalMs);
    device.ApplyMidiSetup();
}

void CSetupCommands::DefinePlgBoards()
{
    CMotifES &device = m_window.Device();
    std::array<std::string, CPlgSetupDlg::kSlotCount> names;
    for (int i = 0; i < CPlgSetupDlg::kSlotCount; ++i) {
        names[static_cast<std::size_t>(i)] = device.GetBoardName(i);
    }
    CPlgSetupDlg dialog(QDir::homePath(), names, &m_window);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Installed files go to the per-user device folder; without one there is nowhere to keep
    // them.
    if (!device.GetDataFolder().empty()) {
        QDir().mkpath(QString::fromStdString(device.GetDataFolder()));
        for (int i = 0; i < CPlgSetupDlg::kSlotCount; ++i) {
            InstallBoard(device.GetDataFolder(), i, dialog.Path(i));
        }
    }
    device.LoadBoards();
    device.LoadBoardBanks();
    m_window.RefreshPlgStrips();
}

bool CSetupCommands::SelectBanks(const BankVector &offered, const char *prompt)
{
    // The dialog fills a list of its own: the reader may still hold the selected banks while
    // the dialog runs.
    BankVector chosen;
    CBankSelectDlg dialog(m_window.Device().BankNames(), offered, chosen, prompt, &m_window);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    m_selectedBanks = std::move(chosen);
    return true;
}

void CSetupCommands::ReadVoiceBanks()
{
    CMotifES &device = m_window.Device();
    BankVector offered;
    offered.Load(device.GetValueLists(), kUserVoiceBanksList, device.GetBankNameMap(),
                 device.GetDataFolder());
    if (!SelectBanks(offered, kVoicePrompt)) {
        return;
    }
    device.SetMode(0); // the instrument answers voice dumps in Voice mode
    m_reader->Start(&m_selectedBanks);
}

void CSetupCommands::ReadPerformanceBanks()
{
    if (!SelectBanks(m_window.Device().GetPerformanceBanks(), kPerformancePrompt)) {
        return;
    }
    m_reader->Start(&m_selectedBanks);
}
