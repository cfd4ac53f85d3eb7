#include "dialogs/CPatchDlg.h"

#include "binding/PatchSearch.h"
#include "device/BankVector.h"
#include "device/IBankNames.h"
#include "device/ISettingsStore.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr int kTypingPauseMs = 700;
// 246 x 250 dialog units of the dialog's font.
constexpr int kDialogWidth = 370;
constexpr int kDialogHeight = 410;
constexpr int kNameColumnWidth = 160;
constexpr int kBankColumnWidth = 80;
constexpr int kProgramColumnWidth = 80;
constexpr int kValueNameColumnWidth = 250;

bool IsEnter(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

/// The dialog's state and its handling of the search field and the result list. Also filters
/// the keys of those two, so the dialog can be used from the keyboard alone.
class CPatchDlg::Impl : public QObject
{
  public:
    Impl(CPatchDlg &dlg, ISettingsStore &settings, const IBankNames *bankNames,
         IPatchPreview *preview, const BankVector *banks, const MidiValueVector *values,
         int selection, const std::string &caption);

    void Search();
    /// OK, Enter in the list: keeps the search text in the history and closes with OK.
    void Accept();

    QComboBox *m_combo = nullptr;
    QTreeWidget *m_list = nullptr;
    QTimer m_typingTimer;
    int m_selection = -1;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void Build(const std::string &caption);
    void ShowHistory();
    void RememberSearchText();
    void RowSelected();
    void RowDoubleClicked(QTreeWidgetItem *item);
    void EnterList();
    void Fill(const std::vector<SearchRow> &rows);

    CPatchDlg &m_dlg;
    ISettingsStore &m_settings;                // not owned
    const IBankNames *m_bankNames = nullptr;   // not owned; set in patch mode
    IPatchPreview *m_preview = nullptr;        // not owned, may be null
    const BankVector *m_banks = nullptr;       // not owned; set in patch mode
    const MidiValueVector *m_values = nullptr; // not owned; set in parameter mode
    std::optional<CSearchHistory> m_history;
    QPushButton *m_searchButton = nullptr;
};

CPatchDlg::Impl::Impl(CPatchDlg &dlg, ISettingsStore &settings, const IBankNames *bankNames,
                      IPatchPreview *preview, const BankVector *banks,
                      const MidiValueVector *values, int selection, const std::string &caption)
    : m_selection(selection), m_dlg(dlg), m_settings(settings), m_bankNames(bankNames),
      m_preview(preview), m_banks(banks), m_values(values)
{
    Build(caption);
}

void CPatchDlg::Impl::Build(const std::string &caption)
{
    const bool patchMode = m_banks != nullptr;
    const std::string title =
        !caption.empty() ? caption : (patchMode ? "Patch Search" : "Parameter Search");
    m_dlg.setWindowTitle(QString::fromStdString(title));
    m_dlg.setObjectName(QStringLiteral("patchSelection"));
    // The history of a parameter search is kept under the dialog's title, so each list has its
    // own.
    m_history.emplace(m_settings, patchMode ? kPatchHistorySection : title);

    auto *label = new QLabel(QStringLiteral("Enter Name:"), &m_dlg);
    m_combo = new QComboBox(&m_dlg);
    m_combo->setObjectName(QStringLiteral("searchCombo"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setCompleter(nullptr); // completing would search for more than was typed
    m_combo->setMaxVisibleItems(CSearchHistory::kStoredEntries);
    m_combo->lineEdit()->setPlaceholderText(QStringLiteral("Type part of a name"));
    // Keys reach the combo (the field's focus proxy), which hands them to the field.
    m_combo->installEventFilter(this);
    m_combo->lineEdit()->installEventFilter(this);
    label->setBuddy(m_combo);

    m_list = new QTreeWidget(&m_dlg);
    m_list->setObjectName(QStringLiteral("resultList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->header()->setSectionsMovable(false);
    if (patchMode) {
        m_list->setHeaderLabels(
            {QStringLiteral("Name"), QStringLiteral("Bank"), QStringLiteral("Program")});
        m_list->setColumnWidth(0, kNameColumnWidth);
        m_list->setColumnWidth(1, kBankColumnWidth);
        m_list->setColumnWidth(2, kProgramColumnWidth);
    } else {
        m_list->setHeaderLabels({QStringLiteral("Name")});
        m_list->setColumnWidth(0, kValueNameColumnWidth);
    }
    m_list->installEventFilter(this);

    // Enter in the search field searches: the default button, never shown.
    m_searchButton = new QPushButton(QStringLiteral("Search"), &m_dlg);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setDefault(true);
    m_searchButton->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &m_dlg);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);

    auto *layout = new QVBoxLayout(&m_dlg);
    layout->addWidget(label);
    layout->addWidget(m_combo);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);

    QWidget::setTabOrder(m_combo, m_list);
    QWidget::setTabOrder(m_list, ok);
    QWidget::setTabOrder(ok, buttons->button(QDialogButtonBox::Cancel));

    m_typingTimer.setSingleShot(true);
    m_typingTimer.setInterval(kTypingPauseMs);
    connect(&m_typingTimer, &QTimer::timeout, this, &Impl::Search);
    connect(m_combo->lineEdit(), &QLineEdit::textEdited, &m_typingTimer,
            qOverload<>(&QTimer::start));
    connect(m_combo, &QComboBox::activated, this, &Impl::Search);
    connect(m_searchButton, &QPushButton::clicked, this, &Impl::Search);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &Impl::RowSelected);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &Impl::RowDoubleClicked);
    connect(buttons, &QDialogButtonBox::accepted, this, &Impl::Accept);
    connect(buttons, &QDialogButtonBox::rejected, &m_dlg, &QDialog::reject);

    ShowHistory();
    m_combo->setCurrentIndex(-1);
    m_combo->clearEditText();
    m_dlg.resize(kDialogWidth, kDialogHeight);
    m_dlg.setSizeGripEnabled(true);
    m_combo->setFocus();
    Search();
}

void CPatchDlg::Impl::ShowHistory()
{
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    for (const std::string &entry : m_history->Entries()) {
        m_combo->addItem(QString::fromStdString(entry));
    }
}

void CPatchDlg::Impl::RememberSearchText()
{
    QLineEdit *edit = m_combo->lineEdit();
    const QString typed = edit->text();
    if (!m_history->Remember(typed.toStdString())) {
        return;
    }
    // The list changes under the field; the field keeps what was typed and where the cursor
    // was, so typing on after a pause is not disturbed.
    const int cursor = edit->cursorPosition();
    ShowHistory();
    const QSignalBlocker blocker(m_combo);
    m_combo->setCurrentIndex(0);
    if (edit->text() != typed) {
        edit->setText(typed);
    }
    edit->setCursorPosition(cursor);
}

void CPatchDlg::Impl::Search()
{
    m_typingTimer.stop();
    RememberSearchText();
    const std::string text = m_combo->currentText().toStdString();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_banks != nullptr) {
        Fill(SearchPatches(*m_banks, *m_bankNames, text));
    } else if (m_values != nullptr) {
        Fill(SearchValueList(*m_values, text));
    } else {
        Fill({});
    }
    QGuiApplication::restoreOverrideCursor();
}

void CPatchDlg::Impl::Fill(const std::vector<SearchRow> &rows)
{
    const bool patchMode = m_banks != nullptr;
    m_list->setUpdatesEnabled(false);
    {
        const QSignalBlocker blocker(m_list); // a new list selects nothing
        m_list->clear();
        QList<QTreeWidgetItem *> items;
        items.reserve(static_cast<qsizetype>(rows.size()));
        for (const SearchRow &row : rows) {
            QStringList texts{QString::fromStdString(row.name)};
            if (patchMode) {
                texts << QString::fromStdString(row.bank) << QString::fromStdString(row.program);
            }
            auto *item = new QTreeWidgetItem(texts);
            item->setData(0, Qt::UserRole, row.value);
            items.append(item);
        }
        m_list->addTopLevelItems(items);
    }
    m_list->setUpdatesEnabled(true);
    m_list->viewport()->update();
}

void CPatchDlg::Impl::RowSelected()
{
    const auto selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    m_selection = selected.first()->data(0, Qt::UserRole).toInt();
    // A row of a bank without a valid number has no patch to play.
    if (m_banks != nullptr && m_preview != nullptr && m_selection != -1) {
        m_preview->PreviewPatch(m_selection);
    }
}

void CPatchDlg::Impl::RowDoubleClicked(QTreeWidgetItem *item)
{
    if (item == nullptr) {
        return;
    }
    m_selection = item->data(0, Qt::UserRole).toInt();
    m_history->Remember(m_combo->currentText().toStdString());
    if (m_selection != -1) {
        m_dlg.accept();
    }
}

void CPatchDlg::Impl::Accept()
{
    m_history->Remember(m_combo->currentText().toStdString());
    m_dlg.accept();
}

void CPatchDlg::Impl::EnterList()
{
    if (m_typingTimer.isActive()) {
        Search(); // the results of what has been typed, without waiting for the pause
    }
    if (m_list->topLevelItemCount() == 0) {
        return;
    }
    if (m_list->selectedItems().isEmpty()) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
    }
    m_list->setFocus(Qt::TabFocusReason);
}

bool CPatchDlg::Impl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto &key = static_cast<const QKeyEvent &>(*event);
    if (watched == m_combo || watched == m_combo->lineEdit()) {
        if (IsEnter(key)) {
            m_searchButton->click();
            return true;
        }
        // Down goes to the results; Alt+Down still opens the history.
        if (key.key() == Qt::Key_Down && !(key.modifiers() & Qt::AltModifier)) {
            EnterList();
            return true;
        }
        return false;
    }
    if (watched == m_list) {
        if (IsEnter(key)) {
            Accept();
            return true;
        }
        // Up from the first row goes back to the search field.
        if (key.key() == Qt::Key_Up && key.modifiers() == Qt::NoModifier &&
            m_list->indexOfTopLevelItem(m_list->currentItem()) <= 0) {
            m_combo->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

// CPatchDlg ----------------------------------------------------------------------------------

CPatchDlg::CPatchDlg(ISettingsStore &settings, const IBankNames &bankNames, IPatchPreview *preview,
                     const BankVector &banks, int selection, QWidget *parent)
    : QDialog(parent)
{
    m_impl = std::make_unique<Impl>(*this, settings, &bankNames, preview, &banks, nullptr,
                                    selection, "");
}

CPatchDlg::CPatchDlg(ISettingsStore &settings, const MidiValueVector &values, int index,
                     const std::string &caption, QWidget *parent)
    : QDialog(parent)
{
    m_impl =
        std::make_unique<Impl>(*this, settings, nullptr, nullptr, nullptr, &values, index, caption);
}

CPatchDlg::~CPatchDlg() = default;

int CPatchDlg::Selection() const
{
    return m_impl->m_selection;
}

QComboBox *CPatchDlg::SearchCombo() const
{
    return m_impl->m_combo;
}

QTreeWidget *CPatchDlg::ResultList() const
{
    return m_impl->m_list;
}

void CPatchDlg::Search()
{
    m_impl->Search();
}

bool CPatchDlg::IsSearchPending() const
{
    return m_impl->m_typingTimer.isActive();
}
