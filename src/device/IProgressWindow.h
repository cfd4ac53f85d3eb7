#pragma once

#include <string>

class ICancel;

/// A small modeless window with a title, one text line, a progress bar and a Cancel button, shown
/// while an operation runs. The UI implements it; every call comes on the UI thread.
class IProgressWindow
{
  public:
    virtual ~IProgressWindow() = default;
    /// The bar's range, 0 .. steps, with the position back at 0.
    virtual void SetRange(int steps) = 0;
    /// Moves the bar one step on.
    virtual void Step() = 0;
    /// Shows the window with title and text, Cancel enabled and wired to cancel (not owned; it
    /// outlives the window's use of it).
    virtual void Show(const std::string &title, const std::string &text, ICancel &cancel) = 0;
    /// Replaces the text line.
    virtual void SetText(const std::string &text) = 0;
    /// Enables or greys the Cancel button (greyed while a final message is on show).
    virtual void EnableCancel(bool enable) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Hide() = 0;
};
