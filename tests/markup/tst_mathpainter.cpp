/*
 * Checks how formula trees and whole markup documents are laid out and drawn. Trees are built
 * directly with the mathnodes helpers instead of being parsed; layout() sets one in the test font,
 * render() draws a layout on a transparent image, and inkBounds and hasRedInk read the pixels
 * back. Sizes are mainly compared with each other or with font metrics rather than with fixed
 * numbers, so small differences between font versions do not matter. The fonts themselves do
 * matter: one test asks for a Simplified Chinese CJK face.
 */
#include "markup/mathpainter.h"
#include "support/mathnodes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QtTest>

#include <cmath>

using namespace juanzi;
using namespace juanzi::mathnodes;

// Lets a MathNode be a column of a test table, which stores its values in QVariant. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(juanzi::MathNode)

namespace {

// Naming the family keeps measurements comparable between tests; Qt substitutes another font where
// it is not installed.
QFont textFont(qreal points = 12) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    return font;
}

// Wraps the node in a row of one, so a single symbol and a whole formula take the same way into
// MathLayout.
MathLayout layout(const MathNode& node) {
    return MathLayout(row({node}), textFont());
}

// Blank pixels on every side of the box. They keep ink that strays outside the box within the
// image, where it can be measured instead of being clipped.
constexpr int kMargin = 20;

// `draw` on a transparent image with room around a box of `size` whose baseline-left sits
// at (kMargin, kMargin + ascent).
template <typename Layout> QImage render(const Layout& layout) {
    // Rounded up so that a fractional size does not lose its last column or row; a layout of size
    // zero still gives a 40×40 image.
    const QSize size(static_cast<int>(std::ceil(layout.size().width())) + 2 * kMargin,
                     static_cast<int>(std::ceil(layout.size().height())) + 2 * kMargin);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, which would count as ink if not cleared.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Ordinary ink must be black for hasRedInk to tell an error mark from normal drawing.
    painter.setPen(Qt::black);
    layout.draw(painter, QPointF(kMargin, kMargin + layout.ascent()));
    return image;
}

// The bounds of what was drawn, in image pixels.
QRect inkBounds(const QImage& image) {
    // Starts as a null rectangle, which the union ignores, so the first inked pixel sets the
    // bounds. With no ink it is returned empty, and the callers test for that.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        // Reading the line as QRgb needs a format with 32 bits per pixel, as render() makes it.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 40)
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

// Asks for a fairly opaque pixel that is strongly red with little green, so black text, white
// paper and faint edges do not count.
bool hasRedInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // pixelColor undoes the premultiplied alpha, so the half-transparent edge of a red
            // stroke still reads as red.
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 100 && c.red() > 120 && c.green() < 90)
                return true;
        }
    return false;
}

// A chain of `depth` fractions, each the numerator of the next.
MathNode nestedFractions(int depth) {
    // Each pass adds two levels to the tree, a fraction and the row around it, which hostileDepth
    // takes into account. For depth 1 the result is a row holding the fraction x over 1.
    MathNode node = row({id("x")});
    for (int i = 0; i < depth; ++i) {
        // Built with an empty numerator whose place, child 0, then receives the tree made so far.
        // Moving it avoids copying the whole tree on every pass.
        MathNode fraction = frac(row(), row({num("1")}));
        fraction.children[0] = std::move(node);
        // `node` was moved from, so it gets a fresh value before it is used as the next row.
        node = MathNode();
        node.children.push_back(std::move(fraction));
    }
    return node;
}

// The faces a formula's glyphs are drawn in, in order.
QList<QRawFont> facesOf(const MathNode& node) {
    // Gives one entry for each glyph operation, not for each character; operations of other kinds
    // have no face and are skipped. The layout stays in a local so that its operations outlive the
    // loop.
    QList<QRawFont> faces;
    const MathLayout math = layout(node);
    for (const PaintOp& op : math.box().ops)
        if (op.kind == PaintOp::Kind::Glyphs)
            faces << op.glyphs.rawFont();
    return faces;
}

// Leaves `kind` at its default, plain text; documents() sets it to Unparsed afterwards to draw the
// same characters as an error.
MarkupSegment textSegment(const QString& text) {
    MarkupSegment segment;
    segment.text = text;
    return segment;
}
// Puts the node into a row, as layout() does, so a formula inside a text and one on its own are
// built alike.
MarkupSegment formulaSegment(MathNode formula) {
    MarkupSegment segment;
    segment.kind = SegmentKind::Formula;
    segment.formula = row({std::move(formula)});
    return segment;
}
MarkupSegment pictureSegment(const QString& name, std::optional<double> widthMm = std::nullopt) {
    MarkupSegment segment;
    segment.kind = SegmentKind::Picture;
    segment.pictureName = name;
    segment.pictureWidthMm = widthMm;
    return segment;
}

} // namespace

class tst_mathpainter : public QObject {
    Q_OBJECT

private slots:
    // Every kind of node, accent and delimiter draws something, and nothing outside the
    // box its layout reports (what the lines around it are spaced by).
    void everyKindDrawsInsideItsBox_data() {
        // Every row must leave ink, as the test refuses an empty image. The space is therefore set
        // between two letters, since alone it would draw nothing.
        QTest::addColumn<MathNode>("node");
        QTest::newRow("identifier") << id("x");
        QTest::newRow("upright") << id("H", true);
        QTest::newRow("number") << num("3.14");
        QTest::newRow("operator") << rel("≤");
        QTest::newRow("text") << text("面积 S");
        QTest::newRow("function name") << fname("sin");
        QTest::newRow("space") << row({id("a"), space(1), id("b")});
        QTest::newRow("fraction") << frac(row({num("1")}), row({id("x"), bin("−"), num("1")}));
        QTest::newRow("dfrac") << frac(row({num("1")}), row({id("x")}), true);
        QTest::newRow("sqrt") << root(row({id("x")}));
        QTest::newRow("nth root") << root(row({id("x")}), row({num("3")}));
        QTest::newRow("scripts") << scripts(id("x"), row({id("i")}), row({num("2")}));
        QTest::newRow("under over")
            << underOver(fname("lim"), row({id("x"), rel("→"), num("0")}), row());
        QTest::newRow("sum limits")
            << large("∑", row({id("i")}), row({id("n")}), row({id("i")}), true);
        QTest::newRow("integral beside")
            << large("∫", row({num("0")}), row({num("1")}), row({id("x")}), false);
        QTest::newRow("oint no limits") << large("∮", row(), row(), row(), false);
        QTest::newRow("function") << func(sup(fname("sin"), num("2")), row({id("x")}));
        QTest::newRow("function alone") << func(fname("max"), row());
        // Rows are named by the number of the enum value, so a failing "accent 3" means the
        // AccentKind whose value is 3. The base is two letters wide to make the accent cover more
        // than one symbol.
        for (const auto& [kind, sign] : std::vector<std::pair<AccentKind, QString>>{
                 {AccentKind::Overline, QString(QChar(0x0305))},
                 {AccentKind::OverRightArrow, "→"},
                 {AccentKind::Vec, "→"},
                 {AccentKind::Hat, "^"},
                 {AccentKind::Bar, "¯"},
                 {AccentKind::Dot, "˙"},
                 {AccentKind::DoubleDot, "¨"},
                 {AccentKind::Tilde, "~"},
                 {AccentKind::Underline, "_"}})
            QTest::newRow(qPrintable("accent " + QString::number(static_cast<int>(kind))))
                << accent(kind, sign, row({id("A", true), id("B", true)}));
        // Includes pairs with one side left empty, which must still be laid out with the other
        // side. The content is a display fraction, taller than a letter, so the delimiters have to
        // grow.
        for (const auto& [open, close] : std::vector<std::pair<QString, QString>>{{"(", ")"},
                                                                                  {"[", "]"},
                                                                                  {"{", "}"},
                                                                                  {"|", "|"},
                                                                                  {"‖", "‖"},
                                                                                  {"⟨", "⟩"},
                                                                                  {"⌊", "⌋"},
                                                                                  {"⌈", "⌉"},
                                                                                  {"", ")"},
                                                                                  {"(", ""},
                                                                                  {"⟦", "⟧"}})
            QTest::newRow(qPrintable("delimiter " + open + close))
                << delimited(open, close, row({frac(row({num("1")}), row({id("x")}), true)}));
        QTest::newRow("matrix") << delimited("(", ")", squareMatrix(2));
        // Three columns but two cells: the layout must cope with the missing last one.
        QTest::newRow("short matrix row")
            << grid(MathKind::Matrix, 3, {row({num("1")}), row({num("2")})});
        // Cells are given row by row; with two columns these four make two lines, value first and
        // condition second.
        QTest::newRow("cases") << grid(MathKind::Cases, 2,
                                       {row({num("1")}), row({id("x"), rel(">"), num("0")}),
                                        row({num("0")}), row({id("x"), rel("≤"), num("0")})});
        QTest::newRow("arrow over") << xarrow("→", row({text("点燃")}), row());
        QTest::newRow("arrow both") << xarrow("←", row({id("a")}), row({id("b")}));
        QTest::newRow("bare arrow") << xarrow("→", row(), row());
        // Runs the shared samples through the same check, so a sample added for the sheet is
        // tested here too.
        for (auto& [name, node] : samples())
            QTest::newRow(qPrintable("sample " + name)) << node;
    }
    void everyKindDrawsInsideItsBox() {
        QFETCH(MathNode, node);
        const MathLayout math = layout(node);
        QVERIFY(math.size().width() > 0);
        QVERIFY(math.size().height() > 0);
        QVERIFY(!math.cutOff());
        const QImage image = render(math);
        // The top of the box is at kMargin, because render() puts the baseline at kMargin plus the
        // ascent. Ink and box can therefore be compared in the same pixels.
        const QRect ink = inkBounds(image);
        QVERIFY2(!ink.isEmpty(), "nothing drawn");
        // Antialiased edges may touch the next pixel, a slanted letter lean a little out.
        const QRectF box(kMargin, kMargin, math.size().width(), math.size().height());
        // Allows three pixels at the sides and two above and below.
        const QRectF allowed = box.adjusted(-3, -2, 3, 2);
        QVERIFY2(allowed.contains(QRectF(ink)),
                 qPrintable(QStringLiteral("ink %1,%2 %3×%4 outside box %5,%6 %7×%8")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));
    }

    // Bigger content, bigger layout: in the dimension each row names.
    void sizesGrowWithContent_data() {
        QTest::addColumn<MathNode>("small");
        QTest::addColumn<MathNode>("big");
        QTest::addColumn<bool>("taller"); // else wider
        const MathNode x = row({id("x")});
        const MathNode half = frac(row({num("1")}), row({num("2")}));
        // Neighbouring rows reuse `half` and `x`, so in a failing pair the one thing that differs
        // is the structure the row is named after.
        QTest::newRow("fraction over its numerator") << row({num("1")}) << half << true;
        QTest::newRow("deeper fraction") << half << frac(row({half}), row({half})) << true;
        QTest::newRow("dfrac over frac")
            << half << frac(row({num("1")}), row({num("2")}), true) << true;
        QTest::newRow("wider numerator")
            << half << frac(row({num("1"), bin("+"), id("x")}), row({num("2")})) << false;
        QTest::newRow("root over radicand") << x << root(x) << true;
        // Compares widths, because every root adds its own sign on the left of what it covers.
        QTest::newRow("nested root") << root(x) << root(row({root(x)})) << false;
        QTest::newRow("root degree") << root(x) << root(x, row({num("3")})) << false;
        QTest::newRow("3×3 over 2×2 matrix") << squareMatrix(2) << squareMatrix(3) << true;
        QTest::newRow("3×3 wider than 2×2") << squareMatrix(2) << squareMatrix(3) << false;
        QTest::newRow("parentheses grow")
            << delimited("(", ")", x) << delimited("(", ")", row({half})) << true;
        QTest::newRow("parentheses grow more")
            << delimited("(", ")", row({half})) << delimited("(", ")", squareMatrix(3)) << true;
        QTest::newRow("braces grow")
            << delimited("{", "}", x) << delimited("{", "}", squareMatrix(3)) << true;
        QTest::newRow("cases grow")
            << grid(MathKind::Cases, 1, {x, x}) << grid(MathKind::Cases, 1, {x, x, x}) << true;
        // The two arrows differ in their label alone, so the added width must come from the arrow
        // stretching to it.
        QTest::newRow("arrow grows with label")
            << xarrow("→", row({id("a")}), row()) << xarrow("→", row({text("高温高压")}), row())
            << false;
        QTest::newRow("wide accent spans base")
            << accent(AccentKind::OverRightArrow, "→", row({id("A")}))
            << accent(AccentKind::OverRightArrow, "→", row({id("A"), id("B"), id("C"), id("D")}))
            << false;
        // Sign and body are the same on both sides and just the limits are added, so the extra
        // height is theirs.
        QTest::newRow("sum limits add height")
            << large("∑", row(), row(), row({id("i")}), true)
            << large("∑", row({id("i"), rel("="), num("1")}), row({id("n")}), row({id("i")}), true)
            << true;
    }
    void sizesGrowWithContent() {
        QFETCH(MathNode, small);
        QFETCH(MathNode, big);
        QFETCH(bool, taller);
        // Both sizes are computed, but `taller` picks the one that is compared. The big one must
        // win by more than a pixel, so rounding alone cannot pass the test.
        const QSizeF a = layout(small).size(), b = layout(big).size();
        if (taller)
            QVERIFY2(b.height() > a.height() + 1,
                     qPrintable(QStringLiteral("%1 ≤ %2").arg(b.height()).arg(a.height())));
        else
            QVERIFY2(b.width() > a.width() + 1,
                     qPrintable(QStringLiteral("%1 ≤ %2").arg(b.width()).arg(a.width())));
    }

    // Scripts, limits and inline fraction parts come out smaller than the same symbols at
    // full size; a script of a script smaller again, down to a floor.
    void scriptsAreSmaller() {
        const qreal base = layout(id("x")).size().width();
        const qreal withSup = layout(sup(id("x"), row({id("x")}))).size().width();
        // The width that the superscript adds, including any gap before it. If x is 10 wide, the
        // whole must come out between 14 and 19.5.
        const qreal script = withSup - base;
        QVERIFY(script > 0.4 * base);
        QVERIFY(script < 0.95 * base);
        // The width added by the second level alone, since the width of the first two symbols is
        // taken off. It has to be smaller than `script`.
        const qreal twice =
            layout(sup(id("x"), row({sup(id("x"), row({id("x")}))}))).size().width() - withSup;
        QVERIFY(twice < script);
        const qreal deep =
            layout(sup(id("x"), row({sup(id("x"), row({sup(id("x"), row({id("x")}))}))})))
                .size()
                .width();
        // withSup + twice is the full width with two levels, so the difference is what the third
        // level adds. Shrinking by the same factor again and again would soon fall below this
        // bound.
        QVERIFY(deep - (withSup + twice) > 0.3 * base); // the floor: still legible
        // A \frac in a line sets its parts smaller than a \dfrac.
        const MathNode wide = row({id("a"), id("b"), id("c")});
        QVERIFY(layout(frac(wide, wide)).size().width() <
                0.85 * layout(frac(wide, wide, true)).size().width());
    }

    // Operators are spaced by class: relations more than binary signs, a sign with nothing
    // on its left (−x) not at all, and no room inside scripts.
    void operatorSpacing() {
        const qreal a = layout(id("a")).size().width(), b = layout(id("b")).size().width();
        // Measures the room around a sign: the width of "a sign b" less the three widths taken
        // separately. With 7, 7 and 10 for the parts and 30 for the row, the gap is 6, both sides
        // together.
        const auto gap = [&](const MathNode& sign) {
            const qreal signWidth = layout(sign).size().width();
            return layout(row({id("a"), sign, id("b")})).size().width() - a - b - signWidth;
        };
        const qreal binary = gap(bin("+")), relation = gap(rel("=")),
                    ordinary = gap(op("∠", OperatorClass::Ordinary));
        QVERIFY(binary > 1);
        QVERIFY(relation > binary);
        // An ordinary symbol is set like a letter, so the gap must vanish up to rounding.
        QVERIFY(std::abs(ordinary) < 0.5);
        // After "sin x" a + binds its argument to what follows.
        const MathNode sine = func(fname("sin"), row({id("x")}));
        // The function counts as a left operand, so the plus after it must get at least the gap it
        // has between two letters, less half a pixel.
        const qreal sineWidth = layout(sine).size().width(), one = layout(num("1")).size().width();
        QVERIFY(layout(row({sine, bin("+"), num("1")})).size().width() - sineWidth - one -
                    layout(bin("+")).size().width() >
                binary - 0.5);
        // The sign is still marked binary; it loses its space only because it comes first in the
        // row.
        const qreal minus = layout(bin("−")).size().width();
        QVERIFY(std::abs(layout(row({bin("−"), id("b")})).size().width() - minus - b) < 0.5);
        // The same + as a binary and as an ordinary sign: apart at full size, alike in a script.
        const MathNode binarySum = row({id("a"), bin("+"), id("b")});
        // Same character, different class: any difference in width comes from the spacing. In the
        // superscript both must be exactly equal, as spacing by class is dropped there.
        const MathNode plain = row({id("a"), op("+", OperatorClass::Ordinary), id("b")});
        QVERIFY(layout(binarySum).size().width() > layout(plain).size().width() + 1);
        QCOMPARE(layout(sup(id("x"), binarySum)).size().width(),
                 layout(sup(id("x"), plain)).size().width());
    }

    // Identifiers are italic, upright ones (\mathrm, H₂O) and numbers not; Chinese in a
    // formula or a text comes from the Simplified Chinese face.
    void facesOfSymbols() {
        // One identifier must give exactly one glyph operation, which makes looking at the first
        // face enough.
        const QList<QRawFont> italic = facesOf(id("x"));
        QCOMPARE(italic.size(), 1);
        QCOMPARE(italic[0].style(), QFont::StyleItalic);
        QCOMPARE(facesOf(id("H", true)).value(0).style(), QFont::StyleNormal);
        QCOMPARE(facesOf(num("2")).value(0).style(), QFont::StyleNormal);
        const QList<QRawFont> chinese = facesOf(text("通电"));
        QVERIFY(!chinese.isEmpty());
        // Chinese and Japanese fonts share code points but draw some characters differently, so
        // the name of the face is checked, not merely that some glyph was found.
        QVERIFY2(chinese[0].familyName().contains("CJK SC"), qPrintable(chinese[0].familyName()));
        const MarkupLayout stem(MarkupDocument{{textSegment("已知函数")}}, textFont());
        const QImage image = render(stem);
        QVERIFY(!inkBounds(image).isEmpty());
        // Asks for the face that Qt picks for Simplified Chinese out of the text font, and checks
        // that it really has a character of the stem.
        const QRawFont face =
            QRawFont::fromFont(markupTextFont(textFont()), QFontDatabase::SimplifiedChinese);
        QVERIFY(face.supportsCharacter(QChar(0x5DF2))); // 已
    }

    // A formula stands on the text's baseline at the text's size: a plain one stays within
    // the line, a tall one makes the line taller above and below; twice the font, twice
    // the formula.
    void baselineAlignment() {
        const QFontMetricsF metrics(markupTextFont(textFont()));
        const MathLayout x = layout(id("x"));
        // x has no ascender, so its ascent should be near the x-height of the font and clearly
        // below the ascent of a text line.
        QVERIFY(x.ascent() < metrics.ascent());
        QVERIFY(x.ascent() > 0.7 * metrics.xHeight());
        QVERIFY(x.ascent() < 1.4 * metrics.xHeight());
        QVERIFY(x.descent() < 0.2 * metrics.height());
        // 24 points against the default 12. The ratio may differ from 2 by a tenth, as glyph
        // widths need not scale exactly.
        const MathLayout big(row({id("x")}), textFont(24));
        QVERIFY(std::abs(big.size().width() / x.size().width() - 2) < 0.2);

        const MarkupLayout plain(
            MarkupDocument{{textSegment("已知 "), formulaSegment(id("x")), textSegment(" 为正")}},
            textFont());
        // The same words without the formula, both spaces kept, as the measure for the line. A
        // plain x must leave ascent and descent exactly as they are.
        const MarkupLayout words(MarkupDocument{{textSegment("已知  为正")}}, textFont());
        QCOMPARE(plain.lineCount(), 1);
        QCOMPARE(plain.ascent(), words.ascent());
        QCOMPARE(plain.descent(), words.descent());
        const MarkupLayout tall(
            MarkupDocument{
                {textSegment("已知 "),
                 formulaSegment(frac(row({num("1")}), row({id("x"), bin("−"), num("1")}), true))}},
            textFont());
        QVERIFY(tall.ascent() > words.ascent());
        QVERIFY(tall.descent() > words.descent());
        // The fraction bar lies on the maths axis, above the baseline, under the x-height.
        const MathLayout half = layout(frac(row({num("1")}), row({num("2")})));
        // With equal parts above and below, a bar on the baseline would give about equal ascent
        // and descent; the larger ascent shows that the bar lies higher.
        QVERIFY(half.ascent() > half.descent());
    }

    // Nothing to lay out draws nothing and takes no room; empty slots do not crash.
    void emptyRows() {
        const MathLayout empty(row(), textFont());
        QCOMPARE(empty.size(), QSizeF(0, 0));
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        empty.draw(painter, QPointF(0, 5));
        // Nothing is compared here; the loop passes if layout and drawing get through. It includes
        // a grid without cells and one with zero columns but one cell, where a row count worked
        // out by dividing would fail.
        for (const MathNode& node :
             {frac(row(), row()), root(row()), delimited("(", ")", row()),
              grid(MathKind::Matrix, 2, {}), grid(MathKind::Cases, 0, {row()}),
              accent(AccentKind::Vec, "→", row()), large("∑", row(), row(), row(), true)})
            layout(node).draw(painter, QPointF(0, 5));
        painter.end();
        const MarkupLayout none(MarkupDocument{}, textFont());
        QCOMPARE(none.size(), QSizeF(0, 0));
        QCOMPARE(none.lineCount(), 0);
    }

    // A tree nested far deeper than any typed formula is cut off with a red mark instead
    // of running out of stack; one within the bound is drawn whole.
    void hostileDepth() {
        const MathNode hostile = nestedFractions(3000);
        const MathLayout cut(hostile, textFont());
        QVERIFY(cut.cutOff());
        // Limits the height to 100 text lines, which shows that the tree was cut and not merely
        // marked as cut.
        QVERIFY(cut.size().height() < 100 * QFontMetricsF(textFont()).height());
        QVERIFY(hasRedInk(render(cut)));
        // Each fraction takes two levels, hence half of maxDepth, and eight fractions fewer leave
        // 16 levels to spare. With a bound of 200 this would make 92 fractions, or 184 levels.
        const MathLayout fine(nestedFractions(MathLayout::maxDepth / 2 - 8), textFont());
        QVERIFY(!fine.cutOff());
        QVERIFY(!hasRedInk(render(fine)));
    }

    // A whole text: pictures at their printed width standing on the baseline, a framed
    // name for one the bank does not have, text that did not parse drawn in red, lines
    // broken at the given width between Chinese characters and around formulas.
    void documents() {
        // Twice as wide as high, so the height expected below is half the printed width.
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        MarkupLayoutOptions options;
        // An unknown name gives a null QImage, which is how the layout learns that there is no
        // picture. `picture` is captured by reference and must outlive every layout made with
        // these options.
        options.pictures = [&](const QString& name) {
            return name == "三角形" ? picture : QImage();
        };
        const MarkupLayout known(
            MarkupDocument{{textSegment("如图"), pictureSegment("三角形", 40)}}, textFont(),
            options);
        const qreal width = 40 * options.pixelsPerMm;
        // The picture stands on the baseline, so its whole height, half of the width, counts as
        // ascent.
        QVERIFY(std::abs(known.ascent() - width / 2) < 0.5);
        QVERIFY(known.size().width() > width);
        const QImage drawn = render(known);
        // Takes a pixel in the middle of the picture, half its width in from the right end, and
        // two pixels above the baseline. Blue there shows that the picture reaches down to the
        // baseline.
        QCOMPARE(drawn.pixelColor(static_cast<int>(kMargin + known.size().width() - width / 2),
                                  static_cast<int>(kMargin + known.ascent() - 2)),
                 QColor(Qt::blue));

        const MarkupLayout unknown(MarkupDocument{{pictureSegment("电路图")}}, textFont(), options);
        // Tells the frame from a name merely set as text, which would be about one line high.
        QVERIFY(unknown.size().height() > 2 * QFontMetricsF(textFont()).height());
        QVERIFY(!inkBounds(render(unknown)).isEmpty());

        // The same characters are drawn twice, first as Unparsed and then as plain text; just the
        // first may be red, so the colour follows the kind and not the contents.
        MarkupSegment broken = textSegment("$\\frac{1}{2");
        broken.kind = SegmentKind::Unparsed;
        QVERIFY(hasRedInk(render(MarkupLayout(MarkupDocument{{broken}}, textFont()))));
        QVERIFY(!hasRedInk(
            render(MarkupLayout(MarkupDocument{{textSegment("$\\frac{1}{2")}}, textFont()))));

        MarkupDocument stem{
            {textSegment("已知函数 "),
             formulaSegment(frac(row({num("1")}), row({id("x"), bin("−"), num("1")}), true)),
             textSegment("，则函数的定义域为多少？请写出理由。\n第二行")}};
        const MarkupLayout oneLine(stem, textFont());
        // No width is given, so the one break comes from the line end in the text.
        QCOMPARE(oneLine.lineCount(), 2);
        // A third of the longest line forces breaks: that line needs at least three, and the line
        // after the typed break makes four.
        options.maxWidth = oneLine.size().width() / 3;
        const MarkupLayout wrapped(stem, textFont(), options);
        QVERIFY(wrapped.lineCount() >= 4);
        QVERIFY(wrapped.size().width() <= options.maxWidth);
        QVERIFY(wrapped.size().height() > oneLine.size().height());
        const QRect ink = inkBounds(render(wrapped));
        // Ink is measured in image pixels, so the margin is added to the allowed width, with two
        // pixels for soft edges.
        QVERIFY(ink.right() <= kMargin + options.maxWidth + 2);

        // A comma after a formula stays on its line, though the line runs over.
        const MathNode sum =
            row({id("a"), bin("+"), id("b"), bin("+"), id("c"), bin("+"), id("d")});
        // Room for the sum and one pixel more, so the comma cannot fit. It still may not start a
        // line: it hangs past the edge, and 则 goes to the second line.
        options.maxWidth = layout(sum).size().width() + 1;
        const MarkupLayout glued(MarkupDocument{{formulaSegment(sum), textSegment("，则")}},
                                 textFont(), options);
        QCOMPARE(glued.lineCount(), 2);
        QVERIFY(glued.size().width() > options.maxWidth + 2);
    }

    // The sheet of samples a reviewer looks at (saved where JUANZI_SAMPLE_SHEET names),
    // each formula drawn on a line of text.
    void sampleSheet() {
        const QFont font = textFont(14);
        std::vector<MarkupLayout> lines;
        MarkupDocument stem{{textSegment("已知函数 "), formulaSegment(samples().front().second),
                             textSegment("，则定义域为")}};
        // Layouts are collected before anything is painted, because the image needs its final size
        // first.
        lines.emplace_back(stem, font);
        for (auto& [name, node] : samples())
            lines.emplace_back(MarkupDocument{{textSegment(name + "： "), formulaSegment(node),
                                               textSegment(" 。")}},
                               font);
        // One long paragraph with all samples in it, broken at 480 pixels, to show how formulas of
        // different height share lines.
        MarkupDocument wrapped;
        for (auto& [name, node] : samples()) {
            wrapped.segments.push_back(textSegment("设 "));
            wrapped.segments.push_back(formulaSegment(node));
            wrapped.segments.push_back(textSegment("，求其值；"));
        }
        // The options below have no picture source, so the sheet also covers a picture that has no
        // image.
        wrapped.segments.push_back(pictureSegment("示意图", 30));
        MarkupLayoutOptions options;
        options.maxWidth = 480;
        lines.emplace_back(wrapped, font, options);
        qreal height = 20, width = 0;
        for (const MarkupLayout& line : lines) {
            // The 16 pixels between lines must match the step in the painting loop, or the last
            // lines would fall off the sheet.
            height += line.size().height() + 16;
            width = std::max(width, line.size().width());
        }
        QImage sheet(static_cast<int>(width) + 40, static_cast<int>(height) + 20,
                     QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        painter.setPen(Qt::black);
        qreal y = 20;
        for (const MarkupLayout& line : lines) {
            // Tints the box the layout reports, so that ink outside it can be seen at a glance.
            painter.fillRect(QRectF(20, y, line.size().width(), line.size().height()),
                             QColor(235, 242, 255));
            // y is the top of the box, while draw() takes the baseline, hence the added ascent.
            line.draw(painter, QPointF(20, y + line.ascent()));
            y += line.size().height() + 16;
        }
        painter.end();
        // Without the variable the sheet is still laid out and painted, just not saved; with it, a
        // path that cannot be written fails the test.
        const QString path = qEnvironmentVariable("JUANZI_SAMPLE_SHEET");
        if (!path.isEmpty())
            QVERIFY(sheet.save(path));
    }
};

// Fonts and QPainter text need a GUI application object, which this macro creates, unlike the
// guiless one.
QTEST_MAIN(tst_mathpainter)
#include "tst_mathpainter.moc"
