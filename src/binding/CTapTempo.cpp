/*
 * Averages over the whole series of taps, so one uneven tap shifts the tempo little.
 */
#include "binding/CTapTempo.h"

int CTapTempo::Tap(std::int64_t nowMs)
{
    // Division truncates: a gap of 3999 ms continues the series, 4000 ms restarts it.
    if (m_count < 0 || (nowMs - m_previousMs) / 1000 > 3) {
        m_firstMs = nowMs;
        m_previousMs = nowMs;
        m_lastMs = nowMs;
        m_count = 0;
        return -1;
    }
    ++m_count;
    m_previousMs = nowMs;
    m_lastMs = nowMs;
    const std::int64_t elapsedMs = m_lastMs - m_firstMs;
    if (elapsedMs <= 0) {
        return -1;
    }
    // 4 intervals in 2000 ms give 120.
    const double bpm = 60000.0 * m_count / static_cast<double>(elapsedMs);
    if (bpm < 30.0) {
        return -1;
    }
    return bpm >= 2147483647.0 ? 2147483647 : static_cast<int>(bpm);
}
