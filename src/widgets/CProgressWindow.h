#pragma once

#include "device/IProgressWindow.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

/// The modeless progress window: a title, one text line, a progress bar and a Cancel button.
/// Showing it centres it on its owner and brings it to the front; while it shows, the owner window
/// takes no input (window-modal) but the event loop goes on, so the owner keeps painting and the
/// operation keeps running. Escape counts as Cancel while Cancel is enabled. UI thread only.
class CProgressWindow final : public QDialog, public IProgressWindow
{
    Q_OBJECT

  public:
    /// owner is the window that takes no input while this one shows (may be null).
    explicit CProgressWindow(QWidget *owner);
    ~CProgressWindow() override;

    // IProgressWindow ---------------------------------------------------------------------------
    void SetRange(int steps) override;
    void Step() override;
    void Show(const std::string &title, const std::string &text, ICancel &cancel) override;
    void SetText(const std::string &text) override;
    void EnableCancel(bool enable) override;
    bool IsVisible() const override { return isVisible(); }
    void Hide() override;

    QString Text() const;
    QProgressBar *Bar() const { return m_bar; }
    QPushButton *CancelButton() const { return m_cancelButton; }

  protected:
    void reject() override;

  private:
    void OnCancel();

    QPointer<QWidget> m_owner;
    QLabel *m_text = nullptr;           // owned through Qt
    QProgressBar *m_bar = nullptr;      // owned through Qt
    QPushButton *m_cancelButton = nullptr; // owned through Qt
    ICancel *m_cancel = nullptr;        // not owned
};
