#pragma once

#include <QColor>
#include <QFont>

/// The ten colour roles of the scheme, in table order.
enum class SchemeRole
{
    Workspace = 0,
    Caption = 1,
    CaptionText = 2,
    Panel = 3,
    LabelText = 4,
    Controls = 5,
    ControlText = 6,
    Border = 7,
    SelectedBorder = 8,
    Face3D = 9,
};

/// The colours every panel control paints with: the current colour of a role and the colours
/// derived from the table. Reads the program's current colour table (the "Green" scheme until
/// one is set). UI thread only.
class PanelColors
{
  public:
    /// The current colour of a role.
    static QColor Role(SchemeRole role);
    /// Replaces the colour of a role (colour 0x00BBGGRR).
    static void SetRole(SchemeRole role, int colorBgr);

    /// Each of red, green and blue plus delta, kept within 0..255.
    static QColor Shift(const QColor &color, int delta);
    /// Each channel times factor, capped at 255.
    static QColor Scale(const QColor &color, double factor);
    /// "Controls" shifted by +24, or by -24 when that changes nothing.
    static QColor HighlightControl();
    /// The highlight control colour shifted by +20.
    static QColor Disabled();
    /// 0.67 x "Control Text" + 0.33 x "Controls" per channel, capped at 255.
    static QColor DimmedText();
    /// A colour written 0x00BBGGRR.
    static QColor FromBgr(int colorBgr);
};

/// The shared interface font of the panels ("Tahoma", 8 points, or the system's sans-serif face
/// where Tahoma is missing), with weight 700 when bold.
QFont PanelFont(bool bold);
