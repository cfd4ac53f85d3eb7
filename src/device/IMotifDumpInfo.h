#pragma once

class MidiValueVector;
class MidiWord;

/// The Motif ES facts the bank reader needs besides the generic device: where a program lives in
/// the instrument's memory and the category labels that prefix the names. CMotifES implements it.
class IMotifDumpInfo
{
  public:
    virtual ~IMotifDumpInfo() = default;
    /// The memory location hh * 256 + ll of a program (0..127) of a bank, or -1 when the bank is
    /// not a valid pair, the program is outside 0..127 or the bank has no memory base.
    virtual int FindMemoryLocation(int program, const MidiWord &bank) const = 0;
    /// The category list "CATEGORIES" ("--", "Ap", "Kb", ...), indexed by category number.
    virtual const MidiValueVector &GetCategories() const = 0;
};
