#include "markup/omml.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace juanzi {

namespace {

constexpr const char* kMathNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/math";

// How a run's characters are styled.
enum class RunStyle {
    Math,    // digits and signs, upright (Word's default); runs on over several items
    Letter,  // a letter in math italic (Word's default), one run each
    Name,    // m:sty p: a function name
    Upright, // m:nor in Cambria Math: an upright letter (\mathrm, Ω) or a sign LibreOffice
             // would read as its own syntax (| % # & …), one run each
    Normal,  // m:nor in the paragraph's font: the words of \text{}
};

// LibreOffice turns each run's text into its own formula language, where these
// characters are syntax; a run marked as normal text keeps them as they are.
bool isSyntaxForOffice(const QString& text) {
    static const QString syntax = QStringLiteral("|%#&\"~`\\$@?[]()");
    for (const QChar c : text)
        if (syntax.contains(c))
            return true;
    return false;
}

// The combining mark of an accent, as Office Math writes it.
const char* accentMark(AccentKind accent) {
    switch (accent) {
    case AccentKind::Vec:
    case AccentKind::OverRightArrow: // an accent arrow stretches over the whole base
        return "\u20D7";
    case AccentKind::Hat:
        return "\u0302";
    case AccentKind::Bar:
        return "\u0305";
    case AccentKind::Dot:
        return "\u0307";
    case AccentKind::DoubleDot:
        return "\u0308";
    case AccentKind::Tilde:
        return "\u0303";
    default:
        return "";
    }
}

// Characters of about `em` width for a Space node.
QString spaceText(double em) {
    QString text;
    if (em <= 0)
        return text;
    const int whole = static_cast<int>(std::floor(em + 1e-9));
    text.fill(QChar(0x2003), whole); // em space
    const double rest = em - whole;
    if (rest > 0.3)
        text += QChar(0x2004); // three-per-em space
    else if (rest > 0.25)
        text += QChar(0x2005); // four-per-em space
    else if (rest > 0.2)
        text += QChar(0x205F); // medium mathematical space
    else if (rest > 0.01)
        text += QChar(0x2009); // thin space
    return text;
}

class OmmlWriter {
public:
    explicit OmmlWriter(const OmmlStyle& style) : style_(style) {}

    void writeRow(pugi::xml_node parent, const MathNode& row) {
        for (const auto& item : row.children)
            write(parent, item);
        endRun();
    }

private:
    // Adds an element with a child per property: <m:begChr m:val="("/>, and the run
    // properties of the structure's own characters (a fraction bar, a delimiter).
    pugi::xml_node properties(pugi::xml_node parent, const char* name) {
        return parent.append_child(name);
    }
    static void property(pugi::xml_node properties, const char* name, const QString& value) {
        properties.append_child(name).append_attribute("m:val") = value.toUtf8().constData();
    }
    void controlProperties(pugi::xml_node properties) {
        runProperties(properties.append_child("m:ctrlPr"), RunStyle::Math);
    }

    void runProperties(pugi::xml_node parent, RunStyle style) {
        auto rPr = parent.append_child("w:rPr");
        if (style != RunStyle::Normal) {
            auto fonts = rPr.append_child("w:rFonts");
            fonts.append_attribute("w:ascii") = "Cambria Math";
            fonts.append_attribute("w:hAnsi") = "Cambria Math";
        }
        if (style_.halfPoints > 0) {
            const std::string size = std::to_string(style_.halfPoints);
            rPr.append_child("w:sz").append_attribute("w:val") = size.c_str();
            rPr.append_child("w:szCs").append_attribute("w:val") = size.c_str();
        }
    }

    // Text goes into the open run while the style stays Math (digits and signs) or Normal
    // (words); every other item has a run of its own, so that no reader takes two letters
    // for a word.
    void addText(pugi::xml_node parent, const QString& text, RunStyle style) {
        if (style == RunStyle::Math && isSyntaxForOffice(text))
            style = RunStyle::Upright;
        const bool runsOn = style == RunStyle::Math || style == RunStyle::Normal;
        if (!run_ || runParent_ != parent || runStyle_ != style || !runsOn) {
            endRun();
            run_ = parent.append_child("m:r");
            runParent_ = parent;
            runStyle_ = style;
            if (style == RunStyle::Normal || style == RunStyle::Upright)
                run_.append_child("m:rPr").append_child("m:nor");
            else if (style == RunStyle::Name)
                property(run_.append_child("m:rPr"), "m:sty", QStringLiteral("p"));
            runProperties(run_, style);
        }
        pending_ += text;
    }
    void endRun() {
        if (!run_)
            return;
        auto t = run_.append_child("m:t");
        const QByteArray utf8 = pending_.toUtf8();
        if (!pending_.isEmpty() && (pending_.front().isSpace() || pending_.back().isSpace()))
            t.append_attribute("xml:space") = "preserve";
        t.text() = utf8.constData();
        run_ = pugi::xml_node();
        pending_.clear();
    }

    // A child element holding a row: <m:num>…</m:num>.
    // A part left empty holds an empty run of normal text: LibreOffice shows an empty part
    // as a placeholder (<?>) and takes an empty matrix cell for a fault, but reads that run
    // as an empty text; Word shows nothing for it. A part its structure hides (a square
    // root's degree, a missing limit) stays empty.
    void slot(pugi::xml_node parent, const char* name, const MathNode& content,
              bool hidden = false) {
        endRun();
        auto element = parent.append_child(name);
        if (content.isAbsent()) {
            if (!hidden) {
                addText(element, QString(), RunStyle::Upright);
                endRun();
            }
        } else if (content.kind == MathKind::Row) {
            writeRow(element, content);
        } else {
            write(element, content);
            endRun();
        }
    }

    // A structure: the open run ends before it.
    pugi::xml_node structure(pugi::xml_node parent, const char* name) {
        endRun();
        return parent.append_child(name);
    }

    void write(pugi::xml_node parent, const MathNode& node) {
        using namespace mathslot;
        switch (node.kind) {
        case MathKind::Row:
            for (const auto& item : node.children)
                write(parent, item);
            return;
        case MathKind::Identifier:
            addText(parent, node.text, node.upright ? RunStyle::Upright : RunStyle::Letter);
            return;
        case MathKind::Number:
        case MathKind::Operator:
            addText(parent, node.text, RunStyle::Math);
            return;
        case MathKind::Space:
            if (const QString space = spaceText(node.space); !space.isEmpty())
                addText(parent, space, RunStyle::Math);
            return;
        case MathKind::Text:
            addText(parent, node.text, RunStyle::Normal);
            return;
        case MathKind::FunctionName:
            addText(parent, node.text, RunStyle::Name);
            return;
        case MathKind::Fraction:
            twoParts(parent, "m:f", "m:num", node.slot(numerator), "m:den", node.slot(denominator));
            return;
        case MathKind::Root: {
            auto rad = structure(parent, "m:rad");
            auto pr = properties(rad, "m:radPr");
            const bool square = node.slot(degree).isAbsent();
            if (square)
                property(pr, "m:degHide", QStringLiteral("1"));
            controlProperties(pr);
            slot(rad, "m:deg", node.slot(degree), square);
            slot(rad, "m:e", node.slot(radicand));
            return;
        }
        case MathKind::Scripts: {
            const bool hasSub = !node.slot(sub).isAbsent();
            const bool hasSup = !node.slot(sup).isAbsent();
            const char* name = hasSub && hasSup ? "m:sSubSup" : hasSub ? "m:sSub" : "m:sSup";
            auto scripts = structure(parent, name);
            controlProperties(properties(scripts, hasSub && hasSup ? "m:sSubSupPr"
                                                  : hasSub         ? "m:sSubPr"
                                                                   : "m:sSupPr"));
            slot(scripts, "m:e", node.slot(base));
            if (hasSub)
                slot(scripts, "m:sub", node.slot(sub));
            if (hasSup)
                slot(scripts, "m:sup", node.slot(sup));
            return;
        }
        case MathKind::UnderOver:
            writeLimits(parent, node.slot(base), node.slot(under), node.slot(over));
            return;
        case MathKind::LargeOperator: {
            auto nary = structure(parent, "m:nary");
            auto pr = properties(nary, "m:naryPr");
            property(pr, "m:chr", node.text);
            property(pr, "m:limLoc",
                     node.limitsUnderOver ? QStringLiteral("undOvr") : QStringLiteral("subSup"));
            if (node.slot(lower).isAbsent())
                property(pr, "m:subHide", QStringLiteral("1"));
            if (node.slot(upper).isAbsent())
                property(pr, "m:supHide", QStringLiteral("1"));
            controlProperties(pr);
            slot(nary, "m:sub", node.slot(lower), true);
            slot(nary, "m:sup", node.slot(upper), true);
            slot(nary, "m:e", node.slot(body));
            return;
        }
        case MathKind::Function:
            twoParts(parent, "m:func", "m:fName", node.slot(name), "m:e", node.slot(argument));
            return;
        case MathKind::Accent:
            writeAccent(parent, node);
            return;
        case MathKind::Delimited: {
            auto d = structure(parent, "m:d");
            auto pr = properties(d, "m:dPr");
            property(pr, "m:begChr", node.open);
            property(pr, "m:endChr", node.close);
            controlProperties(pr);
            slot(d, "m:e", node.slot(content));
            return;
        }
        case MathKind::Matrix: {
            auto m = structure(parent, "m:m");
            auto pr = properties(m, "m:mPr");
            auto mcPr = pr.append_child("m:mcs").append_child("m:mc").append_child("m:mcPr");
            property(mcPr, "m:count", QString::number(node.columns));
            property(mcPr, "m:mcJc", QStringLiteral("center"));
            controlProperties(pr);
            pugi::xml_node line;
            const auto columns = static_cast<size_t>(std::max(node.columns, 1));
            for (size_t i = 0; i < node.children.size(); ++i) {
                if (i % columns == 0)
                    line = m.append_child("m:mr");
                slot(line, "m:e", node.children[i]);
            }
            return;
        }
        case MathKind::Cases: {
            // A brace before an equation array, one line a case, its condition set off by
            // an em space.
            auto d = structure(parent, "m:d");
            auto pr = properties(d, "m:dPr");
            property(pr, "m:begChr", QStringLiteral("{"));
            property(pr, "m:endChr", QString());
            controlProperties(pr);
            auto array = d.append_child("m:e").append_child("m:eqArr");
            controlProperties(properties(array, "m:eqArrPr"));
            const auto columns = static_cast<size_t>(std::max(node.columns, 1));
            for (size_t i = 0; i < node.children.size(); i += columns) {
                auto line = array.append_child("m:e");
                write(line, node.children[i]);
                if (columns > 1 && i + 1 < node.children.size() &&
                    !node.children[i + 1].isAbsent()) {
                    addText(line, QString(2, QChar(0x2003)), RunStyle::Math);
                    write(line, node.children[i + 1]);
                }
                endRun();
            }
            return;
        }
        case MathKind::ExtensibleArrow: {
            // A long arrow with its labels as limits over and under it: LibreOffice puts
            // a label over the arrow only so, and Word shows it the same.
            MathNode arrow;
            arrow.kind = MathKind::Operator;
            arrow.opClass = OperatorClass::Relation;
            arrow.text =
                node.text == QStringLiteral("←") ? QStringLiteral("⟵") : QStringLiteral("⟶");
            if (node.slot(arrowOver).isAbsent() && node.slot(arrowUnder).isAbsent())
                write(parent, arrow);
            else
                writeLimits(parent, arrow, node.slot(arrowUnder), node.slot(arrowOver));
            return;
        }
        }
    }

    void writeLimits(pugi::xml_node parent, const MathNode& base, const MathNode& under,
                     const MathNode& over) {
        if (!over.isAbsent()) {
            auto upp = structure(parent, "m:limUpp");
            controlProperties(properties(upp, "m:limUppPr"));
            auto e = upp.append_child("m:e");
            if (under.isAbsent())
                write(e, base);
            else
                writeLimits(e, base, under, MathNode());
            endRun();
            slot(upp, "m:lim", over);
            return;
        }
        twoParts(parent, "m:limLow", "m:e", base, "m:lim", under);
    }

    // A structure of two parts whose properties are only those of its own characters.
    void twoParts(pugi::xml_node parent, const char* name, const char* first,
                  const MathNode& firstContent, const char* second, const MathNode& secondContent) {
        auto element = structure(parent, name);
        controlProperties(properties(element, (std::string(name) + "Pr").c_str()));
        slot(element, first, firstContent);
        slot(element, second, secondContent);
    }

    void writeAccent(pugi::xml_node parent, const MathNode& node) {
        const auto& base = node.slot(mathslot::accentBase);
        switch (node.accent) {
        case AccentKind::Overline:
        case AccentKind::Underline: {
            auto bar = structure(parent, "m:bar");
            auto pr = properties(bar, "m:barPr");
            property(pr, "m:pos",
                     node.accent == AccentKind::Overline ? QStringLiteral("top")
                                                         : QStringLiteral("bot"));
            controlProperties(pr);
            slot(bar, "m:e", base);
            return;
        }
        default: {
            auto acc = structure(parent, "m:acc");
            auto pr = properties(acc, "m:accPr");
            property(pr, "m:chr", QString::fromUtf8(accentMark(node.accent)));
            controlProperties(pr);
            slot(acc, "m:e", base);
            return;
        }
        }
    }

    const OmmlStyle& style_;
    pugi::xml_node run_;
    pugi::xml_node runParent_;
    RunStyle runStyle_ = RunStyle::Math;
    QString pending_;
};

} // namespace

pugi::xml_node appendOmml(pugi::xml_node parent, const MathNode& formula, const OmmlStyle& style) {
    auto oMath = parent.append_child("m:oMath");
    OmmlWriter(style).writeRow(oMath, formula);
    return oMath;
}

std::string ommlFragment(const MathNode& formula, const OmmlStyle& style) {
    pugi::xml_document document;
    auto oMath = appendOmml(document, formula, style);
    oMath.prepend_attribute("xmlns:m") = kMathNamespace;
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

} // namespace juanzi
