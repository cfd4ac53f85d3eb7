/*
 * Lets the user pick a patch with arrow marks, wheel, keys, a bank menu or a dialog. These routes
 * end in Step or ChangePatch, which pass the change to the CPatchBinding and then call Changed;
 * the exception is Enter, which sends a waiting patch at once. The binding reaches the device
 * through the sink chosen in MakeBinding, and OnSent then renews the tooltip. The menu and the
 * dialog run nested event loops, so each has a check that stops it from opening again at the wrong
 * moment.
 */
#include "panels/CMidiPatchEdit.h"

#include "binding/IPatchSink.h"
#include "binding/ValueMenu.h"
#include "device/BankNameMap.h"
#include "device/BankVector.h"
#include "device/IPanelDevice.h"
#include "panels/BankMenuPopup.h"
#include "panels/CMidiEditAccessible.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <optional>

namespace {

/// Program selection and the selection report through the device.
class CDevicePatchSink final : public IPatchSink
{
  public:
    explicit CDevicePatchSink(IPanelDevice &device) : m_device(device) {}

    void SelectProgram(int program, const MidiWord &bank, int zeroBasedChannel) override
    {
        m_device.SelectProgram(program, bank, zeroBasedChannel);
    }
    void OnPatchSelected(int effectiveAddress) override
    {
        m_device.OnPatchSelected(effectiveAddress);
    }
    bool MaySelectProgram() override { return m_device.MaySelectProgram(); }

  private:
    // The device must outlive this sink.
    IPanelDevice &m_device; // not owned
};

// Translates a key into a patch step; nullopt means the key is not a step and keyPressEvent passes
// it on.
std::optional<PatchStep> StepOfKey(const QKeyEvent &event)
{
    const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    switch (event.key()) {
    case Qt::Key_PageUp:
        return PatchStep::PreviousBank;
    case Qt::Key_PageDown:
        return PatchStep::NextBank;
    case Qt::Key_Home:
        return PatchStep::First;
    case Qt::Key_End:
        return PatchStep::Last;
    case Qt::Key_Left:
    case Qt::Key_Up:
        return PatchStep::PreviousPatch;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return PatchStep::NextPatch;
    case Qt::Key_Minus:
        // Plus and minus step only from the keypad; on the main keys they are left to QWidget.
        return keypad ? std::optional<PatchStep>(PatchStep::PreviousPatch) : std::nullopt;
    case Qt::Key_Plus:
        return keypad ? std::optional<PatchStep>(PatchStep::NextPatch) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

CMidiPatchEdit::CMidiPatchEdit(CPanel *panel) : CBoundControl<CPatchBinding>(panel)
{
    CMidiEditAccessible::Install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_guardTimer.setSingleShot(true);
    m_guardTimer.setInterval(kPopupGuardMs);
    connect(&m_guardTimer, &QTimer::timeout, this, [this] { m_popupGuard = false; });
}

CMidiPatchEdit::~CMidiPatchEdit() = default;

std::unique_ptr<CPatchBinding> CMidiPatchEdit::MakeBinding(PatchInfo info)
{
    IPanelDevice *device = Services() != nullptr ? Services()->device : nullptr;
    IPatchSink *patchSink = Services() != nullptr ? Services()->patchSink : nullptr;
    // A sink from the services takes precedence. Otherwise the device is wrapped, and m_deviceSink
    // keeps the wrapper alive because the binding gets only a bare pointer to it. With neither,
    // the binding gets null.
    if (patchSink == nullptr && device != nullptr) {
        m_deviceSink = std::make_unique<CDevicePatchSink>(*device);
        patchSink = m_deviceSink.get();
    }
    // Read before info is moved into the binding, because the part is needed again below.
    const int part = info.part;
    auto binding = std::make_unique<CPatchBinding>(
        std::move(info), Sink(), patchSink, device != nullptr ? &device->BankNames() : nullptr,
        m_panel, &Timers());
    // A part strip offers the device's voices; the window gives other selectors their list.
    if (device != nullptr && part >= 0) {
        binding->SetBanks(&device->GetVoiceBanks());
    }
    return binding;
}

void CMidiPatchEdit::SetBanks(const BankVector *banks)
{
    if (m_binding) {
        m_binding->SetBanks(banks);
        Changed();
    }
}

void CMidiPatchEdit::PreviewPatch(int selection)
{
    const Patch patch = Patch::FromCode(selection);
    // A code that gives no valid patch is ignored and the current patch stays.
    if (patch.IsValid()) {
        ChangePatch(patch);
    }
}

void CMidiPatchEdit::ChangePatch(const Patch &patch)
{
    if (!m_binding) {
        return;
    }
    m_binding->ChangePatch(patch); // restarts a running send
    Changed();
}

void CMidiPatchEdit::Step(PatchStep step)
{
    if (!m_binding) {
        return;
    }
    // The send is delayed, which is why Enter can find it pending and send it at once.
    m_binding->StepDeferred(step);
    Changed();
}

void CMidiPatchEdit::OnSent(bool sent)
{
    // The tooltip is renewed only after a successful send. The binding is used untested, so this
    // may be called only while one exists.
    if (sent) {
        setToolTip(QString::fromStdString(m_binding->TooltipText()));
    }
}

// Painting

QRect CMidiPatchEdit::TextRect() const
{
    // Leaves room on the right for the arrow marks. At scale 1 a field 100 pixels wide has columns
    // 0 to 99, and the text gets columns 4 to 87, which is 84 pixels.
    QRect textRect = rect().translated(0, -Px(1));
    textRect.setLeft(textRect.left() + Px(4));
    textRect.setRight(textRect.right() - Px(12));
    return textRect;
}

FittedText CMidiPatchEdit::DrawnText() const
{
    return FitText(font(), m_binding ? QString::fromStdString(m_binding->Text()) : QString(),
                   TextRect().width());
}

void CMidiPatchEdit::paintEvent(QPaintEvent *)
{
    if (!m_binding) {
        return;
    }
    QPainter painter(this);
    const bool enabledLook = DrawsEnabled();
    PaintFieldFrame(painter, rect(), hasFocus(), enabledLook, Colors());
    const QColor textColor =
        enabledLook ? Colors().Role(ColorRole::ControlText) : Colors().DisabledText();
    const FittedText text = DrawnText();
    painter.setFont(text.font);
    painter.setPen(textColor);
    painter.drawText(TextRect(), Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignLeft, text.text);
    const QColor hot = Colors().Role(ColorRole::SelectedBorder);
    PaintArrowMarks(painter, rect(), m_panel != nullptr ? m_panel->Scale() : 1.0,
                    m_hotArrow == HotArrow::Upper ? hot : textColor,
                    m_hotArrow == HotArrow::Lower ? hot : textColor);
}

// Mouse

void CMidiPatchEdit::mousePressEvent(QMouseEvent *event)
{
    if (!m_binding || event->button() != Qt::LeftButton) {
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint position = event->position().toPoint();
    // The right edge holds the arrow marks: the upper half steps back, the lower half forward.
    // With a height of 21 the lower half starts at row 10, because the division rounds down.
    if (position.x() >= width() - Px(kArrowZone)) {
        // The press grabs the pointer until the button is released.
        const bool lower = position.y() >= height() / 2;
        m_hotArrow = lower ? HotArrow::Lower : HotArrow::Upper;
        Step(lower ? PatchStep::NextPatch : PatchStep::PreviousPatch);
        return;
    }
    OpenBankMenu((event->modifiers() & Qt::ShiftModifier) != 0);
}

void CMidiPatchEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Every click of a double-click steps or opens the menu like a single one.
    mousePressEvent(event);
}

void CMidiPatchEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_hotArrow = HotArrow::None;
    update();
}

void CMidiPatchEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // Qt delivers both the right click and the keyboard's menu key here, so both open the dialog.
    event->accept();
    setFocus(Qt::OtherFocusReason);
    OpenPatchDialog();
}

void CMidiPatchEdit::wheelEvent(QWheelEvent *event)
{
    // Accepted even without a binding, so that turning the wheel over the field does not scroll a
    // parent.
    event->accept();
    if (!m_binding) {
        return;
    }
    // Wheel up goes back through the patches, as the Up key does.
    m_wheel.Turn(event->angleDelta().y(),
                 [&](bool up) { Step(up ? PatchStep::PreviousPatch : PatchStep::NextPatch); });
}

// Bank menu and patch dialog

QMenu *CMidiPatchEdit::CreateBankMenu(bool byCategory)
{
    // Without a binding or a bank list there is nothing to offer, so callers must be ready for
    // null.
    if (!m_binding || m_binding->Banks() == nullptr) {
        return nullptr;
    }
    static const BankNameMap kBankNumbers; // names banks by number when there is no device
    const IBankNames &names =
        m_binding->BankNames() != nullptr ? *m_binding->BankNames() : kBankNumbers;
    // Building the menu names unnamed programs "---" in the list. The lists are the device's own
    // (or the window's) and are not constant objects; the control only holds them read-only.
    auto &banks = const_cast<BankVector &>(*m_binding->Banks());
    if (byCategory) {
        m_bankMenu.BuildCategoryMenu(names, m_binding->GetPatch(), banks);
    } else {
        m_bankMenu.BuildBankMenu(names, m_binding->GetPatch(), banks);
    }
    // Created without a parent, so the caller owns it; OpenBankMenu holds it in a unique_ptr.
    auto *menu = new QMenu();
    menu->setFont(font());
    // The menu's entries come from m_bankMenu, which later interprets the chosen command. It must
    // not be rebuilt between here and ApplyCommand.
    AddBankMenuItems(*menu, m_bankMenu.Items());
    return menu;
}

void CMidiPatchEdit::OpenBankMenu(bool byCategory)
{
    if (m_popupGuard) {
        return;
    }
    std::unique_ptr<QMenu> menu(CreateBankMenu(byCategory));
    if (!menu) {
        return;
    }
    // Blocks until the menu closes and returns null when it is dismissed. Other events run
    // meanwhile, so the binding is tested again afterwards.
    const QAction *chosen = menu->exec(mapToGlobal(QPoint(0, height())));
    if (chosen != nullptr && chosen->data().isValid() && m_binding) {
        // The command edits a copy, so the binding still holds the old patch for comparison;
        // choosing the current patch changes nothing.
        Patch patch = m_binding->GetPatch();
        if (m_bankMenu.ApplyCommand(chosen->data().toInt(), patch) &&
            !(patch == m_binding->GetPatch())) {
            ChangePatch(patch);
            // Set now instead of waiting for OnSent.
            setToolTip(QString::fromStdString(m_binding->TooltipText()));
        }
    }
    // The click that closes the menu can arrive here as a new press. Ignoring presses until the
    // timer runs out keeps that click from opening the menu again.
    m_popupGuard = true;
    m_guardTimer.start();
}

void CMidiPatchEdit::OpenPatchDialog()
{
    IPanelDevice *device = Services() != nullptr ? Services()->device : nullptr;
    // The nested event loop of exec could bring another request to open, so a dialog that is
    // already up blocks a second one.
    if (!m_binding || device == nullptr || m_dialog) {
        return;
    }
    // Static, so the reference handed to the dialog stays valid when the binding has no list.
    static const BankVector kNoBanks;
    const Patch before = m_binding->GetPatch();
    const BankVector &banks = m_binding->Banks() != nullptr ? *m_binding->Banks() : kNoBanks;
    // Sends that the dialog's previews cause leave the request group alone while it is open.
    m_binding->SetRefreshAllowed(false);
    int result = QDialog::Rejected;
    int selection = -1;
    {
        // The dialog lives only in this block, so its result and selection are copied out before
        // it is destroyed.
        CPatchDlg dialog(device->GetSettings(), device->BankNames(), this, banks, before.GetCode(),
                         this);
        m_dialog = &dialog;
        result = dialog.exec();
        selection = dialog.Selection();
    }
    // Lifted before the changes below, so the restriction no longer covers the patch finally
    // accepted or restored.
    m_binding->SetRefreshAllowed(true);
    if (result == QDialog::Accepted) {
        const Patch chosen = Patch::FromCode(selection);
        // If the dialog started on patch A and previewed B, accepting B finds it already set and
        // does nothing more, while cancelling goes back to A.
        if (chosen.IsValid() && !(chosen == m_binding->GetPatch())) {
            ChangePatch(chosen);
        }
    } else if (!(before == m_binding->GetPatch())) {
        ChangePatch(before); // the dialog may have tried other patches
    }
}

// Keys and focus

void CMidiPatchEdit::keyPressEvent(QKeyEvent *event)
{
    if (!m_binding) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Tested before StepOfKey, which ignores Alt and would take Down as a step to the next patch.
    // Shift chooses the category menu, as it does with a click.
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        OpenBankMenu((event->modifiers() & Qt::ShiftModifier) != 0);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter takes the patch the keys stepped to at once; without one waiting it opens the
        // patch dialog.
        if (m_binding->HasPendingSend()) {
            m_binding->SendPending();
        } else {
            OpenPatchDialog();
        }
        return;
    }
    if (const auto step = StepOfKey(*event)) {
        Step(*step);
        return;
    }
    // QWidget ignores keys it has no use for, so they travel on to the parent.
    QWidget::keyPressEvent(event);
}

void CMidiPatchEdit::focusInEvent(QFocusEvent *)
{
    // The frame is drawn from hasFocus(), so a change of focus needs a repaint.
    update();
}

void CMidiPatchEdit::focusOutEvent(QFocusEvent *)
{
    // The delayed send keeps running: the patch goes out even when the focus moves on.
    m_hotArrow = HotArrow::None;
    // Repaints the frame without focus and a held arrow mark in its normal colour.
    update();
}
