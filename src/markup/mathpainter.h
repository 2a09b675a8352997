#pragma once
#include "markup/mathtree.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <vector>

class QPainter;

namespace juanzi {

// One thing a layout draws, placed relative to the layout's baseline-left. Built once by
// the layout, so drawing it again costs no measuring or shaping.
struct PaintOp {
    enum class Kind {
        Glyphs, // `glyphs` at `at` (the run's positions are relative to it)
        Line,   // `line`, `penWidth` wide
        Fill,   // `path` filled
        Stroke, // `path` stroked, `penWidth` wide
        Image,  // `image` scaled into `rect`
        Frame,  // the outline of `rect`, `penWidth` wide
    };
    Kind kind = Kind::Glyphs;
    QPointF at;
    QGlyphRun glyphs;
    QLineF line;
    QPainterPath path;
    QImage image;
    QRectF rect;
    qreal penWidth = 1;
    bool alert = false; // drawn in red: a text that did not parse, a formula cut off too deep

    void translate(QPointF by);
};

// A laid-out piece: its extent around its baseline and what it draws. Width runs from the
// baseline-left to the right; ascent above the baseline, descent below, both positive.
// `italic` is how far a slanted last letter leans out past the width (where a superscript
// starts).
struct PaintBox {
    qreal width = 0;
    qreal ascent = 0;
    qreal descent = 0;
    qreal italic = 0;
    std::vector<PaintOp> ops;

    // Takes `child`'s ops in, its baseline-left at `at` of this box's (y grows downwards).
    void place(PaintBox&& child, QPointF at);
    void draw(QPainter& painter, QPointF baselineLeft) const;
};

// A formula laid out at the size of a text font: identifiers italic, operators spaced by
// their class, fractions, roots, scripts, limits, growing delimiters, matrices, cases,
// accents and arrows. Built once, drawn any number of times with the painter's pen colour.
// A tree nested deeper than `maxDepth` levels (far more than any typed formula) is cut off
// there, a red mark in its place, so a hostile tree cannot run the stack out.
class MathLayout {
public:
    static constexpr int maxDepth = 256;

    MathLayout(const MathNode& formula, const QFont& textFont);

    QSizeF size() const { return {box_.width, box_.ascent + box_.descent}; }
    qreal ascent() const { return box_.ascent; }
    qreal descent() const { return box_.descent; }
    // Whether some part of the tree was too deep and drawn as a mark.
    bool cutOff() const { return cutOff_; }
    void draw(QPainter& painter, QPointF baselineLeft) const { box_.draw(painter, baselineLeft); }

    // The box itself, for a layout that places the formula among other pieces.
    const PaintBox& box() const { return box_; }
    PaintBox takeBox() { return std::move(box_); }

private:
    PaintBox box_;
    bool cutOff_ = false;
};

// Finds a picture of the bank by name; a null image when there is none of that name.
using PictureLookup = std::function<QImage(const QString& name)>;

struct MarkupLayoutOptions {
    // Lines break at this width (0: one line, broken only where the text has a line break).
    qreal maxWidth = 0;
    // The pictures [图:名称] stands for; without it, or for a name it does not know, a
    // framed box with the name stands in the picture's place.
    PictureLookup pictures;
    // Screen pixels a millimetre, for a picture's printed width ([图:名称,40mm]).
    qreal pixelsPerMm = 96 / 25.4;
    // The tallest a picture is drawn (0: 60 mm, as in print).
    qreal maxPictureHeight = 0;
};

// A whole markup text laid out at a font: its plain text (Chinese in the CJK faces the
// editors show), formulas on the text's baseline, pictures standing on it, text that did
// not parse as typed and underlined in red. Built once, drawn any number of times.
class MarkupLayout {
public:
    MarkupLayout(const MarkupDocument& document, const QFont& font,
                 const MarkupLayoutOptions& options = {});

    QSizeF size() const { return size_; }
    // Above and below the first line's baseline (descent takes in every further line).
    qreal ascent() const { return ascent_; }
    qreal descent() const { return size_.height() - ascent_; }
    int lineCount() const { return lineCount_; }
    // Draws with the first line's baseline-left at `baselineLeft`.
    void draw(QPainter& painter, QPointF baselineLeft) const { box_.draw(painter, baselineLeft); }

private:
    PaintBox box_;
    QSizeF size_{0, 0};
    qreal ascent_ = 0;
    int lineCount_ = 0;
};

// The font the painter uses for plain text: `font` with the Simplified Chinese faces as
// its fallback, so Chinese draws in the CJK SC face whatever the system's locale.
QFont markupTextFont(const QFont& font);

} // namespace juanzi
