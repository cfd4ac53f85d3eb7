/*
 * Shows one value of a CEditBinding as text with a bar, or as a list with two arrows, and turns
 * mouse, wheel, keys, menus and a dialog into changes of it. The binding holds the value and
 * decides what a key, tap or context click means; Changed then refreshes the control. A press on a
 * number starts a bar or relative drag, moves set deferred values, and release ends the drag.
 * Digits open a small line edit on top, which Enter applies and Escape or lost focus cancels.
 */
#include "panels/CMidiEdit.h"

#include "binding/ValueBar.h"
#include "dialogs/CPatchDlg.h"
#include "panels/CMidiEditAccessible.h"
#include "panels/EditKeys.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QWheelEvent>

namespace {
constexpr int kPopupGuardMs = 50;
constexpr int kArrowZone = 9;

QColor BarColor(BarColour colour, const PanelColors &colors)
{
    switch (colour) {
    case BarColour::Highlight:
        return colors.HighlightControl();
    case BarColour::Disabled:
        return colors.Disabled();
    default: {
        const Rgb rgb = BarColourRgb(colour);
        return QColor(rgb.red, rgb.green, rgb.blue);
    }
    }
}

std::int64_t NowMs()
{
    // Started by the first call, which returns about 0, so the values serve to measure gaps
    // between taps or typed keys, not as a time of day.
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
    }
    return clock.elapsed();
}

void AddMenuEntries(QMenu &menu, const std::vector<ValueMenuEntry> &entries)
{
    for (const ValueMenuEntry &entry : entries) {
        const QString text = QString::fromStdString(entry.text);
        // A submenu carries no id, because its own entry is not a choice. A leaf stores its id as
        // the action's data, which OpenValueMenu passes to the binding.
        if (entry.IsSubmenu()) {
            QMenu *submenu = menu.addMenu(text);
            if (entry.checked) {
                submenu->menuAction()->setCheckable(true);
                submenu->menuAction()->setChecked(true);
            }
            AddMenuEntries(*submenu, entry.children);
            continue;
        }
        QAction *action = menu.addAction(text);
        action->setData(entry.id);
        action->setCheckable(true);
        action->setChecked(entry.checked);
    }
}
} // namespace

CMidiEdit::CMidiEdit(CPanel *panel) : CBoundControl<CEditBinding>(panel)
{
    CMidiEditAccessible::Install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // While the guard is on, OpenValueMenu does nothing. It lasts 50 ms after a menu has closed,
    // so a press that arrives with the closing does not open the menu again.
    m_guardTimer.setSingleShot(true);
    m_guardTimer.setInterval(kPopupGuardMs);
    connect(&m_guardTimer, &QTimer::timeout, this, [this] { m_popupGuard = false; });
}

CMidiEdit::~CMidiEdit()
{
    // The page opened from this edit goes with it. The pointer may be null, and deleting null does
    // nothing.
    delete m_page.data();
}

void CMidiEdit::SetValue(int value, bool send)
{
    if (m_binding) {
        m_binding->SetValue(value, send);
        Changed();
    }
}

void CMidiEdit::SetValueDeferred(int value)
{
    if (!m_binding) {
        return;
    }
    m_binding->SetValueDeferred(value);
    Changed();
}

void CMidiEdit::OnChanged()
{
    if (m_binding) {
        setToolTip(QString::fromStdString(m_binding->ToolTip()));
        // -1 stands for no value, which is not announced. The event is built just when
        // accessibility is active.
        if (QAccessible::isActive() && m_binding->Value() != -1) {
            QAccessibleValueChangeEvent event(this, m_binding->Value());
            QAccessible::updateAccessibility(&event);
        }
    }
}

void CMidiEdit::ResetToDefault()
{
    if (m_binding && m_binding->ResetToDefault()) {
        Changed();
    }
}

void CMidiEdit::OpenPage()
{
    if (!m_binding || m_panel == nullptr) {
        return;
    }
    const EditInfo &info = m_binding->Info();
    // With no subsection the page opens with -1 and an empty selector text. Otherwise the binding
    // works out both, and no page opens when it returns nothing.
    if (info.subsection.empty()) {
        CPanelDlg::Reopen(m_page, *m_panel, info, -1, "");
        return;
    }
    const auto page = m_binding->PageToOpen(info.addressOffset);
    if (page) {
        CPanelDlg::Reopen(m_page, *m_panel, info, page->baseAddress, page->selectorText);
    }
}

void CMidiEdit::OpenPatchDialog()
{
    IPanelDevice *device = Services() != nullptr ? Services()->device : nullptr;
    if (!m_binding || device == nullptr) {
        return; // the dialog keeps its history in the device's settings
    }
    // On the heap and watched: a rebuild of the panel while the dialog runs deletes the edit,
    // and with it the dialog and the value list it shows.
    QPointer<CMidiEdit> self(this);
    QPointer<CPatchDlg> dialog(new CPatchDlg(device->GetSettings(), m_binding->Values(),
                                             m_binding->Value(),
                                             "Select " + m_binding->Info().title, this));
    // exec runs a nested event loop, so on return either object may be gone; the check that
    // follows must come before members are used.
    const int result = dialog->exec();
    if (!self || !dialog) {
        return;
    }
    const int chosen = dialog->Selection();
    delete dialog;
    // -1: the edit had no value yet and nothing was chosen; there is nothing to send.
    if (result == QDialog::Accepted && chosen != -1) {
        SetValue(chosen, true);
    }
}

int CMidiEdit::BarLeft() const
{
    return Px(3);
}

int CMidiEdit::BarRight() const
{
    // The end is exclusive: at scale 1 a width of 60 gives a bar from 3 up to 57, with 56 as its
    // last pixel. Painting, clicks and drags share both limits, so the value under the pointer
    // matches the bar.
    return width() - Px(3);
}

// Painting

QRect CMidiEdit::TextRect() const
{
    const bool learning = m_binding && m_binding->IsLearning();
    const bool combo = m_binding && m_binding->IsCombo();
    // A plain number moves up 2 to make room for the bar, a list or a learning edit 1. Text that
    // is not centred gets the left indent, and a list gives up the arrow zone: 80 wide leaves 80 -
    // 4 - 9 = 67 at scale 1.
    QRect textRect = rect().translated(0, -Px(combo || learning ? 1 : 2));
    if (!learning) {
        textRect.setLeft(textRect.left() + Px(4));
    }
    if (combo) {
        textRect.setRight(textRect.right() - Px(kArrowZone));
    }
    return textRect;
}

FittedText CMidiEdit::DrawnText() const
{
    return FitText(font(), m_binding ? QString::fromStdString(m_binding->Text()) : QString(),
                   TextRect().width());
}

void CMidiEdit::paintEvent(QPaintEvent *)
{
    if (!m_binding) {
        return;
    }
    QPainter painter(this);
    const bool enabledLook = DrawsEnabled();
    const bool learning = m_binding->IsLearning();
    const bool combo = m_binding->IsCombo();
    PaintFieldFrame(painter, rect(), hasFocus(), enabledLook, Colors());

    const QColor textColor =
        enabledLook ? Colors().Role(ColorRole::ControlText) : Colors().DisabledText();
    const FittedText text = DrawnText();
    painter.setFont(text.font);
    painter.setPen(textColor);
    painter.drawText(TextRect(),
                     Qt::TextSingleLine | Qt::AlignVCenter |
                         (learning ? Qt::AlignHCenter : Qt::AlignLeft),
                     text.text);

    const EditInfo &info = m_binding->Info();
    if (!combo && !learning) {
        const int top = height() - Px(5);
        const int bottom = height() - Px(3);
        for (const BarSpan &span :
             ValueBarSpans(BarLeft(), BarRight(), info.min, info.max, m_binding->Value(),
                           info.format.offset, info.note != 0, enabledLook)) {
            FillHorizontalGradient(painter, span.from, span.to, top, bottom,
                                   BarColor(span.start, Colors()), BarColor(span.end, Colors()));
        }
    }
    if (combo) {
        // An arrow that cannot step gets the highlight colour even while pressed; otherwise the
        // pressed one is dimmed and the other has the text colour.
        auto arrowColor = [&](bool canAct, HotArrow arrow) {
            if (!canAct) {
                return Colors().HighlightControl();
            }
            return m_hotArrow == arrow ? Colors().DimmedText() : textColor;
        };
        PaintArrowMarks(painter, rect(), m_panel != nullptr ? m_panel->Scale() : 1.0,
                        arrowColor(m_binding->CanStepUp(), HotArrow::Upper),
                        arrowColor(m_binding->CanStepDown(), HotArrow::Lower));
    }
}

// Mouse

void CMidiEdit::mousePressEvent(QMouseEvent *event)
{
    if (!m_binding) {
        return;
    }
    // Must come before the test for the left button: the second button to go down may be the right
    // one, and that press would be dropped there.
    if ((event->buttons() & Qt::LeftButton) && (event->buttons() & Qt::RightButton)) {
        ResetToDefault();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A press ends a series of tempo taps, and then any learning, before it acts on the value.
    m_binding->ClearTaps();
    if (m_binding->StopLearning()) {
        Changed();
    }
    setFocus(Qt::MouseFocusReason);
    if (m_binding->IsCombo()) {
        PressCombo(event->position().toPoint());
    } else {
        PressNumber(event);
    }
}

void CMidiEdit::PressCombo(const QPoint &position)
{
    // The arrows take the right edge and are split at half the height: at scale 1, with a width of
    // 80 and a height of 20, x 71 and y 10 hit the lower one. Elsewhere the press opens the menu.
    if (position.x() >= width() - Px(kArrowZone)) {
        const bool lower = position.y() >= height() / 2;
        m_hotArrow = lower ? HotArrow::Lower : HotArrow::Upper;
        m_binding->OnComboArrow(lower);
        Changed();
        return;
    }
    OpenValueMenu();
}

void CMidiEdit::PressNumber(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    m_relativeDrag.Start(m_binding->Value(), event->globalPosition().toPoint().x());
    m_dragStartGlobal = event->globalPosition().toPoint();
    // A press on the one-pixel border, or with Ctrl held, starts no drag, so the moves that follow
    // change nothing.
    if (!rect().adjusted(1, 1, -1, -1).contains(position)) {
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        ResetToDefault();
        return;
    }
    // The area that counts as the bar starts one pixel above the painted one: at scale 1 and
    // height 20 it is rows 14 to 17. A press there jumps to the value under the pointer; elsewhere
    // a relative drag begins.
    const QRect bar(QPoint(BarLeft(), height() - Px(5) - 1),
                    QPoint(BarRight() - 1, height() - Px(3)));
    if (bar.contains(position)) {
        const EditInfo &info = m_binding->Info();
        SetValue(BarClickValue(position.x(), BarLeft(), BarRight(), info.min, info.max), true);
        m_drag = Drag::Bar;
    } else {
        m_drag = Drag::Relative;
    }
}

void CMidiEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_binding || m_drag == Drag::None) {
        return;
    }
    const EditInfo &info = m_binding->Info();
    if (m_drag == Drag::Bar) {
        SetValueDeferred(BarDragValue(static_cast<int>(event->position().x()), BarLeft(),
                                      BarRight(), info.min, info.max));
        return;
    }
    // A relative drag follows the pointer's travel rather than its place, so the pointer is hidden
    // until release.
    setCursor(Qt::BlankCursor);
    const QScreen *display = screen();
    const QRect area = display != nullptr ? display->geometry() : QRect(0, 0, 1 << 20, 1);
    const QPoint global = event->globalPosition().toPoint();
    const CRelativeDrag::Step step =
        m_relativeDrag.Move(global.x() - area.left(), area.width(), info.min, info.max);
    if (step.warpTo) {
        QCursor::setPos(area.left() + *step.warpTo, global.y());
    }
    SetValueDeferred(step.value);
}

void CMidiEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (m_drag == Drag::Relative) {
        unsetCursor();
        // Puts the pointer back where the press began, as it was hidden and may have been moved
        // during the drag.
        if (QCursor::pos() != m_dragStartGlobal) {
            QCursor::setPos(m_dragStartGlobal);
        }
    }
    m_drag = Drag::None;
    m_hotArrow = HotArrow::None;
    update();
}

void CMidiEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_binding) {
        return;
    }
    // Lists and tempo edits count the second click of a double-click as a plain click.
    if (m_binding->IsCombo() || m_binding->Info().tempo != 0) {
        mousePressEvent(event);
        return;
    }
    // The double-click comes in place of the second press, so no new drag starts, and the reset
    // replaces a value the first click may have set on the bar.
    if (event->button() == Qt::LeftButton &&
        rect().adjusted(1, 1, -1, -1).contains(event->position().toPoint())) {
        ResetToDefault();
    }
}

void CMidiEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted even without a binding, so the request does not go on to the parent.
    event->accept();
    if (!m_binding) {
        return;
    }
    setFocus(Qt::OtherFocusReason);
    switch (m_binding->ContextAction()) {
    case EditContextAction::OpenPage:
        QApplication::setOverrideCursor(Qt::WaitCursor);
        OpenPage();
        QApplication::restoreOverrideCursor();
        break;
    case EditContextAction::StartLearning:
        m_binding->StartLearning();
        Changed();
        break;
    case EditContextAction::OpenPatchDialog:
        OpenPatchDialog();
        break;
    case EditContextAction::None:
        break;
    }
}

void CMidiEdit::wheelEvent(QWheelEvent *event)
{
    // Accepted in every case, so that a surrounding scroll area does not move too.
    event->accept();
    if (!m_binding) {
        return;
    }
    m_wheel.Turn(event->angleDelta().y(), [&](bool up) { m_binding->OnWheel(up); });
    Changed();
}

// Menu

QMenu *CMidiEdit::CreateValueMenu() const
{
    if (!m_binding) {
        return nullptr;
    }
    const auto menuData = m_binding->BuildMenu();
    // Null tells the caller that there is nothing to show. Otherwise the menu has no parent and
    // belongs to the caller.
    if (!menuData || menuData->entries.empty()) {
        return nullptr;
    }
    auto *menu = new QMenu();
    menu->setFont(font());
    AddMenuEntries(*menu, menuData->entries);
    return menu;
}

void CMidiEdit::OpenValueMenu()
{
    if (m_popupGuard) {
        return;
    }
    std::unique_ptr<QMenu> menu(CreateValueMenu());
    if (!menu) {
        return;
    }
    // The result is null when the menu is dismissed. A chosen action belongs to the menu, which
    // the unique_ptr keeps alive while its id is read.
    const QAction *chosen = menu->exec(mapToGlobal(QPoint(0, height())));
    if (chosen != nullptr && chosen->data().isValid() && m_binding) {
        m_binding->ChooseMenuItem(chosen->data().toInt());
        Changed();
    }
    m_popupGuard = true;
    m_guardTimer.start();
}

// Keys and focus

void CMidiEdit::keyPressEvent(QKeyEvent *event)
{
    if (!m_binding) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The checks run in a fixed order: Alt+Down for a list's menu, Space for tempo taps, typed
    // characters, and then the editing keys. What is left goes to the base class, which lets the
    // parent have it.
    const EditInfo &info = m_binding->Info();
    if (info.combo && event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        OpenValueMenu();
        return;
    }
    if (info.tempo != 0) {
        if (event->key() == Qt::Key_Space) {
            // A held Space repeats; the repeats are swallowed but do not count as taps.
            if (!event->isAutoRepeat()) {
                m_binding->OnTempoTap(NowMs()); // a tempo is sent 10 ms after the last tap
            }
            Changed();
            return;
        }
        m_binding->ClearTaps();
    }
    if (TakeTypedKey(*event)) {
        return;
    }
    if (const auto key = ToEditKey(*event)) {
        const bool partnerHeld = m_heldKeys.Press(*event, *key);
        if (m_binding->OnKey(*key, partnerHeld)) {
            Changed();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape && m_binding->StopLearning()) {
        Changed();
    }
    QWidget::keyPressEvent(event);
}

std::string CMidiEdit::EditWords(int effectiveAddress) const
{
    // A negative address matches nothing. The empty string tells the caller that this edit has no
    // words for the address.
    if (!m_binding || effectiveAddress < 0 || m_binding->EffectiveAddress() != effectiveAddress) {
        return {};
    }
    return m_binding->Info().title + " " + m_binding->DisplayText();
}

bool CMidiEdit::TakeTypedKey(const QKeyEvent &event)
{
    if ((event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0 ||
        event.text().size() != 1 || m_binding->IsLearning()) {
        return false;
    }
    const QChar typed = event.text().front();
    if (m_binding->IsCombo()) {
        if (!typed.isLetterOrNumber()) {
            return false;
        }
        // The prefix returned by m_typeAhead is looked up in the list, and a negative result means
        // no match. The key is used up even then, so that it does not go on to act as an editing
        // key.
        const std::string &prefix = m_typeAhead.Add(event.text().toStdString(), NowMs());
        const int entry = FindListEntry(m_binding->Values(), m_binding->Min(), m_binding->Max(),
                                        m_binding->Value(), prefix);
        if (entry >= 0 && entry != m_binding->Value() && m_binding->SetValue(entry, true)) {
            Changed();
        }
        return true;
    }
    // The keypad's minus steps the value; the minus of the main keys starts a negative number.
    const bool minus = typed == QLatin1Char('-') && (event.modifiers() & Qt::KeypadModifier) == 0;
    // A digit or minus becomes the first character of the entry: typing 5 opens it showing 5.
    // Tempo edits take no typed numbers.
    if (m_binding->Info().tempo != 0 || !(typed.isDigit() || minus)) {
        return false;
    }
    OpenTypedEntry(event.text());
    return true;
}

void CMidiEdit::OpenTypedEntry(const QString &text)
{
    // Made anew after a close. The validator accepts an optional minus and up to six digits, which
    // includes an empty text and a lone minus, so CloseTypedEntry still has to test the result.
    if (!m_entry) {
        auto *entry = new QLineEdit(this);
        entry->setObjectName(QStringLiteral("typedEntry"));
        entry->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]{0,6}")), entry));
        entry->setFrame(false);
        entry->setAccessibleName(QString::fromStdString(m_binding->Info().title));
        entry->installEventFilter(this);
        connect(entry, &QLineEdit::returnPressed, this, [this] { CloseTypedEntry(true); });
        m_entry = entry;
    }
    m_entry->setFont(font());
    m_entry->setGeometry(rect().adjusted(Px(1), Px(1), -Px(1), -Px(1)));
    // setText leaves the cursor at the end, so the next digit follows the first.
    m_entry->setText(text);
    m_entry->show();
    m_entry->setFocus(Qt::OtherFocusReason);
}

void CMidiEdit::CloseTypedEntry(bool send)
{
    if (!m_entry) {
        return;
    }
    QLineEdit *entry = m_entry.data();
    // Cleared first, so that a close still queued by a lost focus finds no entry and returns. The
    // filter is removed before hiding for the same reason, as hiding takes the focus away.
    // deleteLater is needed because this can run inside the entry's own signal or event.
    m_entry = nullptr;
    const std::string typed = entry->text().toStdString();
    entry->removeEventFilter(this);
    entry->hide();
    entry->deleteLater();
    if (send) {
        const EditInfo &info = m_binding->Info();
        // No result means that the text gives no usable value; nothing is sent and the old value
        // stays.
        if (const auto raw = RawFromTypedValue(info.format, info.min, info.max, typed)) {
            m_binding->SetValue(*raw, true);
            Changed();
        }
    }
    setFocus(Qt::OtherFocusReason);
}

bool CMidiEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_entry.data()) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            CloseTypedEntry(false);
            return true;
        }
        // Queued so that the entry finishes handling the event before it is closed. With the edit
        // as context, the call is dropped if the edit is destroyed first.
        if (event->type() == QEvent::FocusOut) {
            // Leaving the entry any other way than Enter cancels it.
            QMetaObject::invokeMethod(
                this, [this] { CloseTypedEntry(false); }, Qt::QueuedConnection);
        }
    }
    return CBoundControl<CEditBinding>::eventFilter(watched, event);
}

void CMidiEdit::keyReleaseEvent(QKeyEvent *event)
{
    m_heldKeys.Release(*event);
    QWidget::keyReleaseEvent(event);
}

void CMidiEdit::focusInEvent(QFocusEvent *)
{
    if (m_binding) {
        m_binding->ClearTaps();
    }
    update();
}

void CMidiEdit::focusOutEvent(QFocusEvent *)
{
    // Releases that come after this go to another widget, so a key still down would otherwise go
    // on counting as held.
    m_heldKeys.Clear();
    if (m_binding) {
        m_binding->StopLearning();
    }
    update();
}
