#include "app/CCalderaCommands.h"

#include "app/CCalderaApp.h"
#include "app/CCalderaDlg.h"
#include "app/CSetupCommands.h"
#include "binding/CEditBinding.h"
#include "device/CMotifES.h"
#include "dialogs/CColorsDlg.h"
#include "midi/CMidiBuffer.h"
#include "panels/CMidiEdit.h"
#include "panels/CPanel.h"
#include "panels/IMidiWnd.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

/// One command of the menus: its id, menu text, key ("" for none) and whether it works yet.
struct CommandInfo
{
    int id;
    const char *text;
    const char *key;
    bool enabled;
};

constexpr CommandInfo kCommands[] = {
    {CCalderaDlg::kLoadFromFile, "L&oad from File...", "Ctrl+O", false},
    {CCalderaDlg::kSaveToFile, "&Save to File...", "Ctrl+S", false},
    {CCalderaDlg::kReceiveFromSynth, "&Receive from Synth", "F5", true},
    {CCalderaDlg::kStore, "Store", "F6", false},
    {CCalderaDlg::kStoreTo, "Store &to...", "", false},
    {CCalderaDlg::kExit, "E&xit", "", true},
    {CCalderaDlg::kInitializePerformance, "&Initialize Performance", "", false},
    {CCalderaDlg::kCopyVoiceToPerformance, "Copy Voice to Performance...", "", false},
    {CCalderaDlg::kCopySysexMessage, "Copy Sysex Message to Clipboard", "", false},
    {CCalderaDlg::kSystemSettings, "System Settings...", "", false},
    {CCalderaDlg::kReadVoiceBanks, "Voices...", "", false},
    {CCalderaDlg::kReadPerformanceBanks, "Performances...", "", false},
    {CCalderaDlg::kDefinePlgBoards, "Define &PLG Boards...", "", false},
    {CCalderaDlg::kMidiSetup, "&MIDI Setup...", "", false},
    {CCalderaDlg::kColors, "&Colors...", "", true},
    {CCalderaDlg::kManual, "&Manual", "", true},
    {CCalderaDlg::kAbout, "&About...", "", true},
};

/// The keys of the keyboard table that belong to a command whether or not it is enabled.
constexpr std::pair<int, int> kCommandKeys[] = {
    {Qt::Key_F5, CCalderaDlg::kReceiveFromSynth},
    {Qt::Key_F6, CCalderaDlg::kStore},
};

/// Master effect, reverb and chorus of Copy and of Paste.
constexpr int kCopyEffects[3] = {CCalderaDlg::kCopyMasterEffect, CCalderaDlg::kCopyReverb,
                                 CCalderaDlg::kCopyChorus};
constexpr int kPasteEffects[3] = {CCalderaDlg::kPasteMasterEffect, CCalderaDlg::kPasteReverb,
                                  CCalderaDlg::kPasteChorus};

} // namespace

CCalderaCommands::CCalderaCommands(CCalderaDlg &window, const QString &programFolder)
    : m_window(window), m_programFolder(programFolder)
{
    for (const CommandInfo &info : kCommands) {
        auto *action = new QAction(QString::fromUtf8(info.text), this);
        action->setData(info.id);
        action->setShortcut(QKeySequence(QString::fromUtf8(info.key)));
        action->setEnabled(info.enabled);
        m_actions[info.id] = action;
    }
    // The part and effect blocks of Copy, Paste and Swap. Nothing can be copied yet, so Paste
    // and Swap stay disabled with Copy.
    const auto addBlock = [this](int id, const QString &text) {
        auto *action = new QAction(text, this);
        action->setData(id);
        action->setEnabled(false);
        m_actions[id] = action;
    };
    for (const int first :
         {CCalderaDlg::kCopyPart1, CCalderaDlg::kPastePart1, CCalderaDlg::kSwapPart1}) {
        for (int part = 0; part < CCalderaDlg::kPartStripCount; ++part) {
            addBlock(first + part, QStringLiteral("Part %1").arg(part + 1));
        }
    }
    for (const int *effects : {kCopyEffects, kPasteEffects}) {
        addBlock(effects[0], QStringLiteral("Master Effect"));
        addBlock(effects[1], QStringLiteral("Reverb"));
        addBlock(effects[2], QStringLiteral("Chorus"));
    }
    m_actions[CCalderaDlg::kManual]->setEnabled(QFileInfo::exists(ManualPath()));

    connect(Action(CCalderaDlg::kReceiveFromSynth), &QAction::triggered, this,
            &CCalderaCommands::ReceiveWithWatchdog);
    connect(Action(CCalderaDlg::kExit), &QAction::triggered, &m_window, &QWidget::close);
    connect(Action(CCalderaDlg::kColors), &QAction::triggered, this, &CCalderaCommands::ShowColors);
    connect(Action(CCalderaDlg::kManual), &QAction::triggered, this, &CCalderaCommands::OpenManual);
    connect(Action(CCalderaDlg::kAbout), &QAction::triggered, this,
            [this] { CCalderaApp::ShowAboutBox(&m_window); });

    // The Setup menu's commands live in a class of their own.
    m_setup = std::make_unique<CSetupCommands>(m_window);
    const std::pair<int, void (CSetupCommands::*)()> setupCommands[] = {
        {CCalderaDlg::kMidiSetup, &CSetupCommands::ShowMidiSetup},
        {CCalderaDlg::kDefinePlgBoards, &CSetupCommands::DefinePlgBoards},
        {CCalderaDlg::kReadVoiceBanks, &CSetupCommands::ReadVoiceBanks},
        {CCalderaDlg::kReadPerformanceBanks, &CSetupCommands::ReadPerformanceBanks},
    };
    for (const auto &[id, run] : setupCommands) {
        Action(id)->setEnabled(true);
        connect(Action(id), &QAction::triggered, m_setup.get(), run);
    }

    m_watchdogTimer.setSingleShot(true);
    m_watchdogTimer.setInterval(CCalderaDlg::kWatchdogMs);
    connect(&m_watchdogTimer, &QTimer::timeout, this, &CCalderaCommands::OnWatchdog);
}

CCalderaCommands::~CCalderaCommands()
{
    m_watchdogTimer.stop();
}

QAction *CCalderaCommands::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it != m_actions.end() ? it->second : nullptr;
}

QAction *CCalderaCommands::AddCommand(QMenu &menu, int id)
{
    QAction *action = Action(id);
    menu.addAction(action);
    return action;
}

void CCalderaCommands::AddPartBlocks(QMenu &menu, int firstPart, const int *effects)
{
    for (int part = 0; part < CCalderaDlg::kPartStripCount; ++part) {
        AddCommand(menu, firstPart + part);
    }
    if (effects != nullptr) {
        menu.addSeparator();
        for (int i = 0; i < 3; ++i) {
            AddCommand(menu, effects[i]);
        }
    }
}

void CCalderaCommands::FillMenuBar(QMenuBar &bar)
{
    QMenu *performance = bar.addMenu(QStringLiteral("&Performance"));
    AddCommand(*performance, CCalderaDlg::kLoadFromFile);
    AddCommand(*performance, CCalderaDlg::kSaveToFile);
    performance->addSeparator();
    AddCommand(*performance, CCalderaDlg::kReceiveFromSynth);
    AddCommand(*performance, CCalderaDlg::kStore);
    AddCommand(*performance, CCalderaDlg::kStoreTo);
    performance->addSeparator();
    AddCommand(*performance, CCalderaDlg::kExit);

    QMenu *edit = bar.addMenu(QStringLiteral("&Edit"));
    AddCommand(*edit, CCalderaDlg::kInitializePerformance);
    AddCommand(*edit, CCalderaDlg::kCopyVoiceToPerformance);
    edit->addSeparator();
    AddPartBlocks(*edit->addMenu(QStringLiteral("&Copy")), CCalderaDlg::kCopyPart1, kCopyEffects);
    AddPartBlocks(*edit->addMenu(QStringLiteral("&Paste")), CCalderaDlg::kPastePart1,
                  kPasteEffects);
    AddPartBlocks(*edit->addMenu(QStringLiteral("S&wap")), CCalderaDlg::kSwapPart1, nullptr);
    edit->addSeparator();
    AddCommand(*edit, CCalderaDlg::kCopySysexMessage);

    QMenu *view = bar.addMenu(QStringLiteral("&View"));
    AddCommand(*view, CCalderaDlg::kSystemSettings);

    QMenu *setup = bar.addMenu(QStringLiteral("&Setup"));
    QMenu *read = setup->addMenu(QStringLiteral("Read User Banks"));
    AddCommand(*read, CCalderaDlg::kReadVoiceBanks);
    AddCommand(*read, CCalderaDlg::kReadPerformanceBanks);
    AddCommand(*setup, CCalderaDlg::kDefinePlgBoards);
    AddCommand(*setup, CCalderaDlg::kMidiSetup);
    setup->addSeparator();
    AddCommand(*setup, CCalderaDlg::kColors);

    QMenu *help = bar.addMenu(QStringLiteral("&Help"));
    AddCommand(*help, CCalderaDlg::kManual);
    help->addSeparator();
    AddCommand(*help, CCalderaDlg::kAbout);
}

void CCalderaCommands::BindButton(QPushButton &button, int commandId)
{
    QAction *action = Action(commandId);
    if (action == nullptr) {
        button.setEnabled(false);
        return;
    }
    button.setEnabled(action->isEnabled());
    connect(action, &QAction::enabledChanged, &button, &QPushButton::setEnabled);
    connect(&button, &QPushButton::clicked, action, &QAction::trigger);
}

bool CCalderaCommands::TakeKey(const QKeyEvent &key)
{
    if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
        return false;
    }
    for (const auto &[qtKey, id] : kCommandKeys) {
        if (key.key() == qtKey) {
            if (QAction *action = Action(id); action != nullptr && action->isEnabled()) {
                action->trigger();
            }
            return true;
        }
    }
    return false;
}

// Receiving -----------------------------------------------------------------------------------

void CCalderaCommands::RequestPerformance()
{
    m_watchdogTimer.stop();
    CMotifES &device = m_window.Device();
    device.SendHex(device.BuildBulkRequest(CMotifES::kPerformanceEditBuffer));
}

void CCalderaCommands::ReceiveWithWatchdog()
{
    if (m_window.Device().GetConnectionState() != static_cast<int>(ConnectionState::Identified)) {
        return;
    }
    RequestPerformance();
    m_watchdogTimer.start();
}

void CCalderaCommands::OnWatchdog()
{
    m_watchdogTimer.stop();
    QMessageBox question(QMessageBox::Question, QStringLiteral("Performance Mode Needed"),
                         QStringLiteral("Do you want to switch to Performance mode?"),
                         QMessageBox::Yes | QMessageBox::No, &m_window);
    if (question.exec() == QMessageBox::Yes) {
        SwitchToPerformanceMode();
    }
}

void CCalderaCommands::OnReceive(const CMidiBuffer &buffer)
{
    // The performance's common block shows the instrument is in Performance mode. The footers of
    // a performance (0F 4F 00) and a voice (0F 0F 00) end the pending operations of the commands
    // that capture them.
    constexpr int kPerformanceCommonAddress = 0x300000;
    if (buffer.Address() == kPerformanceCommonAddress) {
        m_watchdogTimer.stop();
    }
}

void CCalderaCommands::OnConnected()
{
    ReceiveWithWatchdog();
}

void CCalderaCommands::OnPatchSelected(int address)
{
    if (address == -1 &&
        m_window.Device().GetConnectionState() == static_cast<int>(ConnectionState::Identified)) {
        RequestPerformance();
    }
}

void CCalderaCommands::OnDumpFinished()
{
    SwitchToPerformanceMode();
}

void CCalderaCommands::SwitchToPerformanceMode()
{
    CMotifES &device = m_window.Device();
    device.SetMode(1);
    if (device.GetConnectionState() == static_cast<int>(ConnectionState::Identified)) {
        RequestPerformance();
    }
}

// Titles ---

std::string CCalderaCommands::PerformanceTitle() const
{
    const auto text = [this](const char *name) {
        IMidiWnd *control = m_window.SelectionPanel() != nullptr
                                ? m_window.SelectionPanel()->FindControl(name, -1)
                                : nullptr;
        if (control == nullptr) {
            return QString();
        }
        if (const auto *edit = dynamic_cast<const CMidiEdit *>(control);
            edit != nullptr && edit->Binding() != nullptr) {
            return QString::fromStdString(edit->Binding()->Text());
        }
        const QVariant shown = control->GetWindow()->property("text");
        return shown.isValid() ? shown.toString() : control->GetWindow()->windowTitle();
    };
    return (text("Cat") + QStringLiteral(":") + text("Name").trimmed()).toStdString();
}

// Other commands ------------------------------------------------------------------------------

void CCalderaCommands::ShowColors()
{
    CColorsDlg dialog(m_window.ColorTable(), &m_window);
    if (dialog.exec() == QDialog::Accepted) {
        m_window.RepaintAll();
    }
}

QString CCalderaCommands::ManualPath() const
{
    const QString folder =
        m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    return QDir(folder).filePath(QStringLiteral("manual.pdf"));
}

void CCalderaCommands::OpenManual()
{
    const QString path = ManualPath();
    if (QFileInfo::exists(path)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}
