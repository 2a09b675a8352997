/*
 * Turns a parsed formula, or a markup document of text, formulas and pictures, into a PaintBox: a
 * flat list of paint operations around a baseline at y = 0, with a width, an ascent, a descent and
 * an overhang to the right. Layout runs bottom up: a part's children are built first, their sizes
 * decide where they go, and their operations are then moved into the parent's box and shifted. y
 * grows downwards, so what stands above the baseline has a negative y, while ascent and descent
 * count as distances up and down from it. MathBuilder does this for one formula, and MarkupLayout
 * shapes the segments into pieces, breaks them into lines and gathers them in one box. No QPainter
 * is needed until PaintBox::draw replays the list, so sizes can be asked for without painting.
 */
#include "markup/mathpainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace juanzi {

// Shifts the geometry of each kind of operation without looking at `kind`; the fields an operation
// does not use move too, which changes nothing in the drawing. A new geometric field in PaintOp
// has to be shifted here as well, or it stays behind when its box is placed.
void PaintOp::translate(QPointF by) {
    at += by;
    line.translate(by);
    path.translate(by);
    rect.translate(by);
}

// Takes over the child's operations, shifted by `at`, and appends them, so the child is drawn over
// what the box already holds. The box's own width, ascent and descent stay as they are: a caller
// sets them itself or goes through MathBuilder::put, which grows the height.
void PaintBox::place(PaintBox&& child, QPointF at) {
    ops.reserve(ops.size() + child.ops.size());
    for (PaintOp& op : child.ops) {
        op.translate(at);
        ops.push_back(std::move(op));
    }
    child.ops.clear();
}

void PaintBox::draw(QPainter& painter, QPointF baselineLeft) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(baselineLeft);
    // The ink is the caller's pen colour, read before the loop because the cases below replace the
    // pen.
    const QColor ink = painter.pen().color();
    const QColor alert(200, 30, 30);
    for (const PaintOp& op : ops) {
        const QColor color = op.alert ? alert : ink;
        switch (op.kind) {
        case PaintOp::Kind::Glyphs:
            painter.setPen(color);
            painter.drawGlyphRun(op.at, op.glyphs);
            break;
        case PaintOp::Kind::Line:
            // A flat cap ends the line exactly at its end points, so fraction bars and rules keep
            // the length they were laid out with.
            painter.setPen(QPen(color, op.penWidth, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(op.line);
            break;
        case PaintOp::Kind::Fill:
            painter.fillPath(op.path, color);
            break;
        case PaintOp::Kind::Stroke:
            painter.setPen(QPen(color, op.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // Without this the outline would also be filled with whatever brush the caller had
            // set.
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(op.path);
            break;
        case PaintOp::Kind::Image:
            painter.drawImage(op.rect, op.image);
            break;
        case PaintOp::Kind::Frame:
            painter.setPen(QPen(color, op.penWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(op.rect);
            break;
        }
    }
    painter.restore();
}

// Keeps the caller's families first, so the Chinese faces serve only for characters those families
// lack. A family already in the list is not added again, so a font that has been through here once
// comes out with the same families a second time.
QFont markupTextFont(const QFont& font) {
    QFont result(font);
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    for (const QString& cjk :
         {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")})
        if (!families.contains(cjk))
            families << cjk;
    result.setFamilies(families);
    return result;
}

namespace {

// Shapes `text` in `font` (with its fallback faces) into a box on its baseline. With `ink`
// the box's height is that of the drawn glyphs (what formulas stack by), otherwise the
// font's ascent and descent (what lines of text stand on).
PaintBox shapeText(const QString& text, const QFont& font, bool ink) {
    PaintBox box;
    if (text.isEmpty())
        return box;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A width no real text reaches, so the single line created here takes the whole text.
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    box.width = line.horizontalAdvance();
    const qreal lineAscent = line.ascent();
    // The union of the glyphs' drawn outlines, in the layout's coordinates, where y = 0 is the top
    // of the line.
    QRectF inkRect;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i)
            inkRect |= raw.boundingRect(indexes[i]).translated(positions[i]);
        PaintOp op;
        op.kind = PaintOp::Kind::Glyphs;
        // Glyph positions count from the top of the line, and its baseline lies lineAscent below
        // that; lifting the run by as much puts the baseline at y = 0. The ink rectangle gets the
        // same shift below.
        op.at = QPointF(0, -lineAscent);
        op.glyphs = run;
        box.ops.push_back(std::move(op));
    }
    inkRect.translate(0, -lineAscent);
    if (ink) {
        // Neither height goes below zero. A minus sign lies wholly above the baseline, so its ink
        // bottom is negative and its descent becomes 0, while its ascent still reaches from the
        // baseline to the top of the stroke.
        box.ascent = std::max<qreal>(0, -inkRect.top());
        box.descent = std::max<qreal>(0, inkRect.bottom());
    } else {
        box.ascent = lineAscent;
        box.descent = line.descent();
    }
    // How far the ink of the last glyph leans out past the advance width. Superscripts are moved
    // right by this much, and accents by half of it.
    box.italic = std::max<qreal>(0, inkRect.right() - box.width);
    return box;
}

// How an item of a row is spaced against its neighbours.
enum class Atom { Ord, Op, Bin, Rel, Open, Close, Punct, Inner, None };

// Gives the spacing class of an item by its outermost node only. Scripts, roots, accents and
// limits fall to the default, so a sign that carries a superscript is spaced as an ordinary item,
// whatever its base is.
Atom atomOf(const MathNode& node) {
    switch (node.kind) {
    case MathKind::Operator:
        switch (node.opClass) {
        case OperatorClass::Ordinary:
            return Atom::Ord;
        case OperatorClass::Binary:
            return Atom::Bin;
        case OperatorClass::Relation:
            return Atom::Rel;
        case OperatorClass::Open:
            return Atom::Open;
        case OperatorClass::Close:
            return Atom::Close;
        case OperatorClass::Punctuation:
            return Atom::Punct;
        }
        return Atom::Ord;
    case MathKind::LargeOperator:
    case MathKind::Function:
        return Atom::Op;
    case MathKind::Fraction:
    case MathKind::Delimited:
        return Atom::Inner;
    case MathKind::ExtensibleArrow:
        return Atom::Rel;
    case MathKind::Space:
        return Atom::None;
    default:
        return Atom::Ord;
    }
}

// The room between two items of a row, in eighteenths of an em (the spacing of printed
// mathematics): thin 3, medium 4 around binary operators, thick 5 around relations. In
// scripts only the thin room around operators such as ∑ and sin stays.
int spacingMu(Atom left, Atom right, bool script) {
    // The tests run from the strongest class to the weakest, and the later ones rely on the
    // earlier ones having returned. For a + b = c at an em of 18 this gives 4 on both sides of the
    // plus and 5 on both sides of the equals sign; in a script both become 0.
    if (left == Atom::None || right == Atom::None)
        return 0;
    if (left == Atom::Bin || right == Atom::Bin)
        return script ? 0 : 4;
    if (left == Atom::Rel || right == Atom::Rel) {
        // Two relations in a row stand close together, and a relation takes no room after an
        // opening bracket or before a closing bracket or a comma.
        if (left == right || left == Atom::Open || right == Atom::Close || right == Atom::Punct)
            return 0;
        return script ? 0 : 5;
    }
    if (left == Atom::Punct)
        return script ? 0 : 3;
    // This branch and the next ignore `script`, which is how the thin room around operators
    // survives in scripts. Two operators in a row, as in "log sin", are caught here and get 3.
    if (right == Atom::Op)
        return left == Atom::Open || left == Atom::Punct ? 0 : 3;
    // An opening bracket after an operator falls to 0, so a name stands directly at its bracket.
    if (left == Atom::Op)
        return right == Atom::Ord || right == Atom::Inner ? 3 : 0;
    if (left == Atom::Inner || right == Atom::Inner) {
        if (left == Atom::Open || right == Atom::Close || right == Atom::Punct)
            return 0;
        return script ? 0 : 3;
    }
    return 0;
}

// Italic and Upright take the mathematics font, Text the font of the surrounding text. Text is
// also measured by its line height, the other two by their ink.
enum class Face { Italic, Upright, Text };

// Lays a formula tree out. Sizes go by level: 0 the text's size, 1 scripts, 2 scripts of
// scripts (the smallest).
class MathBuilder {
public:
    explicit MathBuilder(const QFont& textFont)
        : textFont_(markupTextFont(textFont)), mathFont_(textFont) {
        // The size comes from the text font and only the families are replaced, so formulas scale
        // with the text around them. Slant is switched per face in font(), and bold text does not
        // make its formulas bold.
        mathFont_.setFamilies({QStringLiteral("DejaVu Serif"),
                               QStringLiteral("DejaVu Math TeX Gyre"),
                               QStringLiteral("Noto Serif CJK SC")});
        mathFont_.setItalic(false);
        mathFont_.setBold(false);
        // The em in pixels, the unit of nearly all distances below. When the raw font reports no
        // size, it is estimated from the line height.
        em_ = QRawFont::fromFont(mathFont_).pixelSize();
        if (em_ <= 0)
            em_ = QFontMetricsF(mathFont_).height() / 1.2;
        const PaintBox plus = shapeText(QStringLiteral("+"), mathFont_, true);
        // The axis is the height of the middle of a plus sign above the baseline; fraction bars,
        // arrows, large signs, tables and drawn brackets centre on it. A plus reaching 10 above
        // and 1 below the baseline gives (10 - 1) / 2 = 4.5.
        axis_ = plus.ascent > 0 ? (plus.ascent - plus.descent) / 2 : em_ * 0.25;
        xHeight_ = QFontMetricsF(mathFont_).xHeight();
        if (xHeight_ <= 0)
            xHeight_ = em_ * 0.45;
    }

    // Set as soon as one part is replaced by a depth mark and not reset afterwards, so one builder
    // answers for one formula. MathLayout reads it after the tree has been built.
    bool cutOff = false;

    PaintBox node(const MathNode& node, int level, int depth) {
        // `depth` grows by one with each step down the tree, in child(), row() and grid(), which
        // bounds the recursion and so the stack. Only the part that is too deep becomes a mark;
        // its siblings are still laid out. `level` is separate: it chooses the type size and stops
        // at 2.
        if (depth > MathLayout::maxDepth) {
            cutOff = true;
            return depthMark(level);
        }
        switch (node.kind) {
        case MathKind::Row:
            return row(node, level, depth);
        case MathKind::Identifier:
            return symbol(node.text, node.upright ? Face::Upright : Face::Italic, level);
        case MathKind::Number:
        case MathKind::Operator:
        case MathKind::FunctionName:
            return symbol(node.text, Face::Upright, level);
        case MathKind::Text:
            return symbol(node.text, Face::Text, level);
        case MathKind::Space: {
            PaintBox box;
            // A space draws nothing and has no height. Its width may be negative, which pulls the
            // next item of the row back to the left.
            box.width = node.space * em(level);
            return box;
        }
        case MathKind::Fraction:
            return fraction(node, level, depth);
        case MathKind::Root:
            return root(node, level, depth);
        case MathKind::Scripts:
            return scripts(node, level, depth);
        case MathKind::UnderOver: {
            PaintBox base = child(node, mathslot::base, level, depth);
            return underOver(std::move(base), node, level, depth, 0.1);
        }
        case MathKind::LargeOperator:
            return largeOperator(node, level, depth);
        case MathKind::Function:
            return function(node, level, depth);
        case MathKind::Accent:
            return accent(node, level, depth);
        case MathKind::Delimited:
            return delimited(node, level, depth);
        case MathKind::Matrix:
        case MathKind::Cases:
            return grid(node, level, depth);
        case MathKind::ExtensibleArrow:
            return arrow(node, level, depth);
        }
        return {};
    }

private:
    QFont textFont_;
    QFont mathFont_;
    qreal em_ = 16;
    qreal axis_ = 4;
    qreal xHeight_ = 7;
    // Fonts already made, by face and size factor. The references font() hands out stay valid
    // while others are added, because a std::map does not move its entries.
    std::map<std::pair<int, int>, QFont> fonts_;

    static qreal scale(int level) {
        // With an em of 16 the three levels give 16, 11.36 and 8.8. Scripts nested deeper than the
        // second level stay at the last size instead of shrinking until they cannot be read.
        static constexpr std::array<qreal, 3> scales{1.0, 0.71, 0.55};
        return scales[static_cast<size_t>(std::clamp(level, 0, 2))];
    }
    static int smaller(int level) { return std::min(level + 1, 2); }
    qreal em(int level) const { return em_ * scale(level); }
    qreal axis(int level) const { return axis_ * scale(level); }
    qreal xHeight(int level) const { return xHeight_ * scale(level); }
    // The stroke width of bars and marks, a twentieth of the em but at least 0.6, so thin lines do
    // not fade out in small type. An em of 20 gives 1; an em of 11.36 would give 0.568 and is
    // raised to 0.6.
    qreal rule(int level) const { return std::max<qreal>(0.6, em(level) * 0.05); }

    // The face at a size: `size` in thousandths of the text's.
    const QFont& font(Face face, qreal factor) {
        // The factor is rounded to a whole key, because a double that differs in its last bits
        // would miss the entry. A sign at 1.35 of the text's size has the key 1350.
        const int key = static_cast<int>(std::lround(factor * 1000));
        auto [it, added] = fonts_.try_emplace({static_cast<int>(face), key});
        if (added) {
            QFont f = face == Face::Text ? textFont_ : mathFont_;
            f.setItalic(face == Face::Italic);
            // A QFont sized in pixels reports a point size of -1, so such a font is scaled by
            // pixels instead, to at least 1, since a pixel size of zero is not valid.
            if (f.pointSizeF() > 0)
                f.setPointSizeF(f.pointSizeF() * factor);
            else
                f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * factor))));
            it->second = f;
        }
        return it->second;
    }

    // A slot the node does not have gives an empty box instead of an access out of range. The step
    // in depth is added here, so callers pass their own depth on unchanged.
    PaintBox child(const MathNode& node, int slot, int level, int depth) {
        if (static_cast<size_t>(slot) >= node.children.size())
            return {};
        return this->node(node.slot(slot), level, depth + 1);
    }
    // True when the slot exists and is filled. A slot can be there only to keep later ones at
    // their index, so the count of children alone does not tell.
    static bool has(const MathNode& node, int slot) {
        return static_cast<size_t>(slot) < node.children.size() && !node.slot(slot).isAbsent();
    }

    PaintBox symbol(const QString& text, Face face, int level) {
        return shapeText(text, font(face, scale(level)), face != Face::Text);
    }

    // A red frame in place of a part nested too deep to lay out.
    PaintBox depthMark(int level) {
        PaintBox box;
        const qreal e = em(level);
        box.width = e * 0.7;
        box.ascent = e * 0.7;
        box.descent = e * 0.1;
        PaintOp op;
        op.kind = PaintOp::Kind::Frame;
        // The frame runs from 0.65 em above the baseline to 0.05 em below it, inside the ascent of
        // 0.7 and the descent of 0.1 given above, so the mark does not touch its neighbours.
        op.rect = QRectF(e * 0.1, -e * 0.65, e * 0.5, e * 0.7);
        op.penWidth = rule(level);
        op.alert = true;
        box.ops.push_back(std::move(op));
        return box;
    }

    // Raising a part (negative y) adds to its ascent and takes from its descent. A part with
    // ascent 8 and descent 2 placed at y = -5 needs 13 above the baseline, and its -3 below is
    // ignored by the maximum. The width is left to the caller.
    static void grow(PaintBox& box, const PaintBox& part, QPointF at) {
        box.ascent = std::max(box.ascent, part.ascent - at.y());
        box.descent = std::max(box.descent, part.descent + at.y());
    }
    // Places `part` into `box` and grows the box's height around it.
    static void put(PaintBox& box, PaintBox&& part, QPointF at) {
        grow(box, part, at);
        box.place(std::move(part), at);
    }

    void addLine(PaintBox& box, QLineF line, qreal width) {
        PaintOp op;
        op.kind = PaintOp::Kind::Line;
        op.line = line;
        op.penWidth = width;
        box.ops.push_back(std::move(op));
    }
    void addPath(PaintBox& box, const QPainterPath& path, qreal strokeWidth) {
        PaintOp op;
        // A stroke width of 0 asks for a filled path. The box's size is not changed here or in
        // addLine, so callers account for what they draw.
        op.kind = strokeWidth > 0 ? PaintOp::Kind::Stroke : PaintOp::Kind::Fill;
        op.path = path;
        op.penWidth = strokeWidth;
        box.ops.push_back(std::move(op));
    }

    // Works in three passes: class the items, turn binary signs without two operands into ordinary
    // ones, then place the items from left to right. The second pass must be finished first, since
    // the room before an item depends on the final classes of both neighbours.
    PaintBox row(const MathNode& node, int level, int depth) {
        PaintBox box;
        // How each item is spaced on its left, and on its right: "sin x" and "∑ i" end
        // in their argument, so a + after them is a binary sign.
        std::vector<Atom> atoms, ends;
        atoms.reserve(node.children.size());
        ends.reserve(node.children.size());
        for (const MathNode& item : node.children) {
            atoms.push_back(atomOf(item));
            const bool applied =
                (item.kind == MathKind::Function && has(item, mathslot::argument)) ||
                (item.kind == MathKind::LargeOperator && has(item, mathslot::body));
            // A function or large operator that already holds its argument starts as an operator
            // but ends as an ordinary item. In "sin x + 1" the plus therefore finds an operand on
            // its left and stays binary.
            ends.push_back(applied ? Atom::Ord : atoms.back());
        }
        // A binary sign with nothing to bind on its left (−x, a sign after = or "(") is
        // spaced as an ordinary one.
        Atom previous = Atom::None;
        for (size_t i = 0; i < atoms.size(); ++i) {
            if (atoms[i] == Atom::None)
                continue;
            if (atoms[i] == Atom::Bin) {
                Atom next = Atom::None;
                // Looks past spaces for the next real item, so a space typed after a sign does not
                // make it look as if it had no right operand.
                for (size_t j = i + 1; j < atoms.size() && next == Atom::None; ++j)
                    next = atoms[j];
                const bool noLeft = previous == Atom::None || previous == Atom::Bin ||
                                    previous == Atom::Op || previous == Atom::Rel ||
                                    previous == Atom::Open || previous == Atom::Punct;
                const bool noRight = next == Atom::None || next == Atom::Rel ||
                                     next == Atom::Close || next == Atom::Punct;
                // Runs from left to right, so each sign sees the corrected class of the one
                // before. In "a + − b" the plus has a on its left and stays binary; the minus then
                // follows a binary sign and becomes ordinary, which sets it as the sign of b.
                if (noLeft || noRight)
                    atoms[i] = ends[i] = Atom::Ord;
            }
            previous = ends[i];
        }
        // One eighteenth of the em at this level, the unit spacingMu counts in.
        const qreal mu = em(level) / 18;
        previous = Atom::None;
        qreal x = 0;
        for (size_t i = 0; i < node.children.size(); ++i) {
            // Spaces do not take part in the spacing: the items around one still get the room due
            // between them, with the width of the space on top.
            if (atoms[i] != Atom::None) {
                if (previous != Atom::None)
                    x += spacingMu(previous, atoms[i], level > 0) * mu;
                previous = ends[i];
            }
            PaintBox item = this->node(node.children[i], level, depth + 1);
            const qreal width = item.width;
            // Ends up as the overhang of the last item, the only one that can lean out of the
            // row's right edge. A superscript on the whole row then clears it.
            box.italic = item.italic;
            put(box, std::move(item), QPointF(x, 0));
            x += width;
        }
        box.width = x;
        return box;
    }

    PaintBox fraction(const MathNode& node, int level, int depth) {
        // A display fraction keeps the size of its surroundings, others set both parts one level
        // smaller. Only a display fraction at level 0 gets the wide distances below.
        const int inner = node.display ? level : smaller(level);
        PaintBox numerator = child(node, mathslot::numerator, inner, depth);
        PaintBox denominator = child(node, mathslot::denominator, inner, depth);
        const qreal e = em(level), t = rule(level), bar = -axis(level);
        const bool big = node.display && level == 0;
        const qreal gap = big ? 2.5 * t : 1.5 * t;
        const qreal pad = 0.12 * e;
        const qreal width = std::max(numerator.width, denominator.width) + 2 * pad;
        // Baselines are set by two demands, enough gap to the bar and a least distance from the
        // row's baseline, and the farther one wins. With em 20, t 1, axis 5 and a display
        // numerator of descent 4, the gap asks for -5 - 0.5 - 2.5 - 4 = -12 and the least distance
        // for -13.6, so it sits at -13.6. Neighbouring fractions with low contents thus line up.
        const qreal numeratorY =
            std::min(bar - t / 2 - gap - numerator.descent, -(big ? 0.68 : 0.4) * e);
        const qreal denominatorY =
            std::max(bar + t / 2 + gap + denominator.ascent, (big ? 0.69 : 0.35) * e);
        PaintBox box;
        box.width = width;
        // Both positions are worked out before the boxes are moved, with the narrower part centred
        // over or under the wider one.
        const QPointF numeratorAt((width - numerator.width) / 2, numeratorY);
        const QPointF denominatorAt((width - denominator.width) / 2, denominatorY);
        put(box, std::move(numerator), numeratorAt);
        put(box, std::move(denominator), denominatorAt);
        addLine(box, QLineF(0.06 * e, bar, width - 0.06 * e, bar), t);
        // Keeps the bar inside the box even when the numerator is empty and adds no height of its
        // own.
        box.ascent = std::max(box.ascent, -bar + t);
        return box;
    }

    PaintBox root(const MathNode& node, int level, int depth) {
        PaintBox radicand = child(node, mathslot::radicand, level, depth);
        const qreal e = em(level), t = rule(level);
        const qreal gap = t + 0.25 * xHeight(level);
        // The middle of the bar over the radicand. The x-height as a least height keeps the bar
        // from sinking onto a very low radicand. With em 20, t 1, x-height 10 and a radicand of
        // ascent 14, the gap is 3.5 and the bar lies at -(14 + 3.5 + 0.5) = -18.
        const qreal barY = -(std::max(radicand.ascent, xHeight(level)) + gap + t / 2);
        const qreal bottom = std::max(radicand.descent, 0.05 * e) + 0.5 * gap;
        const qreal height = bottom - barY;
        // The width of the hooked part grows slowly with the height and stops at one em, so a root
        // over a tall fraction does not spread out sideways.
        const qreal surd = std::min(0.45 * e + 0.08 * height, 1.0 * e);
        PaintBox box;
        qreal surdX = 0;
        // The degree is set at the smallest size whatever the level, with its right edge at the
        // middle of the hook and its bottom at 0.6 of the sign's height. When it is wider than
        // half the hook, surdX moves the whole sign right by the excess, so the degree does not
        // stick out of the box on the left.
        if (has(node, mathslot::degree)) {
            PaintBox degree = child(node, mathslot::degree, 2, depth);
            surdX = std::max<qreal>(0, degree.width - surd * 0.5);
            const QPointF at(surdX + surd * 0.5 - degree.width,
                             bottom - height * 0.6 - degree.descent);
            put(box, std::move(degree), at);
        }
        const qreal end = surdX + surd + radicand.width + 0.1 * e;
        QPainterPath path;
        // One stroke from the small tick on the left, down to the foot, up to the bar and along it
        // to `end`. The line added after it thickens the downward leg.
        path.moveTo(surdX, bottom - height * 0.4);
        path.lineTo(surdX + surd * 0.22, bottom - height * 0.47);
        path.lineTo(surdX + surd * 0.5, bottom);
        path.lineTo(surdX + surd, barY);
        path.lineTo(end, barY);
        addPath(box, path, t);
        addLine(box,
                QLineF(surdX + surd * 0.24, bottom - height * 0.45, surdX + surd * 0.5, bottom - t),
                2 * t);
        put(box, std::move(radicand), QPointF(surdX + surd + 0.05 * e, 0));
        box.width = end + 0.05 * e;
        // The strokes were added without growing the box, so the bar and the foot are counted in
        // by hand.
        box.ascent = std::max(box.ascent, -barY + t);
        box.descent = std::max(box.descent, bottom + t / 2);
        return box;
    }

    // Scripts beside `base`: the superscript raised, the subscript lowered, apart enough
    // not to touch.
    PaintBox attachScripts(PaintBox&& base, const MathNode& node, int subSlot, int supSlot,
                           int level, int depth) {
        const qreal e = em(level), x = xHeight(level);
        const bool hasSub = has(node, subSlot), hasSup = has(node, supSlot);
        PaintBox sub = hasSub ? child(node, subSlot, smaller(level), depth) : PaintBox{};
        PaintBox sup = hasSup ? child(node, supSlot, smaller(level), depth) : PaintBox{};
        // The superscript rises by the largest of three demands: to stay near the top of a tall
        // base, to have a least lift of 0.36 em, and to keep its own bottom a quarter of the
        // x-height above the baseline.
        qreal up = std::max({base.ascent - 0.25 * e, 0.36 * e, sup.descent + 0.25 * x});
        // The same idea downwards: follow a deep base, drop at least 0.15 em, and keep the
        // subscript's top no higher than 0.8 of the x-height.
        qreal down = std::max({base.descent + 0.05 * e, 0.15 * e, sub.ascent - 0.8 * x});
        if (hasSub && hasSup) {
            down = std::max(down, 0.25 * e);
            // The clear distance between the superscript's bottom and the subscript's top. If it
            // is under four rule widths, only the subscript gives way. With t 1, up 9, superscript
            // descent 2, subscript ascent 9 and down 5, the room is 7 - 4 = 3, so down becomes 6.
            const qreal room = (up - sup.descent) - (sub.ascent - down);
            if (room < 4 * rule(level))
                down += 4 * rule(level) - room;
        }
        PaintBox box;
        // Read before the base is moved away; place() does not grow the box, so its heights are
        // copied as well.
        const qreal baseWidth = base.width, italic = base.italic;
        box.ascent = base.ascent;
        box.descent = base.descent;
        box.place(std::move(base), QPointF(0, 0));
        qreal right = baseWidth;
        if (hasSup) {
            // The superscript starts after the overhang of a slanted base, the subscript right at
            // its advance width, where a slanted letter leaves room at the foot.
            right = std::max(right, baseWidth + italic + sup.width);
            put(box, std::move(sup), QPointF(baseWidth + italic, -up));
        }
        if (hasSub) {
            right = std::max(right, baseWidth + sub.width);
            put(box, std::move(sub), QPointF(baseWidth, down));
        }
        box.width = right + 0.05 * e;
        return box;
    }

    PaintBox scripts(const MathNode& node, int level, int depth) {
        PaintBox base = child(node, mathslot::base, level, depth);
        return attachScripts(std::move(base), node, mathslot::sub, mathslot::sup, level, depth);
    }

    // Limits centred under and over `base`, `gap` em apart from it.
    PaintBox underOver(PaintBox&& base, const MathNode& node, int level, int depth, qreal gap,
                       int underSlot = mathslot::under, int overSlot = mathslot::over) {
        const qreal e = em(level);
        PaintBox under =
            has(node, underSlot) ? child(node, underSlot, smaller(level), depth) : PaintBox{};
        PaintBox over =
            has(node, overSlot) ? child(node, overSlot, smaller(level), depth) : PaintBox{};
        // The widest of the three decides the width, and each part is centred in it, so a long
        // limit pushes the neighbours of a narrow sign apart.
        const qreal width = std::max({base.width, under.width, over.width});
        PaintBox box;
        box.width = width;
        box.ascent = base.ascent;
        box.descent = base.descent;
        const QPointF overAt((width - over.width) / 2, -(base.ascent + gap * e + over.descent));
        const QPointF underAt((width - under.width) / 2, base.descent + gap * e + under.ascent);
        box.place(std::move(base), QPointF((width - base.width) / 2, 0));
        // A missing limit must not be placed: even an empty box put at overAt would raise the
        // ascent by the gap. The same goes for the lower one.
        if (!over.ops.empty() || over.width > 0)
            put(box, std::move(over), overAt);
        if (!under.ops.empty() || under.width > 0)
            put(box, std::move(under), underAt);
        return box;
    }

    PaintBox largeOperator(const MathNode& node, int level, int depth) {
        // The signs ∫, ∮ and ∬ are enlarged more than signs such as ∑ (1.6 against 1.35), and
        // their lower limit is set further left below.
        const bool integral = node.text.contains(QChar(0x222B)) ||
                              node.text.contains(QChar(0x222E)) ||
                              node.text.contains(QChar(0x222C));
        PaintBox sign =
            shapeText(node.text, font(Face::Upright, scale(level) * (integral ? 1.6 : 1.35)), true);
        // The sign's middle on the axis.
        const qreal shift = -axis(level) - (sign.descent - sign.ascent) / 2;
        PaintBox centred;
        centred.width = sign.width;
        centred.italic = sign.italic;
        // The shift puts the middle of the sign on the axis. A sign of ascent 16 and descent 4 has
        // its middle 6 above the baseline; with the axis at 5 it is lowered by 1 and ends with
        // ascent 15 and descent 5.
        put(centred, std::move(sign), QPointF(0, shift));
        PaintBox box;
        if (node.limitsUnderOver) {
            box = underOver(std::move(centred), node, level, depth, 0.12, mathslot::lower,
                            mathslot::upper);
        } else {
            const qreal e = em(level);
            const qreal signWidth = centred.width, top = centred.ascent, foot = centred.descent,
                        italic = centred.italic;
            box.ascent = top;
            box.descent = foot;
            box.place(std::move(centred), QPointF(0, 0));
            qreal right = signWidth;
            if (has(node, mathslot::upper)) {
                PaintBox upper = child(node, mathslot::upper, smaller(level), depth);
                // Beside the sign, the upper limit is hung so that a fifth of its ascent stands
                // above the sign's top, moved right by half the overhang.
                const QPointF at(signWidth + italic * 0.5, -top + upper.ascent * 0.8);
                right = std::max(right, at.x() + upper.width);
                put(box, std::move(upper), at);
            }
            if (has(node, mathslot::lower)) {
                PaintBox lower = child(node, mathslot::lower, smaller(level), depth);
                // The lower limit has its baseline at the sign's foot. Under an integral it moves
                // back by a quarter of the sign's width, since the foot of that sign lies to the
                // left of its top.
                const QPointF at(signWidth - (integral ? 0.25 * signWidth : 0), foot);
                right = std::max(right, at.x() + lower.width);
                put(box, std::move(lower), at);
            }
            box.width = right + 0.05 * e;
        }
        if (has(node, mathslot::body)) {
            PaintBox body = child(node, mathslot::body, level, depth);
            // A sixth of an em is the same thin room as 3 eighteenths in spacingMu. It is added
            // here because the row sees the sign and its body as one item.
            const qreal x = box.width + em(level) / 6;
            const qreal width = body.width;
            box.italic = body.italic;
            put(box, std::move(body), QPointF(x, 0));
            box.width = x + width;
        }
        return box;
    }

    PaintBox function(const MathNode& node, int level, int depth) {
        // Without an argument the bare name is returned, and the row spaces it as an operator.
        // With one, name and argument become a single box.
        PaintBox box = child(node, mathslot::name, level, depth);
        if (!has(node, mathslot::argument))
            return box;
        const MathNode& argument = node.slot(mathslot::argument);
        // sin x takes a thin room, sin(x) none.
        const MathNode* first = &argument;
        // Goes down through nested rows to the first real item, because a bracketed argument may
        // be wrapped in one row or several. An empty row ends the search and counts as not
        // bracketed.
        while (first->kind == MathKind::Row && !first->children.empty())
            first = &first->children.front();
        const bool bracketed =
            first->kind == MathKind::Delimited ||
            (first->kind == MathKind::Operator && first->opClass == OperatorClass::Open);
        const qreal x = box.width + (bracketed ? 0 : em(level) / 6);
        PaintBox body = child(node, mathslot::argument, level, depth);
        const qreal width = body.width;
        box.italic = body.italic;
        put(box, std::move(body), QPointF(x, 0));
        box.width = x + width;
        return box;
    }

    // An arrow along y from x0 to x1 (pointing to x1), its head `head` long.
    void addArrow(PaintBox& box, qreal x0, qreal x1, qreal y, qreal t, qreal head) {
        // The order of x0 and x1 gives the direction. The shaft stops 0.6 of a head before the
        // tip, which is inside the head, whose notch is at 0.75; its flat end is thus covered and
        // does not blunt the point. The box's size is left to the caller.
        const qreal direction = x1 > x0 ? 1 : -1;
        addLine(box, QLineF(x0, y, x1 - direction * head * 0.6, y), t);
        QPainterPath tip;
        tip.moveTo(x1, y);
        tip.lineTo(x1 - direction * head, y - head * 0.42);
        tip.lineTo(x1 - direction * head * 0.75, y);
        tip.lineTo(x1 - direction * head, y + head * 0.42);
        tip.closeSubpath();
        addPath(box, tip, 0);
    }

    PaintBox accent(const MathNode& node, int level, int depth) {
        PaintBox base = child(node, mathslot::accentBase, level, depth);
        const qreal e = em(level), t = rule(level), gap = 0.08 * e;
        PaintBox box;
        box.width = base.width;
        box.ascent = base.ascent;
        box.descent = base.descent;
        // Marks start a small gap above the base's ink, so they follow the height of the letter.
        // Each case below records in markTop how high it reached, and the ascent is raised once at
        // the end.
        const qreal baseWidth = base.width, top = -(base.ascent + gap);
        // A mark over one slanted letter leans with it.
        const qreal centre = baseWidth / 2 + base.italic * 0.5;
        const qreal below = base.descent + gap;
        box.place(std::move(base), QPointF(0, 0));
        // The left and right ends of a mark centred on the base: a share of its width, but at
        // least `least` em. With em 20, a base 4 wide and no overhang, a hat takes max(3.2, 7) = 7
        // and runs from -1.5 to 5.5, so a mark on a narrow letter may reach out on both sides.
        auto span = [&](qreal share, qreal least) {
            const qreal w = std::max(baseWidth * share, least * e);
            return std::make_pair(centre - w / 2, centre + w / 2);
        };
        qreal markTop = top;
        switch (node.accent) {
        case AccentKind::Overline:
            addLine(box, QLineF(0, top - t / 2, baseWidth, top - t / 2), t);
            markTop = top - t;
            break;
        case AccentKind::Underline:
            addLine(box, QLineF(0, below + t / 2, baseWidth, below + t / 2), t);
            // The underline is the one mark below the base, so it grows the descent itself.
            box.descent = std::max(box.descent, below + t);
            break;
        case AccentKind::OverRightArrow:
        case AccentKind::Vec: {
            const bool wide = node.accent == AccentKind::OverRightArrow;
            // The wide arrow runs from the left edge over the full base and at least half an em;
            // the vector arrow is a short mark centred on its letter.
            const auto [x0, x1] =
                wide ? std::make_pair(0.0, std::max(baseWidth, 0.5 * e)) : span(0.9, 0.45);
            const qreal head = (wide ? 0.3 : 0.22) * e;
            addArrow(box, x0, x1, top - head * 0.42, t, head);
            // Over a very narrow base the arrow is wider than the base, and the box grows to the
            // right with it.
            box.width = std::max(box.width, x1);
            markTop = top - head * 0.84;
            break;
        }
        case AccentKind::Hat: {
            const auto [x0, x1] = span(0.8, 0.35);
            QPainterPath path;
            path.moveTo(x0, top);
            path.lineTo((x0 + x1) / 2, top - 0.18 * e);
            path.lineTo(x1, top);
            addPath(box, path, t);
            markTop = top - 0.18 * e - t;
            break;
        }
        case AccentKind::Bar: {
            const auto [x0, x1] = span(0.8, 0.3);
            addLine(box, QLineF(x0, top - t / 2, x1, top - t / 2), t);
            markTop = top - t;
            break;
        }
        case AccentKind::Tilde: {
            const auto [x0, x1] = span(0.8, 0.35);
            const qreal w = x1 - x0, h = 0.08 * e, y = top - h - t;
            QPainterPath path;
            path.moveTo(x0, y + h);
            path.cubicTo(x0 + w * 0.3, y - h * 1.5, x0 + w * 0.7, y + h * 2.5, x1, y - h);
            addPath(box, path, t);
            // A cubic curve stays within the hull of its control points. The highest one is at y -
            // 1.5h, so y - 2h covers the wave with half an h over for the stroke.
            markTop = y - 2 * h;
            break;
        }
        case AccentKind::Dot:
        case AccentKind::DoubleDot: {
            // The radius has a floor of 0.8, so dots stay visible in small scripts.
            const qreal r = std::max<qreal>(0.8, 1.2 * t), y = top - r;
            QPainterPath path;
            if (node.accent == AccentKind::Dot) {
                path.addEllipse(QPointF(centre, y), r, r);
            } else {
                path.addEllipse(QPointF(centre - 0.11 * e, y), r, r);
                path.addEllipse(QPointF(centre + 0.11 * e, y), r, r);
            }
            addPath(box, path, 0);
            markTop = y - r;
            break;
        }
        }
        box.ascent = std::max(box.ascent, -markTop);
        return box;
    }

    // A delimiter at least `height` tall, centred on the axis: the font's own sign while
    // that is tall enough, drawn otherwise.
    PaintBox delimiter(const QString& sign, qreal height, int level) {
        const qreal e = em(level), t = rule(level);
        // An empty sign stands for no bracket on that side: it draws nothing and has no height,
        // only a tenth of an em of room.
        if (sign.isEmpty()) {
            PaintBox box;
            box.width = 0.1 * e;
            return box;
        }
        PaintBox glyph = shapeText(sign, font(Face::Upright, scale(level)), true);
        const qreal glyphHeight = glyph.ascent + glyph.descent;
        // A shortfall of up to five percent is accepted, because the font's own sign looks better
        // than a drawn one. It is returned on its own baseline, without a shift to the axis.
        if (height <= glyphHeight * 1.05)
            return glyph;
        const qreal full = height + 0.1 * e;
        const qreal top = -axis(level) - full / 2, bottom = -axis(level) + full / 2,
                    middle = -axis(level);
        // The position of a sign in these strings is the index into `widths` and the case of the
        // switch below, so both strings, the array and the cases must keep the same order. The two
        // kinds of bars stand in both strings, are found among the openers first and therefore are
        // not mirrored.
        static const QString opens = QStringLiteral("([{⟨⌊⌈|‖");
        static const QString closes = QStringLiteral(")]}⟩⌋⌉|‖");
        const qsizetype kind =
            opens.indexOf(sign) >= 0 ? opens.indexOf(sign) : closes.indexOf(sign);
        // The size is tested too, because indexOf would also find a string of several characters
        // that happens to be part of the list.
        if (sign.size() != 1 || kind < 0) {
            // A sign the painter has no drawing for: the font's own, enlarged.
            PaintBox big = shapeText(
                sign, font(Face::Upright, scale(level) * full / std::max<qreal>(glyphHeight, 1)),
                true);
            PaintBox box;
            box.width = big.width;
            // An enlarged font sign keeps its own baseline, so it is shifted until its middle lies
            // on the axis.
            put(box, std::move(big), QPointF(0, middle - (big.descent - big.ascent) / 2));
            return box;
        }
        const bool closing = opens.indexOf(sign) < 0;
        static const std::array<qreal, 8> widths{0.28, 0.3, 0.42, 0.32, 0.34, 0.34, 0.22, 0.36};
        // Taller signs get somewhat wider, by a quarter em at most. With em 20 and a full height
        // of 60, a round bracket is 5.6 + 2.4 = 8 wide.
        const qreal width = widths[static_cast<size_t>(kind)] * e + std::min(0.04 * full, 0.25 * e);
        const qreal x0 = 0.07 * e, x1 = width - 0.07 * e;
        QPainterPath path;
        bool filled = false;
        switch (kind) {
        case 0: { // (
            // Two curves between the same end points, the outer one down and the inner one back
            // up, enclose a shape that is thickest in the middle and runs out to a point at both
            // ends.
            const qreal h = full, thick = 2.6 * t;
            path.moveTo(x1, top);
            path.cubicTo(x0, top + h * 0.2, x0, bottom - h * 0.2, x1, bottom);
            path.cubicTo(x0 + thick, bottom - h * 0.2, x0 + thick, top + h * 0.2, x1, top);
            path.closeSubpath();
            filled = true;
            break;
        }
        case 1: // [
            path.addRect(QRectF(x0, top, 1.4 * t, full));
            path.addRect(QRectF(x0, top, x1 - x0, t));
            path.addRect(QRectF(x0, bottom - t, x1 - x0, t));
            filled = true;
            break;
        case 2: { // {
            // The bends grow with the height up to 0.3 em. At 0.12 of the height, the four of them
            // take less than half of it, so the straight parts between them keep a positive
            // length.
            const qreal xm = (x0 + x1) / 2, bend = std::min(0.12 * full, 0.3 * e);
            path.moveTo(x1, top);
            path.quadTo(xm, top, xm, top + bend);
            path.lineTo(xm, middle - bend);
            path.quadTo(xm, middle, x0, middle);
            path.quadTo(xm, middle, xm, middle + bend);
            path.lineTo(xm, bottom - bend);
            path.quadTo(xm, bottom, x1, bottom);
            break;
        }
        case 3: // ⟨
            path.moveTo(x1, top);
            path.lineTo(x0, middle);
            path.lineTo(x1, bottom);
            break;
        case 4: // ⌊
            path.moveTo(x0, top);
            path.lineTo(x0, bottom);
            path.lineTo(x1, bottom);
            break;
        case 5: // ⌈
            path.moveTo(x0, bottom);
            path.lineTo(x0, top);
            path.lineTo(x1, top);
            break;
        case 6: // |
            path.moveTo(width / 2, top);
            path.lineTo(width / 2, bottom);
            break;
        default: // ‖
            path.moveTo(width * 0.35, top);
            path.lineTo(width * 0.35, bottom);
            path.moveTo(width * 0.65, top);
            path.lineTo(width * 0.65, bottom);
            break;
        }
        // Only the opening shapes are drawn; a closing sign is the same path mirrored within its
        // width, x becoming width - x.
        if (closing)
            path = QTransform(-1, 0, 0, 1, width, 0).map(path);
        PaintBox box;
        box.width = width;
        box.ascent = -top;
        box.descent = bottom;
        addPath(box, path, filled ? 0 : 1.2 * t);
        return box;
    }

    // The height a delimiter needs around `box`: as far above and below the axis as the
    // box reaches.
    qreal coverHeight(const PaintBox& box, int level) const {
        // A delimiter reaches equally far to both sides of the axis, so the larger side counts
        // twice. With the axis at 5, a content of ascent 25 and descent 7 reaches 20 above and 12
        // below it and needs 40.
        const qreal a = axis(level);
        return 2 * std::max(box.ascent - a, box.descent + a);
    }

    PaintBox delimited(const MathNode& node, int level, int depth) {
        // The content has to be built first, since its size sets the height of both delimiters.
        // They get the same height even when the content is lopsided, so a pair matches.
        PaintBox content = child(node, mathslot::content, level, depth);
        const qreal height = coverHeight(content, level);
        PaintBox open = delimiter(node.open, height, level);
        PaintBox close = delimiter(node.close, height, level);
        PaintBox box;
        qreal x = open.width;
        put(box, std::move(open), QPointF(0, 0));
        const qreal contentWidth = content.width;
        put(box, std::move(content), QPointF(x, 0));
        x += contentWidth;
        const qreal closeWidth = close.width;
        put(box, std::move(close), QPointF(x, 0));
        box.width = x + closeWidth;
        return box;
    }

    PaintBox grid(const MathNode& node, int level, int depth) {
        const bool cases = node.kind == MathKind::Cases;
        // Cells are stored row after row in one list. At least one column keeps the divisions
        // below valid, and the row count is rounded up: 5 cells in 2 columns make (5 + 1) / 2 = 3
        // rows, the last one short.
        const size_t columns = static_cast<size_t>(std::max(1, node.columns));
        const size_t rows = (node.children.size() + columns - 1) / columns;
        const qreal e = em(level);
        std::vector<PaintBox> cells;
        cells.reserve(node.children.size());
        for (const MathNode& cell : node.children)
            cells.push_back(this->node(cell, level, depth + 1));
        // Rows start at 0.72 em above and 0.28 em below their baseline, one em together, so an
        // empty row or one of low letters still takes the room of a line.
        std::vector<qreal> widths(columns, 0), ascents(rows, 0.72 * e), descents(rows, 0.28 * e);
        for (size_t i = 0; i < cells.size(); ++i) {
            widths[i % columns] = std::max(widths[i % columns], cells[i].width);
            ascents[i / columns] = std::max(ascents[i / columns], cells[i].ascent);
            descents[i / columns] = std::max(descents[i / columns], cells[i].descent);
        }
        const qreal rowGap = (cases ? 0.25 : 0.2) * e, columnGap = (cases ? 1.0 : 0.9) * e;
        // `rows` is unsigned, so without the test a table with no cells would compute rows - 1 as
        // a huge number.
        qreal height = rows > 0 ? rowGap * static_cast<qreal>(rows - 1) : 0;
        for (size_t r = 0; r < rows; ++r)
            height += ascents[r] + descents[r];
        PaintBox table;
        std::vector<qreal> lefts(columns, 0);
        qreal x = cases ? 0 : 0.1 * e;
        for (size_t c = 0; c < columns; ++c) {
            lefts[c] = x;
            x += widths[c] + (c + 1 < columns ? columnGap : 0);
        }
        table.width = x + (cases ? 0 : 0.1 * e);
        // The table is centred on the axis. With em 20, axis 5 and two least rows of a matrix, the
        // height is 20 + 4 + 20 = 44, so the top is at -27, the baselines at -12.6 and 11.4, and
        // the bottom at 17.
        qreal y = -axis(level) - height / 2;
        table.ascent = rows > 0 ? -y : 0;
        table.descent = rows > 0 ? height / 2 + axis(level) : 0;
        for (size_t r = 0; r < rows; ++r) {
            const qreal baseline = y + ascents[r];
            // The second condition stops at the last cell when the final row is short.
            for (size_t c = 0; c < columns && r * columns + c < cells.size(); ++c) {
                PaintBox& cell = cells[r * columns + c];
                // Cases align their columns on the left, a matrix centres each cell in its column.
                const qreal cellX = cases ? lefts[c] : lefts[c] + (widths[c] - cell.width) / 2;
                put(table, std::move(cell), QPointF(cellX, baseline));
            }
            y = baseline + descents[r] + rowGap;
        }
        if (!cases)
            return table;
        // The brace is sized from the finished table, and there is no closing sign on the right.
        PaintBox brace = delimiter(QStringLiteral("{"), coverHeight(table, level), level);
        PaintBox box;
        const qreal braceWidth = brace.width + 0.15 * e, tableWidth = table.width;
        put(box, std::move(brace), QPointF(0, 0));
        put(box, std::move(table), QPointF(braceWidth, 0));
        box.width = braceWidth + tableWidth + 0.1 * e;
        return box;
    }

    PaintBox arrow(const MathNode& node, int level, int depth) {
        const qreal e = em(level), t = rule(level), y = -axis(level);
        PaintBox over = has(node, mathslot::arrowOver)
                            ? child(node, mathslot::arrowOver, smaller(level), depth)
                            : PaintBox{};
        PaintBox under = has(node, mathslot::arrowUnder)
                             ? child(node, mathslot::arrowUnder, smaller(level), depth)
                             : PaintBox{};
        // The arrow outruns its longer label by 0.3 em on each side and is at least 1.2 em long,
        // so it still reads as an arrow without labels.
        const qreal width = std::max({over.width + 0.6 * e, under.width + 0.6 * e, 1.2 * e});
        PaintBox box;
        box.width = width;
        // The head reaches 0.42 × 0.3 = 0.126 em above the axis, which fits in this allowance.
        box.ascent = -y + 0.16 * e;
        box.descent = 0;
        // Only this sign points left; with another text the arrow points right. Swapping the two
        // ends in the call to addArrow turns the head round.
        const bool left = node.text == QStringLiteral("←");
        const qreal head = 0.3 * e;
        if (left)
            addArrow(box, width - 0.05 * e, 0.05 * e, y, t, head);
        else
            addArrow(box, 0.05 * e, width - 0.05 * e, y, t, head);
        const QPointF overAt((width - over.width) / 2, y - head * 0.42 - 0.08 * e - over.descent);
        const QPointF underAt((width - under.width) / 2, y + head * 0.42 + 0.1 * e + under.ascent);
        // As with limits, an empty label is not placed, because its position alone would grow the
        // box.
        if (over.width > 0)
            put(box, std::move(over), overAt);
        if (under.width > 0)
            put(box, std::move(under), underAt);
        return box;
    }
};

} // namespace

MathLayout::MathLayout(const MathNode& formula, const QFont& textFont) {
    MathBuilder builder(textFont);
    // The root starts at the text's size and at depth 0. The builder, and with it the cache of
    // fonts, lives for this one formula only.
    box_ = builder.node(formula, 0, 0);
    box_.width = std::max<qreal>(0, box_.width); // a formula of negative room (\!) alone
    cutOff_ = builder.cutOff;
}

namespace {

// A picture's box standing on the baseline: the picture scaled to its printed width (or
// its own size) and at most `maxHeight` tall, or a framed box with its name.
PaintBox pictureBox(const MarkupSegment& segment, const QFont& font,
                    const MarkupLayoutOptions& options) {
    // Without a picture source, or when it returns a null image, the layout goes on with the
    // framed name further down, so a missing picture shows as such and does not vanish.
    const QImage image = options.pictures ? options.pictures(segment.pictureName) : QImage();
    // Without a limit from the caller a picture is held to 60 mm.
    const qreal maxHeight =
        options.maxPictureHeight > 0 ? options.maxPictureHeight : 60 * options.pixelsPerMm;
    // The printed width when the text gives one (0: none).
    const qreal wanted = segment.pictureWidthMm.value_or(0) * options.pixelsPerMm;
    PaintBox box;
    if (!image.isNull()) {
        // The factors are applied in turn, and each scales both sides, so the proportions stay. At
        // 4 pixels per mm, a picture of 800 × 1600 with a printed width of 40 mm becomes 160 ×
        // 320, and the default limit of 240 then makes it 120 × 240. The limits come after the
        // printed width and can only shrink it.
        QSizeF size = image.size();
        if (wanted > 0 && size.width() > 0)
            size *= wanted / size.width();
        if (size.height() > maxHeight)
            size *= maxHeight / size.height();
        if (options.maxWidth > 0 && size.width() > options.maxWidth)
            size *= options.maxWidth / size.width();
        box.width = size.width();
        // The whole picture stands above the baseline; the descent stays 0.
        box.ascent = size.height();
        PaintOp op;
        op.kind = PaintOp::Kind::Image;
        op.image = image;
        op.rect = QRectF(QPointF(0, -size.height()), size);
        box.ops.push_back(std::move(op));
        return box;
    }
    PaintBox name = shapeText(QStringLiteral("图：") + segment.pictureName, font, false);
    const qreal em = QFontMetricsF(font).height();
    box.width = std::max(wanted, name.width + em);
    box.ascent = std::max(2.2 * em, name.ascent + name.descent + em * 0.4);
    PaintOp frame;
    frame.kind = PaintOp::Kind::Frame;
    // Half a pixel in on each side, so that a pen one wide stays within the box.
    frame.rect = QRectF(0.5, -box.ascent + 0.5, box.width - 1, box.ascent - 1);
    frame.penWidth = 1;
    box.ops.push_back(std::move(frame));
    // Centres the name in the frame: the first term is the middle of the frame, the second brings
    // the baseline down from the middle of the text.
    const QPointF at((box.width - name.width) / 2,
                     -box.ascent / 2 + (name.ascent - name.descent) / 2);
    box.place(std::move(name), at);
    return box;
}

// Pieces of a line: each whole when lines do not break, otherwise each the stretch up to a
// place where a line may break (after a blank, between Chinese characters).
std::vector<QString> textPieces(const QString& text, bool breakable) {
    // An empty text still gives one empty piece. It carries the line break of an empty line, which
    // would otherwise disappear.
    if (!breakable || text.isEmpty())
        return {text};
    std::vector<QString> pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    // Stretches run from one possible break to the next, a blank staying at the end of the word
    // before it. Joined again, the pieces give the text back unchanged. The finder returns -1 when
    // there are no more boundaries.
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (end > start)
            pieces.push_back(text.mid(start, end - start));
        start = end;
    }
    if (start < text.size())
        pieces.push_back(text.mid(start));
    return pieces;
}

} // namespace

// Works in three steps: shape the segments into pieces that cannot be broken, fill lines with
// them, then place the pieces line by line in box_. The lines must be complete before anything is
// placed, because a line's baseline depends on its tallest piece.
MarkupLayout::MarkupLayout(const MarkupDocument& document, const QFont& font,
                           const MarkupLayoutOptions& options) {
    const QFont textFont = markupTextFont(font);
    const QFontMetricsF metrics(textFont);
    struct Piece {
        PaintBox box;
        bool lineBreak = false; // a line break before it
        bool text = true;       // plain text, as tall as the font's line
        bool glued = false;     // stays on the line of what comes before (，after a formula)
    };
    std::vector<Piece> pieces;
    // Signs a line does not start with.
    static const QString noBreakBefore = QStringLiteral("，。、；：？！）》」』】,.;:?!)%");
    // Without a maximum width only line feeds in the text break a line.
    const bool breakable = options.maxWidth > 0;
    for (const MarkupSegment& segment : document.segments) {
        switch (segment.kind) {
        case SegmentKind::Text:
        case SegmentKind::Unparsed: {
            const QStringList lines = segment.text.split(QLatin1Char('\n'));
            for (qsizetype l = 0; l < lines.size(); ++l) {
                // Only the first piece after a line feed starts a new line; the flag is cleared
                // once that piece is made.
                bool first = l > 0;
                for (const QString& text : textPieces(lines[l], breakable)) {
                    Piece piece{shapeText(text, textFont, false), first};
                    // A sign from the list at the start of a piece holds it to the line before,
                    // which matters most after a formula or picture, where the break finder sees
                    // only the text that follows. After a line feed the break wins.
                    piece.glued = !first && !text.isEmpty() && noBreakBefore.contains(text.front());
                    first = false;
                    if (segment.kind == SegmentKind::Unparsed) {
                        // Text that did not parse is shown as typed, in the alert colour and
                        // underlined. The mark is added to each piece, so it follows the text
                        // across line breaks.
                        for (PaintOp& op : piece.box.ops)
                            op.alert = true;
                        PaintOp mark;
                        mark.kind = PaintOp::Kind::Line;
                        const qreal y = metrics.underlinePos() + 0.5;
                        mark.line = QLineF(0, y, piece.box.width, y);
                        mark.penWidth = std::max<qreal>(1, metrics.lineWidth());
                        mark.alert = true;
                        piece.box.ops.push_back(std::move(mark));
                    }
                    pieces.push_back(std::move(piece));
                }
            }
            break;
        }
        case SegmentKind::Formula:
            // The plain `font` goes in because MathBuilder adds the Chinese families itself. The
            // two flags say that there is no line break before it and that it is not plain text.
            pieces.push_back(Piece{MathLayout(segment.formula, font).takeBox(), false, false});
            break;
        case SegmentKind::Picture:
            pieces.push_back(Piece{pictureBox(segment, textFont, options), false, false});
            break;
        }
    }
    // With no pieces there is no line, and lines.front() below would not be valid; the members
    // keep their initial values.
    if (pieces.empty())
        return;

    // Lines filled in turn, each as tall as its tallest piece and at least the font's line;
    // a formula or picture reaching out of its line gets some room from the next.
    struct Line {
        size_t begin, end;
        qreal width = 0, ascent = 0, descent = 0;
        bool tall = false; // a formula or picture reaches beyond the font's line
    };
    std::vector<Line> lines;
    Line current{0, 0, 0, metrics.ascent(), metrics.descent()};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const PaintBox& box = pieces[i].box;
        // A line that is still empty takes the piece even if it is too wide, so an oversized
        // formula gets a line of its own with no blank line before it. A glued piece may run over:
        // at a maximum of 100, a line of 90 followed by a comma of 12 becomes 102 wide.
        const bool full = breakable && !pieces[i].glued && current.width > 0 &&
                          current.width + box.width > options.maxWidth;
        if (i > current.begin && (pieces[i].lineBreak || full)) {
            current.end = i;
            lines.push_back(current);
            // The end is provisional and is set when the line is closed, here at the next break or
            // after the loop for the last line.
            current = Line{i, i, 0, metrics.ascent(), metrics.descent()};
        }
        current.width += box.width;
        current.ascent = std::max(current.ascent, box.ascent);
        current.descent = std::max(current.descent, box.descent);
        // Formulas are often a little higher than the text, so a tenth more than the font's ascent
        // or descent does not yet count as reaching out, and ordinary lines keep an even distance.
        if (!pieces[i].text)
            current.tall = current.tall || box.ascent > 1.1 * metrics.ascent() ||
                           box.descent > 1.1 * metrics.descent();
    }
    current.end = pieces.size();
    lines.push_back(current);

    // A negative leading in a font would pull the lines into each other, so it counts as 0.
    const qreal leading = std::max<qreal>(0, metrics.leading());
    qreal baseline = 0, width = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        // The first baseline is at 0, and each later one lies below it by the descent above, the
        // leading and the line's own ascent. With ascent 15, descent 5 and no leading, plain lines
        // are 20 apart; a second line with a formula of ascent 25 comes 5 + 25 + 4 = 34 below the
        // first.
        if (l > 0)
            baseline += lines[l - 1].descent + leading + line.ascent +
                        (line.tall || lines[l - 1].tall ? 0.2 * metrics.height() : 0);
        qreal x = 0;
        for (size_t i = line.begin; i < line.end; ++i) {
            // Read before the box is moved from.
            const qreal pieceWidth = pieces[i].box.width;
            box_.place(std::move(pieces[i].box), QPointF(x, baseline));
            x += pieceWidth;
        }
        width = std::max(width, line.width);
    }
    ascent_ = lines.front().ascent;
    // The height runs from the top of the first line to the bottom of the last; `baseline` now
    // holds the last line's baseline.
    size_ = QSizeF(width, ascent_ + baseline + lines.back().descent);
    lineCount_ = static_cast<int>(lines.size());
    // place() does not grow box_, so its size is set here. Its baseline is that of the first line,
    // and the lines after it count as descent.
    box_.width = width;
    box_.ascent = ascent_;
    box_.descent = size_.height() - ascent_;
}

} // namespace juanzi
