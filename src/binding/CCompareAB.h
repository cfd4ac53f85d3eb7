#pragma once

#include "binding/PerformanceDump.h"
#include "device/CEditHistory.h"

class CMotifES;

/// A/B compare of the performance edit buffer: "Remember as A" keeps a copy of the edit buffer
/// (as the undo history holds it, the blocks of a whole dump); Toggle switches the instrument
/// between that copy and the current edits (B), sending only the blocks that differ, so both can
/// be heard. While A is heard the undo history is suspended and B is kept here; switching back
/// restores B byte for byte. Differences lists the parameters A and B differ in, by the editor's
/// names (the same comparison as caldera-cli diff); TakeOver gives B one parameter's value of A.
///
/// UI thread only; the device and history must outlive this object.
class CCompareAB
{
  public:
    CCompareAB(CMotifES &device, CEditHistory &history);
    CCompareAB(const CCompareAB &) = delete;
    CCompareAB &operator=(const CCompareAB &) = delete;

    /// Takes the edit buffer as A (hearing B again first). False while the whole performance is
    /// not known.
    bool RememberA();
    bool HasA() const { return !m_a.empty(); }
    bool IsShowingA() const { return m_showingA; }
    /// Sends A (keeping B) or B again. False, sending nothing, without A or while the whole
    /// performance is not known.
    bool Toggle();
    /// Another performance arrives: B is gone, so A is no longer heard; A itself is kept.
    void OnPerformanceChanged();

    const PerformanceBlocks &A() const { return m_a; }
    /// The current edits: the edit buffer while B is heard, the kept B while A is.
    const PerformanceBlocks &B() const { return m_showingA ? m_b : m_history.Blocks(); }

    /// The parameters A and B differ in (empty without A). document and store are the editor's
    /// template document and value lists, banks how patch selectors name their patches.
    PerformanceComparison Differences(CXmlDocument &document, const CIniFile &store,
                                      const DumpBanks &banks = {}) const;
    /// Gives B A's value of one parameter of the comparison (hearing B again first), as parameter
    /// changes the controls show and the undo history records. Returns the number sent.
    int TakeOver(const DumpParameter &fromA);

  private:
    CMotifES &m_device;      // not owned
    CEditHistory &m_history; // not owned
    PerformanceBlocks m_a;
    PerformanceBlocks m_b;
    bool m_showingA = false;
};
