#pragma once

class BankVector;

/// A control that offers patches from a bank list the window gives it (the performance number
/// selects performances, a PLG strip's voice selector the board's voices).
class IPatchBanks
{
  public:
    virtual ~IPatchBanks() = default;
    /// banks (not owned, may be null: no bank list) must outlive the control; redraws.
    virtual void SetBanks(const BankVector *banks) = 0;
};
