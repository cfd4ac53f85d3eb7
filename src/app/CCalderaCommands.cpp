/*
 * Turns the entries of the main window's menus, buttons and command keys into work on the
 * instrument. One QAction per command id sits in m_actions, and menus, buttons and TakeKey all go
 * through that action, so its enabled state governs each of them. The constructor creates the
 * actions first, then the helper objects that carry the commands out, then the connections. Long
 * operations run through m_performance and report back in OnCommandFinished, OnClipFilled and
 * OnPerformanceBackup. Received messages enter at OnReceive, which also ends the watchdog that
 * RequestPerformance and OnWatchdog use to find out why no performance arrives.
 */
#include "app/CCalderaCommands.h"

#include "app/AppArt.h"
#include "app/CCalderaApp.h"
#include "app/CCalderaDlg.h"
#include "app/CHistoryCommands.h"
#include "app/COfflineCommands.h"
#include "app/CSetupCommands.h"
#include "binding/CEditBinding.h"
#include "device/CMotifES.h"
#include "dialogs/CColorsDlg.h"
#include "dialogs/CImportVoiceDlg.h"
#include "midi/CMidiBuffer.h"
#include "panels/BankMenuPopup.h"
#include "panels/CMidiEdit.h"
#include "panels/CMidiPatchEdit.h"
#include "panels/CMidiString.h"
#include "panels/CPanel.h"
#include "panels/CPanelDlg.h"
#include "panels/IMidiWnd.h"
#include "widgets/CProgressWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace {

/// One command of the menus: its id, menu text, key ("" for none), whether it works yet and its
/// picture (none for -1); a command button shows its command's picture.
struct CommandInfo
{
    // Key of the action in m_actions, also stored as the action's data; two rows with one id would
    // leave the first action unreachable through Action().
    int id;
    const char *text;
    const char *key;
    // The four rows with false are the Setup commands; the constructor enables them when it
    // connects them to CSetupCommands.
    bool enabled;
    int picture = -1; ///< a QStyle::StandardPixmap, or kStorePicture
};

/// The program's own picture of Store (see AppArt::StoreIcon).
constexpr int kStorePicture = 100000;

// A row creates an action and nothing more. A new command also needs a connection in the
// constructor or in ConnectPerformanceCommands, and a place in FillMenuBar. Rows that leave out
// the picture keep -1 and get no icon.
constexpr CommandInfo kCommands[] = {
    {CCalderaDlg::kLoadFromFile, "L&oad from File...", "Ctrl+O", true, QStyle::SP_DialogOpenButton},
    {CCalderaDlg::kSaveToFile, "&Save to File...", "Ctrl+S", true, QStyle::SP_DialogSaveButton},
    {CCalderaDlg::kReceiveFromSynth, "&Receive from Synth", "F5", true, QStyle::SP_ArrowDown},
    {CCalderaDlg::kStore, "Store", "F6", true, kStorePicture},
    {CCalderaDlg::kStoreTo, "Store &to...", "", true, kStorePicture},
    {CCalderaDlg::kExit, "E&xit", "", true, QStyle::SP_DialogCloseButton},
    {CCalderaDlg::kInitializePerformance, "&Initialize Performance", "", true, QStyle::SP_FileIcon},
    {CCalderaDlg::kCopyVoiceToPerformance, "Copy Voice to Performance...", "", true},
    {CCalderaDlg::kCopySysexMessage, "Copy Sysex Message to Clipboard", "", true,
     QStyle::SP_FileDialogDetailedView},
    {CCalderaDlg::kSystemSettings, "System Settings...", "", true, QStyle::SP_ComputerIcon},
    {CCalderaDlg::kReadVoiceBanks, "Voices...", "", false},
    {CCalderaDlg::kReadPerformanceBanks, "Performances...", "", false},
    {CCalderaDlg::kDefinePlgBoards, "Define &PLG Boards...", "", false},
    {CCalderaDlg::kMidiSetup, "&MIDI Setup...", "", false},
    {CCalderaDlg::kColors, "&Colors...", "", true},
    {CCalderaDlg::kManual, "&Manual", "", true, QStyle::SP_DialogHelpButton},
    {CCalderaDlg::kAbout, "&About...", "", true, QStyle::SP_MessageBoxInformation},
};

/// The keys of the keyboard table that belong to a command whether or not it is enabled.
constexpr std::pair<int, int> kCommandKeys[] = {
    {Qt::Key_F5, CCalderaDlg::kReceiveFromSynth},
    {Qt::Key_F6, CCalderaDlg::kStore},
};

/// Master effect, reverb and chorus of Copy and of Paste.
constexpr int kCopyEffects[3] = {CCalderaDlg::kCopyMasterEffect, CCalderaDlg::kCopyReverb,
                                 CCalderaDlg::kCopyChorus};
// Same order as kCopyEffects and kEffectBlocks: ConnectPerformanceCommands pairs the three arrays
// by index, and the constructor names the entries Master Effect, Reverb and Chorus by position.
constexpr int kPasteEffects[3] = {CCalderaDlg::kPasteMasterEffect, CCalderaDlg::kPasteReverb,
                                  CCalderaDlg::kPasteChorus};
// Entry i is the block that kCopyEffects[i] copies and kPasteEffects[i] pastes; reordering one
// array alone would make a menu entry act on another block.
constexpr ClipBlock kEffectBlocks[3] = {ClipBlock::MasterEffect, ClipBlock::Reverb,
                                        ClipBlock::Chorus};

/// Whether an outcome is a failure (warning icon) rather than news.
bool IsFailure(CommandOutcome outcome)
{
    // A newly added outcome counts as a failure until it is exempted here.
    return outcome != CommandOutcome::Done;
}

} // namespace

// The order of the steps matters. Action() finds an id only after its action was put in the map,
// so the tables are worked through before the first connect, and m_performance has to exist before
// m_history and m_offline, which keep working with it.
CCalderaCommands::CCalderaCommands(CCalderaDlg &window, const QString &programFolder)
    : m_window(window), m_programFolder(programFolder), m_files(window.Settings())
{
    for (const CommandInfo &info : kCommands) {
        auto *action = new QAction(QString::fromUtf8(info.text), this);
        action->setData(info.id);
        action->setShortcut(QKeySequence(QString::fromUtf8(info.key)));
        action->setEnabled(info.enabled);
        // Tested before the range check: 100000 is also >= 0 and would otherwise be cast to a
        // QStyle picture that does not exist.
        if (info.picture == kStorePicture) {
            action->setIcon(AppArt::StoreIcon());
        } else if (info.picture >= 0) {
            action->setIcon(
                window.style()->standardIcon(static_cast<QStyle::StandardPixmap>(info.picture)));
        }
        m_actions[info.id] = action;
    }
    // The part and effect blocks of Copy, Paste and Swap. Paste and Swap wait until something
    // has been copied.
    const auto addBlock = [this](int id, const QString &text, bool enabled) {
        auto *action = new QAction(text, this);
        action->setData(id);
        action->setEnabled(enabled);
        m_actions[id] = action;
    };
    // The id is the first id plus the part index, so each of the three ranges must be consecutive
    // and kPartStripCount long without touching another. Index 0 is labelled "Part 1".
    for (const int first :
         {CCalderaDlg::kCopyPart1, CCalderaDlg::kPastePart1, CCalderaDlg::kSwapPart1}) {
        for (int part = 0; part < CCalderaDlg::kPartStripCount; ++part) {
            addBlock(first + part, QStringLiteral("Part %1").arg(part + 1),
                     first == CCalderaDlg::kCopyPart1);
        }
    }
    // The comparison is between array addresses: the Copy entries start enabled, the Paste entries
    // start disabled until OnClipFilled.
    for (const int *effects : {kCopyEffects, kPasteEffects}) {
        addBlock(effects[0], QStringLiteral("Master Effect"), effects == kCopyEffects);
        addBlock(effects[1], QStringLiteral("Reverb"), effects == kCopyEffects);
        addBlock(effects[2], QStringLiteral("Chorus"), effects == kCopyEffects);
    }
    // Decided once, at start-up; OpenManual tests the file again because it may have gone since.
    m_actions[CCalderaDlg::kManual]->setEnabled(QFileInfo::exists(ManualPath()));

    connect(Action(CCalderaDlg::kReceiveFromSynth), &QAction::triggered, this,
            &CCalderaCommands::ReceiveWithWatchdog);
    connect(Action(CCalderaDlg::kExit), &QAction::triggered, &m_window, &QWidget::close);
    connect(Action(CCalderaDlg::kColors), &QAction::triggered, this, &CCalderaCommands::ShowColors);
    connect(Action(CCalderaDlg::kManual), &QAction::triggered, this, &CCalderaCommands::OpenManual);
    connect(Action(CCalderaDlg::kAbout), &QAction::triggered, this,
            [this] { CCalderaApp::ShowAboutBox(&m_window); });
    connect(Action(CCalderaDlg::kSystemSettings), &QAction::triggered, this,
            &CCalderaCommands::ShowSystemSettings);

    // Created before m_performance, whose commands can ask for it through GetProgressWindow, which
    // dereferences the pointer unchecked.
    m_progress = new CProgressWindow(&m_window);
    IPerformanceCommandsHost &host = *this;
    m_performance = std::make_unique<CPerformanceCommands>(m_window.Device(), m_timers, host);
    ConnectPerformanceCommands();
    // The history and the offline commands add their own actions to the same map, so that Action()
    // and BindButton find those ids too.
    m_history = std::make_unique<CHistoryCommands>(m_window, *m_performance, nullptr);
    m_history->RegisterActions(m_actions);
    m_offline =
        std::make_unique<COfflineCommands>(m_window, *m_performance, *m_history, m_files, nullptr);
    m_offline->RegisterActions(m_actions);

    // The Setup menu's commands live in a class of their own.
    m_setup = std::make_unique<CSetupCommands>(m_window);
    // Pairs each id with the method that runs it. The enabled flag is set in the loop below,
    // together with the connection, so a command cannot be chosen before it does something.
    const std::pair<int, void (CSetupCommands::*)()> setupCommands[] = {
        {CCalderaDlg::kMidiSetup, &CSetupCommands::ShowMidiSetup},
        {CCalderaDlg::kDefinePlgBoards, &CSetupCommands::DefinePlgBoards},
        {CCalderaDlg::kReadVoiceBanks, &CSetupCommands::ReadVoiceBanks},
        {CCalderaDlg::kReadPerformanceBanks, &CSetupCommands::ReadPerformanceBanks},
    };
    for (const auto &[id, run] : setupCommands) {
        Action(id)->setEnabled(true);
        if (id == CCalderaDlg::kMidiSetup) {
            // The setup shows and keeps the remembered ports, not the file's virtual instrument.
            connect(Action(id), &QAction::triggered, this, [this, run] {
                // When End() returns false the offline file stays open and the MIDI setup is not
                // shown.
                if (m_offline->End()) {
                    (m_setup.get()->*run)();
                }
            });
            continue;
        }
        // With m_setup as the receiver, Qt drops the connection when that object is destroyed.
        connect(Action(id), &QAction::triggered, m_setup.get(), run);
    }

    // One timeout per start: the second wait for the mode answer is started explicitly in
    // OnWatchdog.
    m_watchdogTimer.setSingleShot(true);
    m_watchdogTimer.setInterval(CCalderaDlg::kWatchdogMs);
    connect(&m_watchdogTimer, &QTimer::timeout, this, &CCalderaCommands::OnWatchdog);
}

// Takes the helpers down in the reverse of their creation: m_offline refers to m_history and
// m_performance, and m_history refers to m_performance, so each user goes before what it uses.
CCalderaCommands::~CCalderaCommands()
{
    m_watchdogTimer.stop();
    m_offline.reset();
    m_history.reset();
    m_performance.reset();
}

// The handlers capture this object and look up m_performance when they run, not when they are
// connected. Each id passed to the helper must already have its action.
void CCalderaCommands::ConnectPerformanceCommands()
{
    const auto on = [this](int id, auto &&run) {
        connect(Action(id), &QAction::triggered, this, std::forward<decltype(run)>(run));
    };
    on(CCalderaDlg::kLoadFromFile, [this] { LoadFromFile(); });
    on(CCalderaDlg::kSaveToFile, [this] { SaveToFile(); });
    on(CCalderaDlg::kStore, [this] { Store(false); });
    on(CCalderaDlg::kStoreTo, [this] { Store(true); });
    on(CCalderaDlg::kInitializePerformance, [this] { InitializePerformance(); });
    on(CCalderaDlg::kCopySysexMessage, [this] { CopySysexMessage(); });
    on(CCalderaDlg::kCopyVoiceToPerformance, [this] { CopyVoiceToPerformance(); });
    for (int part = 0; part < CCalderaDlg::kPartStripCount; ++part) {
        // The part is captured by value, since the loop variable is long gone when the action is
        // triggered.
        on(CCalderaDlg::kCopyPart1 + part, [this, part] { m_performance->CopyPart(part); });
        on(CCalderaDlg::kPastePart1 + part, [this, part] { m_performance->PastePart(part); });
        on(CCalderaDlg::kSwapPart1 + part, [this, part] { m_performance->SwapPart(part); });
    }
    for (int i = 0; i < 3; ++i) {
        const ClipBlock block = kEffectBlocks[i];
        on(kCopyEffects[i], [this, block] { m_performance->CopyBlock(block); });
        on(kPasteEffects[i], [this, block] { m_performance->PasteBlock(block); });
    }
}

// Gives null for an unknown id. BindButton and TakeKey check for that; the other callers in this
// class use the result directly and therefore pass ids that the constructor has registered.
QAction *CCalderaCommands::Action(int id) const
{
    const auto it = m_actions.find(id);
    return it != m_actions.end() ? it->second : nullptr;
}

// Adds the shared action itself, not a copy, so a later setEnabled shows in the menu at once. The
// menu does not own it; its parent is this object.
QAction *CCalderaCommands::AddCommand(QMenu &menu, int id)
{
    QAction *action = Action(id);
    menu.addAction(action);
    return action;
}

// Expects the ids of the parts to follow firstPart without gaps, and effects to point to three
// ids. Swap passes null, as it has no effect blocks.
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

// To be called once per menu bar, since each call appends a full set of menus. The key sequences
// depend on it as well: Qt reacts to an action's shortcut only when the action belongs to a
// widget, and the menus provide that.
void CCalderaCommands::FillMenuBar(QMenuBar &bar)
{
    QMenu *performance = bar.addMenu(QStringLiteral("&Performance"));
    AddCommand(*performance, CCalderaDlg::kLoadFromFile);
    AddCommand(*performance, CCalderaDlg::kSaveToFile);
    m_offline->AddToMenu(*performance);
    performance->addSeparator();
    AddCommand(*performance, CCalderaDlg::kReceiveFromSynth);
    AddCommand(*performance, CCalderaDlg::kStore);
    AddCommand(*performance, CCalderaDlg::kStoreTo);
    performance->addSeparator();
    AddCommand(*performance, CCalderaDlg::kExit);
    m_history->AddToPerformanceMenu(*performance);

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
    m_history->AddToMenu(*edit);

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

// Makes the button a second face of the command: it shows the action's icon, follows its enabled
// state and triggers it on a click. The button's own text is left alone. An id without an action
// leaves the button disabled.
void CCalderaCommands::BindButton(QPushButton &button, int commandId)
{
    QAction *action = Action(commandId);
    if (action == nullptr) {
        button.setEnabled(false);
        return;
    }
    // Needed besides the connection below, because enabledChanged reports later changes and not
    // the present state.
    button.setEnabled(action->isEnabled());
    button.setIcon(action->icon());
    connect(action, &QAction::enabledChanged, &button, &QPushButton::setEnabled);
    connect(&button, &QPushButton::clicked, action, &QAction::trigger);
}

// Returns true when the key belongs to a command, even if that command is disabled and nothing
// runs; the key then counts as used up.
bool CCalderaCommands::TakeKey(const QKeyEvent &key)
{
    // Ctrl+F5 and Alt+F5 are refused here, whereas Shift+F5 passes and acts like F5.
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
    // Ends an earlier wait and forgets its mode question. A caller that wants a timeout must start
    // the timer after this call, as ReceiveWithWatchdog does; OnPatchSelected and
    // SwitchToPerformanceMode do without one.
    m_watchdogTimer.stop();
    m_modeAsked = false;
    m_history->Clear();
    CMotifES &device = m_window.Device();
    // Sends the request and returns; the performance itself comes in later, message by message,
    // through OnReceive.
    device.SendHex(device.BuildBulkRequest(CMotifES::kPerformanceEditBuffer));
}

void CCalderaCommands::ReceiveWithWatchdog()
{
    if (m_window.Device().GetConnectionState() != static_cast<int>(ConnectionState::Identified)) {
        // Not there (yet): look for the instrument on its remembered ports now.
        m_window.Device().Reconnect();
        // Neither a request nor a timer is started here. OnConnected calls this method again,
        // unless m_offline takes care of the connection.
        return;
    }
    RequestPerformance();
    m_watchdogTimer.start();
}

// Runs in two stages, told apart by m_modeAsked. The first timeout asks for the mode and the
// identity and waits once more. The second one means that no usable mode answer came, and the
// count of answers then decides whether to ask the user.
void CCalderaCommands::OnWatchdog()
{
    m_watchdogTimer.stop();
    CMotifES &device = m_window.Device();
    if (device.GetConnectionState() != static_cast<int>(ConnectionState::Identified)) {
        m_modeAsked = false;
        return;
    }
    if (!m_modeAsked) {
        m_modeAsked = true;
        // Read before the two requests go out, so that each answer to them counts as new.
        m_answersAtModeRequest = device.GetAnswerCount();
        device.RequestMode();
        device.ProbeIdentity();
        m_watchdogTimer.start();
        return;
    }
    // The mode stayed unanswered; an instrument that answered the identity request is there
    // but gives no performance, which only another mode explains.
    m_modeAsked = false;
    // With 7 answers at the time of the request and 8 now, the instrument is alive and the
    // question appears; with 7 still, it is silent and the receive ends without a message.
    if (device.GetAnswerCount() > m_answersAtModeRequest) {
        AskForPerformanceMode();
    }
}

void CCalderaCommands::AskForPerformanceMode()
{
    QMessageBox question(QMessageBox::Question, QStringLiteral("Performance Mode Needed"),
                         QStringLiteral("Do you want to switch to Performance mode?"),
                         QMessageBox::Yes | QMessageBox::No, &m_window);
    // No leaves the instrument's mode and the panels as they are, and no further request is sent.
    if (question.exec() == QMessageBox::Yes) {
        SwitchToPerformanceMode();
    }
}

// Settles the watchdog first and then hands each message on, including those that were recognised
// here.
void CCalderaCommands::OnReceive(const CMidiBuffer &buffer)
{
    // The performance's common block shows the instrument is in Performance mode. The footers of
    // a performance (0F 4F 00) and a voice (0F 0F 00) end the pending operations of the commands
    // that capture them.
    constexpr int kPerformanceCommonAddress = 0x300000;
    constexpr int kPerformanceMode = 1;
    if (buffer.Address() == kPerformanceCommonAddress) {
        m_watchdogTimer.stop();
        m_modeAsked = false;
    }
    // A mode message counts only as the answer to OnWatchdog's question, and only with exactly one
    // data byte. A value of 1 just ends the wait; any other value, such as 0, brings up the
    // question.
    if (m_modeAsked && buffer.Address() == CMotifES::kModeAddress && buffer.Data().size() == 1) {
        m_watchdogTimer.stop();
        m_modeAsked = false;
        if (buffer.Data()[0] != kPerformanceMode) {
            // Not inside the dispatch of this message: the question runs its own event loop.
            QTimer::singleShot(0, this, &CCalderaCommands::AskForPerformanceMode);
        }
    }
    m_history->OnReceive(buffer);
    m_performance->OnReceive(buffer);
}

// A true result from m_offline means that it has dealt with the new connection itself, so no
// performance is fetched over it.
void CCalderaCommands::OnConnected()
{
    if (!m_offline->OnConnected()) {
        ReceiveWithWatchdog();
    }
}

// Reacts to address -1 alone; a selection at any other address changes nothing here.
void CCalderaCommands::OnPatchSelected(int address)
{
    if (address != -1) {
        return;
    }
    // Another performance replaced the one on screen, with its edits.
    m_window.Changes().MarkUnchanged();
    // Without an identified instrument the edits still count as gone, but nothing is requested.
    if (m_window.Device().GetConnectionState() == static_cast<int>(ConnectionState::Identified)) {
        RequestPerformance();
    }
}

void CCalderaCommands::OnDumpFinished()
{
    SwitchToPerformanceMode();
}

// The mode change goes out before the request, so the instrument is told to switch before it is
// asked for its performance. The change is sent in any connection state, the request only to an
// identified instrument.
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
    // Reads what a control of the selection panel shows, trying the most specific source first:
    // the binding of a CMidiEdit, the text of a CMidiString, the widget's "text" property, and
    // last its window title. A CMidiEdit without a binding falls through to the later steps; no
    // panel or no such control gives an empty string.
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
        if (const auto *field = dynamic_cast<const CMidiString *>(control); field != nullptr) {
            return field->Text();
        }
        const QVariant shown = control->GetWindow()->property("text");
        return shown.isValid() ? shown.toString() : control->GetWindow()->windowTitle();
    };
    // "Pf" and "Grand  " become "Pf:Grand". Only the name is trimmed, and with neither control
    // present the result is ":".
    return (text("Cat") + QStringLiteral(":") + text("Name").trimmed()).toStdString();
}

// Performance commands ------------------------------------------------------------------------

bool CCalderaCommands::IsConnected() const
{
    return m_window.Device().GetConnectionState() == static_cast<int>(ConnectionState::Identified);
}

void CCalderaCommands::LoadFromFile()
{
    // The connection is tested first, so without an instrument the user is not asked about unsaved
    // changes for nothing.
    if (!IsConnected() || !m_window.Changes().MayDiscard()) {
        return;
    }
    const std::optional<QString> path = m_files.AskLoadPath(&m_window);
    // Tested again because the file dialog runs its own event loop, during which the instrument
    // may have been disconnected.
    if (!path || !IsConnected()) {
        return;
    }
    std::string problem;
    // Zero means that nothing was sent: the edits on screen then keep their changed mark, and the
    // text in problem tells a damaged file from one without usable data.
    if (m_performance->LoadFromFile(path->toStdString(), &problem) != 0) {
        m_window.Changes().MarkUnchanged();
    } else {
        const QString text =
            problem.empty()
                ? QStringLiteral("%1 holds no performance data that could be sent.")
                      .arg(QDir::toNativeSeparators(*path))
                : QStringLiteral("%1 is damaged (%2); nothing was sent.")
                      .arg(QDir::toNativeSeparators(*path), QString::fromStdString(problem));
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Error Loading File"), text,
                        QMessageBox::Ok, &m_window);
        box.exec();
    }
}

void CCalderaCommands::SaveToFile()
{
    if (!IsConnected()) {
        return;
    }
    if (m_offline->IsOffline()) {
        // The file being edited is written back.
        m_performance->SaveToFile(m_offline->Path().toStdString());
        return;
    }
    const QString proposed =
        QString::fromStdString(CPerformanceCommands::ProposedFileName(PerformanceTitle()));
    const std::optional<QString> path = m_files.AskSavePath(&m_window, proposed);
    // Cancelling the dialog saves nothing. The changed mark is not cleared here but in
    // OnCommandFinished, once the save has ended with Done.
    if (path) {
        m_performance->SaveToFile(path->toStdString());
    }
}

// Store takes the patch shown in "Number" without asking. Store to, or a Store while no valid
// patch is shown, opens the bank menu at the mouse pointer. An empty result means the menu was
// closed without a choice.
std::optional<Patch> CCalderaCommands::StoreTarget(bool storeTo)
{
    CMotifES &device = m_window.Device();
    Patch shown;
    auto *number =
        m_window.SelectionPanel() != nullptr
            ? dynamic_cast<CMidiPatchEdit *>(m_window.SelectionPanel()->FindControl("Number", -1))
            : nullptr;
    if (number != nullptr && number->Binding() != nullptr) {
        shown = number->Binding()->GetPatch();
    }
    if (!storeTo && shown.IsValid()) {
        return shown;
    }
    CBankMenu menu;
    // Starts as the shown patch and is filled in by TrackBankMenu; it is used only when that call
    // returns something other than 0.
    Patch target = shown;
    const QFont font = m_window.font();
    if (TrackBankMenu(menu, device.GetBankNames(), shown, device.GetPerformanceBanks(), false,
                      QCursor::pos(), target, &font) == 0) {
        return std::nullopt;
    }
    return target;
}

void CCalderaCommands::Store(bool storeTo)
{
    const std::optional<Patch> target = StoreTarget(storeTo);
    if (!target) {
        return;
    }
    QMessageBox question(QMessageBox::Question, QString::fromUtf8(kStoreTitle),
                         QString::fromStdString(m_performance->StoreQuestion(*target)),
                         QMessageBox::Yes | QMessageBox::No, &m_window);
    if (question.exec() != QMessageBox::Yes) {
        return;
    }
    // The title is read after the question has been answered, so it matches the panel at the
    // moment of storing.
    m_performance->Store(*target, PerformanceTitle());
}

void CCalderaCommands::InitializePerformance()
{
    if (!IsConnected() || !m_window.Changes().MayDiscard()) {
        return;
    }
    // The neutral performance is only queued here; the cursor shows the command was taken.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_performance->Initialize();
    // Qt stacks override cursors, so each one set needs its restore; an early return between the
    // two would leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    m_window.Changes().MarkUnchanged();
}

void CCalderaCommands::CopySysexMessage()
{
    const std::string text =
        CPerformanceCommands::SysexMessageClipText(m_window.StatusText(1).toStdString());
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

// First step of a chain: the captured performance arrives in OnPerformanceBackup, which queues
// RunVoiceCopier, and the choice made there starts or cancels the copy.
void CCalderaCommands::CopyVoiceToPerformance()
{
    if (IsConnected()) {
        m_performance->CaptureVoiceBackup();
    }
}

void CCalderaCommands::OnPerformanceBackup(const std::string &text)
{
    // The musician may still paste the performance elsewhere; the restore does not read it back.
    QApplication::clipboard()->setText(QString::fromStdString(text));
    // This runs inside the dispatch of a received message: the dialog gets its own turn.
    QMetaObject::invokeMethod(this, &CCalderaCommands::RunVoiceCopier, Qt::QueuedConnection);
}

void CCalderaCommands::RunVoiceCopier()
{
    // Returns nothing, so the state is queried afterwards; if voice mode was not reached, no
    // dialog opens.
    m_performance->EnterVoiceMode();
    if (!m_performance->InVoiceMode()) {
        return;
    }
    CMotifES &device = m_window.Device();
    BankVector voiceBanks;
    voiceBanks.Load(device.GetValueLists(), kVoiceCopierBanksList, device.GetBankNameMap(),
                    device.GetDataFolder());
    CImportVoiceDlg dialog(1, device, voiceBanks, &m_window.ColorTable(), &m_window);
    // Points to a local object, so it is valid only while exec() runs and is cleared straight
    // after.
    m_voiceCopier = &dialog;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_voiceCopier = nullptr;
    if (accepted) {
        // Once voice mode has been entered, one of these two calls must follow, or the copy begun
        // by CaptureVoiceBackup would stay open.
        m_performance->StartVoiceCopy(dialog.Settings());
    } else {
        m_performance->CancelVoiceCopy();
    }
}

void CCalderaCommands::ShowSystemSettings()
{
    // The page borrows the selection panel's services, so it cannot be built without that panel.
    if (m_window.SelectionPanel() == nullptr) {
        return;
    }
    ItemInfo opener;
    opener.section = kSystemSection;
    opener.columnWidth = kSystemColumnWidth;
    CPanelDlg page(&m_window, m_window.SelectionPanel()->Services());
    page.setModal(true);
    if (!page.Open(opener, -1, "")) {
        return;
    }
    // Set for the duration of exec() only, because the page lives on this method's stack.
    m_systemPage = &page;
    page.exec();
    m_systemPage = nullptr;
}

void CCalderaCommands::Stop()
{
    m_watchdogTimer.stop();
    m_performance->CancelPending();
}

IProgressWindow &CCalderaCommands::GetProgressWindow()
{
    return *m_progress;
}

void CCalderaCommands::OnCommandFinished(PendingOperation operation, CommandOutcome outcome,
                                         const std::string &text)
{
    // A store or save that failed keeps the changed mark, so the user is still asked before the
    // edits are discarded.
    if (outcome == CommandOutcome::Done &&
        (operation == PendingOperation::Store || operation == PendingOperation::SaveToFile)) {
        m_window.Changes().MarkUnchanged();
    }
    // An empty text ends the operation without a box, after the changed mark has been dealt with.
    if (text.empty()) {
        return;
    }
    // Shown without a nested event loop: this runs inside the dispatch of a received message.
    delete m_outcomeBox.data();
    auto *box =
        new QMessageBox(IsFailure(outcome) ? QMessageBox::Warning : QMessageBox::Information,
                        QString::fromStdString(CPerformanceCommands::OutcomeTitle(operation)),
                        QString::fromStdString(text), QMessageBox::Ok, &m_window);
    // The box deletes itself when closed, so m_outcomeBox must be a pointer that turns null by
    // itself; the delete above would otherwise hit a box that is already gone.
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_outcomeBox = box;
    box->open();
}

// One copied part enables Paste and Swap for all parts, since it can go to any of them, while an
// effect block enables just its own Paste entry. Nothing here disables them again.
void CCalderaCommands::OnClipFilled(ClipBlock block)
{
    switch (block) {
    case ClipBlock::Part:
        for (int part = 0; part < CCalderaDlg::kPartStripCount; ++part) {
            Action(CCalderaDlg::kPastePart1 + part)->setEnabled(true);
            Action(CCalderaDlg::kSwapPart1 + part)->setEnabled(true);
        }
        break;
    case ClipBlock::Reverb:
        Action(CCalderaDlg::kPasteReverb)->setEnabled(true);
        break;
    case ClipBlock::Chorus:
        Action(CCalderaDlg::kPasteChorus)->setEnabled(true);
        break;
    case ClipBlock::MasterEffect:
        Action(CCalderaDlg::kPasteMasterEffect)->setEnabled(true);
        break;
    }
}

// Other commands ------------------------------------------------------------------------------

void CCalderaCommands::ShowColors()
{
    CColorsDlg dialog(m_window.ColorTable(), &m_window);
    // The dialog is given the window's own colour table, and the panels are repainted once it has
    // been accepted.
    if (dialog.exec() == QDialog::Accepted) {
        m_window.RepaintAll();
    }
}

QString CCalderaCommands::ManualPath() const
{
    // An empty program folder stands for the folder of the executable.
    return Manual::Find(m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                  : m_programFolder);
}

void CCalderaCommands::OpenManual()
{
    const QString path = ManualPath();
    // The file is tested first, so the opener is not called for a path that does not exist; both
    // failures end in the same message.
    if (!QFileInfo::exists(path) || !m_openManual(QUrl::fromLocalFile(path))) {
        QMessageBox::warning(&m_window, QString::fromUtf8(CCalderaApp::kTitle),
                             QStringLiteral("The manual %1 could not be opened. Open it with a "
                                            "PDF viewer.")
                                 .arg(QDir::toNativeSeparators(path)));
    }
}
