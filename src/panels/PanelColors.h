#pragma once

#include "device/CColorTable.h"

#include <QColor>
#include <QFont>

/// The colours a panel control paints with, read from a colour table: the colour of a role and
/// the colours derived from the table, as Qt colours. A null table reads DefaultTable().
class PanelColors
{
  public:
    explicit PanelColors(const CColorTable *table);

    QColor Role(ColorRole role) const;
    /// "Controls" shifted by +24, or by -24 when that changes nothing.
    QColor HighlightControl() const;
    /// The highlight control colour shifted by +20.
    QColor Disabled() const;
    /// 0.67 x "Control Text" + 0.33 x "Controls" per channel, capped at 255.
    QColor DimmedText() const;
    /// The derived text colours of the table (see CColorTable).
    QColor DisabledText() const;
    QColor DimmedLabelText() const;
    QColor BoldLabelText() const;
    QColor BoldLabelBackground() const;
    QColor TabText() const;
    QColor DisabledButtonText() const;

    /// Each of red, green and blue plus delta, kept within 0..255.
    static QColor Shift(const QColor &color, int delta);
    /// Each channel times factor, capped at 255.
    static QColor Scale(const QColor &color, double factor);
    /// A table of the default scheme, for panels that were given none.
    static const CColorTable &DefaultTable();

  private:
    const CColorTable &m_table; // not owned
};

/// The shared interface font of the panels ("Tahoma", 8 points times zoom, or the system's
/// sans-serif face where Tahoma is missing), with weight 700 when bold. zoom 1 is 100 %.
QFont PanelFont(bool bold, double zoom = 1.0);
