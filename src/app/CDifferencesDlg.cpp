/*
 * Shows a performance comparison as a three-column table and lets one row be taken over from A.
 * Data comes in through the m_compare callback and a chosen row goes out through m_takeOverRow.
 * Row i of the table stands for entry i of m_comparison.differences: Refresh rebuilds both
 * together and the table is not sorted. Selection and take-over index the list by row, so sorting
 * or filtering the table alone would pick the wrong parameter.
 */
#include "app/CDifferencesDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char *kAbsent = "(absent)";

QString TextOf(const DumpParameter *parameter)
{
    return parameter != nullptr ? QString::fromStdString(parameter->text)
                                : QString::fromUtf8(kAbsent);
}

} // namespace

CDifferencesDlg::CDifferencesDlg(QWidget *parent, Compare compare, TakeOver takeOver)
    : QDialog(parent), m_compare(std::move(compare)), m_takeOverRow(std::move(takeOver))
{
    setWindowTitle(QStringLiteral("Differences"));
    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    layout->addWidget(m_summary);
    m_table = new QTreeWidget(this);
    m_table->setRootIsDecorated(false);
    m_table->setAlternatingRowColors(true);
    m_table->setHeaderLabels(
        {QStringLiteral("Parameter"), QStringLiteral("A"), QStringLiteral("Current")});
    m_table->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(m_table, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_takeOver = buttons->addButton(QStringLiteral("&Take from A"), QDialogButtonBox::ActionRole);
    QPushButton *refresh =
        buttons->addButton(QStringLiteral("&Refresh"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(refresh, &QPushButton::clicked, this, &CDifferencesDlg::Refresh);
    connect(m_takeOver, &QPushButton::clicked, this, &CDifferencesDlg::TakeOverSelected);
    // With no current item the row is -1 and the list is not touched. A row that A lacks has no
    // value to take, so the button stays disabled there.
    connect(m_table, &QTreeWidget::itemSelectionChanged, this, [this] {
        const int row = m_table->indexOfTopLevelItem(m_table->currentItem());
        m_takeOver->setEnabled(row >= 0 && m_comparison.differences.at(row).a != nullptr);
    });
    connect(m_table, &QTreeWidget::itemDoubleClicked, this, &CDifferencesDlg::TakeOverSelected);
    resize(560, 420);
    Refresh();
}

void CDifferencesDlg::Refresh()
{
    // Without a callback the comparison is empty, which the summary below reports as having no
    // version A.
    m_comparison = m_compare ? m_compare() : PerformanceComparison();
    m_table->clear();
    for (const DumpDifference &difference : m_comparison.differences) {
        // A parameter may be missing on one side, so the name comes from whichever side has it, A
        // first. An entry must have at least one side.
        const DumpParameter &named = difference.a != nullptr ? *difference.a : *difference.b;
        auto *item = new QTreeWidgetItem(m_table);
        item->setText(0, QString::fromStdString(DumpParameterName(named)));
        item->setText(1, TextOf(difference.a));
        item->setText(2, TextOf(difference.b));
    }
    const auto count = static_cast<int>(m_comparison.differences.size());
    // The check for A comes first because an empty difference list alone cannot tell "no A" from
    // "no differences".
    m_summary->setText(m_comparison.a.empty()
                           ? QStringLiteral("No version A: use Performance > Remember as A.")
                       : count == 0 ? QStringLiteral("A and the current edits are the same.")
                                    : QStringLiteral("%1 parameters differ.").arg(count));
    m_takeOver->setEnabled(false);
}

QStringList CDifferencesDlg::Lines() const
{
    QStringList lines;
    for (const DumpDifference &difference : m_comparison.differences) {
        lines << QString::fromStdString(FormatDiffLine(difference));
    }
    return lines;
}

void CDifferencesDlg::TakeOverSelected()
{
    const int row = m_table->indexOfTopLevelItem(m_table->currentItem());
    // A double click gets here without passing the button, so its conditions are tested again.
    if (row < 0 || m_comparison.differences.at(row).a == nullptr || !m_takeOverRow) {
        return;
    }
    // The argument refers into m_comparison, which Refresh replaces; the callback must therefore
    // run first.
    m_takeOverRow(*m_comparison.differences.at(row).a);
    Refresh();
    // Keeps the selection near the old place. If row 4 of five was taken and four rows remain,
    // min(4, 3) selects row 3; an empty table gives -1, hence no item.
    m_table->setCurrentItem(m_table->topLevelItem(std::min(row, m_table->topLevelItemCount() - 1)));
}
