#include "app/CCalderaDlg.h"

#include "app/AppArt.h"
#include "app/CCalderaApp.h"
#include "app/HotKeys.h"
#include "binding/CEditBinding.h"
#include "device/CMotifES.h"
#include "dialogs/CColorsDlg.h"
#include "midi/CMidiBuffer.h"
#include "panels/CMidiCaptionCtrl.h"
#include "panels/CMidiEdit.h"
#include "panels/CMidiPanelCtrl.h"
#include "panels/CMidiTabCtrl.h"
#include "panels/CPanel.h"
#include "panels/IMidiWnd.h"
#include "panels/IPatchBanks.h"
#include "panels/PanelColors.h"
#include "templates/IniSection.h"
#include "widgets/CSplashDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The editor's dialog layout is given in dialog units of its 8-point Tahoma font; these factors
// turn them into 96-dpi pixels.
constexpr double kDluX = 1.5;
constexpr double kDluY = 1.625;

int DluX(int x)
{
    return static_cast<int>(std::lround(x * kDluX));
}
int DluY(int y)
{
    return static_cast<int>(std::lround(y * kDluY));
}

// Dialog layout, dialog units.
constexpr int kSelectionPlace[2] = {9, 10};
constexpr int kCommonPlace[2] = {180, 10};
constexpr int kPartsPlace[2] = {9, 116};
constexpr int kTabStrip[4] = {9, 256, 457, 11};
constexpr int kButtonSize[2] = {51, 15};

struct ButtonPlace
{
    int id;
    const char *text;
    int x;
    int y;
};
constexpr ButtonPlace kButtons[6] = {
    {CCalderaDlg::kInitButton, "Init", 11, 67},
    {CCalderaDlg::kOpenButton, "Open", 63, 67},
    {CCalderaDlg::kSaveButton, "Save", 115, 67},
    {CCalderaDlg::kReceiveButton, "Receive", 11, 83},
    {CCalderaDlg::kStoreButton, "Store", 63, 83},
    {CCalderaDlg::kStoreToButton, "Store to", 115, 83},
};

// Panel layout, template pixels.
constexpr int kLabelColumnWidth = 194; // caption, voice and use box of a strip
constexpr int kStripPitch = 23;
constexpr int kStripColumnWidth = 78;
constexpr int kPartsCaptionHeight = 20;
constexpr int kFrameId = 999;
constexpr int kStatusPart0Width = 150;
constexpr int kMargin = 14;

constexpr int kPerformanceCommonAddress = 0x300000;
constexpr int kPerformanceFooterAddress = 0x0F4F00;
constexpr int kVoiceFooterAddress = 0x0F0F00;
constexpr const char *kPartsTitle = "Performance Parts";
constexpr const char *kUserVoiceBanksList = "VOICES_USER_ALL";
constexpr int kEditorTemplate = 181;

QString ColorName(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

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
        painter.fillRect(rect(), PanelColors(&m_colors).Role(ColorRole::Workspace));
    }

  private:
    const CColorTable &m_colors; // not owned
};

CCalderaDlg::CCalderaDlg(IMidiService &service, IUiDispatcher &dispatcher, ISettingsStore &settings,
                         const IResources &resources, const std::string &deviceFolder,
                         const Options &options)
    : m_options(options), m_settings(settings)
{
    m_device = std::make_unique<CMotifES>(
        service, dispatcher, settings, resources, deviceFolder, [this](const MidiErrorBox &box) {
            QMessageBox message(box.warningIcon ? QMessageBox::Warning : QMessageBox::NoIcon,
                                QString::fromStdString(box.caption),
                                QString::fromStdString(box.text), QMessageBox::Ok, this);
            message.exec();
        });
    m_device->SetAppWnd(this);
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(kConnectDelayMs);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        m_connectTimer.stop();
        m_device->Open();
    });
    m_watchdogTimer.setSingleShot(true);
    m_watchdogTimer.setInterval(kWatchdogMs);
    connect(&m_watchdogTimer, &QTimer::timeout, this, &CCalderaDlg::OnWatchdog);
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
    qApp->removeEventFilter(this);
    m_connectTimer.stop();
    m_watchdogTimer.stop();
    if (m_splash) {
        m_splash->close();
    }
    m_device->SetAppWnd(nullptr);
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
    m_colors.Load(m_settings);
    Initialise();
    m_started = true;
    show();
    // Editing starts in part 1 rather than on a command button.
    MoveFocusToStrip(0);
    if (m_splash) {
        m_splash->raise();
    }
}

void CCalderaDlg::Run()
{
    Start();
    if (!isVisible()) {
        return;
    }
    QEventLoop loop;
    m_runLoop = &loop;
    loop.exec();
    m_runLoop = nullptr;
}

void CCalderaDlg::Initialise()
{
    const QString title = QString::fromUtf8(CCalderaApp::kTitle);
    setWindowIcon(AppArt::ApplicationIcon());
    setWindowTitle(title);
    m_scale = std::max(1.0, (screen() != nullptr ? screen()->logicalDotsPerInchY() : 96.0) / 96.0);

    m_voiceBanks.Load(m_device->GetValueLists(), kUserVoiceBanksList, m_device->GetBankNameMap(),
                      m_device->GetDataFolder());
    m_device->AddTemplateResource(kEditorTemplate);

    m_workspace = new CWorkspace(this, m_colors);
    m_workspace->setFont(PanelFont(false));
    setCentralWidget(m_workspace);

    CreateMenus();
    CreateStatusBar();
    SetStatusText("Not connected", 0);
    CreateButtons();
    CreatePanels();
    FitWindow();
    RepaintAll();

    qApp->installEventFilter(this);
    m_connectTimer.start();
}

QWidget *CCalderaDlg::MakePlaceholder(int dluX, int dluY)
{
    auto *place = new QWidget(m_workspace);
    place->setGeometry(Px(DluX(dluX)), Px(DluY(dluY)), 1, 1);
    place->hide();
    return place;
}

int CCalderaDlg::Px(double templatePixels) const
{
    return static_cast<int>(std::lround(templatePixels * m_scale));
}

QAction *CCalderaDlg::AddCommand(QMenu *menu, int id, const QString &text, bool enabled)
{
    QAction *action = menu->addAction(text);
    action->setData(id);
    action->setEnabled(enabled);
    return action;
}

void CCalderaDlg::CreateMenus()
{
    QMenuBar *bar = menuBar();

    // The key texts after the tab are shown only; the keys work through the keyboard table.
    QMenu *performance = bar->addMenu(QStringLiteral("&Performance"));
    AddCommand(performance, kLoadFromFile, QStringLiteral("L&oad from File...\tCtrl+O"), false);
    AddCommand(performance, kSaveToFile, QStringLiteral("&Save to File...\tCtrl+S"), false);
    performance->addSeparator();
    connect(
        AddCommand(performance, kReceiveFromSynth, QStringLiteral("&Receive from Synth\tF5"), true),
        &QAction::triggered, this, &CCalderaDlg::ReceiveWithWatchdog);
    AddCommand(performance, kStore, QStringLiteral("Store\tF6"), false);
    AddCommand(performance, kStoreTo, QStringLiteral("Store &to..."), false);
    performance->addSeparator();
    connect(AddCommand(performance, kExit, QStringLiteral("E&xit"), true), &QAction::triggered,
            this, &QWidget::close);

    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    AddCommand(edit, kInitializePerformance, QStringLiteral("&Initialize Performance"), false);
    AddCommand(edit, kCopyVoiceToPerformance, QStringLiteral("Copy Voice to Performance..."),
               false);
    edit->addSeparator();
    const auto addBlocks = [this](QMenu *menu, int firstPart, const int effects[3]) {
        for (int part = 0; part < kPartStripCount; ++part) {
            AddCommand(menu, firstPart + part, QStringLiteral("Part %1").arg(part + 1), false);
        }
        if (effects != nullptr) {
            menu->addSeparator();
            AddCommand(menu, effects[0], QStringLiteral("Master Effect"), false);
            AddCommand(menu, effects[1], QStringLiteral("Reverb"), false);
            AddCommand(menu, effects[2], QStringLiteral("Chorus"), false);
        }
    };
    const int copyEffects[3] = {kCopyMasterEffect, kCopyReverb, kCopyChorus};
    const int pasteEffects[3] = {kPasteMasterEffect, kPasteReverb, kPasteChorus};
    addBlocks(edit->addMenu(QStringLiteral("&Copy")), kCopyPart1, copyEffects);
    // Nothing has been copied yet: Paste and Swap stay disabled.
    addBlocks(edit->addMenu(QStringLiteral("&Paste")), kPastePart1, pasteEffects);
    addBlocks(edit->addMenu(QStringLiteral("S&wap")), kSwapPart1, nullptr);
    edit->addSeparator();
    AddCommand(edit, kCopySysexMessage, QStringLiteral("Copy Sysex Message to Clipboard"), false);

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    AddCommand(view, kSystemSettings, QStringLiteral("System Settings..."), false);

    QMenu *setup = bar->addMenu(QStringLiteral("&Setup"));
    QMenu *read = setup->addMenu(QStringLiteral("Read User Banks"));
    AddCommand(read, kReadVoiceBanks, QStringLiteral("Voices..."), false);
    AddCommand(read, kReadPerformanceBanks, QStringLiteral("Performances..."), false);
    AddCommand(setup, kDefinePlgBoards, QStringLiteral("Define &PLG Boards..."), false);
    AddCommand(setup, kMidiSetup, QStringLiteral("&MIDI Setup..."), false);
    setup->addSeparator();
    connect(AddCommand(setup, kColors, QStringLiteral("&Colors..."), true), &QAction::triggered,
            this, &CCalderaDlg::ShowColors);

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    const QString manual =
        QDir(m_options.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                               : m_options.programFolder)
            .filePath(QStringLiteral("manual.pdf"));
    connect(AddCommand(help, kManual, QStringLiteral("&Manual"), QFileInfo::exists(manual)),
            &QAction::triggered, this, &CCalderaDlg::OpenManual);
    help->addSeparator();
    connect(AddCommand(help, kAbout, QStringLiteral("&About..."), true), &QAction::triggered, this,
            &CCalderaDlg::ShowAbout);
}

void CCalderaDlg::CreateStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setSizeGripEnabled(false);
    for (int part = 0; part < 2; ++part) {
        auto *label = new QLabel(bar);
        label->setFont(PanelFont(false));
        label->setContentsMargins(4, 0, 4, 0);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_statusParts[part] = label;
    }
    m_statusParts[0]->setFixedWidth(Px(kStatusPart0Width));
    bar->addWidget(m_statusParts[0]);
    bar->addWidget(m_statusParts[1], 1);
}

void CCalderaDlg::CreateButtons()
{
    const std::array<QStyle::StandardPixmap, 6> icons = {
        QStyle::SP_FileIcon,  QStyle::SP_DialogOpenButton, QStyle::SP_DialogSaveButton,
        QStyle::SP_ArrowDown, QStyle::SP_DriveHDIcon,      QStyle::SP_DriveHDIcon};
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const ButtonPlace &place = kButtons[i];
        auto *button = new QPushButton(QString::fromUtf8(place.text), m_workspace);
        button->setProperty("controlId", place.id);
        button->setIcon(style()->standardIcon(icons[i]));
        button->setIconSize(QSize(Px(14), Px(14)));
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(false);
        button->setGeometry(Px(DluX(place.x)), Px(DluY(place.y)), Px(DluX(kButtonSize[0])),
                            Px(DluY(kButtonSize[1])));
        // Only Receive has its command yet.
        button->setEnabled(place.id == kReceiveButton);
        m_buttons[i] = button;
    }
    connect(CommandButton(kReceiveButton), &QPushButton::clicked, this,
            &CCalderaDlg::ReceiveWithWatchdog);
}

void CCalderaDlg::CreatePanels()
{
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
    m_selection->InitAt(m_workspace, m_selectionPlace, 2, 86);
    m_selection->BuildByName(EditorPanelAt(PanelPlace::Selection).section, -1, "");
    if (IMidiWnd *number = m_selection->FindControl("Number", -1)) {
        if (auto *banks = dynamic_cast<IPatchBanks *>(number)) {
            banks->SetBanks(&m_device->GetPerformanceBanks());
        }
        number->GetWindow()->update();
    }

    const int left = DluX(kTabStrip[0]);
    const int top = DluY(kTabStrip[1]);
    const int right = left + DluX(kTabStrip[2]);

    m_common = std::make_unique<CPanel>(services);
    m_common->InitAt(m_workspace, m_commonPlace, 7, 100);
    m_common->BuildByName(EditorPanelAt(PanelPlace::Common).section, -1, "");

    m_partsTitle = std::make_unique<CPanel>(services);
    m_partsTitle->InitAt(m_workspace, m_partsPlace, 8, 90);
    m_partsTitle->BuildByName(EditorPanelAt(PanelPlace::PartsTitle).section, -1, "");
    const int x = m_partsTitle->OriginX();
    const int y = m_partsTitle->OriginY();
    if (m_partsTitle->HasCaption()) {
        QWidget *caption = m_partsTitle->Control(0)->GetWindow();
        caption->setGeometry(Px(x), Px(y), Px(right - left), Px(kPartsCaptionHeight));
    }

    auto *labelFrame = new CMidiPanelCtrl(m_workspace, &m_colors);
    labelFrame->setProperty("controlId", kFrameId);
    labelFrame->setGeometry(QRect(QPoint(Px(left), Px(y + kPartsCaptionHeight)),
                                  QPoint(Px(left + kLabelColumnWidth) - 1, Px(top) - 1)));
    auto *partsFrame = new CMidiPanelCtrl(m_workspace, &m_colors);
    partsFrame->setProperty("controlId", kFrameId);
    partsFrame->setGeometry(QRect(QPoint(Px(left + kLabelColumnWidth), Px(y + kPartsCaptionHeight)),
                                  QPoint(Px(right) - 1, Px(top) - 1)));
    labelFrame->show();
    partsFrame->show();
    partsFrame->lower();
    labelFrame->lower();
    m_labelFrame = labelFrame;
    m_partsFrame = partsFrame;

    m_header = std::make_unique<CPanel>(services);
    m_header->Init(m_workspace, x + 2, y + 25, 32, 100);
    m_header->SetGridMode(false);

    for (int i = 0; i < kPartStripCount; ++i) {
        auto strip = std::make_unique<CPanel>(services);
        strip->Init(m_workspace, x + 8, y + 24 + kStripPitch * (i + 1), 32, kStripColumnWidth);
        strip->SetGridMode(false);
        strip->BuildByName(EditorPanelAt(PanelPlace::PartStrips).section, i, "");
        m_partStrips[static_cast<std::size_t>(i)] = std::move(strip);
    }
    m_header->BuildHeader(*m_partStrips[0]);

    for (int j = 0; j < kPlgStripCount; ++j) {
        auto strip = std::make_unique<CPanel>(services);
        strip->Init(m_workspace, x + 8,
                    y + 24 + kStripPitch * kPartStripCount + 6 + kStripPitch * (j + 1), 32,
                    kStripColumnWidth);
        strip->SetGridMode(false);
        strip->BuildByName(EditorPanelAt(PanelPlace::PlgStrips).section, j, "");
        m_plgStrips[static_cast<std::size_t>(j)] = std::move(strip);
    }
    RefreshPlgStrips();

    m_tabs = new CMidiTabCtrl(m_workspace);
    m_tabs->setProperty("controlId", 1071);
    m_tabs->SetColorTable(&m_colors);
    m_tabs->SetTitles(m_partStrips[0]->TabTitles());
    m_tabs->setShape(QTabBar::RoundedSouth);
    const int tabHeight = std::max(Px(DluY(kTabStrip[3])), m_tabs->sizeHint().height());
    m_tabs->setGeometry(Px(left + kLabelColumnWidth), Px(top),
                        Px(right) - Px(left + kLabelColumnWidth), tabHeight);
    m_tabs->show();
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != m_currentPage) {
            SelectPage(index);
        }
    });
    SelectPage(0);
}

void CCalderaDlg::FitWindow()
{
    QRect used;
    for (QObject *child : m_workspace->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget == nullptr || widget == m_selectionPlace || widget == m_commonPlace ||
            widget == m_partsPlace) {
            continue;
        }
        used = used.united(widget->geometry());
    }
    const int margin = Px(kMargin);
    const QSize size(std::max(used.right() + 1 + margin, Px(DluX(475))),
                     std::max(used.bottom() + 1 + margin, Px(DluY(303)) - Px(40)));
    m_workspace->setFixedSize(size);
    adjustSize();
    setFixedSize(sizeHint());
}

// Painting and colours -------------------------------------------------------------------------

void CCalderaDlg::RepaintAll()
{
    if (m_workspace == nullptr) {
        return;
    }
    const PanelColors colors(&m_colors);
    const QColor face = colors.Role(ColorRole::Face3D);
    const QColor text = PanelColors::Shift(colors.Role(ColorRole::Caption), -24);
    const QColor border = PanelColors::Shift(face, -72);
    m_workspace->setStyleSheet(
        QStringLiteral("QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 "
                       "%1, stop:1 %2);"
                       " color: %3; border: 1px solid %4; border-radius: 3px; padding: 1px 6px; }"
                       "QPushButton:hover { background: %1; border-color: %5; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:focus { border-color: %5; }"
                       "QPushButton:disabled { color: %6; }")
            .arg(ColorName(PanelColors::Shift(face, 12)), ColorName(PanelColors::Shift(face, -18)),
                 ColorName(text), ColorName(border),
                 ColorName(colors.Role(ColorRole::SelectedBorder).darker(130)),
                 ColorName(PanelColors::Shift(face, -90))));
    if (m_tabs != nullptr) {
        m_tabs->ApplyColors();
    }
    m_workspace->update();
    for (QWidget *child : m_workspace->findChildren<QWidget *>()) {
        child->update();
    }
}

// Pages and PLG strips ---------------------------------------------------------------------------

int CCalderaDlg::PageCount() const
{
    return m_tabs != nullptr ? m_tabs->count() : 0;
}

void CCalderaDlg::SelectPage(int index)
{
    setUpdatesEnabled(false);
    m_currentPage = index;
    if (m_tabs != nullptr) {
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(index);
        m_tabs->update();
    }
    const std::vector<std::string> &titles =
        m_partStrips[0] ? m_partStrips[0]->TabTitles() : std::vector<std::string>();
    const std::string page = index >= 0 && index < static_cast<int>(titles.size())
                                 ? titles[static_cast<std::size_t>(index)]
                                 : std::string();
    if (m_partsTitle && m_partsTitle->HasCaption()) {
        if (auto *caption = dynamic_cast<CMidiCaptionCtrl *>(m_partsTitle->Control(0))) {
            caption->SetTitle(std::string(kPartsTitle) + " - " + page);
        }
    }
    if (m_header) {
        m_header->SelectTab(index);
    }
    for (auto &strip : m_partStrips) {
        if (strip) {
            strip->SelectTab(index);
        }
    }
    for (auto &strip : m_plgStrips) {
        if (strip) {
            strip->SelectTab(index);
        }
    }
    setUpdatesEnabled(true);
    update();
}

void CCalderaDlg::RefreshPlgStrips()
{
    for (int j = 0; j < kPlgStripCount; ++j) {
        CPanel *strip = m_plgStrips[static_cast<std::size_t>(j)].get();
        if (strip == nullptr) {
            continue;
        }
        const CIniSection *section =
            m_device->GetValueLists().FindSection("PLG" + std::to_string(j + 1));
        if (section != nullptr) {
            const std::string name = section->GetValue("Name");
            auto *caption =
                strip->HasCaption() ? dynamic_cast<CMidiCaptionCtrl *>(strip->Control(0)) : nullptr;
            if (caption != nullptr) {
                caption->SetTitle(name.size() > 2 ? name.substr(name.size() - 2) : name);
            }
            strip->SetEnabled(!name.empty());
            strip->EnableControls();
        }
        const IMidiWnd *first = strip->Control(1);
        if (first != nullptr && first->GetKind() == ControlKind::Patch) {
            if (IMidiWnd *voice = strip->FindControl("Voice", -1)) {
                if (auto *banks = dynamic_cast<IPatchBanks *>(voice)) {
                    banks->SetBanks(&m_device->GetPlgBanks(j));
                }
                voice->GetWindow()->update();
            }
        }
    }
}

std::string CCalderaDlg::PerformanceTitle() const
{
    const auto text = [this](const char *title) {
        IMidiWnd *control = m_selection ? m_selection->FindControl(title, -1) : nullptr;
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

CPanel *CCalderaDlg::PartStrip(int index) const
{
    return index >= 0 && index < kPartStripCount
               ? m_partStrips[static_cast<std::size_t>(index)].get()
               : nullptr;
}

CPanel *CCalderaDlg::PlgStrip(int index) const
{
    return index >= 0 && index < kPlgStripCount ? m_plgStrips[static_cast<std::size_t>(index)].get()
                                                : nullptr;
}

QPushButton *CCalderaDlg::CommandButton(int id) const
{
    for (QPushButton *button : m_buttons) {
        if (button != nullptr && button->property("controlId").toInt() == id) {
            return button;
        }
    }
    return nullptr;
}

QAction *CCalderaDlg::Action(int id) const
{
    for (QAction *action : menuBar()->findChildren<QAction *>()) {
        if (action->data().toInt() == id && !action->menu()) {
            return action;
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

void CCalderaDlg::OnReceive(const CMidiBuffer &buffer)
{
    switch (buffer.Address()) {
    case kPerformanceCommonAddress:
        m_watchdogTimer.stop();
        break;
    case kPerformanceFooterAddress:
        // The performance commands finish their pending operation here.
        break;
    case kVoiceFooterAddress:
        break;
    default:
        break;
    }
}

void CCalderaDlg::OnConnected()
{
    ReceiveWithWatchdog();
}

void CCalderaDlg::OnModified()
{
    setWindowTitle(QString::fromUtf8(CCalderaApp::kTitle));
}

void CCalderaDlg::SetStatusText(const std::string &text, int part)
{
    if (part >= 0 && part < 2 && m_statusParts[part] != nullptr) {
        m_statusParts[part]->setText(QString::fromStdString(text));
    }
}

void CCalderaDlg::OnPatchSelected(int address)
{
    if (address == -1 &&
        m_device->GetConnectionState() == static_cast<int>(ConnectionState::Identified)) {
        RequestPerformance();
    }
}

void CCalderaDlg::OnDumpFinished()
{
    m_device->SetMode(1);
    if (m_device->GetConnectionState() == static_cast<int>(ConnectionState::Identified)) {
        RequestPerformance();
    }
}

// Receiving
// ----------------------------------------------------------------------------------------

void CCalderaDlg::RequestPerformance()
{
    m_watchdogTimer.stop();
    m_device->SendHex(m_device->BuildBulkRequest(CMotifES::kPerformanceEditBuffer));
}

void CCalderaDlg::ReceiveWithWatchdog()
{
    if (m_device->GetConnectionState() != static_cast<int>(ConnectionState::Identified)) {
        return;
    }
    RequestPerformance();
    m_watchdogTimer.start();
}

void CCalderaDlg::OnWatchdog()
{
    m_watchdogTimer.stop();
    QMessageBox question(QMessageBox::Question, QStringLiteral("Performance Mode Needed"),
                         QStringLiteral("Do you want to switch to Performance mode?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    if (question.exec() != QMessageBox::Yes) {
        return;
    }
    m_device->SetMode(1);
    if (m_device->GetConnectionState() == static_cast<int>(ConnectionState::Identified)) {
        RequestPerformance();
    }
}

// Commands
// -----------------------------------------------------------------------------------------

void CCalderaDlg::ShowColors()
{
    CColorsDlg dialog(m_colors, this);
    if (dialog.exec() == QDialog::Accepted) {
        RepaintAll();
    }
}

void CCalderaDlg::ShowAbout()
{
    CCalderaApp::ShowAboutBox(this);
}

void CCalderaDlg::OpenManual()
{
    const QString folder = m_options.programFolder.isEmpty()
                               ? QCoreApplication::applicationDirPath()
                               : m_options.programFolder;
    const QString path = QDir(folder).filePath(QStringLiteral("manual.pdf"));
    if (QFileInfo::exists(path)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

void CCalderaDlg::SaveColors()
{
    if (!m_colorsSaved) {
        m_colorsSaved = true;
        m_colors.Save(m_settings);
    }
}

void CCalderaDlg::closeEvent(QCloseEvent *event)
{
    event->accept();
    m_connectTimer.stop();
    m_watchdogTimer.stop();
    if (m_started) {
        SaveColors();
    }
    if (m_runLoop != nullptr) {
        m_runLoop->quit();
    }
}

// Keyboard
// -----------------------------------------------------------------------------------------

bool CCalderaDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_started) {
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget == nullptr || widget->window() != this) {
        return false;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    // A key nobody took travels up to the parents of its widget; it is handled on its first stop.
    auto *last = qobject_cast<QWidget *>(m_lastKeyTarget.data());
    if (event == m_lastKey && key->timestamp() == m_lastKeyTime && last != nullptr &&
        widget != last && widget->isAncestorOf(last)) {
        return false;
    }
    m_lastKey = event;
    m_lastKeyTime = key->timestamp();
    m_lastKeyTarget = widget;
    if (HandleKey(*key)) {
        key->accept();
        return true;
    }
    if (const int code = HotKeyFromQtKey(key->key()); code != 0) {
        m_device->HotKeyAllPanels(code);
    }
    return false;
}

bool CCalderaDlg::HandleKey(QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0 && (modifiers & Qt::AltModifier) == 0;
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    const int pages = PageCount();
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!ctrl) {
            return false;
        }
        if (pages > 0) {
            const bool back = shift || key.key() == Qt::Key_Backtab;
            const int current = std::max(m_currentPage, 0);
            SelectPage(back ? (current + pages - 1) % pages : (current + 1) % pages);
        }
        return true;
    case Qt::Key_F5:
        if ((modifiers & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
            return false;
        }
        ReceiveWithWatchdog();
        return true;
    case Qt::Key_F6:
        // Store: its command is not part of this window yet.
        return (modifiers & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
        if (ctrl) {
            MoveFocusToStrip(key.key() - Qt::Key_1);
        }
        return false;
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
        if (ctrl) {
            MoveFocusAcrossStrips(key.key() == Qt::Key_BracketLeft ? -1 : 1);
        }
        return false;
    default:
        return false;
    }
}

std::pair<int, int> CCalderaDlg::FocusPosition() const
{
    const QWidget *focus = focusWidget();
    if (focus == nullptr) {
        return {-1, -1};
    }
    for (int strip = 0; strip < kPartStripCount; ++strip) {
        const CPanel *panel = m_partStrips[static_cast<std::size_t>(strip)].get();
        for (int i = 0; panel != nullptr && i < panel->ControlCount(); ++i) {
            IMidiWnd *control = panel->Control(i);
            if (control == nullptr) {
                continue;
            }
            const QWidget *window = control->GetWindow();
            if (window == focus || window->isAncestorOf(focus)) {
                return {strip, i};
            }
        }
    }
    return {-1, -1};
}

void CCalderaDlg::FocusControl(CPanel &panel, int index)
{
    if (IMidiWnd *control = panel.Control(index)) {
        control->GetWindow()->setFocus(Qt::ShortcutFocusReason);
    }
}

void CCalderaDlg::MoveFocusToStrip(int strip)
{
    CPanel *panel = PartStrip(strip);
    if (panel == nullptr) {
        return;
    }
    const auto [current, index] = FocusPosition();
    if (current >= 0) {
        FocusControl(*panel, index);
        return;
    }
    if (IMidiWnd *voice = panel->FindControl("Voice", -1)) {
        voice->GetWindow()->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // Without a voice selector the first control that takes the focus stands in for it.
    for (int i = 0; i < panel->ControlCount(); ++i) {
        IMidiWnd *control = panel->Control(i);
        if (control != nullptr && control->GetWindow()->isVisible() &&
            (control->GetWindow()->focusPolicy() & Qt::TabFocus) != 0) {
            control->GetWindow()->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

void CCalderaDlg::MoveFocusAcrossStrips(int step)
{
    const auto [current, index] = FocusPosition();
    if (current < 0) {
        return;
    }
    const int target = (current + step + kPartStripCount) % kPartStripCount;
    if (CPanel *panel = PartStrip(target)) {
        FocusControl(*panel, index);
    }
}
