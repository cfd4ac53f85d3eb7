#include "dialogs/CColorsDlg.h"

#include "base/ColorMath.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Extra room between the scheme list and the first colour row, in layout spacings.
constexpr int kSchemeGapSpacings = 1;
} // namespace

CColorsDlg::CColorsDlg(CColorTable &table, QWidget *parent) : QDialog(parent), m_table(table)
{
    setWindowTitle(QStringLiteral("Set Colors"));

    auto *group = new QGroupBox(QStringLiteral("Color Settings"), this);
    auto *grid = new QGridLayout(group);
    grid->setColumnStretch(0, 1);

    auto *schemeLabel = new QLabel(QStringLiteral("Load Color Scheme:"), group);
    m_schemeCombo = new QComboBox(group);
    m_schemeCombo->setObjectName(QStringLiteral("schemeCombo"));
    for (int i = 0; i < CColorTable::kSchemeCount; ++i)
        m_schemeCombo->addItem(QString::fromStdString(CColorTable::SchemeName(i)));
    m_schemeCombo->setCurrentIndex(-1); // nothing chosen until the user picks a scheme
    schemeLabel->setBuddy(m_schemeCombo);
    grid->addWidget(schemeLabel, 0, 0);
    grid->addWidget(m_schemeCombo, 0, 1);
    grid->setRowMinimumHeight(1, grid->verticalSpacing() * kSchemeGapSpacings);
    // activated, not currentIndexChanged: choosing the same scheme again restores its colours
    // over colours picked since.
    connect(m_schemeCombo, &QComboBox::activated, this, &CColorsDlg::ShowScheme);

    for (int role = 0; role < CColorTable::kRoleCount; ++role) {
        const QString name = QString::fromStdString(CColorTable::RoleName(role));
        auto *label = new QLabel(name + QLatin1Char(':'), group);
        auto *button = new CColorButton(group);
        button->setObjectName(QStringLiteral("colorButton%1").arg(role));
        button->setAccessibleName(name);
        button->SetPickerTitle(name);
        button->SetColor(m_table.Color(role));
        label->setBuddy(button);
        grid->addWidget(label, role + 2, 0);
        grid->addWidget(button, role + 2, 1);
        m_buttons[static_cast<std::size_t>(role)] = button;
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CColorsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CColorsDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_schemeCombo->setFocus();
}

CColorTable::Colors CColorsDlg::ButtonColors() const
{
    CColorTable::Colors colors{};
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = m_buttons[i]->Color();
    return colors;
}

CColorButton *CColorsDlg::ColorButton(int role) const
{
    if (role < 0 || role >= CColorTable::kRoleCount)
        return nullptr;
    return m_buttons[static_cast<std::size_t>(role)];
}

void CColorsDlg::SetColorPicker(const CColorButton::Picker &picker)
{
    for (CColorButton *button : m_buttons)
        button->SetPicker(picker);
}

void CColorsDlg::accept()
{
    // A scheme chosen in the list brings its readable flag; colours picked alone keep the table's.
    m_table.SetColors(ButtonColors(), m_chosenScheme >= 0
                                          ? CColorTable::SchemeKeepsTextReadable(m_chosenScheme)
                                          : m_table.KeepsTextReadable());
    QDialog::accept();
}

void CColorsDlg::ShowScheme(int scheme)
{
    m_chosenScheme = scheme;
    for (int role = 0; role < CColorTable::kRoleCount; ++role) {
        const int color = CColorTable::SchemeColor(scheme, role);
        if (color != kNoColor)
            m_buttons[static_cast<std::size_t>(role)]->SetColor(color);
    }
}
