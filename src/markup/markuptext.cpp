/*
 * Splits a question's text into plain, formula and picture segments and parses each formula into a
 * tree of MathNode. segmentsOf scans the text once and hands the characters between two $ to a
 * FormulaParser, which works by recursive descent: parseRow collects items from parseAtom,
 * withScripts attaches their scripts, and withBodies then moves the following items into functions
 * and large operators. Positions are indexes into the whole text at every stage, so an error found
 * deep in a formula can be reported as it is. The first error is thrown as ParseError and ends the
 * parse; parseMarkup then returns the whole text as one unparsed segment.
 */
#include "markup/markuptext.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <utility>

namespace juanzi {

namespace {

// Thrown from anywhere in the parse, caught once in parseMarkup.
struct ParseError {
    // Counted in QChar units from the start of the whole text, not of the formula.
    int offset;
    QString reason;
};

// Being [[noreturn]], it may stand as the last statement of a function that returns a value, and
// code after a failed check can rely on the check.
[[noreturn]] void failAt(int offset, const QString& reason) {
    throw ParseError{offset, reason};
}

// A command or character that stands for one symbol.
struct SymbolEntry {
    const char* command; // without the backslash; null for a character-only entry
    const char* text;    // UTF-8
    MathKind kind;
    OperatorClass opClass;
    bool upright;
};

constexpr auto I = MathKind::Identifier;
constexpr auto O = MathKind::Operator;
constexpr auto Ord = OperatorClass::Ordinary;
constexpr auto Bin = OperatorClass::Binary;
constexpr auto Rel = OperatorClass::Relation;
constexpr auto Opn = OperatorClass::Open;
constexpr auto Cls = OperatorClass::Close;
constexpr auto Pun = OperatorClass::Punctuation;

// Where several entries share a text, the first one answers for the typed character, so entries
// with the same text need the same kind and class: a typed ≤ is found through "le", not "leq".
const SymbolEntry kSymbols[] = {
    // Greek letters: small ones italic, capitals upright.
    {"alpha", "α", I, Ord, false},
    {"beta", "β", I, Ord, false},
    {"gamma", "γ", I, Ord, false},
    {"delta", "δ", I, Ord, false},
    {"epsilon", "ϵ", I, Ord, false},
    {"varepsilon", "ε", I, Ord, false},
    {"zeta", "ζ", I, Ord, false},
    {"eta", "η", I, Ord, false},
    {"theta", "θ", I, Ord, false},
    {"vartheta", "ϑ", I, Ord, false},
    {"iota", "ι", I, Ord, false},
    {"kappa", "κ", I, Ord, false},
    {"lambda", "λ", I, Ord, false},
    {"mu", "μ", I, Ord, false},
    {"nu", "ν", I, Ord, false},
    {"xi", "ξ", I, Ord, false},
    {"omicron", "ο", I, Ord, false},
    {"pi", "π", I, Ord, false},
    {"varpi", "ϖ", I, Ord, false},
    {"rho", "ρ", I, Ord, false},
    {"varrho", "ϱ", I, Ord, false},
    {"sigma", "σ", I, Ord, false},
    {"varsigma", "ς", I, Ord, false},
    {"tau", "τ", I, Ord, false},
    {"upsilon", "υ", I, Ord, false},
    {"phi", "ϕ", I, Ord, false},
    {"varphi", "φ", I, Ord, false},
    {"chi", "χ", I, Ord, false},
    {"psi", "ψ", I, Ord, false},
    {"omega", "ω", I, Ord, false},
    {"Gamma", "Γ", I, Ord, true},
    {"Delta", "Δ", I, Ord, true},
    {"Theta", "Θ", I, Ord, true},
    {"Lambda", "Λ", I, Ord, true},
    {"Xi", "Ξ", I, Ord, true},
    {"Pi", "Π", I, Ord, true},
    {"Sigma", "Σ", I, Ord, true},
    {"Upsilon", "Υ", I, Ord, true},
    {"Phi", "Φ", I, Ord, true},
    {"Psi", "Ψ", I, Ord, true},
    {"Omega", "Ω", I, Ord, true},
    // Ordinary symbols.
    {"infty", "∞", I, Ord, true},
    {"emptyset", "∅", I, Ord, true},
    {"varnothing", "∅", I, Ord, true},
    {"partial", "∂", I, Ord, true},
    {"nabla", "∇", I, Ord, true},
    {"angle", "∠", O, Ord, false},
    {"triangle", "△", O, Ord, false},
    {"square", "□", O, Ord, false},
    {"degree", "°", O, Ord, false},
    {"prime", "′", O, Ord, false},
    {"forall", "∀", O, Ord, false},
    {"exists", "∃", O, Ord, false},
    {"neg", "¬", O, Ord, false},
    {"lnot", "¬", O, Ord, false},
    {"because", "∵", O, Ord, false},
    {"therefore", "∴", O, Ord, false},
    {"ldots", "…", O, Ord, false},
    {"dots", "…", O, Ord, false},
    {"cdots", "⋯", O, Ord, false},
    {"vdots", "⋮", O, Ord, false},
    {"ddots", "⋱", O, Ord, false},
    {"uparrow", "↑", O, Ord, false},
    {"downarrow", "↓", O, Ord, false},
    {"backslash", "\\", O, Ord, false},
    {"$", "$", O, Ord, false},
    {"%", "%", O, Ord, false},
    {"#", "#", O, Ord, false},
    {"&", "&", O, Ord, false},
    {"_", "_", O, Ord, false},
    {"|", "‖", O, Ord, false},
    {"{", "{", O, Opn, false},
    {"}", "}", O, Cls, false},
    {"lbrace", "{", O, Opn, false},
    {"rbrace", "}", O, Cls, false},
    {"langle", "⟨", O, Opn, false},
    {"rangle", "⟩", O, Cls, false},
    {"lfloor", "⌊", O, Opn, false},
    {"rfloor", "⌋", O, Cls, false},
    {"lceil", "⌈", O, Opn, false},
    {"rceil", "⌉", O, Cls, false},
    {"vert", "|", O, Ord, false},
    {"Vert", "‖", O, Ord, false},
    // Binary operators.
    {"cdot", "⋅", O, Bin, false},
    {"times", "×", O, Bin, false},
    {"div", "÷", O, Bin, false},
    {"pm", "±", O, Bin, false},
    {"mp", "∓", O, Bin, false},
    {"ast", "∗", O, Bin, false},
    {"star", "⋆", O, Bin, false},
    {"circ", "∘", O, Bin, false},
    {"bullet", "∙", O, Bin, false},
    {"odot", "⊙", O, Bin, false},
    {"oplus", "⊕", O, Bin, false},
    {"otimes", "⊗", O, Bin, false},
    {"cup", "∪", O, Bin, false},
    {"cap", "∩", O, Bin, false},
    {"setminus", "∖", O, Bin, false},
    {"wedge", "∧", O, Bin, false},
    {"land", "∧", O, Bin, false},
    {"vee", "∨", O, Bin, false},
    {"lor", "∨", O, Bin, false},
    // Relations and arrows.
    {"le", "≤", O, Rel, false},
    {"leq", "≤", O, Rel, false},
    {"leqslant", "⩽", O, Rel, false},
    {"ge", "≥", O, Rel, false},
    {"geq", "≥", O, Rel, false},
    {"geqslant", "⩾", O, Rel, false},
    {"lt", "<", O, Rel, false},
    {"gt", ">", O, Rel, false},
    {"ne", "≠", O, Rel, false},
    {"neq", "≠", O, Rel, false},
    {"ll", "≪", O, Rel, false},
    {"gg", "≫", O, Rel, false},
    {"approx", "≈", O, Rel, false},
    {"equiv", "≡", O, Rel, false},
    {"sim", "∼", O, Rel, false},
    {"simeq", "≃", O, Rel, false},
    {"cong", "≅", O, Rel, false},
    {"propto", "∝", O, Rel, false},
    {"in", "∈", O, Rel, false},
    {"notin", "∉", O, Rel, false},
    {"ni", "∋", O, Rel, false},
    {"subset", "⊂", O, Rel, false},
    {"subseteq", "⊆", O, Rel, false},
    {"subsetneq", "⊊", O, Rel, false},
    {"supset", "⊃", O, Rel, false},
    {"supseteq", "⊇", O, Rel, false},
    {"parallel", "∥", O, Rel, false},
    {"perp", "⊥", O, Rel, false},
    {"mid", "∣", O, Rel, false},
    {"to", "→", O, Rel, false},
    {"rightarrow", "→", O, Rel, false},
    {"leftarrow", "←", O, Rel, false},
    {"gets", "←", O, Rel, false},
    {"leftrightarrow", "↔", O, Rel, false},
    {"longrightarrow", "⟶", O, Rel, false},
    {"Rightarrow", "⇒", O, Rel, false},
    {"Leftarrow", "⇐", O, Rel, false},
    {"Leftrightarrow", "⇔", O, Rel, false},
    {"implies", "⇒", O, Rel, false},
    {"iff", "⇔", O, Rel, false},
    {"rightleftharpoons", "⇌", O, Rel, false},
    {"mapsto", "↦", O, Rel, false},
    // Characters typed as they are.
    {nullptr, "+", O, Bin, false},
    {nullptr, "-", O, Bin, false},
    {nullptr, "*", O, Bin, false},
    {nullptr, "=", O, Rel, false},
    {nullptr, "<", O, Rel, false},
    {nullptr, ">", O, Rel, false},
    {nullptr, ":", O, Rel, false},
    {nullptr, ",", O, Pun, false},
    {nullptr, ";", O, Pun, false},
    {nullptr, "(", O, Opn, false},
    {nullptr, "[", O, Opn, false},
    {nullptr, ")", O, Cls, false},
    {nullptr, "]", O, Cls, false},
    {nullptr, "|", O, Ord, false},
    {nullptr, "/", O, Ord, false},
    {nullptr, "!", O, Ord, false},
    {nullptr, "?", O, Ord, false},
    {nullptr, ".", O, Ord, false},
    {nullptr, "'", O, Ord, false},
    {nullptr, "@", O, Ord, false},
    {nullptr, "\"", O, Ord, false},
};

// What a typed character becomes where it differs from itself.
QString typedText(const QString& c) {
    // The symbol is looked up by the character as typed and shown by this result, so the table
    // lists "-" while the node holds the real minus sign.
    if (c == QLatin1String("-"))
        return QStringLiteral("−");
    if (c == QLatin1String("*"))
        return QStringLiteral("∗");
    if (c == QLatin1String("'"))
        return QStringLiteral("′");
    return c;
}

// Two indexes over kSymbols. They hold pointers into that static array, which stay valid as long
// as the program runs.
struct SymbolTables {
    QHash<QString, const SymbolEntry*> byCommand;
    QHash<QString, const SymbolEntry*> byText; // typed characters and Unicode signs
    SymbolTables() {
        for (const auto& entry : kSymbols) {
            const QString text = QString::fromUtf8(entry.text);
            if (entry.command)
                byCommand.insert(QString::fromLatin1(entry.command), &entry);
            // A one-character command such as \% exists because the bare character may not be
            // typed. Leaving it out of byText lets parseAtom refuse a bare % and suggest \%
            // instead.
            const bool escaped = entry.command && std::strlen(entry.command) == 1;
            if (!escaped && !byText.contains(text))
                byText.insert(text, &entry);
        }
    }
};

// Built at the first call and shared by every parser afterwards; it is not changed once built.
const SymbolTables& symbols() {
    static const SymbolTables tables;
    return tables;
}

// The text is passed separately because a typed character may be shown as another one, while kind,
// class and uprightness come from the table.
MathNode symbolNode(const SymbolEntry& entry, const QString& text) {
    MathNode node;
    node.kind = entry.kind;
    node.text = text;
    node.opClass = entry.opClass;
    node.upright = entry.upright;
    return node;
}

struct LargeOperatorEntry {
    const char* command;
    const char* sign;
    // The starting value of limitsUnderOver; a \limits or \nolimits after the operator replaces it
    // in withScripts.
    bool underOver;
};
const LargeOperatorEntry kLargeOperators[] = {
    {"sum", "∑", true},    {"prod", "∏", true},   {"coprod", "∐", true},
    {"bigcup", "⋃", true}, {"bigcap", "⋂", true}, {"int", "∫", false},
    {"iint", "∬", false},  {"iiint", "∭", false}, {"oint", "∮", false},
};

// Function names; those marked take their limits under and over them (\lim_{x\to 0}).
struct FunctionEntry {
    const char* name;
    bool underOver;
};
const FunctionEntry kFunctions[] = {
    {"sin", false},  {"cos", false},    {"tan", false},    {"cot", false},    {"sec", false},
    {"csc", false},  {"arcsin", false}, {"arccos", false}, {"arctan", false}, {"sinh", false},
    {"cosh", false}, {"tanh", false},   {"coth", false},   {"log", false},    {"ln", false},
    {"lg", false},   {"exp", false},    {"deg", false},    {"dim", false},    {"arg", false},
    {"ker", false},  {"hom", false},    {"lim", true},     {"max", true},     {"min", true},
    {"sup", true},   {"inf", true},     {"det", true},     {"gcd", true},     {"Pr", true},
};

struct AccentEntry {
    const char* command;
    AccentKind accent;
    // Stored as the text of the Accent node, beside its AccentKind.
    const char* mark;
};
const AccentEntry kAccents[] = {
    {"overline", AccentKind::Overline, "\u0305"},
    {"overrightarrow", AccentKind::OverRightArrow, "→"},
    {"vec", AccentKind::Vec, "→"},
    {"hat", AccentKind::Hat, "^"},
    {"widehat", AccentKind::Hat, "^"},
    {"bar", AccentKind::Bar, "¯"},
    {"dot", AccentKind::Dot, "˙"},
    {"ddot", AccentKind::DoubleDot, "¨"},
    {"tilde", AccentKind::Tilde, "~"},
    {"widetilde", AccentKind::Tilde, "~"},
    {"underline", AccentKind::Underline, "_"},
};

struct SpaceEntry {
    const char* command;
    // Width in em; \! is negative and pulls its neighbours together.
    double em;
};
const SpaceEntry kSpaces[] = {
    {",", 3.0 / 18},  {":", 4.0 / 18}, {">", 4.0 / 18}, {";", 5.0 / 18},
    {"!", -3.0 / 18}, {" ", 1.0 / 3},  {"quad", 1.0},   {"qquad", 2.0},
};

// The delimiters \left and \right take, by how they are written.
const QHash<QString, QString>& delimiters() {
    // Keys keep their backslash, just as delimiter() puts them together. A "." is accepted and
    // maps to an empty string, which gives a side without a visible delimiter.
    static const QHash<QString, QString> table = {
        {"(", "("},        {")", ")"},        {"[", "["},        {"]", "]"},
        {"|", "|"},        {"/", "/"},        {"<", "⟨"},        {">", "⟩"},
        {".", ""},         {"\\{", "{"},      {"\\}", "}"},      {"\\lbrace", "{"},
        {"\\rbrace", "}"}, {"\\langle", "⟨"}, {"\\rangle", "⟩"}, {"\\|", "‖"},
        {"\\vert", "|"},   {"\\Vert", "‖"},   {"\\lvert", "|"},  {"\\rvert", "|"},
        {"\\lVert", "‖"},  {"\\rVert", "‖"},  {"\\lfloor", "⌊"}, {"\\rfloor", "⌋"},
        {"\\lceil", "⌈"},  {"\\rceil", "⌉"},  {"\\lbrack", "["}, {"\\rbrack", "]"},
    };
    return table;
}

// Called without items, it makes the empty row that fills an unused slot: a missing script, the
// degree of a plain square root, or a body that withBodies has yet to fill.
MathNode row(std::vector<MathNode> items = {}) {
    MathNode node;
    node.kind = MathKind::Row;
    node.children = std::move(items);
    return node;
}

MathNode node(MathKind kind, std::vector<MathNode> children, QString text = {}) {
    MathNode made;
    made.kind = kind;
    made.children = std::move(children);
    made.text = std::move(text);
    return made;
}

// Whether `next` ends the argument of a function (`function`) or the body of a large
// operator that runs up to it; `open` counts the brackets opened inside so far.
bool endsBody(const MathNode& next, bool function, int& open) {
    // In \sin x \cos y the second function ends the argument of the first. A large operator runs
    // on over functions, so \sum \sin x keeps the sine in its body.
    if (function && next.kind == MathKind::Function)
        return open == 0;
    if (next.kind != MathKind::Operator)
        return false;
    switch (next.opClass) {
    case OperatorClass::Open:
        ++open;
        return false;
    // A closing sign with nothing open belongs to an outer bracket and ends the body. For
    // \sin(x+y)+1, the ( raises open to 1, the inner + is passed over, the ) brings it back to 0,
    // and the second + ends the argument.
    case OperatorClass::Close:
        return open-- == 0;
    case OperatorClass::Binary:
    case OperatorClass::Relation:
    case OperatorClass::Punctuation:
        return open == 0;
    // Signs such as | and ! carry no direction, so they neither count as brackets nor end the
    // body: \ln |x| takes both bars.
    case OperatorClass::Ordinary:
        return false;
    }
    return false;
}

QString tooDeep() {
    return QStringLiteral("公式嵌套太深：最多 %1 层，请拆成几个公式").arg(kMaxFormulaDepth);
}

// The ranges reach beyond ideographs: they also take in CJK punctuation, kana and full-width
// forms, so a full-width comma in a formula becomes text rather than an operator.
bool isHan(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Parses one formula, the characters [begin, end) of the whole text; errors name places
// in the whole text.
class FormulaParser {
public:
    // Keeps a reference to the text, which must outlive the parser.
    FormulaParser(const QString& text, int begin, int end) : s_(text), pos_(begin), end_(end) {}

    MathNode parse() {
        // With no stops given, the outermost row runs to the end of the formula; a stray }, &,
        // \right or \end raises its own error inside.
        MathNode formula = parseRow(0);
        if (pos_ < end_)
            failAt(pos_, QStringLiteral("无法识别的内容"));
        return formula;
    }

private:
    // What may end a row, besides the end of the formula.
    enum Stop { Brace = 1, Bracket = 2, Cell = 4, Right = 8, End = 16 };

    // Counts one level of nesting for as long as it lives.
    class Level {
    public:
        // Bounds the recursion, and with it the stack a nested formula can use. If the limit is
        // passed, the destructor does not run and depth_ stays raised, which has no effect because
        // the exception abandons the parser.
        Level(FormulaParser& parser, int offset) : parser_(parser) {
            if (++parser_.depth_ > kMaxFormulaDepth)
                failAt(offset, tooDeep());
        }
        ~Level() { --parser_.depth_; }
        // A copy would lower depth_ a second time.
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

    private:
        FormulaParser& parser_;
    };

    // Tests the end of this formula, not of the text, which goes on with the closing $.
    bool atEnd() const { return pos_ >= end_; }
    // Gives a null character at the end, so callers can compare the result without testing for the
    // end first.
    QChar peek() const { return atEnd() ? QChar() : s_[pos_]; }
    bool at(char c) const { return !atEnd() && s_[pos_] == QLatin1Char(c); }

    void skipSpaces() {
        while (!atEnd() && s_[pos_].isSpace())
            ++pos_;
    }

    // The command at the current position (after a backslash: its letters, or its one
    // other character), without taking it; empty when there is none.
    QString peekCommand(int* length = nullptr) const {
        // `n` counts the backslash too: for \pi it becomes 3 and the name is the 2 characters
        // after the backslash. `length` is set just when a name is returned, so callers give it a
        // starting value.
        if (!at('\\') || pos_ + 1 >= end_)
            return {};
        int n = 1;
        // Limiting names to ASCII matters because isLetter() also accepts Chinese characters: in
        // "\pi中" the name has to end before 中.
        if (s_[pos_ + 1].isLetter() && s_[pos_ + 1].unicode() < 128) {
            while (pos_ + n < end_ && s_[pos_ + n].unicode() < 128 && s_[pos_ + n].isLetter())
                ++n;
        } else {
            ++n;
        }
        if (length)
            *length = n;
        return s_.mid(pos_ + 1, n - 1);
    }

    QString takeCommand() {
        int length = 0;
        const QString name = peekCommand(&length);
        if (name.isEmpty())
            failAt(pos_, QStringLiteral("\\ 后缺少命令名"));
        pos_ += length;
        return name;
    }

    // Answers whether the current row ends here, and leaves the closing token for the caller to
    // take. A closer that the row does not allow is reported at once, at its own place. The end of
    // the formula stops any row, so a caller that needs a closer must check afterwards that it is
    // there.
    bool stopsHere(int stops) {
        if (atEnd())
            return true;
        const QChar c = peek();
        if (c == QLatin1Char('}')) {
            if (stops & Brace)
                return true;
            failAt(pos_, QStringLiteral("多余的 }"));
        }
        // Unlike the other closers, ] is no error where it does not stop the row: in [0,1] it is
        // an ordinary closing sign. Within \sqrt[...] it can still be written inside braces,
        // because a group stops at } alone.
        if (c == QLatin1Char(']') && (stops & Bracket))
            return true;
        if (c == QLatin1Char('&')) {
            if (stops & Cell)
                return true;
            failAt(pos_, QStringLiteral("& 只能用在矩阵或 cases 中"));
        }
        const QString command = peekCommand();
        if (command == QLatin1String("\\")) {
            if (stops & Cell)
                return true;
            failAt(pos_, QStringLiteral("\\\\ 只能用在矩阵或 cases 中换行"));
        }
        if (command == QLatin1String("right")) {
            if (stops & Right)
                return true;
            failAt(pos_, QStringLiteral("\\right 没有对应的 \\left"));
        }
        if (command == QLatin1String("end")) {
            if (stops & End)
                return true;
            failAt(pos_, QStringLiteral("\\end 没有对应的 \\begin"));
        }
        return false;
    }

    // Reads items until a stop and leaves the stop in place. Every group, cell, optional argument
    // and \left...\right content goes through here, each adding one level of depth.
    MathNode parseRow(int stops) {
        Level level(*this, pos_);
        std::vector<MathNode> items;
        std::vector<int> offsets;
        for (;;) {
            skipSpaces();
            if (stopsHere(stops))
                break;
            // Kept for each item so that withBodies, which runs after the row is read, can still
            // say where the nesting became too deep.
            const int offset = pos_;
            auto item = parseAtom();
            // A command that sets style alone, such as \rm or \displaystyle, leaves no item and
            // takes no scripts.
            if (!item)
                continue;
            items.push_back(withScripts(std::move(*item)));
            offsets.push_back(offset);
        }
        const size_t count = items.size();
        // Bodies are given out once the row is complete, since they are made of items to the
        // right. depth_ still includes this row, because `level` is alive.
        return row(withBodies(items, offsets, 0, count, depth_));
    }

    // Gives each function its argument and each large operator its body: the items after
    // it up to a binary operator, relation or punctuation at its level, or a closing
    // delimiter it did not open.
    std::vector<MathNode> withBodies(std::vector<MathNode>& items, const std::vector<int>& offsets,
                                     size_t from, size_t to, int depth) {
        // Works on items[from, to) and moves them out, so each may be visited once. For \sum a+b
        // the scan stops at +, a moves into the body of the sum, and + and b stay beside it in
        // `out`.
        std::vector<MathNode> out;
        for (size_t i = from; i < to;) {
            MathNode item = std::move(items[i]);
            const int offset = offsets[i];
            ++i;
            const bool function = item.kind == MathKind::Function;
            if (function || item.kind == MathKind::LargeOperator) {
                // Bodies nest without passing through parseRow: in \sum\sum\sum x each sum lies in
                // the body of the one before. Depth is therefore counted here by hand, against the
                // same limit.
                if (depth + 1 > kMaxFormulaDepth)
                    failAt(offset, tooDeep());
                size_t j = i;
                int open = 0;
                while (j < to && !endsBody(items[j], function, open))
                    ++j;
                // The slot already exists with an empty row in it: parseCommand makes it for a
                // large operator and withScripts for a function.
                const int slot = function ? mathslot::argument : mathslot::body;
                item.children[static_cast<size_t>(slot)] =
                    row(withBodies(items, offsets, i, j, depth + 1));
                // Continues at the item that ended the body, which belongs to this level.
                i = j;
            }
            out.push_back(std::move(item));
        }
        return out;
    }

    // An argument of a command: a group {...} or a single symbol or command.
    MathNode parseArgument(const QString& command) {
        // Takes no scripts: in \sqrt x^2 the argument is x alone, and the 2 goes to the finished
        // root.
        skipSpaces();
        const auto missing = [&] {
            failAt(pos_, QStringLiteral("\\%1 缺少参数：请写成 \\%1{…}").arg(command));
        };
        // ^ and _ have to be refused here because parseAtom would accept them as a script on an
        // empty base.
        if (atEnd() || at('}') || at('&') || at('^') || at('_') || at(']'))
            missing();
        const QString next = peekCommand();
        if (next == QLatin1String("right") || next == QLatin1String("end") ||
            next == QLatin1String("\\"))
            missing();
        if (at('{'))
            return parseGroup();
        // Commands without braces recurse straight back here, as in \sqrt\sqrt\sqrt x, with no
        // parseRow between them; without this level their depth would have no limit.
        Level level(*this, pos_);
        // One digit alone is taken, where parseAtom would read the whole number: \frac12 is 1 over
        // 2, and x^10 is x to the power 1 followed by 0.
        if (peek().isDigit()) {
            MathNode digit;
            digit.kind = MathKind::Number;
            digit.text = s_.mid(pos_++, 1);
            return digit;
        }
        auto item = parseAtom();
        if (!item)
            missing();
        return std::move(*item);
    }

    // Expects to stand on the {. The upright setting is put back on leaving, so in {\rm d}x the d
    // is upright and the x is not.
    MathNode parseGroup() {
        const int open = pos_;
        ++pos_;
        const bool upright = upright_; // \rm holds to the end of its group
        MathNode group = parseRow(Brace);
        upright_ = upright;
        // parseRow(Brace) ends at a } or at the end of the formula. In the second case the error
        // points at the opening brace, which is the one without a partner.
        if (!at('}'))
            failAt(open, QStringLiteral("缺少 }"));
        ++pos_;
        return group;
    }

    // Sub- and superscripts after an item, and \limits or \nolimits after a large operator.
    MathNode withScripts(MathNode item) {
        // Sub and sup may come in either order, each once: x_1^2 and x^2_1 give the same node.
        // \limits is read in the same loop, so it may stand before or after the scripts, and the
        // last one counts.
        std::optional<MathNode> sub, sup;
        for (;;) {
            skipSpaces();
            const QString command = peekCommand();
            if (command == QLatin1String("limits") || command == QLatin1String("nolimits")) {
                if (item.kind != MathKind::LargeOperator)
                    failAt(pos_,
                           QStringLiteral("\\%1 只能紧跟在 \\sum、\\int 等之后").arg(command));
                item.limitsUnderOver = command == QLatin1String("limits");
                takeCommand();
                continue;
            }
            if (!at('^') && !at('_'))
                break;
            const bool upper = at('^');
            auto& script = upper ? sup : sub;
            if (script)
                failAt(pos_, upper ? QStringLiteral("重复的上标：请用 { } 分组，如 {x^2}^3")
                                   : QStringLiteral("重复的下标：请用 { } 分组，如 {x_1}_2"));
            // Remembered so that a missing script is reported at its ^ or _, not where the next
            // token happens to be.
            const int mark = pos_++;
            skipSpaces();
            if (atEnd() || at('}') || at('&') || at('^') || at('_'))
                failAt(mark,
                       upper ? QStringLiteral("^ 后缺少上标") : QStringLiteral("_ 后缺少下标"));
            script = parseArgument(upper ? QStringLiteral("^") : QStringLiteral("_"));
        }
        // x_{} shows no script, and the tree keeps no Scripts node without one.
        if (sub && sub->isAbsent())
            sub.reset();
        if (sup && sup->isAbsent())
            sup.reset();
        const bool isName = item.kind == MathKind::FunctionName;
        const bool under = isName && item.limitsUnderOver;
        // On a function name the flag just carries the choice from parseCommand to here. It makes
        // \lim_{x\to 0} an UnderOver node and \sin^2 x a Scripts node, and is then cleared, as the
        // node kind now says it.
        item.limitsUnderOver = item.limitsUnderOver && !isName;
        // A large operator has its own slots for limits, so it needs no Scripts node around it;
        // limitsUnderOver stays set for whoever lays it out.
        if (item.kind == MathKind::LargeOperator) {
            if (sub)
                item.children[mathslot::lower] = std::move(*sub);
            if (sup)
                item.children[mathslot::upper] = std::move(*sup);
            return item;
        }
        // The children are base, lower and upper in that order, with an empty row for the one that
        // is missing.
        if (sub || sup) {
            item = node(
                under ? MathKind::UnderOver : MathKind::Scripts,
                {std::move(item), sub ? std::move(*sub) : row(), sup ? std::move(*sup) : row()});
        }
        // The name, with any scripts already around it, becomes the first child. The empty row is
        // the argument, filled by withBodies when the row ends: \sin^2 x puts the 2 on the name
        // and x in the argument.
        if (isName)
            return node(MathKind::Function, {std::move(item), row()});
        return item;
    }

    // One item of a row, without its scripts; nothing for a command that only sets style.
    std::optional<MathNode> parseAtom() {
        // Must not be called at the end of the formula; parseRow and parseArgument check this
        // first.
        const int start = pos_;
        const QChar c = peek();
        if (c == QLatin1Char('{'))
            return parseGroup();
        // The mark itself is not taken here. The withScripts call that follows in parseRow reads
        // it, so the parse still moves forward.
        if (c == QLatin1Char('^') || c == QLatin1Char('_')) // a script with an empty base
            return row();
        if (c == QLatin1Char('\\'))
            return parseCommand();
        if (c.isDigit()) {
            MathNode number;
            number.kind = MathKind::Number;
            while (!atEnd() && peek().isDigit())
                ++pos_;
            // The point belongs to the number when a digit follows it: 3.14 is one number, while
            // "3." gives the number 3 and an ordinary point.
            if (at('.') && pos_ + 1 < end_ && s_[pos_ + 1].isDigit()) {
                ++pos_;
                while (!atEnd() && peek().isDigit())
                    ++pos_;
            }
            number.text = s_.mid(start, pos_ - start);
            return number;
        }
        int length = 1;
        char32_t code = c.unicode();
        // A character beyond the 16-bit range takes two QChars; they are read together so that the
        // pair is not split into two nodes.
        if (c.isHighSurrogate() && pos_ + 1 < end_ && s_[pos_ + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, s_[pos_ + 1]);
            length = 2;
        }
        const QString text = s_.mid(pos_, length);
        pos_ += length;
        // Each letter is an identifier of its own, so ab gives two nodes. Only these ASCII letters
        // follow \rm and \mathrm; symbols from the table keep the uprightness given there.
        if (code < 128 && c.isLetter()) {
            MathNode letter;
            letter.kind = MathKind::Identifier;
            letter.text = text;
            letter.upright = upright_;
            return letter;
        }
        if (const auto* entry = symbols().byText.value(text))
            return symbolNode(*entry, typedText(text));
        // What remains of ASCII after the table has no meaning when typed bare, such as # or %.
        if (code < 128)
            failAt(start, QStringLiteral("公式中不能直接用 %1，请写作 \\%1").arg(text));
        MathNode other;
        other.text = text;
        // Tested before isLetter(), which is also true of Chinese characters and would turn them
        // into identifiers.
        if (isHan(code))
            other.kind = MathKind::Text;
        else if (QChar::isLetter(code))
            other.kind = MathKind::Identifier;
        else
            other.kind = MathKind::Operator;
        return other;
    }

    // Tries the tables first and then the commands with a syntax of their own; a name found in
    // neither is an error. Commands with arguments call parseArgument, which can come back here.
    std::optional<MathNode> parseCommand() {
        const int start = pos_;
        const QString name = takeCommand();
        const auto& tables = symbols();
        if (const auto* entry = tables.byCommand.value(name))
            return symbolNode(*entry, QString::fromUtf8(entry->text));
        for (const auto& space : kSpaces)
            if (name == QLatin1String(space.command)) {
                MathNode room;
                room.kind = MathKind::Space;
                room.space = space.em;
                return room;
            }
        for (const auto& op : kLargeOperators)
            if (name == QLatin1String(op.command)) {
                // The three empty rows are the lower limit, the upper limit and the body.
                // withScripts fills the limits and withBodies the body.
                MathNode large = node(MathKind::LargeOperator, {row(), row(), row()},
                                      QString::fromUtf8(op.sign));
                large.limitsUnderOver = op.underOver;
                return large;
            }
        for (const auto& function : kFunctions)
            if (name == QLatin1String(function.name)) {
                MathNode fn = node(MathKind::FunctionName, {}, name);
                fn.limitsUnderOver = function.underOver; // read by withScripts, then cleared
                return fn;
            }
        for (const auto& accent : kAccents)
            if (name == QLatin1String(accent.command)) {
                MathNode marked =
                    node(MathKind::Accent, {parseArgument(name)}, QString::fromUtf8(accent.mark));
                marked.accent = accent.accent;
                return marked;
            }
        if (name == QLatin1String("frac") || name == QLatin1String("dfrac") ||
            name == QLatin1String("tfrac")) {
            // parseArgument moves pos_, so the numerator has to be read before the denominator.
            MathNode numerator = parseArgument(name);
            MathNode fraction =
                node(MathKind::Fraction, {std::move(numerator), parseArgument(name)});
            fraction.display = name == QLatin1String("dfrac");
            return fraction;
        }
        if (name == QLatin1String("sqrt")) {
            skipSpaces();
            // Without [...] the degree stays an empty row. For \sqrt[3]{x} the degree is read
            // first but stored second: the children are x, then 3.
            MathNode degree = row();
            if (at('[')) {
                const int open = pos_++;
                degree = parseRow(Bracket);
                if (!at(']'))
                    failAt(open, QStringLiteral("缺少 ]"));
                ++pos_;
            }
            MathNode radicand = parseArgument(name);
            return node(MathKind::Root, {std::move(radicand), std::move(degree)});
        }
        if (name == QLatin1String("left"))
            return parseDelimited(start);
        if (name == QLatin1String("begin"))
            return parseEnvironment(start);
        if (name == QLatin1String("text") || name == QLatin1String("textrm") ||
            name == QLatin1String("mbox"))
            return node(MathKind::Text, {}, rawArgument(name));
        if (name == QLatin1String("operatorname")) {
            MathNode fn = node(MathKind::FunctionName, {}, rawArgument(name));
            return fn;
        }
        if (name == QLatin1String("mathrm") || name == QLatin1String("rm")) {
            if (name == QLatin1String("rm")) { // {\rm d}: upright to the end of the group
                upright_ = true;
                return std::nullopt;
            }
            skipSpaces();
            if (!at('{'))
                failAt(pos_, QStringLiteral("\\mathrm 缺少参数：请写成 \\mathrm{…}"));
            const bool was = upright_;
            // Set before parseGroup, which saves and restores the value it finds on entry, here
            // true; the value from before the command is therefore put back separately below.
            upright_ = true;
            MathNode group = parseGroup();
            upright_ = was;
            return group;
        }
        if (name == QLatin1String("xrightarrow") || name == QLatin1String("xleftarrow")) {
            skipSpaces();
            // The optional [...] goes below the arrow and the required argument above it; the
            // children are stored with the upper one first.
            MathNode under = row();
            if (at('[')) {
                const int open = pos_++;
                under = parseRow(Bracket);
                if (!at(']'))
                    failAt(open, QStringLiteral("缺少 ]"));
                ++pos_;
            }
            MathNode over = parseArgument(name);
            return node(MathKind::ExtensibleArrow, {std::move(over), std::move(under)},
                        name == QLatin1String("xrightarrow") ? QStringLiteral("→")
                                                             : QStringLiteral("←"));
        }
        if (name == QLatin1String("displaystyle") || name == QLatin1String("textstyle"))
            return std::nullopt;
        // Reached when no item comes before the command, as at the start of a row; after an item
        // withScripts takes it.
        if (name == QLatin1String("limits") || name == QLatin1String("nolimits"))
            failAt(start, QStringLiteral("\\%1 只能紧跟在 \\sum、\\int 等之后").arg(name));
        failAt(start, QStringLiteral("未知命令 \\%1").arg(name));
    }

    // The text of a {...} argument as written (\text{...}), with \{ \} \$ \% \& \_ \#
    // unescaped; braces inside nest.
    QString rawArgument(const QString& command) {
        skipSpaces();
        if (!at('{'))
            failAt(pos_, QStringLiteral("\\%1 缺少参数：请写成 \\%1{…}").arg(command));
        const int open = pos_++;
        QString text;
        int nesting = 0;
        for (;;) {
            if (atEnd())
                failAt(open, QStringLiteral("缺少 }"));
            const QChar c = s_[pos_];
            // An escaped brace is copied without being counted. A backslash before any other
            // character is kept as written, so \text{\alpha} yields the characters \alpha.
            if (c == QLatin1Char('\\') && pos_ + 1 < end_ &&
                QStringLiteral("{}$%&_#\\").contains(s_[pos_ + 1])) {
                text += s_[pos_ + 1];
                pos_ += 2;
                continue;
            }
            ++pos_;
            // Inner braces stay in the text, and the } met at nesting 0 ends it: \text{a{b}c}
            // gives a{b}c.
            if (c == QLatin1Char('{'))
                ++nesting;
            else if (c == QLatin1Char('}') && nesting-- == 0)
                return text;
            text += c;
        }
    }

    // Reads the delimiter after \left or \right and returns the sign to show, which is empty for
    // ".". Anything not in delimiters() is an error.
    QString delimiter(const QString& command) {
        skipSpaces();
        const int at = pos_;
        if (atEnd())
            failAt(at, QStringLiteral("\\%1 后缺少括号").arg(command));
        QString written =
            peek() == QLatin1Char('\\') ? QStringLiteral("\\") + peekCommand() : QString(peek());
        const auto& table = delimiters();
        const auto found = table.find(written);
        if (found == table.end())
            failAt(at, QStringLiteral("\\%1 后不能用 %2 作括号").arg(command, written));
        // `written` includes the backslash, so its size is the exact number of characters to pass
        // over.
        pos_ += written.size();
        return *found;
    }

    MathNode parseDelimited(int start) {
        // Together with the level of parseRow, a \left...\right pair uses two levels of depth.
        Level level(*this, start);
        MathNode delimited;
        delimited.kind = MathKind::Delimited;
        delimited.open = delimiter(QStringLiteral("left"));
        delimited.children.push_back(parseRow(Right));
        // The row ends at \right or at the end of the formula; the takeCommand below relies on
        // \right being there.
        if (atEnd())
            failAt(start, QStringLiteral("\\left 没有对应的 \\right"));
        takeCommand();
        delimited.close = delimiter(QStringLiteral("right"));
        return delimited;
    }

    QString environmentName(const QString& command) {
        skipSpaces();
        if (!at('{'))
            failAt(pos_, QStringLiteral("\\%1 后缺少环境名：如 \\%1{cases}").arg(command));
        const int open = pos_++;
        const int close = s_.indexOf(QLatin1Char('}'), pos_);
        // indexOf searches the whole text, so a } found beyond this formula has to count as
        // missing.
        if (close < 0 || close >= end_)
            failAt(open, QStringLiteral("缺少 }"));
        const QString name = s_.mid(pos_, close - pos_).trimmed();
        pos_ = close + 1;
        return name;
    }

    // Reads the cells row by row, then makes a grid, which gets delimiters around it for the kinds
    // that have them. `start` is the place of \begin, where errors about the whole environment are
    // reported.
    MathNode parseEnvironment(int start) {
        Level level(*this, start);
        const QString name = environmentName(QStringLiteral("begin"));
        static const QHash<QString, std::pair<QString, QString>> kinds = {
            {"matrix", {"", ""}},    {"pmatrix", {"(", ")"}}, {"bmatrix", {"[", "]"}},
            {"Bmatrix", {"{", "}"}}, {"vmatrix", {"|", "|"}}, {"Vmatrix", {"‖", "‖"}},
            {"cases", {"", ""}},
        };
        const auto kind = kinds.find(name);
        if (kind == kinds.end())
            failAt(start,
                   QStringLiteral("未知环境 %1：可用 matrix、pmatrix、bmatrix、vmatrix、cases")
                       .arg(name));
        std::vector<std::vector<MathNode>> rows(1);
        for (;;) {
            rows.back().push_back(parseRow(Cell | End));
            if (atEnd())
                failAt(start, QStringLiteral("\\begin{%1} 没有对应的 \\end{%1}").arg(name));
            if (at('&')) {
                ++pos_;
                continue;
            }
            const int at = pos_;
            const QString command = takeCommand();
            if (command == QLatin1String("\\")) {
                rows.emplace_back();
                continue;
            }
            const QString ending = environmentName(QStringLiteral("end"));
            if (ending != name)
                failAt(at, QStringLiteral("\\end{%1} 与 \\begin{%2} 不对应").arg(ending, name));
            break;
        }
        // A line end before \end adds no empty line.
        if (rows.size() > 1 && rows.back().size() == 1 && rows.back().front().isAbsent())
            rows.pop_back();
        size_t columns = 1;
        for (const auto& cells : rows)
            columns = std::max(columns, cells.size());
        const bool cases = name == QLatin1String("cases");
        if (cases && columns > 2)
            failAt(start, QStringLiteral("cases 每行最多两列：值 & 条件"));
        MathNode grid;
        grid.kind = cases ? MathKind::Cases : MathKind::Matrix;
        grid.columns = static_cast<int>(columns);
        for (auto& cells : rows) {
            // Short rows are filled up with empty cells, so children holds every row with the same
            // number of cells and a cell is found at row * columns + column. For 1&2\\3 there are
            // 2 columns and the children are 1, 2, 3 and an empty cell.
            cells.resize(columns, row());
            for (auto& cell : cells)
                grid.children.push_back(std::move(cell));
        }
        if (kind->first.isEmpty())
            return grid;
        // The grid is put inside a row to give the same shape that parseDelimited makes for
        // \left...\right.
        MathNode delimited = node(MathKind::Delimited, {row({std::move(grid)})});
        delimited.open = kind->first;
        delimited.close = kind->second;
        return delimited;
    }

    const QString& s_;
    // An index into the whole of s_, as is end_, so it can go to failAt unchanged.
    int pos_;
    int end_;
    int depth_ = 0;
    // Whether letters read now are upright: switched on by \rm and \mathrm, and restored at the
    // end of the enclosing group or argument.
    bool upright_ = false;
};

// The end of the formula that opens at `open` (a $): the next $ that no backslash escapes.
int formulaEnd(const QString& text, int open) {
    // The character after a backslash is skipped whatever it is, so \$ stays inside the formula,
    // while in \\$ the two backslashes form a pair and the $ closes it. Line breaks do not end a
    // formula.
    for (int i = open + 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\'))
            ++i;
        else if (text[i] == QLatin1Char('$'))
            return i;
    }
    return -1;
}

// The colon may be ASCII or full-width and is required: [图1] stays plain text.
bool opensPicture(const QString& text, int i) {
    return text.mid(i, 2) == QStringLiteral("[图") && i + 2 < text.size() &&
           (text[i + 2] == QLatin1Char(':') || text[i + 2] == QChar(0xFF1A));
}

MarkupSegment pictureAt(const QString& text, int open) {
    const QString example = QStringLiteral("应写成如 [图:名称] 或 [图:名称,40mm]");
    // Passes over the three characters of "[图:".
    int close = open + 3;
    // The search stops at a line break, so a forgotten ] is reported rather than matched with one
    // on a later line.
    while (close < text.size() && text[close] != QLatin1Char(']') &&
           text[close] != QLatin1Char('\n'))
        ++close;
    if (close >= text.size() || text[close] != QLatin1Char(']'))
        failAt(open, QStringLiteral("图片引用缺少 ]：") + example);
    const int inner = open + 3;
    QString content = text.mid(inner, close - inner);
    MarkupSegment picture;
    picture.kind = SegmentKind::Picture;
    picture.start = open;
    picture.length = close - open + 1;
    picture.text = text.mid(open, picture.length);
    // The last comma of either width separates the size, so a name may contain commas when a size
    // follows: [图:a,b,40mm] is named "a,b" and is 40 mm wide. lastIndexOf gives -1 for a comma not
    // found, and max then picks the other.
    const int comma =
        std::max(content.lastIndexOf(QLatin1Char(',')), content.lastIndexOf(QChar(0xFF0C)));
    if (comma >= 0) {
        static const QRegularExpression width(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*mm\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
        const auto match = width.match(content.mid(comma + 1));
        // What follows the last comma must be a width, so [图:a,b] is an error and not a name with
        // a comma in it.
        if (!match.hasMatch())
            failAt(inner + comma + 1, QStringLiteral("图片宽度写法不对：") + example);
        const double mm = match.captured(1).toDouble();
        if (mm < 1 || mm > 1000)
            failAt(inner + comma + 1, QStringLiteral("图片宽度应在 1mm 到 1000mm 之间"));
        picture.pictureWidthMm = mm;
        content.truncate(comma);
    }
    // The size has been cut off by now, so a reference with a width and no name is caught by the
    // check below as well.
    picture.pictureName = content.trimmed();
    if (picture.pictureName.isEmpty())
        failAt(open, QStringLiteral("图片名称为空：") + example);
    return picture;
}

// Goes through the text once and gathers plain characters until a formula or picture starts. Empty
// plain stretches give no segment, so an empty text gives no segments at all.
std::vector<MarkupSegment> segmentsOf(const QString& text) {
    std::vector<MarkupSegment> segments;
    MarkupSegment plain;
    const auto flush = [&](int next) {
        if (!plain.text.isEmpty()) {
            // Counts characters of the source, not of the segment's text: a\$b has the text a$b, 3
            // characters, but length 4.
            plain.length = next - plain.start;
            segments.push_back(std::move(plain));
        }
        plain = MarkupSegment();
        plain.start = next;
    };
    for (int i = 0; i < text.size();) {
        const QChar c = text[i];
        // Has to come before the test for a bare $, or the $ after the backslash would open a
        // formula.
        if (c == QLatin1Char('\\') && i + 1 < text.size() && text[i + 1] == QLatin1Char('$')) {
            plain.text += QLatin1Char('$');
            i += 2;
        } else if (c == QLatin1Char('$')) {
            flush(i);
            const int close = formulaEnd(text, i);
            if (close < 0)
                failAt(i, QStringLiteral(
                              "公式没有结束的 $：公式写在两个 $ 之间，字面的 $ 请写作 \\$"));
            if (close == i + 1)
                failAt(i, QStringLiteral("空公式 $$：字面的 $ 请写作 \\$"));
            // Checked before parsing, so an overlong formula is refused without building a tree.
            if (close - i - 1 > kMaxFormulaLength)
                failAt(i,
                       QStringLiteral("公式太长：一个公式最多 %1 个字符").arg(kMaxFormulaLength));
            MarkupSegment formula;
            formula.kind = SegmentKind::Formula;
            formula.text = text.mid(i + 1, close - i - 1);
            // Gets the whole text and the range between the two $, which keeps error positions
            // valid for the whole text.
            formula.formula = FormulaParser(text, i + 1, close).parse();
            formula.start = i;
            // Covers both $ signs, unlike the segment's text: $x$ at index 4 has start 4 and
            // length 3, and the scan goes on at 7.
            formula.length = close - i + 1;
            segments.push_back(std::move(formula));
            i = close + 1;
            plain.start = i;
        } else if (opensPicture(text, i)) {
            flush(i);
            segments.push_back(pictureAt(text, i));
            i = segments.back().start + segments.back().length;
            // The next plain stretch begins behind the picture; the start that flush set still
            // points at its opening bracket.
            plain.start = i;
        } else {
            plain.text += c;
            ++i;
        }
    }
    flush(text.size());
    return segments;
}

} // namespace

// Does not pass ParseError on to its caller: bad markup comes back as a document with one Unparsed
// segment that holds the full text and the place and reason of the first error. Segments read
// before the error are not returned.
MarkupDocument parseMarkup(const QString& text) {
    MarkupDocument document;
    try {
        document.segments = segmentsOf(text);
    } catch (const ParseError& error) {
        MarkupSegment unparsed;
        unparsed.kind = SegmentKind::Unparsed;
        unparsed.text = text;
        unparsed.length = text.size();
        unparsed.error.offset = error.offset;
        unparsed.error.reason = error.reason;
        const QStringView before = QStringView(text).left(error.offset);
        unparsed.error.line = 1 + static_cast<int>(before.count(QLatin1Char('\n')));
        unparsed.error.column =
            error.offset - static_cast<int>(before.lastIndexOf(QLatin1Char('\n')));
        document.segments.clear();
        document.segments.push_back(std::move(unparsed));
    }
    return document;
}

// A formula contributes its source without the $ signs, an unparsed segment contributes the whole
// text, and pictures are left out.
QString plainTextOf(const MarkupDocument& document) {
    QString plain;
    for (const auto& segment : document.segments)
        if (segment.kind != SegmentKind::Picture)
            plain += segment.text;
    return plain;
}

} // namespace juanzi
