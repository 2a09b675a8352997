#pragma once
#include <QString>

#include <optional>
#include <vector>

namespace juanzi {

// The tree a formula ($...$ of a markup text) parses into. Every node is a MathNode; its
// kind says what it is and how its `children` are laid out. A child slot that may be left
// out (a subscript, a root's degree, a limit) holds an empty Row when it is absent, so a
// consumer tests it with isAbsent(). Symbols carry their text as Unicode ("≤", "α", "sin").
enum class MathKind {
    // A sequence: children are the items side by side. A formula's top node is a Row, and
    // so is every group {...}.
    Row,

    // Symbols, `text` holds the characters, no children.
    // A variable or constant: a Latin letter, a Greek letter, ∞, ∅. Drawn italic unless
    // `upright` (capital Greek letters, letters inside \mathrm{}, such as H and O in H₂O).
    Identifier,
    // Digits with an optional decimal point ("3.14"), upright.
    Number,
    // An operator, relation, delimiter or punctuation sign (+ = ≤ → ( ) , ∠ °), upright;
    // `opClass` says how it is spaced.
    Operator,
    // Words of \text{...}: upright, blanks kept as typed.
    Text,
    // The name of a function (\sin \log \ln \lim \max … and \operatorname{…}), upright.
    FunctionName,
    // Horizontal room of `space` em (\, \: \; \quad \qquad, `\ ` and ~; \! is negative),
    // no text.
    Space,

    // Layouts with fixed child slots.
    // \frac{a}{b}, \dfrac, \tfrac: children {numerator, denominator}; `display` for \dfrac
    // (full size even inside a line).
    Fraction,
    // \sqrt{x} or \sqrt[n]{x}: children {radicand, degree}; the degree is absent for a
    // square root.
    Root,
    // Sub- and superscripts beside a base (x_1, x^2, x_i^2): children {base, sub, sup};
    // either script may be absent, never both.
    Scripts,
    // A base with a limit written under and/or over it, centred (\lim_{x\to 0} gives the
    // name "lim" with "x→0" under it): children {base, under, over}; either may be absent.
    UnderOver,
    // \sum \prod \int \oint (and \iint, \coprod, \bigcup, \bigcap): `text` is the sign
    // ("∑"), children {lower limit, upper limit, body}. The body is what the sign applies
    // to: the items that follow it in its row up to the next binary operator or relation
    // (+ − = < …) at that level. `limitsUnderOver` places the limits under and over the
    // sign (∑ ∏ by default, or \limits), otherwise beside it as scripts (∫ ∮, \nolimits).
    LargeOperator,
    // A function applied to its argument (\sin x, \log_2 8, \lim_{x\to 0} f(x)):
    // children {name, argument}. The name is a FunctionName, or a Scripts or UnderOver node
    // around one (\sin^2, \log_2, \lim_{…}). The argument takes the items that follow, as
    // a LargeOperator's body does; it may be empty (a name on its own).
    Function,
    // An accent over (or a line under) a base: `accent` says which, `text` holds its
    // character (U+0305 overline, → for \overrightarrow and \vec, ^ ¯ ˙ ~ ¨),
    // children {base}.
    Accent,
    // A group between \left and \right delimiters that grow with it: `open` and `close`
    // hold the delimiters ("(", ")", "[", "]", "{", "}", "|", "‖", "⟨", "⟩", "⌊" …), either
    // may be empty (written as "."); children {content}. A pmatrix, bmatrix, vmatrix or
    // Vmatrix is a Delimited node around its Matrix.
    Delimited,
    // A grid of cells, row by row (matrix and the grid of each *matrix environment):
    // `columns` cells a row, children the cells row-major (each a Row; a short row is
    // padded with empty cells), so the row count is children.size() / columns. Cells are
    // centred.
    Matrix,
    // \begin{cases}: a brace on the left that grows with the lines, each line a value and
    // an optional condition after &. Laid out like a Matrix (`columns` 1 or 2, cells
    // row-major), cells aligned left.
    Cases,
    // An arrow that grows under a label (\xrightarrow{over}, \xrightarrow[under]{over},
    // \xleftarrow): `text` is the arrow ("→" or "←"), children {over, under}; either label
    // may be absent.
    ExtensibleArrow,
};

// How an Operator is spaced.
enum class OperatorClass {
    Ordinary, // no room around it: ∠ △ ° ′ ∀ ∃ ¬ ! ' and a sign that stands alone
    Binary,   // room both sides: + − × ÷ · ± ∓ ∪ ∩ ∧ ∨ ∘ ⊙
    Relation, // more room both sides: = ≠ < > ≤ ≥ ≈ ≡ ∼ ∝ ∈ ∉ ⊂ ⊆ → ⇒ ⇔ ∥ ⊥
    Open,        // an opening delimiter that does not grow: ( [ \{ |
    Close,       // a closing delimiter that does not grow: ) ] \} |
    Punctuation, // room after it only: , ;
};

// The accents of an Accent node.
enum class AccentKind {
    Overline,       // \overline{AB}: a line over the whole base
    OverRightArrow, // \overrightarrow{AB}: an arrow over the whole base
    Vec,            // \vec{a}: a small arrow over one symbol
    Hat,            // \hat{a}
    Bar,            // \bar{x}: a short line over one symbol
    Dot,            // \dot{x}
    DoubleDot,      // \ddot{x}
    Tilde,          // \tilde{x}
    Underline,      // \underline{x}: a line under the base
};

struct MathNode {
    MathKind kind = MathKind::Row;
    QString text;                   // symbols; the sign of a LargeOperator, Accent, arrow
    std::vector<MathNode> children; // by kind, see MathKind
    OperatorClass opClass = OperatorClass::Ordinary; // Operator only
    AccentKind accent = AccentKind::Overline;        // Accent only
    QString open, close;                             // Delimited only; empty for "."
    int columns = 0;                                 // Matrix and Cases only
    double space = 0;                                // Space only, in em
    bool upright = false;                            // Identifier only
    bool display = false;                            // Fraction only: \dfrac
    bool limitsUnderOver = false;                    // LargeOperator only

    // An empty Row: the mark of a child slot left out (no subscript, no degree, …).
    bool isAbsent() const { return kind == MathKind::Row && children.empty(); }

    // The child slots, by kind, for readable access.
    const MathNode& slot(int index) const { return children[static_cast<size_t>(index)]; }
};

// Slot numbers of the fixed layouts, for MathNode::slot().
namespace mathslot {
constexpr int numerator = 0, denominator = 1; // Fraction
constexpr int radicand = 0, degree = 1;       // Root
constexpr int base = 0, sub = 1, sup = 2;     // Scripts
constexpr int under = 1, over = 2;            // UnderOver (base = 0)
constexpr int lower = 0, upper = 1, body = 2; // LargeOperator
constexpr int name = 0, argument = 1;         // Function
constexpr int accentBase = 0;                 // Accent
constexpr int content = 0;                    // Delimited
constexpr int arrowOver = 0, arrowUnder = 1;  // ExtensibleArrow
} // namespace mathslot

// Where and why a text does not parse. Line and column count from 1, in characters of the
// text (QString units), a line ending at LF; `offset` is the same place counted from 0 in
// the whole text, for an editor to mark it. `reason` is Chinese, for the user
// ("缺少 }", "未知命令 \foo", "公式没有结束的 $").
struct MarkupError {
    int line = 1;
    int column = 1;
    int offset = 0;
    QString reason;
};

// One piece of a parsed text, in the order of the text.
enum class SegmentKind {
    Text,     // plain text, `text` with each \$ already turned into $
    Formula,  // a formula: `text` its LaTeX source between the $ signs, `formula` its tree
    Picture,  // a picture of the bank: [图:名称] or [图:名称,40mm], `text` its source
    Unparsed, // text that does not parse, kept as typed in `text`, `error` says why
};

struct MarkupSegment {
    SegmentKind kind = SegmentKind::Text;
    QString text;
    MathNode formula;                     // Formula only: a Row
    QString pictureName;                  // Picture only
    std::optional<double> pictureWidthMm; // Picture only: the printed width, when given
    MarkupError error;                    // Unparsed only
    int start = 0;                        // where the segment's source starts in the text
    int length = 0;                       // its source's length there ($ and [图:…] included)
};

// A whole text parsed: its segments in order. A text that does not parse is one Unparsed
// segment holding all of it (nothing is lost, and it prints as typed) with the first
// error; an empty text has no segments.
struct MarkupDocument {
    std::vector<MarkupSegment> segments;

    // The error of the text, or null when it parsed.
    const MarkupError* error() const {
        for (const auto& segment : segments)
            if (segment.kind == SegmentKind::Unparsed)
                return &segment.error;
        return nullptr;
    }
    bool hasFormulaOrPicture() const {
        for (const auto& segment : segments)
            if (segment.kind == SegmentKind::Formula || segment.kind == SegmentKind::Picture)
                return true;
        return false;
    }
};

} // namespace juanzi
