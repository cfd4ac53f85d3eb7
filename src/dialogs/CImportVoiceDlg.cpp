#include "dialogs/CImportVoiceDlg.h"

#include "binding/IPatchSink.h"
#include "device/BankVector.h"
#include "device/IPanelDevice.h"
#include "panels/CMidiPatchEdit.h"
#include "panels/CPanel.h"
#include "panels/IMidiWnd.h"
#include "templates/XmlDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

/// The one control of the dialog's panel: a patch selector without an address (it selects
/// programs) and with an empty title.
constexpr const char *kSelectorTemplate =
    R"(<section name="VoiceCopier"><patch title="" width="139"/></section>)";
constexpr int kSelectorWidth = 139; // (31, 56)-(170, 77) of the dialog
constexpr int kSelectorHeight = 21;

/// Selects the voice on the instrument. The main window hears nothing of it: a selection here is
/// not a new performance.
class CVoiceSelectSink final : public IPatchSink
{
  public:
    explicit CVoiceSelectSink(IPanelDevice &device) : m_device(device) {}
    void SelectProgram(int program, const MidiWord &bank, int zeroBasedChannel) override
    {
        m_device.SelectProgram(program, bank, zeroBasedChannel);
    }
    void OnPatchSelected(int) override {}

  private:
    IPanelDevice &m_device; // not owned
};

} // namespace

/// The panel that hosts the voice selector, and what it is built from.
class CImportVoiceDlg::Impl
{
  public:
    Impl(IPanelDevice &device, const CColorTable *colors) : sink(device)
    {
        document.Load(kSelectorTemplate);
        PanelServices services;
        services.device = &device;
        services.document = &document;
        services.colors = colors;
        services.patchSink = &sink;
        panel = std::make_unique<CPanel>(services);
    }

    CVoiceSelectSink sink;
    CXmlDocument document;
    std::unique_ptr<CPanel> panel;      // declared last: goes before the document and sink it uses
    CMidiPatchEdit *selector = nullptr; // owned by the panel
};

CImportVoiceDlg::CImportVoiceDlg(int mode, IPanelDevice &device, const BankVector &voiceBanks,
                                 const CColorTable *colors, QWidget *parent)
    : QDialog(parent), m_impl(std::make_unique<Impl>(device, colors))
{
    setWindowTitle(QStringLiteral("Voice Copier"));
    auto *group = new QGroupBox(QStringLiteral("Voice Copier"), this);
    auto *column = new QVBoxLayout(group);
    column->addWidget(new QLabel(QStringLiteral("Select a Voice to import:"), group));

    CPanel &panel = *m_impl->panel;
    panel.Init(group, 0, 0, 1, kSelectorWidth);
    panel.BuildByName("VoiceCopier", -1, "");
    for (int i = 0; i < panel.ControlCount(); ++i) {
        if (auto *selector = dynamic_cast<CMidiPatchEdit *>(panel.Control(i))) {
            m_impl->selector = selector;
        } else if (IMidiWnd *other = panel.Control(i); other != nullptr) {
            other->GetWindow()->hide(); // the selector's empty title label
        }
    }
    if (panel.Frame() != nullptr) {
        panel.Frame()->hide();
    }
    if (CMidiPatchEdit *selector = m_impl->selector) {
        selector->setMinimumSize(kSelectorWidth, kSelectorHeight);
        selector->setAccessibleDescription(QStringLiteral("Voice to import"));
        column->addWidget(selector, 0, Qt::AlignHCenter);
    }

    m_importName = new QCheckBox(QStringLiteral("Import Voice Name"), group);
    m_importVoice = new QCheckBox(QStringLiteral("Import Voice"), group);
    m_part = new QComboBox(group);
    auto *partLabel = new QLabel(QStringLiteral("to part"), group);
    partLabel->setBuddy(m_part);
    m_importEffects = new QCheckBox(QStringLiteral("Import System Effects"), group);
    m_importInsert = new QCheckBox(QStringLiteral("Import Insert FX to A/D Input"), group);
    m_importArpeggios = new QCheckBox(QStringLiteral("Import Arpeggios"), group);

    column->addWidget(m_importName);
    column->addWidget(m_importVoice);
    auto *partRow = new QHBoxLayout;
    partRow->addSpacing(20);
    partRow->addWidget(partLabel);
    partRow->addWidget(m_part);
    partRow->addStretch(1);
    column->addLayout(partRow);
    column->addWidget(m_importEffects);
    column->addWidget(m_importInsert);
    column->addWidget(m_importArpeggios);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);

    const int parts = mode == 1 ? 4 : 16;
    for (int part = 1; part <= parts; ++part) {
        m_part->addItem(QString::number(part));
    }
    m_importName->setVisible(mode != 3);
    const VoiceCopyOptions defaults;
    m_importName->setChecked(defaults.importVoiceName);
    m_importVoice->setChecked(defaults.importVoice);
    m_importEffects->setChecked(defaults.importSystemEffects);
    m_importInsert->setChecked(defaults.importInsertEffectsToAd);
    m_importArpeggios->setChecked(defaults.importArpeggios);
    m_part->setCurrentIndex(defaults.zeroBasedPart);
    m_part->setEnabled(m_importVoice->isChecked());
    connect(m_importVoice, &QCheckBox::toggled, m_part, &QWidget::setEnabled);

    // The first voice of the first bank, selected on the instrument at once.
    if (CMidiPatchEdit *selector = m_impl->selector; selector && selector->Binding()) {
        selector->SetBanks(&voiceBanks);
        Patch first;
        first.SetFirst(voiceBanks);
        selector->Binding()->SetPatch(first);
        selector->Binding()->Send();
        selector->update();
    }
}

CImportVoiceDlg::~CImportVoiceDlg() = default;

CMidiPatchEdit *CImportVoiceDlg::VoiceSelector() const
{
    return m_impl->selector;
}

void CImportVoiceDlg::accept()
{
    if (CMidiPatchEdit *selector = m_impl->selector; selector && selector->Binding()) {
        // A choice still waiting for its delayed send goes to the instrument first.
        selector->Binding()->SendPending();
        const Patch &patch = selector->Binding()->GetPatch();
        m_settings.program = patch.program;
        m_settings.bank = MidiWord(patch.bank.high, patch.bank.low);
    }
    m_settings.importVoice = m_importVoice->isChecked();
    m_settings.importVoiceName = m_importName->isChecked();
    m_settings.importSystemEffects = m_importEffects->isChecked();
    m_settings.importArpeggios = m_importArpeggios->isChecked();
    m_settings.importInsertEffectsToAd = m_importInsert->isChecked();
    m_settings.zeroBasedPart = m_part->currentIndex();
    QDialog::accept();
}
