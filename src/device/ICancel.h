#pragma once

/// Something long-running that a window's Cancel button can stop. Called on the UI thread.
class ICancel
{
  public:
    virtual ~ICancel() = default;
    /// Ends the operation at once, with its normal clean-up; does nothing when it is not running.
    virtual void Cancel() = 0;
};
