#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class PanelColors;
class QPainter;
class QRect;

/// Fills columns from..to (exclusive) of the rows top..bottom (exclusive) with a colour that
/// changes column by column from start to end.
void FillHorizontalGradient(QPainter &painter, int from, int to, int top, int bottom,
                            const QColor &start, const QColor &end);
/// Fills rows top..bottom (exclusive) of the columns left..right (exclusive) with a colour that
/// changes row by row from start to end.
void FillVerticalGradient(QPainter &painter, int left, int right, int top, int bottom,
                          const QColor &start, const QColor &end);

/// The frame every value field draws over its rectangle: "Selected Border" with the focus, else
/// "Border" with corners in "Panel"; inside, a soft vertical gradient of "Controls" (enabled
/// look) or of the disabled colour.
void PaintFieldFrame(QPainter &painter, const QRect &rect, bool focused, bool enabledLook,
                     const PanelColors &colors);

/// The arrow mark of a list field that a held click is on.
enum class HotArrow
{
    None,
    Lower, ///< the mark pointing down: the next entry
    Upper, ///< the mark pointing up: the previous entry
};

/// The two arrow marks of a list field at the right edge of rect: a mark pointing up, 3 rows
/// from 3 pixels below the top, and one pointing down, ending 4 pixels above the bottom, their
/// tips 7 pixels in from the right edge. Pixel numbers are template pixels times scale.
void PaintArrowMarks(QPainter &painter, const QRect &rect, double scale, const QColor &up,
                     const QColor &down);

/// A text as drawn into a width, and the font it is drawn with.
struct FittedText
{
    QFont font;
    QString text;
};

/// text as it fits width pixels: whole in font when it fits; else whole in font narrowed down to
/// 80 % of its width; else, narrowed, shortened with "…" in the middle when it ends in a digit
/// (so "Assign1" and "Assign2" stay apart) and at the end otherwise.
FittedText FitText(const QFont &font, const QString &text, int width);
