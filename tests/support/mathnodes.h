/*
 * Builds MathNode trees from small functions that nest like the formula itself. Most go through
 * leaf(), which sets kind and text, and withChildren(), which hangs the parts below it. A part is
 * known by its position among the children, so the argument order in these functions is a contract
 * with whoever reads the tree, and a part that is absent must still be there as an empty row().
 * samples() combines the functions into named formulas.
 */
#pragma once
// Formula trees built by hand, for the tests and benchmarks of the painter (independent of
// the parser), and the sample formulas a paper holds.
#include "markup/mathtree.h"

#include <utility>
#include <vector>

namespace juanzi::mathnodes {

inline MathNode leaf(MathKind kind, const QString& text) {
    MathNode node;
    node.kind = kind;
    node.text = text;
    return node;
}
// Leaves the kind at MathNode's default. Without items it serves as the placeholder for a missing
// part, such as a script or a limit.
inline MathNode row(std::vector<MathNode> items = {}) {
    MathNode node;
    node.children = std::move(items);
    return node;
}
// The samples set `upright` for chemical elements and geometric points, and leave it off for
// variables.
inline MathNode id(const QString& text, bool upright = false) {
    MathNode node = leaf(MathKind::Identifier, text);
    node.upright = upright;
    return node;
}
inline MathNode num(const QString& text) {
    return leaf(MathKind::Number, text);
}
// The class is given by the caller and not worked out from the text: "(" is passed as Open, "," as
// Punctuation.
inline MathNode op(const QString& text, OperatorClass opClass) {
    MathNode node = leaf(MathKind::Operator, text);
    node.opClass = opClass;
    return node;
}
inline MathNode bin(const QString& text) {
    return op(text, OperatorClass::Binary);
}
inline MathNode rel(const QString& text) {
    return op(text, OperatorClass::Relation);
}
inline MathNode text(const QString& text) {
    return leaf(MathKind::Text, text);
}
// The width is in em and goes into its own field; the text stays empty.
inline MathNode space(double em) {
    MathNode node = leaf(MathKind::Space, {});
    node.space = em;
    return node;
}
// Replaces the children and keeps every other field, so kind and text can be set first.
inline MathNode withChildren(MathNode node, std::vector<MathNode> children) {
    node.children = std::move(children);
    return node;
}
// Children: numerator, then denominator. `display` corresponds to \dfrac, as in the first sample.
inline MathNode frac(MathNode numerator, MathNode denominator, bool display = false) {
    MathNode node =
        withChildren(leaf(MathKind::Fraction, {}), {std::move(numerator), std::move(denominator)});
    node.display = display;
    return node;
}
// The radicand comes first and the degree second, unlike the spoken order. A square root keeps an
// empty row as its degree, so there are two children either way.
inline MathNode root(MathNode radicand, MathNode degree = row()) {
    return withChildren(leaf(MathKind::Root, {}), {std::move(radicand), std::move(degree)});
}
// Always three children: base, subscript, superscript. sub() and sup() fill the unused place with
// an empty row, so the superscript stays at index 2.
inline MathNode scripts(MathNode base, MathNode sub, MathNode sup) {
    return withChildren(leaf(MathKind::Scripts, {}),
                        {std::move(base), std::move(sub), std::move(sup)});
}
inline MathNode sub(MathNode base, MathNode script) {
    return scripts(std::move(base), std::move(script), row());
}
inline MathNode sup(MathNode base, MathNode script) {
    return scripts(std::move(base), row(), std::move(script));
}
// Same layout as scripts(): base, under, over. The "lim" sample passes an empty row for the part
// above.
inline MathNode underOver(MathNode base, MathNode under, MathNode over) {
    return withChildren(leaf(MathKind::UnderOver, {}),
                        {std::move(base), std::move(under), std::move(over)});
}
// The sign is the node's text; the children are lower limit, upper limit and body. The samples put
// `limitsUnderOver` on for the sum and off for the integral.
inline MathNode large(const QString& sign, MathNode lower, MathNode upper, MathNode body,
                      bool limitsUnderOver) {
    MathNode node = withChildren(leaf(MathKind::LargeOperator, sign),
                                 {std::move(lower), std::move(upper), std::move(body)});
    node.limitsUnderOver = limitsUnderOver;
    return node;
}
// The name is a node and not a string, so it can carry a limit below it, as "lim" does in the
// samples.
inline MathNode func(MathNode name, MathNode argument) {
    return withChildren(leaf(MathKind::Function, {}), {std::move(name), std::move(argument)});
}
inline MathNode fname(const QString& name) {
    return leaf(MathKind::FunctionName, name);
}
// `kind` goes into the accent field, while the node's own kind is Accent; the sign is kept as
// text.
inline MathNode accent(AccentKind kind, const QString& sign, MathNode base) {
    MathNode node = withChildren(leaf(MathKind::Accent, sign), {std::move(base)});
    node.accent = kind;
    return node;
}
// The delimiters are fields and the content is the one child. Either delimiter may be an empty
// string, as in the last sample, which has a bar on the right side only.
inline MathNode delimited(const QString& open, const QString& close, MathNode content) {
    MathNode node = withChildren(leaf(MathKind::Delimited, {}), {std::move(content)});
    node.open = open;
    node.close = close;
    return node;
}
// Cells are one flat list, row by row, and `columns` tells where a row ends. The number of cells
// should be a multiple of it; this is not checked here.
inline MathNode grid(MathKind kind, int columns, std::vector<MathNode> cells) {
    MathNode node = withChildren(leaf(kind, {}), std::move(cells));
    node.columns = columns;
    return node;
}
// An n×n matrix of aᵢⱼ.
inline MathNode squareMatrix(int n) {
    // Filled row by row with indices from 1: n = 2 gives a₁₁, a₁₂, a₂₁, a₂₂, which is the order
    // grid() expects.
    std::vector<MathNode> cells;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            cells.push_back(
                row({sub(id("a"), row({num(QString::number(i)), num(QString::number(j))}))}));
    return grid(MathKind::Matrix, n, std::move(cells));
}
// The part above the arrow comes first here, the reverse of underOver().
inline MathNode xarrow(const QString& arrow, MathNode over, MathNode under) {
    return withChildren(leaf(MathKind::ExtensibleArrow, arrow),
                        {std::move(over), std::move(under)});
}

// The formulas of a mathematics, physics and chemistry paper, by name.
inline std::vector<std::pair<QString, MathNode>> samples() {
    // The names are plain labels for the entries and are not parsed.
    std::vector<std::pair<QString, MathNode>> list;
    // f(x)=\dfrac{1}{x-1}+\sqrt{x}
    list.emplace_back(
        "f(x)=1/(x-1)+√x",
        row({id("f"), op("(", OperatorClass::Open), id("x"), op(")", OperatorClass::Close),
             rel("="), frac(row({num("1")}), row({id("x"), bin("−"), num("1")}), true), bin("+"),
             root(row({id("x")}))}));
    // 4 cells in round brackets beside 9 cells between bars, so one formula has matrices of two
    // heights.
    list.emplace_back("pmatrix", row({delimited("(", ")", squareMatrix(2)), rel("="),
                                      delimited("|", "|", squareMatrix(3))}));
    // Two columns, value and condition: x² for x ≥ 0, then −x for x < 0.
    list.emplace_back("cases",
                      row({id("f"), op("(", OperatorClass::Open), id("x"),
                           op(")", OperatorClass::Close), rel("="),
                           grid(MathKind::Cases, 2,
                                {row({sup(id("x"), num("2"))}), row({id("x"), rel("≥"), num("0")}),
                                 row({bin("−"), id("x")}), row({id("x"), rel("<"), num("0")})})}));
    // The sum of i² equals n(n+1)(2n+1)/6; for n = 2 both sides are 5.
    list.emplace_back(
        "sum", row({large("∑", row({id("i"), rel("="), num("1")}), row({id("n")}),
                          row({sup(id("i"), num("2"))}), true),
                    rel("="),
                    frac(row({id("n"), delimited("(", ")", row({id("n"), bin("+"), num("1")})),
                              delimited("(", ")", row({num("2"), id("n"), bin("+"), num("1")}))}),
                         row({num("6")}))}));
    // Covers both ways of placing limits: beside the integral sign, and below "lim" through
    // underOver().
    list.emplace_back(
        "integral, limit",
        row({large("∫", row({num("0")}), row({num("1")}),
                   row({sup(id("x"), num("2")), id("d"), id("x")}), false),
             rel("="), frac(row({num("1")}), row({num("3")})), op(",", OperatorClass::Punctuation),
             func(underOver(fname("lim"), row({id("x"), rel("→"), num("0")}), row()),
                  row({frac(row({func(fname("sin"), row({id("x")}))}), row({id("x")}))})),
             rel("="), num("1")}));
    // The condition 通电 stands above the arrow and an empty row below it. The gas arrows are
    // Ordinary operators, not relations like "=".
    list.emplace_back("H₂O, reaction",
                      row({num("2"), sub(id("H", true), num("2")), id("O", true),
                           xarrow("→", row({text("通电")}), row()), num("2"),
                           sub(id("H", true), num("2")), op("↑", OperatorClass::Ordinary), bin("+"),
                           sub(id("O", true), num("2")), op("↑", OperatorClass::Ordinary)}));
    // The overline's sign is the combining character U+0305, written by its code because it would
    // be hard to see in a literal.
    list.emplace_back(
        "vectors, angles",
        row({accent(AccentKind::OverRightArrow, "→", row({id("A", true), id("B", true)})), bin("⋅"),
             accent(AccentKind::Vec, "→", row({id("a")})), rel("="), num("0"),
             op(",", OperatorClass::Punctuation), op("∠", OperatorClass::Ordinary), id("A", true),
             id("B", true), id("C", true), rel("="), num("90"), op("°", OperatorClass::Ordinary),
             op(",", OperatorClass::Punctuation),
             accent(AccentKind::Overline, QString(QChar(0x0305)),
                    row({id("A", true), id("B", true)})),
             rel("∥"),
             accent(AccentKind::Overline, QString(QChar(0x0305)),
                    row({id("C", true), id("D", true)}))}));
    // The cube root is the one sample with a degree given; the last term puts a superscript on a
    // bracketed fraction, so the base is itself a tree.
    list.emplace_back(
        "roots, accents",
        row({root(row({id("x"), bin("+"), num("1")}), row({num("3")})), bin("+"),
             accent(AccentKind::Hat, "^", row({id("y")})), bin("+"),
             accent(AccentKind::Bar, "¯", row({id("x")})), bin("+"),
             accent(AccentKind::Dot, "˙", row({id("x")})), bin("+"),
             accent(AccentKind::DoubleDot, "¨", row({id("x")})), bin("+"),
             accent(AccentKind::Tilde, "~", row({id("x")})), bin("+"),
             accent(AccentKind::Underline, "_", row({id("z")})), bin("+"),
             sup(delimited("(", ")", row({frac(row({id("a")}), row({id("b")}))})), num("2"))}));
    // Each pair encloses a fraction with `display` on, so the different signs are compared around
    // content of the same kind.
    list.emplace_back(
        "delimiters",
        row({delimited("[", "]", row({frac(row({num("1")}), row({num("2")}), true)})),
             delimited("{", "}", row({frac(row({id("a")}), row({id("b")}), true)})),
             delimited("⟨", "⟩", row({frac(row({id("u")}), row({id("v")}), true)})),
             delimited("⌊", "⌋", row({frac(row({id("x")}), row({num("2")}), true)})),
             delimited("‖", "‖", row({frac(row({id("x")}), row({num("2")}), true)})),
             delimited("", "|",
                       row({frac(row({id("d"), id("y")}), row({id("d"), id("x")}), true)}))}));
    return list;
}

} // namespace juanzi::mathnodes
