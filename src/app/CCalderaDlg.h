#pragma once

#include "app/CCalderaCommands.h"
#include "app/CChangesGuard.h"
#include "app/CPartsArea.h"
#include "app/CWindowKeys.h"
#include "binding/EditorPanels.h"
#include "device/BankVector.h"
#include "device/CColorTable.h"
#include "device/IMidiAppWnd.h"
#include "platform/CQtTimerService.h"

#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CMidiTabCtrl;
class CMotifES;
class CZoomMenu;
class CPanel;
class CPanelDlg;
class IMidiService;
class IResources;
class ISettingsStore;
class IUiDispatcher;
class QAction;
class QEventLoop;
class QLabel;
class QMessageBox;
class QPushButton;
class QWidget;

/// The performance editor: the program's only top-level window. It owns the device (a CMotifES)
/// and shows the performance in the instrument's edit buffer as the selection, common and
/// part panels, with a page tab strip for the part columns, six command buttons, a menu bar and
/// a two-part status bar. It is the device's listener (IMidiAppWnd).
///
/// Layout numbers are template pixels (96 dpi) taken from the editor's dialog layout in dialog
/// units; they are scaled to the screen like the panels.
///
/// Enter and Escape never close the window; the close box and Performance > Exit do. The colour
/// table is loaded from the settings before the window is shown (Start) and saved when it closes.
class CCalderaDlg : public QMainWindow, public IMidiAppWnd
{
    Q_OBJECT

  public:
    /// Timer ids and periods of the window.
    static constexpr int kConnectTimerId = 111;
    static constexpr int kConnectDelayMs = 200;
    static constexpr int kWatchdogTimerId = 180;
    static constexpr int kWatchdogMs = 2000;

    /// Menu command ids (also the data of the menu actions).
    enum Command
    {
        kLoadFromFile = 32824,
        kSaveToFile = 32825,
        kReceiveFromSynth = 32771,
        kStore = 32896,
        kStoreTo = 32897,
        kExit = 57665,
        kInitializePerformance = 32803,
        kCopyVoiceToPerformance = 32794,
        kCopyPart1 = 32831,
        kCopyMasterEffect = 32838,
        kCopyReverb = 32839,
        kCopyChorus = 32840,
        kPastePart1 = 32889,
        kPasteMasterEffect = 32850,
        kPasteReverb = 32851,
        kPasteChorus = 32852,
        kSwapPart1 = 32885,
        kCopySysexMessage = 32827,
        kSystemSettings = 32870,
        kReadVoiceBanks = 32863,
        kReadPerformanceBanks = 32859,
        kDefinePlgBoards = 32865,
        kMidiSetup = 32776,
        kColors = 32855,
        kManual = 32871,
        kAbout = 32772,
        kUndo = 57643,
        kRedo = 57644,
        kRememberA = 33001,
        kCompareAB = 33002,
        kDifferences = 33003,
        kEditFileOffline = 33004,
        kEndOfflineEditing = 33005,
    };

    /// Button control ids.
    enum Button
    {
        kInitButton = 1019,
        kOpenButton = 1021,
        kSaveButton = 1022,
        kReceiveButton = 1017,
        kStoreButton = 1020,
        kStoreToButton = 1008,
    };

    static constexpr int kPartStripCount = CPartsArea::kPartStripCount;
    static constexpr int kPlgStripCount = CPartsArea::kPlgStripCount;

    struct Options
    {
        /// Show the start-up picture while the window is built.
        bool showSplash = true;
        /// Where "manual.pdf" is looked for ("" = the program folder).
        QString programFolder;
        /// How the send queue waits between messages (empty = really; tests pass none).
        std::function<void(std::chrono::milliseconds)> sleeper;
        /// Timers of the device's answer watch (not owned; null = the window's own Qt timers).
        ITimerService *deviceTimers = nullptr;
    };

    /// Builds the device on the given services (all must outlive the window) and, when asked, the
    /// start-up picture. deviceFolder is where the device keeps its files ("" for none).
    CCalderaDlg(IMidiService &service, IUiDispatcher &dispatcher, ISettingsStore &settings,
                const IResources &resources, const std::string &deviceFolder,
                const Options &options);
    ~CCalderaDlg() override;
    CCalderaDlg(const CCalderaDlg &) = delete;
    CCalderaDlg &operator=(const CCalderaDlg &) = delete;

    /// Loads the colour scheme, builds the window's contents and shows it (does not block).
    void Start();
    /// Start, then runs until the window has closed.
    void Run();
    /// Closes the window without the discard question (the program is being stopped).
    void CloseWithoutQuestion();

    // IMidiAppWnd ------------------------------------------------------------------------------
    // The receive command answers what the device reports.
    void OnReceive(const CMidiBuffer &buffer) override;
    void OnConnected() override { m_commands->OnConnected(); }
    void OnModified() override;
    void SetStatusText(const std::string &text, int part) override;
    void OnPatchSelected(int address) override { m_commands->OnPatchSelected(address); }
    void OnParameterSent(int address) override;
    bool MayReplacePerformance() override { return m_changes->MayDiscard(); }
    void OnDumpFinished() override { m_commands->OnDumpFinished(); }

    // Operations the commands use -------------------------------------------------------------

    /// Asks for the performance edit buffer and arms the Performance-mode watchdog when
    /// connected, otherwise looks for the instrument; the receive command.
    void ReceiveWithWatchdog() { m_commands->ReceiveWithWatchdog(); }
    /// Stops the watchdog and asks for the performance edit buffer without re-arming it.
    void RequestPerformance() { m_commands->RequestPerformance(); }
    /// Repaints the window and every panel in the colours of the table.
    void RepaintAll();
    /// Zooms the window, its panels, open page dialogs and the program's other windows to
    /// percent (one of the zoom steps; any other number means 100) and remembers it as "Zoom".
    void SetZoomPercent(int percent);
    int ZoomPercent() const { return m_zoomPercent; }
    CZoomMenu *ZoomMenu() const { return m_zoomMenu; }
    /// Shows page index of the part strips (tab strip, parts caption, every strip).
    void SelectPage(int index) { m_parts->SelectPage(index); }
    int CurrentPage() const { return m_parts ? m_parts->CurrentPage() : -1; }
    int PageCount() const { return m_parts ? m_parts->PageCount() : 0; }
    /// Which part strip (0..3) and which control in it hold the keyboard focus; -1, -1 for none.
    std::pair<int, int> FocusPosition() const
    {
        return m_keys ? m_keys->FocusPosition() : std::pair<int, int>(-1, -1);
    }
    /// Takes the PLG board names and voice banks of the three slots into the PLG strips.
    void RefreshPlgStrips() { m_parts->RefreshPlgStrips(); }

    // Parts, for the commands and the tests ----------------------------------------------------

    CMotifES &Device() { return *m_device; }
    ISettingsStore &Settings() { return m_settings; }
    CColorTable &ColorTable() { return m_colors; }
    CPanel *SelectionPanel() const { return m_selection.get(); }
    CPanel *CommonPanel() const { return m_common.get(); }
    CPanel *PartsTitlePanel() const { return m_parts ? m_parts->PartsTitle() : nullptr; }
    CPanel *HeaderRow() const { return m_parts ? m_parts->Header() : nullptr; }
    CPanel *PartStrip(int index) const { return m_parts ? m_parts->PartStrip(index) : nullptr; }
    CPanel *PlgStrip(int index) const { return m_parts ? m_parts->PlgStrip(index) : nullptr; }
    CMidiTabCtrl *PageTabs() const { return m_parts ? m_parts->PageTabs() : nullptr; }
    QPushButton *CommandButton(int id) const;
    /// The menu action of a command id, or null.
    QAction *Action(int id) const { return m_commands->Action(id); }
    QString StatusText(int part) const;
    bool IsWatchdogArmed() const { return m_commands->IsWatchdogArmed(); }
    CCalderaCommands &Commands() { return *m_commands; }
    /// The note shown while no MIDI ports are chosen, while it is open; null otherwise.
    QMessageBox *FirstRunNote() const { return m_firstRunNote.data(); }
    /// The edits' guard: the title mark and the discard question.
    CChangesGuard &Changes() { return *m_changes; }
    /// Shows the performance now on screen in the title, with the mark when it has edits.
    void UpdateTitle();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    class CWorkspace;

    void Initialise();
    void CreateStatusBar();
    void CreateButtons();
    void CreatePanels();
    void FitWindow();
    QWidget *MakePlaceholder(int dluX, int dluY);
    void SaveColors();
    /// The remembered zoom, or on a first start the one that suits the screen.
    int StartZoomPercent() const;
    /// Places and sizes everything at percent without remembering it.
    void ApplyZoom(int percent);
    void PlaceButtons();
    /// The panels whose controls can have sent a parameter change: selection, common, the
    /// strips and the open page dialogs.
    std::vector<const CPanel *> EditPanels() const;
    /// The open page dialogs (children of the window).
    std::vector<CPanelDlg *> PageDialogs() const;
    /// Opens the ports; with none chosen yet, says so and offers the MIDI setup.
    void Connect();
    void ShowFirstRunNote();
    /// Widget pixels for template pixels.
    int Px(double templatePixels) const;

    Options m_options;
    ISettingsStore &m_settings; // not owned
    CColorTable m_colors;
    CQtTimerService m_deviceTimers; // goes after the device that uses it (member order)
    std::unique_ptr<CMotifES> m_device;
    std::unique_ptr<CChangesGuard> m_changes;
    // The commands and the keyboard table go before the device they use (member order; the
    // keyboard table first of all, see the destructor).
    std::unique_ptr<CCalderaCommands> m_commands;
    std::unique_ptr<CWindowKeys> m_keys;
    BankVector m_voiceBanks;
    double m_scale = 1.0;       // m_screenScale times the zoom
    double m_screenScale = 1.0; // the screen's logical dots per inch over 96, at least 1
    int m_zoomPercent = 100;
    QFont m_appFont; // the program's font at 100 %
    bool m_appFontZoomed = false;
    bool m_started = false;
    bool m_colorsSaved = false;
    bool m_askOnClose = true;

    CWorkspace *m_workspace = nullptr; // owned through Qt
    QLabel *m_statusParts[2] = {nullptr, nullptr};
    CZoomMenu *m_zoomMenu = nullptr; // owned through Qt
    std::array<QPushButton *, 6> m_buttons{};
    QWidget *m_selectionPlace = nullptr;
    QWidget *m_commonPlace = nullptr;
    QWidget *m_partsPlace = nullptr;

    std::unique_ptr<CPanel> m_selection;
    std::unique_ptr<CPanel> m_common;
    std::unique_ptr<CPartsArea> m_parts;

    QTimer m_connectTimer;
    QPointer<QWidget> m_splash;
    QPointer<QMessageBox> m_firstRunNote;
    QEventLoop *m_runLoop = nullptr; // while Run waits
};
