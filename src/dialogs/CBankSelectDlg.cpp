/*
 * Builds a check list with one row per offered bank and, on acceptance, turns the ticked rows back
 * into bank copies. The row position is the only link between the two steps: the constructor adds
 * rows in index order and accept() looks up row i for bank i. The offered vector must therefore
 * keep its order and size while the dialog is open, and the list must stay unsorted. The selected
 * vector is written only in accept().
 */
#include "dialogs/CBankSelectDlg.h"

#include "device/BankInfo.h"
#include "device/BankVector.h"
#include "device/IBankNames.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int kVisibleRows = 8;
} // namespace

CBankSelectDlg::CBankSelectDlg(const IBankNames &bankNames, const BankVector &offered,
                               BankVector &selected, const std::string &prompt, QWidget *parent)
    : QDialog(parent), m_offered(offered), m_selected(selected)
{
    setWindowTitle(QStringLiteral("Select Banks"));

    m_prompt = new QLabel(QString::fromStdString(prompt), this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("bankList"));
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("Bank")});
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(0, kColumnWidth);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    // Passing m_list to the item's constructor appends the row and gives the list ownership of it.
    for (std::size_t i = 0; i < offered.Size(); ++i) {
        const int key = offered.GetAt(i).bank.GetBankKey();
        auto *row = new QTreeWidgetItem(m_list);
        row->setText(0, QString::fromStdString(bankNames.GetBankName(key, true)));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Checked);
    }
    // An empty list has no row to measure and yields -1, so 18 is used instead, which makes the
    // row area 8 * 18 = 144 pixels.
    const int rowHeight = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : 18;
    m_list->setMinimumSize(kColumnWidth + m_list->frameWidth() * 2 + 24,
                           m_list->header()->sizeHint().height() + rowHeight * kVisibleRows +
                               m_list->frameWidth() * 2);
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBankSelectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBankSelectDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    m_list->setFocus();
}

CBankSelectDlg::~CBankSelectDlg() = default;

void CBankSelectDlg::accept()
{
    // Earlier contents are dropped, so accepting with nothing ticked leaves the vector empty. It
    // must not be the same object as the offered one, which is read below.
    m_selected.Clear();
    for (std::size_t i = 0; i < m_offered.Size(); ++i) {
        const QTreeWidgetItem *row = m_list->topLevelItem(static_cast<int>(i));
        if (row == nullptr || row->checkState(0) != Qt::Checked) {
            continue;
        }
        const BankInfo &offered = m_offered.GetAt(i);
        auto copy = std::make_unique<BankInfo>(offered.bank.GetBankKey(), offered.programCount);
        copy->names = offered.names;
        m_selected.Add(std::move(copy));
    }
    // Closes the dialog last, so the result is complete when exec() returns.
    QDialog::accept();
}
