/*
 * Builds and runs the main window: a fixed-size workspace with three panel areas, six command
 * buttons, menus and a two-part status bar, around the instrument's device object. The constructor
 * creates the device, the unsaved-changes guard and the commands; Start then loads the colours,
 * lays everything out and shows the window, and a timer opens the MIDI ports afterwards. Device
 * callbacks for received, sent and modified data flow back here into the title and the status bar.
 * All sizes derive from one scale, the screen's factor times the zoom, so a zoom change recomputes
 * the whole layout. Closing first asks about unsaved changes, then stops the pending work and ends
 * the loop in Run.
 */
#include "app/CCalderaDlg.h"

#include "app/AppArt.h"
#include "app/CCalderaApp.h"
#include "app/CCalderaCommands.h"
#include "app/CPartsArea.h"
#include "app/CSetupCommands.h"
#include "app/CWindowKeys.h"
#include "app/CZoomMenu.h"
#include "app/DialogUnits.h"
#include "app/EditWords.h"
#include "app/ZoomSteps.h"
#include "device/CMotifES.h"
#include "device/ISettingsStore.h"
#include "midi/CMidiBuffer.h"
#include "panels/CMidiTabCtrl.h"
#include "panels/CPanel.h"
#include "panels/CPanelDlg.h"
#include "panels/IMidiWnd.h"
#include "panels/IPatchBanks.h"
#include "panels/PanelColors.h"
#include "sim/CVirtualMotifESService.h"
#include "widgets/CSplashDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

/// The application's palette before the panels' colours first applied to it: the desktop's.
const QPalette &SystemPalette()
{
    // Captured on the first call. RepaintAll passes the result as an argument to the call that
    // sets the new palette, so the copy is taken before the first change; a later first call would
    // freeze already recoloured values.
    static const QPalette palette = QApplication::palette();
    return palette;
}

// Dialog layout, dialog units.
constexpr int kSelectionPlace[2] = {9, 10};
constexpr int kCommonPlace[2] = {180, 10};
constexpr int kPartsPlace[2] = {9, 116};
// One dialog unit smaller each way than the pitch of the table below: columns are 52 apart (11,
// 63, 115) and rows 16 apart (67, 83), which leaves a gap of 1.
constexpr int kButtonSize[2] = {51, 15};

// One row of the button table, with its place in dialog units so that it can be converted again at
// every zoom.
struct ButtonPlace
{
    int id;
    const char *text;
    int x;
    int y;
    int command; ///< the command the button runs
};
// CreateButtons and PlaceButtons both pair entry i with m_buttons[i], so the table must have an
// entry for every element of that array.
constexpr ButtonPlace kButtons[6] = {
    {CCalderaDlg::kInitButton, "Init", 11, 67, CCalderaDlg::kInitializePerformance},
    {CCalderaDlg::kOpenButton, "Open", 63, 67, CCalderaDlg::kLoadFromFile},
    {CCalderaDlg::kSaveButton, "Save", 115, 67, CCalderaDlg::kSaveToFile},
    {CCalderaDlg::kReceiveButton, "Receive", 11, 83, CCalderaDlg::kReceiveFromSynth},
    {CCalderaDlg::kStoreButton, "Store", 63, 83, CCalderaDlg::kStore},
    {CCalderaDlg::kStoreToButton, "Store to", 115, 83, CCalderaDlg::kStoreTo},
};

// In template pixels, like kMargin; Px turns it into screen pixels at the current zoom.
constexpr int kStatusPart0Width = 150;
// The window's size at 100 % on a 96-dpi screen, for the first start's choice of zoom.
constexpr int kWindowSize[2] = {714, 490};
constexpr const char *kZoomKey = "Zoom";
constexpr int kMargin = 14;

constexpr const char *kUserVoiceBanksList = "VOICES_USER_ALL";
constexpr int kEditorTemplate = 181;

} // namespace

/// The client area: filled with the "Workspace" colour.
class CCalderaDlg::CWorkspace : public QWidget
{
  public:
    CWorkspace(QWidget *parent, const CColorTable &colors) : QWidget(parent), m_colors(colors) {}

  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is looked up at every paint, so an update() after a colour change is enough
        // to show the new one.
        painter.fillRect(rect(), PanelColors(&m_colors).Role(ColorRole::Workspace));
    }

  private:
    const CColorTable &m_colors; // not owned
};

// Sets up what works without widgets; the workspace, panels and buttons come later in Initialise.
// Several lambdas here capture this, so the window must stay alive as long as the device, the
// timer and the colour table can call them.
CCalderaDlg::CCalderaDlg(IMidiService &service, IUiDispatcher &dispatcher, ISettingsStore &settings,
                         const IResources &resources, const std::string &deviceFolder,
                         const Options &options)
    : m_options(options), m_settings(settings)
{
    m_device = std::make_unique<CMotifES>(
        service, dispatcher, settings, resources, deviceFolder,
        [this](const MidiErrorBox &box) {
            // exec() runs its own event loop and returns only when the box is dismissed, so the
            // device code that reported the error waits here while timers and other events
            // continue.
            QMessageBox message(box.warningIcon ? QMessageBox::Warning : QMessageBox::NoIcon,
                                QString::fromStdString(box.caption),
                                QString::fromStdString(box.text), QMessageBox::Ok, this);
            message.exec();
        },
        m_options.sleeper);
    m_device->SetAppWnd(this);
    m_changes = std::make_unique<CChangesGuard>(*this, *m_device, settings);
    // Timers handed in through the options take precedence; otherwise the window's own are used.
    // The destructor detaches either kind.
    m_device->SetTimerService(m_options.deviceTimers != nullptr ? m_options.deviceTimers
                                                                : &m_deviceTimers);
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(kConnectDelayMs);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        m_connectTimer.stop();
        Connect();
    });
    m_commands = std::make_unique<CCalderaCommands>(*this, m_options.programFolder);
    // RepaintAll returns at once while there is no workspace, so a notification that arrives
    // before Initialise does no harm.
    m_colors.AddObserver([this] { RepaintAll(); });

    if (m_options.showSplash) {
        auto *splash = new CSplashDlg(AppArt::SplashPixmap(
            QString::fromUtf8(CCalderaApp::kTitle), QString::fromUtf8(CCalderaApp::kVersion)));
        splash->show();
        m_splash = splash;
    }
}

CCalderaDlg::~CCalderaDlg()
{
    // The font belongs to the application, not to this window, so it is put back for whatever runs
    // afterwards. The flag also guards against a window that was never started, whose m_appFont
    // was not yet read.
    if (m_appFontZoomed) {
        QApplication::setFont(m_appFont);
    }
    QApplication::setPalette(SystemPalette());
    m_keys.reset();
    m_connectTimer.stop();
    m_commands->StopWatchdog();
    if (m_splash) {
        m_splash->close();
    }
    // The device is detached from the window and its timers before its ports close, so that
    // closing cannot call back into a window being destroyed.
    m_device->SetAppWnd(nullptr);
    m_device->SetTimerService(nullptr);
    m_device->ClosePorts();
    // The panels go before the device they are attached to (member order), the device's ports
    // are closed above.
}

// Start-up -------------------------------------------------------------------------------------

void CCalderaDlg::Start()
{
    if (m_started) {
        return;
    }
    // Colours come before Initialise, whose panels and first repaint read them.
    m_colors.Load(m_settings);
    Initialise();
    m_started = true;
    show();
    // Editing starts in part 1 rather than on a command button.
    m_keys->MoveFocusToStrip(0);
    if (m_splash) {
        m_splash->raise();
    }
}

void CCalderaDlg::Run()
{
    Start();
    // If the window was closed during Start, closeEvent found no loop to quit, and entering one
    // now would leave Run waiting for a close that has already happened.
    if (!isVisible()) {
        return;
    }
    QEventLoop loop;
    // closeEvent ends the loop through this pointer. The loop lives on the stack, so the pointer
    // is cleared as soon as exec() returns.
    m_runLoop = &loop;
    loop.exec();
    m_runLoop = nullptr;
}

// The order matters: the scale must be known before Px places anything, the templates must be
// loaded before the panels are built from them, and the buttons and panels must exist before
// ApplyZoom measures them.
void CCalderaDlg::Initialise()
{
    const QString title = QString::fromUtf8(CCalderaApp::kTitle);
    setWindowIcon(AppArt::ApplicationIcon());
    setWindowTitle(title);
    // Never below 1: a 120-dpi screen gives 1.25, while a 72-dpi screen gives 1 rather than 0.75.
    // Without a screen, 96 dpi is assumed.
    m_screenScale =
        std::max(1.0, (screen() != nullptr ? screen()->logicalDotsPerInchY() : 96.0) / 96.0);
    // The unzoomed font is kept as the base of every later zoom, so that repeated changes do not
    // multiply.
    m_appFont = QApplication::font();
    m_zoomPercent = StartZoomPercent();
    // For example, a screen factor of 1.25 at 150 % zoom gives 1.25 * 1.5 = 1.875.
    m_scale = m_screenScale * m_zoomPercent / 100.0;

    m_voiceBanks.Load(m_device->GetValueLists(), kUserVoiceBanksList, m_device->GetBankNameMap(),
                      m_device->GetDataFolder());
    m_device->AddTemplateResource(kEditorTemplate);

    m_workspace = new CWorkspace(this, m_colors);
    setCentralWidget(m_workspace);

    m_commands->FillMenuBar(*menuBar());
    m_zoomMenu = new CZoomMenu(*this, [this](int percent) { SetZoomPercent(percent); });
    m_zoomMenu->AddTo(*menuBar());
    CreateStatusBar();
    SetStatusText("Not connected", 0);
    CreateButtons();
    CreatePanels();
    // CreateButtons sets no geometry; this call places the buttons, sets the fonts and fits the
    // window.
    ApplyZoom(m_zoomPercent);
    RepaintAll();

    m_keys = std::make_unique<CWindowKeys>(*this, *m_commands);
    // Started last, so that connecting happens from the event loop with all the widgets in place;
    // until then the status bar says "Not connected".
    m_connectTimer.start();
}

// Makes a hidden 1 x 1 widget that only marks a panel's top left corner. FitWindow leaves these
// markers out of its measurement.
QWidget *CCalderaDlg::MakePlaceholder(int dluX, int dluY)
{
    auto *place = new QWidget(m_workspace);
    place->setGeometry(Px(DluX(dluX)), Px(DluY(dluY)), 1, 1);
    place->hide();
    return place;
}

int CCalderaDlg::Px(double templatePixels) const
{
    // Rounds to the nearest pixel: 14 template pixels at scale 1.875 are 26.25, so 26.
    return static_cast<int>(std::lround(templatePixels * m_scale));
}

void CCalderaDlg::CreateStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setSizeGripEnabled(false);
    for (int part = 0; part < 2; ++part) {
        auto *label = new QLabel(bar);
        label->setContentsMargins(4, 0, 4, 0);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_statusParts[part] = label;
    }
    // Part 0 is at least as wide as the short state texts need (set with the zoom) and grows
    // for a text that names the ports waited for; part 1 takes what is left.
    bar->addWidget(m_statusParts[0]);
    bar->addWidget(m_statusParts[1], 1);
}

void CCalderaDlg::CreateButtons()
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const ButtonPlace &place = kButtons[i];
        auto *button = new QPushButton(QString::fromUtf8(place.text), m_workspace);
        // CommandButton finds the button again by this property.
        button->setProperty("controlId", place.id);
        // Reachable with Tab but not focused by a click, so a click leaves the keyboard focus
        // where the user was editing.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(false);
        m_commands->BindButton(*button, place.command);
        m_buttons[i] = button;
    }
}

void CCalderaDlg::PlaceButtons()
{
    // Positions are computed from the table's dialog units and not from the current geometry, so
    // rounding errors do not add up over several zoom changes.
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const ButtonPlace &place = kButtons[i];
        QPushButton *button = m_buttons[i];
        button->setIconSize(QSize(Px(14), Px(14)));
        button->setGeometry(Px(DluX(place.x)), Px(DluY(place.y)), Px(DluX(kButtonSize[0])),
                            Px(DluY(kButtonSize[1])));
    }
}

void CCalderaDlg::CreatePanels()
{
    // The panels work on the window's device, templates and colours through plain pointers, so
    // those must outlive the panels. The device serves both as the device and as the sink.
    PanelServices services;
    services.device = m_device.get();
    services.sink = m_device.get();
    services.document = &m_device->GetTemplates();
    services.valueLists = &m_device->GetValueLists();
    services.colors = &m_colors;
    services.sendHex = [this](const std::string &text) { m_device->SendHex(text); };

    m_selectionPlace = MakePlaceholder(kSelectionPlace[0], kSelectionPlace[1]);
    m_commonPlace = MakePlaceholder(kCommonPlace[0], kCommonPlace[1]);
    m_partsPlace = MakePlaceholder(kPartsPlace[0], kPartsPlace[1]);

    // Selection: performance number, category and name.
    m_selection = std::make_unique<CPanel>(services);
    m_selection->SetZoom(m_zoomPercent / 100.0);
    m_selection->InitAt(m_workspace, m_selectionPlace, 2, 86);
    m_selection->BuildByName(EditorPanelAt(PanelPlace::Selection).section, -1, "");
    if (IMidiWnd *number = m_selection->FindControl("Number", -1)) {
        // The banks can be set only if the control built from the template also implements
        // IPatchBanks; any other kind is just repainted.
        if (auto *banks = dynamic_cast<IPatchBanks *>(number)) {
            banks->SetBanks(&m_device->GetPerformanceBanks());
        }
        number->GetWindow()->update();
    }

    m_common = std::make_unique<CPanel>(services);
    m_common->SetZoom(m_zoomPercent / 100.0);
    m_common->InitAt(m_workspace, m_commonPlace, 7, 100);
    m_common->BuildByName(EditorPanelAt(PanelPlace::Common).section, -1, "");

    // The parts area takes two factors: the full scale with the screen's share, and the zoom
    // alone, which is what the other panels get.
    m_parts = std::make_unique<CPartsArea>(*m_device, m_colors, m_scale, m_zoomPercent / 100.0);
    m_parts->Build(m_workspace, m_partsPlace, services);
}

// Sizes the workspace around its direct children and locks the window to the result. It must run
// after everything has been placed, which is why ApplyZoom calls it near its end.
void CCalderaDlg::FitWindow()
{
    QRect used;
    for (QObject *child : m_workspace->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget == nullptr || widget == m_selectionPlace || widget == m_commonPlace ||
            widget == m_partsPlace) {
            continue;
        }
        // Uniting with the initial null rectangle yields the first child's geometry unchanged.
        used = used.united(widget->geometry());
    }
    const int margin = Px(kMargin);
    // QRect::right() and bottom() are the last pixels inside, hence the + 1: a right edge of 699
    // with a margin of 14 needs a width of 714. The second values are minimum sizes for when the
    // children take less room.
    const QSize size(std::max(used.right() + 1 + margin, Px(DluX(475))),
                     std::max(used.bottom() + 1 + margin, Px(DluY(303)) - Px(40)));
    m_workspace->setFixedSize(size);
    // The limits of the previous setFixedSize are lifted first; otherwise the window could not
    // take its new size. The layout is then recalculated so that sizeHint() reflects the new
    // workspace.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (layout() != nullptr) {
        layout()->invalidate();
        layout()->activate();
    }
    adjustSize();
    setFixedSize(sizeHint());
}

// Zoom -------------------------------------------------------------------------------------------

int CCalderaDlg::StartZoomPercent() const
{
    // 0 stands for no stored choice; a stored zoom goes through ValidZoomPercent before it is
    // used.
    const int stored = m_settings.GetInt("", kZoomKey, 0);
    if (stored != 0) {
        return ValidZoomPercent(stored);
    }
    const QRect available = screen() != nullptr ? screen()->availableGeometry() : QRect();
    // The 96-dpi size is first converted to this screen: at factor 1.25, 714 x 490 becomes 892.5 x
    // 612.5, rounded to 893 x 613, and that is compared with the available area.
    return FirstStartZoomPercent(available.width(), available.height(),
                                 static_cast<int>(std::lround(kWindowSize[0] * m_screenScale)),
                                 static_cast<int>(std::lround(kWindowSize[1] * m_screenScale)));
}

void CCalderaDlg::SetZoomPercent(int percent)
{
    percent = ValidZoomPercent(percent);
    m_settings.WriteInt("", kZoomKey, percent);
    // Before Initialise there is nothing to resize. The choice is not lost, since StartZoomPercent
    // reads the setting just written.
    if (m_workspace == nullptr) {
        m_zoomPercent = percent;
        return;
    }
    ApplyZoom(percent);
}

// Applies one zoom to the fonts, buttons, panels and open page dialogs. m_scale is updated first
// because Px uses it everywhere below.
void CCalderaDlg::ApplyZoom(int percent)
{
    m_zoomPercent = percent;
    const double zoom = percent / 100.0;
    m_scale = m_screenScale * zoom;

    // Menus, message boxes and the program's other dialogs follow the program's font.
    if (percent != kDefaultZoomPercent || m_appFontZoomed) {
        // Always starts from the original font, so 10 points become 15 at 150 % and exactly 10
        // again at 100 %. The flag lets that return to 100 % through once; a program that was
        // never zoomed keeps its font untouched.
        QFont font = m_appFont;
        // Qt reports a point size of -1 for a font defined in pixels; such a font is scaled by its
        // pixel size instead.
        if (font.pointSizeF() > 0) {
            font.setPointSizeF(m_appFont.pointSizeF() * zoom);
        } else if (font.pixelSize() > 0) {
            font.setPixelSize(static_cast<int>(std::lround(m_appFont.pixelSize() * zoom)));
        }
        QApplication::setFont(font);
        m_appFontZoomed = percent != kDefaultZoomPercent;
    }
    m_workspace->setFont(PanelFont(false, zoom));
    for (QLabel *label : m_statusParts) {
        label->setFont(PanelFont(false, zoom));
    }
    m_statusParts[0]->setMinimumWidth(Px(kStatusPart0Width));
    PlaceButtons();
    if (m_selection) {
        m_selection->SetZoom(zoom);
    }
    if (m_common) {
        m_common->SetZoom(zoom);
    }
    if (m_parts) {
        m_parts->SetZoom(m_scale, zoom);
    }
    for (CPanelDlg *page : PageDialogs()) {
        page->SetZoom(zoom);
    }
    FitWindow();
    if (m_zoomMenu != nullptr) {
        m_zoomMenu->SetCurrent(percent);
    }
}

// Painting and colours -------------------------------------------------------------------------

void CCalderaDlg::RepaintAll()
{
    if (m_workspace == nullptr) {
        return;
    }
    // Both the style sheet and the palette are rebuilt from the colour table. The palette starts
    // from the desktop's each time, not from the last result, so successive colour changes do not
    // build on each other.
    m_workspace->setStyleSheet(AppArt::ButtonStyleSheet(PanelColors(&m_colors)));
    // Menus, status bar and the other windows follow dark panels.
    QApplication::setPalette(AppArt::WindowPalette(PanelColors(&m_colors), SystemPalette()));
    if (m_parts) {
        m_parts->ApplyColors();
    }
    m_workspace->update();
    // findChildren is recursive, so controls nested inside the panels are repainted too.
    for (QWidget *child : m_workspace->findChildren<QWidget *>()) {
        child->update();
    }
}

QPushButton *CCalderaDlg::CommandButton(int id) const
{
    // Gives null for an unknown id, and skips array places that hold no button yet.
    for (QPushButton *button : m_buttons) {
        if (button != nullptr && button->property("controlId").toInt() == id) {
            return button;
        }
    }
    return nullptr;
}

QString CCalderaDlg::StatusText(int part) const
{
    return part >= 0 && part < 2 && m_statusParts[part] != nullptr ? m_statusParts[part]->text()
                                                                   : QString();
}

// IMidiAppWnd ------------------------------------------------------------------------------------

void CCalderaDlg::OnModified()
{
    UpdateTitle();
}

namespace {

/// The performance's common block 30 00 xx, which holds its category and name.
bool IsPerformanceCommon(int address)
{
    // The mask drops the lowest byte: 0x300005 becomes 0x300000 and matches, 0x300100 stays
    // different. An address of -1 becomes 0xFFFF00 and does not match.
    return (address & 0xFFFF00) == 0x300000;
}

} // namespace

void CCalderaDlg::OnReceive(const CMidiBuffer &buffer)
{
    // The commands see every message, which lets them stop the watchdog; the title is rebuilt only
    // when the category or name may have changed.
    m_commands->OnReceive(buffer);
    if (IsPerformanceCommon(buffer.Address())) {
        UpdateTitle();
    }
}

void CCalderaDlg::OnParameterSent(int address)
{
    // The user's own edits to the category or name change the title as well, not only data from
    // the instrument.
    if (IsPerformanceCommon(address)) {
        UpdateTitle();
    }
}

void CCalderaDlg::UpdateTitle()
{
    // "<category>:<name>" from the selection panel; shown as "<category> <name>".
    QString shown = QString::fromStdString(m_commands->PerformanceTitle());
    // "Pf:Grand" becomes "Pf Grand". With an empty category, ":Grand" becomes " Grand", and
    // trimming removes the leading blank.
    shown.replace(QLatin1Char(':'), QLatin1Char(' '));
    m_changes->ShowTitle(shown.trimmed());
}

void CCalderaDlg::SetStatusText(const std::string &text, int part)
{
    // Text for an unknown part, or sent before the status bar exists, is dropped. Part 1 is
    // completed with words from the edit panels; part 0 is shown as given.
    if (part >= 0 && part < 2 && m_statusParts[part] != nullptr) {
        m_statusParts[part]->setText(
            QString::fromStdString(part == 1 ? StatusWithEditWords(text, EditPanels()) : text));
    }
}

std::vector<CPanelDlg *> CCalderaDlg::PageDialogs() const
{
    // Page dialogs carry no meta-object of their own, so they are told from other dialogs by type.
    std::vector<CPanelDlg *> pages;
    for (QDialog *dialog : findChildren<QDialog *>()) {
        if (auto *page = dynamic_cast<CPanelDlg *>(dialog)) {
            pages.push_back(page);
        }
    }
    return pages;
}

std::vector<const CPanel *> CCalderaDlg::EditPanels() const
{
    // Gathered anew at each call because page dialogs come and go. The pointers are borrowed and
    // should not be kept.
    std::vector<const CPanel *> panels = {m_selection.get(), m_common.get()};
    for (int i = 0; i < kPartStripCount; ++i) {
        panels.push_back(PartStrip(i));
    }
    for (int j = 0; j < kPlgStripCount; ++j) {
        panels.push_back(PlgStrip(j));
    }
    for (const CPanelDlg *page : PageDialogs()) {
        panels.push_back(&page->Panel());
    }
    return panels;
}

// Closing ---------------------------------------------------------------------------------------

void CCalderaDlg::Connect()
{
    // A failed opening brings up the note only when no ports are remembered; with remembered ports
    // the user has already made a choice.
    if (m_device->Open() || m_device->HasRememberedPorts()) {
        return;
    }
    ShowFirstRunNote();
}

void CCalderaDlg::ShowFirstRunNote()
{
    // Not modal: the window stays usable, and the note goes when the user is done with it.
    auto *note = new QMessageBox(
        QMessageBox::Information, QString::fromUtf8(CCalderaApp::kTitle),
        QStringLiteral("No MIDI ports are chosen yet, so the editor is not connected to an "
                       "instrument."),
        QMessageBox::NoButton, this);
    note->setInformativeText(
        QStringLiteral("Choose the ports your instrument is connected to in the MIDI setup. To "
                       "try the editor without hardware, choose the virtual instrument \"%1\" "
                       "as input and output.")
            .arg(QString::fromUtf8(kVirtualMotifESPortName)));
    QPushButton *setup = note->addButton(QStringLiteral("MIDI Setup..."), QMessageBox::AcceptRole);
    note->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    note->setDefaultButton(setup);
    note->setWindowModality(Qt::NonModal);
    note->setAttribute(Qt::WA_DeleteOnClose);
    connect(setup, &QPushButton::clicked, this, [this] {
        // Deferred to the next turn of the event loop, so the click is fully handled and the note
        // closed before the setup dialog opens. With this window as context, the call is dropped
        // if the window is destroyed first.
        QTimer::singleShot(0, this, [this] { m_commands->Setup().ShowMidiSetup(); });
    });
    m_firstRunNote = note;
    note->show();
}

void CCalderaDlg::SaveColors()
{
    // Writes the colours at most once, even if the window receives several close events.
    if (!m_colorsSaved) {
        m_colorsSaved = true;
        m_colors.Save(m_settings);
    }
}

void CCalderaDlg::CloseWithoutQuestion()
{
    // The question stays off afterwards, so later closes of this window do not ask either.
    m_askOnClose = false;
    close();
}

void CCalderaDlg::closeEvent(QCloseEvent *event)
{
    // A refusal must leave before anything is stopped, so that the window carries on unchanged. A
    // window that was never started closes without asking.
    if (m_started && m_askOnClose && !m_changes->MayDiscard()) {
        event->ignore();
        return;
    }
    event->accept();
    // Keeps a delayed connection attempt from starting after the window has closed.
    m_connectTimer.stop();
    m_commands->Stop();
    if (m_started) {
        SaveColors();
    }
    // Null unless Run is waiting; quitting the loop is what lets Run return.
    if (m_runLoop != nullptr) {
        m_runLoop->quit();
    }
}
