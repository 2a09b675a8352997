// Office Math back to LaTeX: each OMML structure becomes the command that means it, each
// character of a math run its command or itself, and the pieces are joined into canonical
// text (braces only where a group is needed, a space after a command before a letter or a
// digit, neighbouring upright letters in one \mathrm{}).
#include "ommlreader.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace juanzi {

namespace {

// Far deeper than any formula of a paper (a fraction inside a root inside a script takes
// six levels); a hostile document nested deeper is refused before it exhausts the stack.
constexpr int kMaxDepth = 120;

const char* localName(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool named(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), name) == 0;
}

pugi::xml_node child(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node node : parent.children())
        if (named(node, name))
            return node;
    return {};
}

// The m:val of the property `name` of a property element (m:fPr, m:dPr, …), or nothing
// when the property is absent; a property without m:val gives "".
std::optional<QString> property(const pugi::xml_node& props, const char* name) {
    const pugi::xml_node p = child(props, name);
    if (!p)
        return std::nullopt;
    for (pugi::xml_attribute a : p.attributes())
        if (std::strcmp(localName(a.name()), "val") == 0)
            return QString::fromUtf8(a.value());
    return QString();
}

// An on/off property: on when present, unless its m:val says off.
bool isOn(const pugi::xml_node& props, const char* name) {
    const std::optional<QString> v = property(props, name);
    return v && *v != QLatin1String("0") && *v != QLatin1String("false") &&
           *v != QLatin1String("off");
}

// A property whose m:val is one character, `fallback` when absent.
QString characterProperty(const pugi::xml_node& props, const char* name, const QString& fallback) {
    return property(props, name).value_or(fallback);
}

// Elements that say nothing about the formula's content: properties, bookmarks, proofing
// marks, deleted text.
bool isIgnored(const pugi::xml_node& node) {
    const char* name = localName(node.name());
    const size_t n = std::strlen(name);
    if (n > 2 && std::strcmp(name + n - 2, "Pr") == 0)
        return true;
    for (const char* other :
         {"bookmarkStart", "bookmarkEnd", "proofErr", "permStart", "permEnd", "commentRangeStart",
          "commentRangeEnd", "del", "moveFrom", "moveFromRangeStart", "moveFromRangeEnd",
          "moveToRangeStart", "moveToRangeEnd", "lastRenderedPageBreak", "sdtEndPr"})
        if (std::strcmp(name, other) == 0)
            return true;
    return false;
}

// Elements that only wrap content: inserted text, content controls, smart tags.
bool isWrapper(const pugi::xml_node& node) {
    const char* name = localName(node.name());
    for (const char* other : {"ins", "moveTo", "sdt", "sdtContent", "smartTag", "customXml"})
        if (std::strcmp(name, other) == 0)
            return true;
    return false;
}

const QSet<QString>& operatorNames() {
    static const QSet<QString> names{"arccos", "arcsin", "arctan", "arg",  "cos", "cosh", "cot",
                                     "coth",   "csc",    "deg",    "det",  "dim", "exp",  "gcd",
                                     "inf",    "ker",    "lg",     "lim",  "ln",  "log",  "max",
                                     "min",    "sec",    "sin",    "sinh", "sup", "tan",  "tanh"};
    return names;
}

// The LaTeX of a character of a math run that is not written as itself.
const QHash<char32_t, QString>& symbolCommands() {
    static const QHash<char32_t, QString> table{
        // Greek letters; the capitals that look Latin are their Latin letter.
        {U'α', "\\alpha"},
        {U'β', "\\beta"},
        {U'γ', "\\gamma"},
        {U'δ', "\\delta"},
        {U'ε', "\\varepsilon"},
        {U'ϵ', "\\epsilon"},
        {U'ζ', "\\zeta"},
        {U'η', "\\eta"},
        {U'θ', "\\theta"},
        {U'ϑ', "\\vartheta"},
        {U'ι', "\\iota"},
        {U'κ', "\\kappa"},
        {U'λ', "\\lambda"},
        {U'μ', "\\mu"},
        {U'\u00B5', "\\mu"},
        {U'ν', "\\nu"},
        {U'ξ', "\\xi"},
        {U'ο', "o"},
        {U'π', "\\pi"},
        {U'ρ', "\\rho"},
        {U'σ', "\\sigma"},
        {U'τ', "\\tau"},
        {U'υ', "\\upsilon"},
        {U'φ', "\\varphi"},
        {U'ϕ', "\\phi"},
        {U'χ', "\\chi"},
        {U'ψ', "\\psi"},
        {U'ω', "\\omega"},
        {U'Γ', "\\Gamma"},
        {U'Δ', "\\Delta"},
        {U'\u2206', "\\Delta"},
        {U'Θ', "\\Theta"},
        {U'Λ', "\\Lambda"},
        {U'Ξ', "\\Xi"},
        {U'Π', "\\Pi"},
        {U'Σ', "\\Sigma"},
        {U'Υ', "\\Upsilon"},
        {U'Φ', "\\Phi"},
        {U'Ψ', "\\Psi"},
        {U'\u03A9', "\\Omega"},
        {U'\u2126', "\\Omega"},
        {U'Α', "A"},
        {U'Β', "B"},
        {U'Ε', "E"},
        {U'Ζ', "Z"},
        {U'Η', "H"},
        {U'Ι', "I"},
        {U'Κ', "K"},
        {U'Μ', "M"},
        {U'Ν', "N"},
        {U'Ο', "O"},
        {U'Ρ', "P"},
        {U'Τ', "T"},
        {U'Χ', "X"},
        // Operators and relations.
        {U'×', "\\times"},
        {U'÷', "\\div"},
        {U'±', "\\pm"},
        {U'∓', "\\mp"},
        {U'·', "\\cdot"},
        {U'⋅', "\\cdot"},
        {U'∙', "\\cdot"},
        {U'≤', "\\le"},
        {U'⩽', "\\le"},
        {U'≥', "\\ge"},
        {U'⩾', "\\ge"},
        {U'≠', "\\ne"},
        {U'≈', "\\approx"},
        {U'≡', "\\equiv"},
        {U'∼', "\\sim"},
        {U'~', "\\sim"},
        {U'∝', "\\propto"},
        {U'∞', "\\infty"},
        {U'∈', "\\in"},
        {U'∉', "\\notin"},
        {U'⊂', "\\subset"},
        {U'⊆', "\\subseteq"},
        {U'∪', "\\cup"},
        {U'∩', "\\cap"},
        {U'∅', "\\emptyset"},
        {U'∀', "\\forall"},
        {U'∃', "\\exists"},
        {U'¬', "\\neg"},
        {U'∧', "\\wedge"},
        {U'∨', "\\vee"},
        {U'⇒', "\\Rightarrow"},
        {U'⟹', "\\Rightarrow"},
        {U'⇔', "\\Leftrightarrow"},
        {U'⟺', "\\Leftrightarrow"},
        {U'→', "\\to"},
        {U'⟶', "\\to"},
        {U'∥', "\\parallel"},
        {U'‖', "\\parallel"},
        {U'⊥', "\\perp"},
        {U'∠', "\\angle"},
        {U'∡', "\\angle"},
        {U'∢', "\\angle"},
        {U'△', "\\triangle"},
        {U'⊙', "\\odot"},
        {U'∘', "\\circ"},
        {U'°', "\\degree"},
        {U'{', "\\{"},
        {U'}', "\\}"},
        // Characters written as their plain ASCII counterpart.
        {U'−', "-"},
        {U'∗', "*"},
        {U'′', "'"},
        {U'″', "''"},
        {U'∶', ":"},
        {U'∣', "|"},
        {U'…', "..."},
        {U'⋯', "..."},
        {U'ℕ', "N"},
        {U'ℤ', "Z"},
        {U'ℚ', "Q"},
        {U'ℝ', "R"},
        {U'ℂ', "C"},
        // Spaces: the wide ones as LaTeX spaces, the others left out as math ignores them.
        {U' ', ""},
        {U'\t', ""},
        {U'\n', ""},
        {U'\u00A0', ""},
        {U'\u200B', ""},
        {U'\u2009', "\\,"},
        {U'\u200A', "\\,"},
        {U'\u2006', "\\,"},
        {U'\u2005', "\\;"},
        {U'\u2004', "\\;"},
        {U'\u2002', "\\;"},
        {U'\u2003', "\\quad"},
        {U'\u3000', "\\quad"},
        {U'\u2001', "\\quad"}};
    return table;
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiAlnum(QChar c) {
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// Whether `text` ends with a control word (`\alpha`, not the row break `\\` before letters).
bool endsWithControlWord(const QString& text) {
    qsizetype i = text.size();
    while (i > 0 && isAsciiLetter(text[i - 1]))
        --i;
    if (i == text.size())
        return false;
    qsizetype slashes = 0;
    while (i - slashes > 0 && text[i - slashes - 1] == u'\\')
        ++slashes;
    return slashes % 2 == 1;
}

// Appends LaTeX, with the space a command needs before a letter or a digit.
void append(QString& out, const QString& next) {
    if (next.isEmpty())
        return;
    if (isAsciiAlnum(next[0]) && endsWithControlWord(out))
        out += u' ';
    out += next;
}

// A single character or a single command: needs no braces as a script's base.
bool isOneToken(const QString& latex) {
    if (latex.size() == 1)
        return true;
    if (latex.size() < 2 || latex[0] != u'\\')
        return false;
    if (latex.size() == 2)
        return !isAsciiLetter(latex[1]);
    for (qsizetype i = 1; i < latex.size(); ++i)
        if (!isAsciiLetter(latex[i]))
            return false;
    return true;
}

// Whether `text` is not empty and holds only digits and the characters of `others`.
bool isDigitsAnd(const QString& text, const char* others) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!(c >= u'0' && c <= u'9') &&
            (c.unicode() >= 0x80 || !std::strchr(others, c.toLatin1())))
            return false;
    return true;
}

// A script fit to stand inside \mathrm{} after an upright letter (H_2, SO_4^{2-}).
bool isChemistryScript(const QString& latex) {
    return isDigitsAnd(latex, "+-");
}

// One piece of a formula. Upright letters and plain text are kept apart (`kind`, `inner`)
// so that neighbouring pieces of one kind share one \mathrm{} or \text{}.
struct Piece {
    enum class Kind { Math, Upright, Text };
    QString latex;
    Kind kind = Kind::Math;
    QString inner;       // what goes inside \mathrm{} or \text{}
    bool atomic = false; // fit to carry a script without braces
    bool head = false;   // an operator with its scripts (\log_2), spaced from what follows
};

// The LaTeX of a sequence of pieces, and whether it is one atom.
struct Group {
    QString latex;
    bool atomic = false;
    bool isEmpty() const { return latex.isEmpty(); }
};

Group joined(const std::vector<Piece>& pieces) {
    Group group;
    Piece::Kind kind = Piece::Kind::Math;
    QString inner;
    const auto flush = [&] {
        if (!inner.isEmpty())
            append(group.latex, (kind == Piece::Kind::Text ? QStringLiteral("\\text{")
                                                           : QStringLiteral("\\mathrm{")) +
                                    inner + u'}');
        inner.clear();
    };
    bool afterHead = false;
    for (const Piece& p : pieces) {
        if (p.kind != kind)
            flush();
        kind = p.kind;
        if (p.kind == Piece::Kind::Math) {
            if (afterHead && !p.latex.isEmpty() && isAsciiAlnum(p.latex[0]))
                group.latex += u' ';
            append(group.latex, p.latex);
        } else {
            inner += p.inner;
        }
        afterHead = p.head;
    }
    flush();
    if (pieces.size() == 1) {
        const Piece& p = pieces.front();
        group.atomic = p.kind == Piece::Kind::Math
                           ? p.atomic
                           : !p.inner.contains(u'_') && !p.inner.contains(u'^');
    }
    group.atomic = group.atomic || isDigitsAnd(group.latex, "");
    return group;
}

// A script's argument: a single character bare, anything else in braces.
QString scriptArgument(const QString& latex) {
    return latex.size() == 1 ? latex : u'{' + latex + u'}';
}

QString braced(const QString& latex) {
    return u'{' + latex + u'}';
}

// A base that takes a script: bare when it is one atom.
QString base(const Group& group) {
    return group.atomic ? group.latex : braced(group.latex);
}

// Head and body of a function or n-ary operator, a space between them where the body
// starts with a letter or a digit (\sum_{i=1}^n i, \log_2 8).
QString headAndBody(const QString& head, const QString& body) {
    if (!body.isEmpty() && isAsciiAlnum(body[0]))
        return head + u' ' + body;
    QString out = head;
    append(out, body);
    return out;
}

Piece mathPiece(const QString& latex, bool atomic) {
    Piece p;
    p.latex = latex;
    p.atomic = atomic;
    return p;
}

// A delimiter character of m:d as LaTeX; "." for none; nothing for one outside the markup.
std::optional<QString> delimiter(const QString& c) {
    static const QHash<QString, QString> table{
        {"(", "("},        {")", ")"},         {"[", "["},        {"]", "]"},
        {"{", "\\{"},      {"}", "\\}"},       {"|", "|"},        {"‖", "\\|"},
        {"⟨", "\\langle"}, {"〈", "\\langle"}, {"⟩", "\\rangle"}, {"〉", "\\rangle"},
        {"⌊", "\\lfloor"}, {"⌋", "\\rfloor"},  {"⌈", "\\lceil"},  {"⌉", "\\rceil"},
        {"", "."}};
    const auto found = table.constFind(c);
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

class Converter {
public:
    Result<QString> equation(const pugi::xml_node& node) {
        QString latex;
        if (named(node, "oMathPara")) {
            // Several equations of one paragraph stand side by side in one formula.
            bool first = true;
            for (pugi::xml_node math : node.children()) {
                if (!named(math, "oMath"))
                    continue;
                if (!first)
                    append(latex, QStringLiteral("\\quad"));
                append(latex, group(math, 1).latex);
                first = false;
            }
        } else if (named(node, "oMath")) {
            latex = group(node, 1).latex;
        } else {
            return fail(QStringLiteral("这不是 Office 公式（m:oMath）：%1")
                            .arg(QString::fromUtf8(node.name())));
        }
        if (failure_)
            return *failure_;
        return latex;
    }

private:
    std::optional<Failure> failure_;
    bool alignmentAllowed_ = false; // inside a row of m:eqArr, where & aligns

    void unsupported(const pugi::xml_node& node, const QString& what = {}) {
        if (failure_)
            return;
        QString message =
            QStringLiteral("公式里有本程序不支持的结构 %1").arg(QString::fromUtf8(node.name()));
        if (!what.isEmpty())
            message += QStringLiteral("（%1）").arg(what);
        failure_ = fail(message + QStringLiteral("，无法转换为公式文本"));
    }
    void unsupportedCharacter(char32_t c) {
        if (failure_)
            return;
        failure_ = fail(
            QStringLiteral("公式里有本程序不支持的字符“%1”（U+%2），无法转换为公式文本")
                .arg(QString::fromUcs4(&c, 1),
                     QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, u'0')));
    }

    // The content of `parent` (m:e, m:num, m:oMath, …) as LaTeX.
    Group group(const pugi::xml_node& parent, int depth) {
        std::vector<Piece> pieces;
        content(parent, depth, pieces);
        return joined(pieces);
    }

    // The child `name` of `node` as LaTeX; empty when it is absent.
    Group argument(const pugi::xml_node& node, const char* name, int depth) {
        return group(child(node, name), depth + 1);
    }

    void content(const pugi::xml_node& parent, int depth, std::vector<Piece>& pieces) {
        if (depth > kMaxDepth) {
            if (!failure_)
                failure_ = fail(QStringLiteral("公式嵌套太深（超过 %1 层），无法转换为公式文本")
                                    .arg(kMaxDepth));
            return;
        }
        for (pugi::xml_node node : parent.children()) {
            if (failure_)
                return;
            if (node.type() != pugi::node_element || isIgnored(node))
                continue;
            if (isWrapper(node) || named(node, "oMath"))
                content(node, depth + 1, pieces);
            else if (named(node, "r"))
                run(node, pieces);
            else if (Piece p = structure(node, depth);
                     p.kind != Piece::Kind::Math || !p.latex.isEmpty())
                pieces.push_back(p); // a hidden phantom, an empty box add nothing
        }
    }

    Piece structure(const pugi::xml_node& node, int depth) {
        const char* name = localName(node.name());
        const auto is = [name](const char* other) { return std::strcmp(name, other) == 0; };
        if (is("f"))
            return fraction(node, depth);
        if (is("sSup") || is("sSub") || is("sSubSup"))
            return scripts(node, depth);
        if (is("sPre")) {
            const QString sub = argument(node, "sub", depth).latex;
            const QString sup = argument(node, "sup", depth).latex;
            QString latex = QStringLiteral("{}");
            if (!sub.isEmpty())
                latex += u'_' + scriptArgument(sub);
            if (!sup.isEmpty())
                latex += u'^' + scriptArgument(sup);
            const Group e = argument(node, "e", depth);
            return mathPiece(latex + (e.atomic ? e.latex : braced(e.latex)), false);
        }
        if (is("rad")) {
            const Group e = argument(node, "e", depth);
            const QString degree = isOn(child(node, "radPr"), "degHide")
                                       ? QString()
                                       : argument(node, "deg", depth).latex;
            return mathPiece((degree.isEmpty()
                                  ? QStringLiteral("\\sqrt")
                                  : QStringLiteral("\\sqrt[%1]")
                                        .arg(degree.contains(u']') ? braced(degree) : degree)) +
                                 braced(e.latex),
                             true);
        }
        if (is("nary"))
            return nary(node, depth);
        if (is("func")) {
            const Group fn = argument(node, "fName", depth);
            const Group e = argument(node, "e", depth);
            return mathPiece(headAndBody(fn.latex, e.latex), false);
        }
        if (is("limLow") || is("limUpp"))
            return limit(node, depth);
        if (is("acc"))
            return accent(node, depth);
        if (is("bar")) {
            if (characterProperty(child(node, "barPr"), "pos", "bot") != QLatin1String("top")) {
                unsupported(node, QStringLiteral("下划线"));
                return {};
            }
            return mathPiece("\\overline" + braced(argument(node, "e", depth).latex), true);
        }
        if (is("groupChr"))
            return groupCharacter(node, depth);
        if (is("d"))
            return delimited(node, depth);
        if (is("m") || is("eqArr")) {
            const std::optional<QString> rows = matrixRows(node, depth);
            return mathPiece(rows ? environment("matrix", *rows) : QString(), true);
        }
        if (is("box") || is("borderBox")) {
            const Group e = argument(node, "e", depth);
            return mathPiece(e.latex, e.atomic);
        }
        if (is("phant")) {
            // A phantom that is not shown only takes room.
            const QString show = property(child(node, "phantPr"), "show").value_or("1");
            if (show == QLatin1String("0") || show == QLatin1String("off") ||
                show == QLatin1String("false"))
                return {};
            const Group e = argument(node, "e", depth);
            return mathPiece(e.latex, e.atomic);
        }
        unsupported(node);
        return {};
    }

    Piece fraction(const pugi::xml_node& node, int depth) {
        const QString type = characterProperty(child(node, "fPr"), "type", "bar");
        if (type == QLatin1String("noBar")) {
            const std::optional<QString> rows = matrixRows(node, depth);
            return mathPiece(rows ? environment("matrix", *rows) : QString(), true);
        }
        const Group num = argument(node, "num", depth);
        const Group den = argument(node, "den", depth);
        if (type == QLatin1String("lin") || type == QLatin1String("skw"))
            return mathPiece(base(num) + u'/' + base(den), false);
        return mathPiece("\\frac" + braced(num.latex) + braced(den.latex), true);
    }

    Piece scripts(const pugi::xml_node& node, int depth) {
        std::vector<Piece> below;
        content(child(node, "e"), depth + 1, below);
        const Group e = joined(below);
        const QString sub = argument(node, "sub", depth).latex;
        const QString sup = argument(node, "sup", depth).latex;
        if (failure_)
            return {};
        // Upright letters with a charge or a count stay in their \mathrm{} (H_2O).
        const bool upright =
            below.size() == 1 && below.front().kind == Piece::Kind::Upright && e.atomic;
        if (upright && (sub.isEmpty() || isChemistryScript(sub)) &&
            (sup.isEmpty() || isChemistryScript(sup))) {
            Piece p;
            p.kind = Piece::Kind::Upright;
            p.inner = below.front().inner;
            if (!sub.isEmpty())
                p.inner += u'_' + scriptArgument(sub);
            if (!sup.isEmpty())
                p.inner += u'^' + scriptArgument(sup);
            return p;
        }
        QString latex = e.isEmpty() ? QStringLiteral("{}") : base(e);
        if (!sub.isEmpty())
            latex += u'_' + scriptArgument(sub);
        if (sup == QLatin1String("'") || sup == QLatin1String("''"))
            latex += sup; // a prime is written after the base, not as a script
        else if (sup == QLatin1String("\\degree"))
            latex += QStringLiteral("^{\\circ}");
        else if (!sup.isEmpty())
            latex += u'^' + scriptArgument(sup);
        Piece p = mathPiece(latex, false);
        p.head = e.latex.startsWith(u'\\') && operatorNames().contains(e.latex.mid(1));
        return p;
    }

    Piece nary(const pugi::xml_node& node, int depth) {
        const pugi::xml_node props = child(node, "naryPr");
        // Without m:chr the operator is an integral.
        const QString chr = characterProperty(props, "chr", "∫");
        static const QHash<QString, QString> commands{
            {"∑", "\\sum"}, {"∏", "\\prod"}, {"∫", "\\int"}, {"∮", "\\oint"}};
        const auto command = commands.constFind(chr);
        if (command == commands.constEnd()) {
            unsupported(node, chr);
            return {};
        }
        QString head = *command;
        const QString sub = isOn(props, "subHide") ? QString() : argument(node, "sub", depth).latex;
        const QString sup = isOn(props, "supHide") ? QString() : argument(node, "sup", depth).latex;
        if (!sub.isEmpty())
            head += u'_' + scriptArgument(sub);
        if (!sup.isEmpty())
            head += u'^' + scriptArgument(sup);
        return mathPiece(headAndBody(head, argument(node, "e", depth).latex), false);
    }

    // The single structure an argument holds (m:e holding only m:limUpp, …); none otherwise.
    static pugi::xml_node soleStructure(const pugi::xml_node& argument) {
        pugi::xml_node sole;
        for (pugi::xml_node node : argument.children()) {
            if (node.type() != pugi::node_element || isIgnored(node))
                continue;
            if (sole)
                return {};
            sole = node;
        }
        return sole;
    }

    static bool isRightArrow(const pugi::xml_node& groupChr) {
        const QString chr = characterProperty(child(groupChr, "groupChrPr"), "chr", "⏟");
        return chr == QStringLiteral("→") || chr == QStringLiteral("⟶");
    }

    // A bare right arrow: a run of it, or m:groupChr of it around nothing.
    static bool isArrow(const pugi::xml_node& node) {
        if (named(node, "groupChr"))
            return isRightArrow(node) && !soleStructure(child(node, "e"));
        if (!named(node, "r"))
            return false;
        QString text;
        for (pugi::xml_node t : node.children())
            if (named(t, "t"))
                text += QString::fromUtf8(t.text().get());
        text = text.trimmed();
        return text == QStringLiteral("→") || text == QStringLiteral("⟶");
    }

    static QString rightArrow(const QString& below, const QString& above) {
        return QStringLiteral("\\xrightarrow") +
               (below.isEmpty() ? QString() : u'[' + below + u']') + braced(above);
    }

    // An arrow with text above or below it, as Word and LibreOffice write it: m:limUpp or
    // m:limLow of an arrow, the two nested, or m:limLow of an arrow under text (m:groupChr).
    std::optional<Piece> arrow(const pugi::xml_node& node, int depth) {
        QString above, below;
        pugi::xml_node at = node;
        for (int level = 0; level < 2; ++level) {
            const bool upper = named(at, "limUpp");
            (upper ? above : below) = argument(at, "lim", depth + level).latex;
            const pugi::xml_node inner = soleStructure(child(at, "e"));
            if (isArrow(inner))
                return mathPiece(rightArrow(below, above), false);
            if (!upper && named(inner, "groupChr") && isRightArrow(inner) &&
                characterProperty(child(inner, "groupChrPr"), "pos", "bot") == QLatin1String("bot"))
                return mathPiece(rightArrow(below, argument(inner, "e", depth + level + 1).latex),
                                 false);
            const bool nested = named(inner, upper ? "limLow" : "limUpp");
            if (!nested)
                return std::nullopt;
            at = inner;
        }
        return std::nullopt;
    }

    Piece limit(const pugi::xml_node& node, int depth) {
        if (std::optional<Piece> a = arrow(node, depth))
            return *a;
        if (failure_)
            return {};
        // An operator with its limit under it or over it: \lim_{x\to 0}, \max_{…}.
        const Group e = argument(node, "e", depth);
        const bool upper = named(node, "limUpp");
        if (e.atomic && e.latex.startsWith(u'\\') && operatorNames().contains(e.latex.mid(1))) {
            const QString lim = argument(node, "lim", depth).latex;
            return mathPiece(e.latex + (upper ? u'^' : u'_') + scriptArgument(lim), false);
        }
        unsupported(node, upper ? QStringLiteral("上方的文字") : QStringLiteral("下方的文字"));
        return {};
    }

    Piece groupCharacter(const pugi::xml_node& node, int depth) {
        const pugi::xml_node props = child(node, "groupChrPr");
        const QString chr = characterProperty(props, "chr", "⏟");
        if (!isRightArrow(node)) {
            unsupported(node, chr);
            return {};
        }
        const QString e = argument(node, "e", depth).latex;
        // The arrow over the text (a vector AB), or under it (a reaction's condition).
        if (characterProperty(props, "pos", "bot") == QLatin1String("top"))
            return mathPiece("\\overrightarrow" + braced(e), true);
        return mathPiece(rightArrow({}, e), false);
    }

    Piece accent(const pugi::xml_node& node, int depth) {
        // Without m:chr the accent is a circumflex.
        const QString chr = characterProperty(child(node, "accPr"), "chr", "\u0302");
        static const QHash<QString, QString> commands{
            {"\u0302", "\\hat"}, {"\u02C6", "\\hat"}, {"^", "\\hat"},      {"\u20D7", "\\vec"},
            {"→", "\\vec"},      {"\u0304", "\\bar"}, {"\u0305", "\\bar"}, {"\u00AF", "\\bar"},
            {"\u203E", "\\bar"}, {"\u0307", "\\dot"}, {"\u02D9", "\\dot"}};
        const auto command = commands.constFind(chr);
        if (command == commands.constEnd()) {
            unsupported(node, chr);
            return {};
        }
        const QString base = argument(node, "e", depth).latex;
        // Word and this program write one arrow accent for both: over one symbol it is a
        // vector's \vec, over more (AB) the arrow spans them.
        static const QRegularExpression oneSymbol(QStringLiteral("^(\\\\[A-Za-z]+|\\w)$"));
        if (*command == QLatin1String("\\vec") && !oneSymbol.match(base).hasMatch())
            return mathPiece("\\overrightarrow" + braced(base), true);
        return mathPiece(*command + braced(base), true);
    }

    // The rows of a matrix, a stack of equations or a fraction without bar, as the body of
    // a LaTeX environment (cells split by &, rows by \\); nothing after a failure.
    std::optional<QString> matrixRows(const pugi::xml_node& node, int depth, bool cases = false) {
        QStringList rows;
        const bool wasAllowed = alignmentAllowed_;
        if (named(node, "m")) {
            alignmentAllowed_ = false;
            for (pugi::xml_node row : node.children()) {
                if (!named(row, "mr"))
                    continue;
                QStringList cells;
                for (pugi::xml_node cell : row.children())
                    if (named(cell, "e"))
                        cells << group(cell, depth + 2).latex;
                rows << cells.join(u'&');
            }
        } else if (named(node, "eqArr")) {
            alignmentAllowed_ = true;
            // A case's condition is set off by two em spaces where no & marks it.
            static const QRegularExpression conditionGap(QStringLiteral("\\\\quad\\\\quad ?"));
            for (pugi::xml_node row : node.children())
                if (named(row, "e")) {
                    QString latex = group(row, depth + 1).latex;
                    if (const auto gap = conditionGap.match(latex);
                        cases && !latex.contains(u'&') && gap.hasMatch())
                        latex.replace(gap.capturedStart(), gap.capturedLength(),
                                      QStringLiteral("&"));
                    rows << latex;
                }
        } else {
            alignmentAllowed_ = false;
            rows << argument(node, "num", depth).latex << argument(node, "den", depth).latex;
        }
        alignmentAllowed_ = wasAllowed;
        if (failure_)
            return std::nullopt;
        return rows.join(QStringLiteral("\\\\"));
    }

    // The most cells in a row of a matrix (of m:m; 1 for anything else).
    static int columnCount(const pugi::xml_node& node) {
        int most = 1;
        for (pugi::xml_node row : node.children()) {
            if (!named(row, "mr"))
                continue;
            int cells = 0;
            for (pugi::xml_node cell : row.children())
                cells += named(cell, "e") ? 1 : 0;
            most = std::max(most, cells);
        }
        return most;
    }

    static QString environment(const char* name, const QString& rows) {
        return QStringLiteral("\\begin{%1}%2\\end{%1}").arg(QLatin1String(name), rows);
    }

    // Whether delimiters around `node` must grow with it: it holds a fraction, a matrix, a
    // stack or a large operator.
    static bool isTall(const pugi::xml_node& node) {
        return node.find_node([](const pugi::xml_node& n) {
            if (named(n, "f")) {
                const QString type = characterProperty(child(n, "fPr"), "type", "bar");
                return type == QLatin1String("bar") || type == QLatin1String("noBar");
            }
            return named(n, "m") || named(n, "eqArr") || named(n, "nary");
        });
    }

    Piece delimited(const pugi::xml_node& node, int depth) {
        const pugi::xml_node props = child(node, "dPr");
        const QString open = characterProperty(props, "begChr", "(");
        const QString close = characterProperty(props, "endChr", ")");
        std::vector<pugi::xml_node> parts;
        for (pugi::xml_node e : node.children())
            if (named(e, "e"))
                parts.push_back(e);

        // A matrix or a stack alone between delimiters: the environment that draws them.
        if (parts.size() == 1) {
            const pugi::xml_node sole = soleStructure(parts.front());
            const bool matrix =
                named(sole, "m") || named(sole, "eqArr") ||
                (named(sole, "f") &&
                 characterProperty(child(sole, "fPr"), "type", "bar") == QLatin1String("noBar"));
            const QString pair = open + close;
            const char* env = pair == QLatin1String("()")   ? "pmatrix"
                              : pair == QLatin1String("||") ? "vmatrix"
                              : pair == QLatin1String("[]") ? "bmatrix"
                              : pair == QLatin1String("{")  ? "cases"
                                                            : nullptr;
            // cases has a value and a condition, no more
            if (env && std::strcmp(env, "cases") == 0 && columnCount(sole) > 2)
                env = nullptr;
            if (matrix && env) {
                const std::optional<QString> rows =
                    matrixRows(sole, depth + 1, std::strcmp(env, "cases") == 0);
                return mathPiece(rows ? environment(env, *rows) : QString(), true);
            }
        }

        const std::optional<QString> left = delimiter(open);
        const std::optional<QString> right = delimiter(close);
        if (!left || !right) {
            unsupported(node, left ? close : open);
            return {};
        }
        const QString separator = [&] {
            std::vector<Piece> pieces;
            runText(characterProperty(props, "sepChr", "|"), false, pieces);
            return joined(pieces).latex;
        }();
        QString inner;
        bool tall = false;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0)
                append(inner, separator);
            append(inner, group(parts[i], depth + 1).latex);
            tall = tall || isTall(parts[i]);
        }
        if (failure_)
            return {};
        if (!tall && !open.isEmpty() && !close.isEmpty()) {
            QString latex = *left;
            append(latex, inner);
            append(latex, *right);
            return mathPiece(latex, true);
        }
        QString latex = "\\left" + *left;
        append(latex, inner);
        append(latex, "\\right" + *right);
        return mathPiece(latex, true);
    }

    // A math run: its text, with m:sty p (upright) and m:nor (plain text) read from its
    // properties and the rest of them passed over.
    void run(const pugi::xml_node& node, std::vector<Piece>& pieces) {
        QString text;
        bool upright = false;
        // A run of the document's text inside the equation is plain text.
        bool plain = std::strncmp(node.name(), "w:", 2) == 0;
        for (pugi::xml_node c : node.children()) {
            if (named(c, "t")) {
                text += QString::fromUtf8(c.text().get());
            } else if (named(c, "rPr")) {
                upright = upright || property(c, "sty") == QLatin1String("p");
                plain = plain || isOn(c, "nor");
            }
        }
        if (operatorNames().contains(text)) {
            pieces.push_back(mathPiece(u'\\' + text, true));
            return;
        }
        if (upright || plain) {
            bool ascii = true;
            for (QChar c : text)
                ascii = ascii && c.unicode() > u' ' && c.unicode() < 0x80;
            if (ascii) {
                uprightText(text, pieces);
                return;
            }
        }
        runText(text, plain, pieces);
    }

    // Upright text of ASCII characters (m:sty p, or plain text as LibreOffice writes a name
    // of several letters): its words of Latin letters in \mathrm{}, the rest as math.
    void uprightText(const QString& text, std::vector<Piece>& pieces) {
        QString word;
        const auto flush = [&] {
            bool letters = false;
            for (QChar c : word)
                letters = letters || isAsciiLetter(c);
            if (letters) {
                Piece p;
                p.kind = Piece::Kind::Upright;
                p.inner = word;
                pieces.push_back(p);
            } else {
                runText(word, false, pieces);
            }
            word.clear();
        };
        for (QChar c : text) {
            if (isAsciiAlnum(c)) {
                word += c;
                continue;
            }
            flush();
            runText(c, false, pieces);
        }
        flush();
    }

    // The characters of a run: those of math as themselves or their command, letters of
    // other scripts (Chinese) as \text{}; all of it as \text{} when it is plain text with
    // letters in it.
    void runText(const QString& text, bool plain, std::vector<Piece>& pieces) {
        const QList<uint> codes = text.toUcs4();
        bool anyLetter = false;
        for (uint c : codes)
            anyLetter = anyLetter || QChar::isLetter(c);
        QString math;
        QString words;
        const auto flushMath = [&] {
            if (!math.isEmpty())
                pieces.push_back(mathPiece(math, isOneToken(math)));
            math.clear();
        };
        const auto flushWords = [&] {
            if (!words.isEmpty()) {
                Piece p;
                p.kind = Piece::Kind::Text;
                p.inner = words;
                pieces.push_back(p);
            }
            words.clear();
        };
        for (uint code : codes) {
            auto c = static_cast<char32_t>(code);
            const bool asText = plain && anyLetter;
            if (!asText && c >= 0xFF01 && c <= 0xFF5E)
                c -= 0xFEE0; // full-width forms typed through a Chinese input method: （）＝，
            if (asText || isWordCharacter(c)) {
                if (c == U'{' || c == U'}' || c == U'\\' || c == U'$' || c == U'%' || c == U'#' ||
                    c == U'&' || c == U'^' || c == U'_' || c == U'~') {
                    unsupportedCharacter(c);
                    return;
                }
                flushMath();
                words += QString::fromUcs4(&c, 1);
                continue;
            }
            flushWords();
            const std::optional<QString> latex = mathCharacter(c);
            if (!latex) {
                unsupportedCharacter(c);
                return;
            }
            append(math, *latex);
        }
        flushMath();
        flushWords();
    }

    // A character of another script than Latin and Greek, or of CJK punctuation.
    static bool isWordCharacter(char32_t c) {
        if (symbolCommands().contains(c))
            return false;
        return c >= 0x2E80 || (c >= 0x80 && QChar::isLetter(c));
    }

    std::optional<QString> mathCharacter(char32_t c) const {
        const auto found = symbolCommands().constFind(c);
        if (found != symbolCommands().constEnd())
            return *found;
        if (c < 0x80) {
            const auto ascii = static_cast<char>(c);
            if (isAsciiAlnum(QChar(c)) || std::strchr("+-=<>()[],.;:!?'/|*\"@", ascii))
                return QString(QChar(c));
            if (ascii == '&' && alignmentAllowed_)
                return QStringLiteral("&");
        }
        return std::nullopt;
    }
};

} // namespace

Result<QString> latexOfOmml(const pugi::xml_node& oMath) {
    return Converter().equation(oMath);
}

} // namespace juanzi
