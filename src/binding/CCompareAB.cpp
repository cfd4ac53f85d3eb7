/*
 * Swaps the instrument between a remembered copy, A, and the current edits, B, by sending blocks
 * through the history. m_b holds the edits only while A is heard; otherwise the history's own
 * blocks are B. RememberA and TakeOver therefore switch back to B before they use those blocks.
 */
#include "binding/CCompareAB.h"

#include "device/CMotifES.h"
#include "midi/MidiBufferVector.h"

CCompareAB::CCompareAB(CMotifES &device, CEditHistory &history)
    : m_device(device), m_history(history)
{}

bool CCompareAB::RememberA()
{
    if (m_showingA) {
        Toggle();
    }
    if (!m_history.HasWholePerformance()) {
        return false;
    }
    m_a = m_history.Blocks();
    return true;
}

bool CCompareAB::Toggle()
{
    if (!HasA() || !m_history.HasWholePerformance()) {
        return false;
    }
    if (m_showingA) {
        // B goes out while the history is still suspended, so the switch back is not taken for an
        // edit.
        m_history.SendBlocks(m_b);
        m_b.clear();
        m_showingA = false;
        m_history.SetSuspended(false);
        return true;
    }
    // B is copied first, since sending A replaces the edit buffer it comes from.
    m_b = m_history.Blocks();
    m_history.SetSuspended(true);
    m_history.SendBlocks(m_a);
    m_showingA = true;
    return true;
}

void CCompareAB::OnPerformanceChanged()
{
    m_b.clear();
    if (m_showingA) {
        m_showingA = false;
        m_history.SetSuspended(false);
    }
}

PerformanceComparison CCompareAB::Differences(CXmlDocument &document, const CIniFile &store,
                                              const DumpBanks &banks) const
{
    if (!HasA()) {
        return {};
    }
    return ComparePerformances(document, store, m_history.Messages(m_a), m_history.Messages(B()),
                               banks);
}

int CCompareAB::TakeOver(const DumpParameter &fromA)
{
    if (!HasA()) {
        return 0;
    }
    if (m_showingA) {
        Toggle();
    }
    // The whole list is worked out before the first change is sent.
    const std::vector<DumpChange> changes =
        ChangesToTakeOver(fromA, m_history.Messages(m_a), m_history.Messages(m_history.Blocks()));
    for (const DumpChange &change : changes) {
        m_device.SendParameterChange(change.parameter, change.value, false);
        // The controls show the value at once, as when the instrument reports it.
        m_device.ProcessMessage(m_device.BuildParameterChange(change.parameter, change.value),
                                false);
    }
    return static_cast<int>(changes.size());
}
