#include "dialogs/CDevicesDlg.h"

#include "device/AppSettings.h"
#include "midi/CMidiPort.h"
#include "midi/CMidiPorts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

constexpr int kComboMinWidth = 280;

/// Fills a list with "(none)" (controllers only) and the names, and selects the port's name;
/// nothing is selected when the port's name is not installed, "(none)" for such a controller.
void FillCombo(QComboBox &combo, const CMidiPorts &names, const CMidiPort &port, bool controller)
{
    if (controller) {
        combo.addItem(QString::fromUtf8(CAppSettings::kNoPort));
    }
    for (const std::string &name : names.GetNames()) {
        combo.addItem(QString::fromStdString(name));
    }
    // By name in the lists as they are now: a port that moved to another index since it was
    // opened is still the one selected.
    const int index = port.GetName().empty() ? -1 : names.Find(port.GetName());
    combo.setCurrentIndex(controller ? index + 1 : index);
}

} // namespace

CDevicesDlg::CDevicesDlg(const MidiSetupPorts &ports, QWidget *parent)
    : QDialog(parent), m_ports(ports)
{
    setWindowTitle(QStringLiteral("MIDI Setup"));

    struct Row
    {
        List list;
        const char *label;
        const char *objectName;
        const CMidiPorts &names;
        const CMidiPort &port;
        bool controller;
    };
    const Row rows[] = {
        {MidiIn, "MIDI &In", "midiInCombo", ports.inNames, ports.midiIn, false},
        {MidiOut, "MIDI &Out", "midiOutCombo", ports.outNames, ports.midiOut, false},
        {Controller1, "MIDI Controller &1", "aux1Combo", ports.inNames, ports.aux1In, true},
        {Controller2, "MIDI Controller &2", "aux2Combo", ports.inNames, ports.aux2In, true},
    };

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const auto addCombo = [&](const Row &row) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(QString::fromUtf8(row.objectName));
        combo->setMinimumWidth(kComboMinWidth);
        FillCombo(*combo, row.names, row.port, row.controller);
        m_combos[static_cast<std::size_t>(row.list)] = combo;
        form->addRow(QString::fromUtf8(row.label), combo);
    };
    addCombo(rows[0]);
    addCombo(rows[1]);

    m_interval = new QLineEdit(QString::number(ports.intervalMs), this);
    m_interval->setObjectName(QStringLiteral("intervalEdit"));
    m_interval->setMaxLength(6);
    m_interval->setFixedWidth(m_interval->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                              16);
    form->addRow(QStringLiteral("Interval Between &Sysex Messages (ms)"), m_interval);

    addCombo(rows[2]);
    addCombo(rows[3]);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDevicesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDevicesDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CDevicesDlg::~CDevicesDlg() = default;

QString CDevicesDlg::IntervalProblem(const QString &text)
{
    bool isInteger = false;
    const int value = text.trimmed().toInt(&isInteger);
    if (!isInteger) {
        return QStringLiteral("Please enter an integer.");
    }
    if (value < kMinIntervalMs || value > kMaxIntervalMs) {
        return QStringLiteral("Please enter an integer between %1 and %2.")
            .arg(kMinIntervalMs)
            .arg(kMaxIntervalMs);
    }
    return {};
}

void CDevicesDlg::accept()
{
    const QString problem = IntervalProblem(m_interval->text());
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), problem);
        m_interval->setFocus();
        m_interval->selectAll();
        return;
    }
    m_ports.intervalMs = m_interval->text().trimmed().toInt();

    const auto take = [this](List list, CMidiPort &port, const CMidiPorts &names) {
        const QComboBox *combo = Combo(list);
        // No selection gives "", which leaves the port's name as it was.
        const std::string name =
            combo->currentIndex() >= 0 ? combo->currentText().toStdString() : std::string();
        port.SetName(name, names);
    };
    take(MidiIn, m_ports.midiIn, m_ports.inNames);
    take(MidiOut, m_ports.midiOut, m_ports.outNames);
    take(Controller1, m_ports.aux1In, m_ports.inNames);
    take(Controller2, m_ports.aux2In, m_ports.inNames);
    QDialog::accept();
}
