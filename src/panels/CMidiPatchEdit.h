#pragma once

#include "binding/CPatchBinding.h"
#include "device/CBankMenu.h"
#include "dialogs/CPatchDlg.h"
#include "panels/CBoundControl.h"
#include "panels/EditKeys.h"
#include "panels/FieldPainting.h"
#include "panels/IPatchBanks.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class IPatchSink;
class QMenu;

/// The patch selector (kind 9) of "patch": a framed field that shows the patch (bank and
/// program) of three consecutive parameters, or selects a program on the instrument when it has
/// no address. The arrow marks, the wheel and the keys step through its bank list; a click opens
/// the bank menu, Enter or the context menu the patch dialog. Every change is shown at once and
/// sent 200 ms after the last one, so stepping through programs sends only where the user stops;
/// Enter sends a waiting change at once (and then opens no dialog).
class CMidiPatchEdit : public CBoundControl<CPatchBinding>, public IPatchBanks, public IPatchPreview
{
  public:
    static constexpr int kSendDelayMs = CPatchBinding::kSendDelayMs;
    static constexpr int kPopupGuardMs = 50;
    /// Width of the arrow zone at the right edge, in template pixels.
    static constexpr int kArrowZone = 9;

    explicit CMidiPatchEdit(CPanel *panel);
    ~CMidiPatchEdit() override;

    ControlKind GetKind() const override { return ControlKind::Patch; }

    /// banks (not owned, may be null) replaces the bank list; redraws.
    void SetBanks(const BankVector *banks) override;
    /// Takes a patch code chosen in the patch dialog and starts the delayed send.
    void PreviewPatch(int selection) override;

    /// Shows patch at once and (re)starts the 200 ms send.
    void ChangePatch(const Patch &patch);
    /// Steps the patch, shows it and (re)starts the 200 ms send.
    void Step(PatchStep step);
    /// The arrow mark a click holds down.
    HotArrow GetHotArrow() const { return m_hotArrow; }

    /// The bank menu of the current patch and bank list, by bank or by category (built fresh;
    /// owned by the caller; each program's action carries its command identifier). Null without a
    /// bank list.
    QMenu *CreateBankMenu(bool byCategory);
    /// Opens the bank menu below the control and takes the chosen patch when it differs.
    void OpenBankMenu(bool byCategory);
    /// Opens the patch dialog modally (nothing without a device).
    void OpenPatchDialog();
    /// The patch dialog while it is open, else null.
    CPatchDlg *PatchDialog() const { return m_dialog.data(); }
    /// Where the patch's text is drawn, and the text as it is drawn there.
    QRect TextRect() const;
    FittedText DrawnText() const;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    std::unique_ptr<CPatchBinding> MakeBinding(PatchInfo info) override;
    void OnSent(bool sent) override;

    std::unique_ptr<IPatchSink> m_deviceSink; // the panel's device, when no sink was given
    CBankMenu m_bankMenu;
    QTimer m_guardTimer; // clears the popup guard, 50 ms single shot
    bool m_popupGuard = false;
    HotArrow m_hotArrow = HotArrow::None;
    CWheelNotches m_wheel;
    QPointer<CPatchDlg> m_dialog; // on the stack of OpenPatchDialog while it runs
};
