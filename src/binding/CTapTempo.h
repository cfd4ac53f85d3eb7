#pragma once

#include <cstdint>

/// Tap tempo: the tempo of a series of taps (Space on a tempo edit). The caller passes the time
/// of each tap from a millisecond counter, so the arithmetic does not depend on a clock.
class CTapTempo
{
  public:
    /// Counts a tap at nowMs. A tap more than 3 whole seconds after the previous one starts a new
    /// series. Returns the tempo in whole beats per minute, 60 / mean interval between the first
    /// and the last tap of the series, when it is at least 30; -1 otherwise (first tap, or too
    /// slow).
    int Tap(std::int64_t nowMs);

    /// Forgets the series (another key, a click, focus gained).
    void Clear() { m_count = -1; }

    /// Intervals counted in the current series; -1 when there is no series.
    int IntervalCount() const { return m_count; }

  private:
    std::int64_t m_firstMs = 0;
    std::int64_t m_previousMs = 0;
    std::int64_t m_lastMs = 0;
    int m_count = -1;
};
