/*
 * Checks the markup parser and its Office Math output against tables of short formulas. For the
 * structure tests a formula is parsed between dollars by formulaOf, written as XML by
 * ommlFragment, read back with pugixml and folded by compact into a one-line string that is
 * compared with the expected one. The remaining tests call parseMarkup on whole texts and look at
 * the segments, at the line, column and reason of errors, and at how extreme input ends. Rows come
 * from the slot with the same name plus _data, and the tests share no state, so a row can be added
 * or removed alone.
 */
#include "markup/markuptext.h"
#include "markup/omml.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace juanzi;

namespace {

// A short rendering of Office Math for comparing structure: an element as its name without
// "m:" and its children in brackets; a run as its text in quotes, marked p when upright
// (m:sty p) and n when normal text (m:nor); the properties of a structure as {name=value}
// (run properties of the structure's characters left out). Run properties (w:rPr) are
// checked apart.
QString compact(const pugi::xml_node& node);

// Lists properties in document order, so the expected strings depend on the order in which the
// elements are written. An element that only groups others is replaced by its contents: the nested
// column settings of a matrix come out flat as "count=2 mcJc=center", without the names of the
// levels around them.
QString propertiesOf(const pugi::xml_node& properties) {
    QStringList values;
    for (auto child : properties.children()) {
        const QString name = QString::fromUtf8(child.name()).mid(2);
        // The w: test uses the full name, because mid(2) has already cut the prefix off `name`.
        if (name == QLatin1String("ctrlPr") || QString::fromUtf8(child.name()).startsWith("w:"))
            continue;
        // Tests that the attribute is there, not that it has a value. A bracket left out on
        // purpose therefore still shows, as "begChr=" with nothing after the equals sign.
        if (child.attribute("m:val"))
            values << name + "=" + QString::fromUtf8(child.attribute("m:val").value());
        else if (child.first_child())
            values << propertiesOf(child);
        else
            values << name;
    }
    return values.join(' ');
}

// Empty parts are dropped so that a property element with nothing to report leaves no double
// space. An empty slot is not dropped: compact gives it as "sub()", which lets a test see that the
// element was written.
QString childrenOf(const pugi::xml_node& node) {
    QStringList parts;
    for (auto child : node.children()) {
        const QString part = compact(child);
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(' ');
}

// Recurses through childrenOf, with runs handled first so that their own m:rPr is read here and
// never listed as a child. For x^2 the base run gives 'x', its slot e('x'), and the whole
// sSup(e('x') sup('2')).
QString compact(const pugi::xml_node& node) {
    const QString name = QString::fromUtf8(node.name());
    if (name == QLatin1String("m:r")) {
        // A missing m:rPr gives a null pugixml handle, on which the lookups below find nothing, so
        // such a run simply gets no mark.
        const auto style = node.child("m:rPr");
        // m:nor is looked at before m:sty, so a run carrying both would be marked n.
        const QString mark =
            style.child("m:nor")                                                        ? "n"
            : QString::fromUtf8(style.child("m:sty").attribute("m:val").value()) == "p" ? "p"
                                                                                        : "";
        return mark + "'" + QString::fromUtf8(node.child("m:t").text().get()) + "'";
    }
    if (name.endsWith(QLatin1String("Pr"))) {
        const QString values = propertiesOf(node);
        return values.isEmpty() ? QString() : "{" + values + "}";
    }
    return name.mid(2) + "(" + childrenOf(node) + ")";
}

// Adds the dollars itself, so callers pass the bare formula, and the column in the warning counts
// the added opening dollar as 1.
MathNode formulaOf(const QString& latex) {
    const auto document = parseMarkup("$" + latex + "$");
    if (const auto* error = document.error())
        qWarning() << "does not parse:" << latex << error->column << error->reason;
    // Anything but exactly one formula gives an empty tree. The row then fails on its comparison,
    // with the warning above telling why.
    if (document.segments.size() != 1 || document.segments[0].kind != SegmentKind::Formula)
        return {};
    return document.segments[0].formula;
}

// Returns a fixed phrase instead of failing when the XML cannot be read, so the mismatch is
// reported by the caller's QCOMPARE for that row.
QString ommlCompact(const QString& latex) {
    pugi::xml_document xml;
    const std::string fragment = ommlFragment(formulaOf(latex));
    // pugixml's default flags drop text made up of white space alone; parse_ws_pcdata keeps it, so
    // a run holding just a space does not look empty.
    if (!xml.load_string(fragment.c_str(), pugi::parse_default | pugi::parse_ws_pcdata))
        return QStringLiteral("not well formed");
    return childrenOf(xml.child("m:oMath"));
}

} // namespace

class TestMarkup : public QObject {
    Q_OBJECT

private slots:
    // Each construct of the subset, written as Office Math.
    void omml_data() {
        QTest::addColumn<QString>("latex");
        QTest::addColumn<QString>("expected");
        QTest::newRow("superscript") << "x^2"
                                     << "sSup(e('x') sup('2'))";
        // Shows how runs are cut: a letter gets a run of its own, while neighbouring operators and
        // digits of the same style share one. Thus n+1 gives 'n' '+1', and the same rule explains
        // '=90°,' and ',∀' further down.
        QTest::newRow("subscript group") << "a_{n+1}"
                                         << "sSub(e('a') sub('n' '+1'))";
        QTest::newRow("both scripts") << "x_1^2"
                                      << "sSubSup(e('x') sub('1') sup('2'))";
        // Empty braces are a valid script that leaves no structure behind. A script sign with
        // nothing at all after it is an error, as the "empty superscript" row of errors_data
        // shows.
        QTest::newRow("empty script") << "x_{}"
                                      << "'x'";
        // The typed hyphen is expected back as the minus sign −, joined with the digit after it.
        QTest::newRow("fraction, minus sign") << "\\frac{1}{x-1}"
                                              << "f(num('1') den('x' '−1'))";
        QTest::newRow("display fraction") << "\\dfrac{a}{b}"
                                          << "f(num('a') den('b'))";
        // Without braces an argument is one token, so 12 is split into numerator 1 and denominator
        // 2, and \pi stays outside the fraction.
        QTest::newRow("fraction of single tokens") << "\\frac12\\pi"
                                                   << "f(num('1') den('2')) 'π'";
        // The degree slot is written even without a degree and is hidden by degHide; with a
        // degree, as in the next row, the flag is absent.
        QTest::newRow("square root") << "\\sqrt{x}"
                                     << "rad({degHide=1} deg() e('x'))";
        QTest::newRow("cube root") << "\\sqrt[3]{8}"
                                   << "rad(deg('3') e('8'))";
        // The body of a sum ends before a plus sign: i^2 goes into e(...) and '+1' follows the
        // whole nary. Sums and products place their limits under and over by default, integrals
        // beside the sign.
        QTest::newRow("sum with limits and body")
            << "\\sum_{i=1}^{n} i^2 + 1"
            << "nary({chr=∑ limLoc=undOvr} sub('i' '=1') sup('n') e(sSup(e('i') sup('2')))) '+1'";
        QTest::newRow("integral, thin space")
            << "\\int_0^1 x\\,dx"
            << "nary({chr=∫ limLoc=subSup} sub('0') sup('1') e('x' '\u2009' 'd' 'x'))";
        // Missing limits leave empty sub() and sup() slots, each hidden by its own flag. The
        // product row below has a lower limit, so just supHide is set there.
        QTest::newRow("contour integral, no limits")
            << "\\oint F"
            << "nary({chr=∮ limLoc=subSup subHide=1 supHide=1} sub() sup() e('F'))";
        // \limits changes the placement alone: limLoc turns from subSup to undOvr and the slots
        // stay the same.
        QTest::newRow("integral with \\limits")
            << "\\int\\limits_a^b f"
            << "nary({chr=∫ limLoc=undOvr} sub('a') sup('b') e('f'))";
        QTest::newRow("product") << "\\prod_{k} k"
                                 << "nary({chr=∏ limLoc=undOvr supHide=1} sub('k') sup() e('k'))";
        // The subscript of \lim belongs to the function name and is set under it with limLow. The
        // argument is the fraction and stops at the relation, so '=1' stands after the func; \sin
        // inside the numerator makes a nested func by the same rule.
        QTest::newRow("limit") << "\\lim_{x\\to 0}\\frac{\\sin x}{x}=1"
                               << "func(fName(limLow(e(p'lim') lim('x' '→0'))) "
                                  "e(f(num(func(fName(p'sin') e('x'))) den('x')))) '=1'";
        // A power typed between the name and the argument sits on the name, inside fName. The
        // argument stops at + and at =, which gives two separate functions here.
        QTest::newRow("functions with powers")
            << "\\sin^2 x+\\cos^2 x=1"
            << "func(fName(sSup(e(p'sin') sup('2'))) e('x')) '+' "
               "func(fName(sSup(e(p'cos') sup('2'))) e('x')) '=1'";
        QTest::newRow("logarithm base") << "\\log_2 8"
                                        << "func(fName(sSub(e(p'log') sub('2'))) e('8'))";
        // A bracket directly after the name is taken whole, so the plus inside it does not end the
        // argument as it would outside.
        QTest::newRow("function over a bracket") << "\\sin(x+y)"
                                                 << "func(fName(p'sin') e(n'(' 'x' '+' 'y' n')'))";
        // The closing bracket was opened before the function, so it ends the argument and stays
        // outside the func.
        QTest::newRow("function inside brackets") << "(\\ln x)"
                                                  << "n'(' func(fName(p'ln') e('x')) n')'";
        // A second function name ends the argument of the first; otherwise cos would be nested in
        // the argument of sin.
        QTest::newRow("function after function")
            << "\\sin x\\cos x"
            << "func(fName(p'sin') e('x')) func(fName(p'cos') e('x'))";
        QTest::newRow("operatorname") << "\\operatorname{sgn} x"
                                      << "func(fName(p'sgn') e('x'))";
        QTest::newRow("overline") << "\\overline{AB}"
                                  << "bar({pos=top} e('A' 'B'))";
        QTest::newRow("underline") << "\\underline{x}"
                                   << "bar({pos=bot} e('x'))";
        QTest::newRow("vector arrow") << "\\overrightarrow{AB}"
                                      << "acc({chr=\u20D7} e('A' 'B'))";
        QTest::newRow("vec") << "\\vec{a}" << QString::fromUtf8("acc({chr=\u20D7} e('a'))");
        QTest::newRow("hat") << "\\hat{y}" << QString::fromUtf8("acc({chr=\u0302} e('y'))");
        QTest::newRow("bar") << "\\bar{x}" << QString::fromUtf8("acc({chr=\u0305} e('x'))");
        QTest::newRow("dot") << "\\dot{x}" << QString::fromUtf8("acc({chr=\u0307} e('x'))");
        QTest::newRow("growing brackets") << "\\left( \\frac{1}{2} \\right)"
                                          << "d({begChr=( endChr=)} e(f(num('1') den('2'))))";
        // A dot stands for no delimiter and gives an empty begChr. The scripts after \right apply
        // to the whole bracketed part, so the d element becomes the base of the sSubSup.
        QTest::newRow("no left delimiter, scripted")
            << "\\left. x^2 \\right|_{0}^{1}"
            << "sSubSup(e(d({begChr= endChr=|} e(sSup(e('x') sup('2'))))) sub('0') sup('1'))";
        QTest::newRow("braces and angles")
            << "\\left\\{ x \\right\\} \\left\\langle a \\right\\rangle"
            << "d({begChr={ endChr=}} e('x')) d({begChr=⟨ endChr=⟩} e('a'))";
        QTest::newRow("pmatrix") << "\\begin{pmatrix} 1 & 0 \\\\ 0 & 1 \\end{pmatrix}"
                                 << "d({begChr=( endChr=)} e(m({count=2 mcJc=center} mr(e('1') "
                                    "e('0')) mr(e('0') e('1')))))";
        // The second row has one cell of two and is filled up with a cell holding an empty normal
        // run, so that each mr has as many cells as count says.
        QTest::newRow("vmatrix, short row padded")
            << "\\begin{vmatrix} a & b \\\\ c \\end{vmatrix}"
            << "d({begChr=| endChr=|} e(m({count=2 mcJc=center} mr(e('a') e('b')) mr(e('c') "
               "e(n'')))))";
        // A line end just before \end does not start another row: two rows are expected, not a
        // third empty one.
        QTest::newRow("bmatrix, final line end")
            << "\\begin{bmatrix} x \\\\ y \\\\ \\end{bmatrix}"
            << "d({begChr=[ endChr=]} e(m({count=1 mcJc=center} mr(e('x')) mr(e('y')))))";
        QTest::newRow("matrix") << "\\begin{matrix} a \\end{matrix}"
                                << "m({count=1 mcJc=center} mr(e('a')))";
        // An eqArr line is a single slot, so the two cells of a row are joined by two em spaces,
        // which share a run with the comma before them.
        QTest::newRow("cases")
            << "|x|=\\begin{cases} x, & x \\ge 0 \\\\ -x, & x < 0 \\end{cases}"
            << "n'|' 'x' n'|' '=' d({begChr={ endChr=} e(eqArr(e('x' ',\u2003\u2003' 'x' '≥0') "
               "e('−' 'x' ',\u2003\u2003' 'x' '<0'))))";
        // Scripts on empty braces still need a base, and an empty normal run takes its place. A
        // function without an argument, in the next row, is filled the same way.
        QTest::newRow("isotope on an empty base") << "{}^{14}_{6}\\mathrm{C}"
                                                  << "sSubSup(e(n'') sub('6') sup('14')) n'C'";
        QTest::newRow("function on its own") << "\\sin"
                                             << "func(fName(p'sin') e(n''))";
        // \mathrm makes the letters normal text but leaves the digit unmarked, and a script inside
        // it applies to the letter just before: 2 is a subscript of H, and O follows outside.
        QTest::newRow("chemistry") << "\\mathrm{H_2O}"
                                   << "sSub(e(n'H') sub('2')) n'O'";
        QTest::newRow("reaction arrow")
            << "2\\mathrm{H_2}+\\mathrm{O_2}\\xrightarrow{点燃}2\\mathrm{H_2O}"
            << "'2' sSub(e(n'H') sub('2')) '+' sSub(e(n'O') sub('2')) limUpp(e('⟶') lim(n'点燃')) "
               "'2' sSub(e(n'H') sub('2')) n'O'";
        // With labels on both sides the lower one is nested inside: limLow holds the arrow and its
        // lower label, and limUpp sets the upper label over that pair. M and n stay separate
        // italic runs because the label is ordinary maths, not \mathrm.
        QTest::newRow("arrow with a label under")
            << "\\xrightarrow[\\Delta]{MnO_2}"
            << "limUpp(e(limLow(e('⟶') lim(n'Δ'))) lim('M' 'n' sSub(e('O') sub('2'))))";
        QTest::newRow("text") << "\\text{面积 } S=\\pi r^2"
                              << "n'面积 ' 'S' '=' 'π' sSup(e('r') sup('2'))";
        // Lower-case Greek behaves like an italic letter, capital Greek is written as normal text.
        QTest::newRow("greek") << "\\alpha+\\Omega"
                               << "'α' '+' n'Ω'";
        QTest::newRow("operators")
            << "a\\cdot b\\times c\\div d\\pm e\\mp f\\le g\\ge h\\ne i\\approx j\\equiv k"
            << "'a' '⋅' 'b' '×' 'c' '÷' 'd' '±' 'e' '∓' 'f' '≤' 'g' '≥' 'h' '≠' 'i' '≈' 'j' '≡' "
               "'k'";
        // n'∅' and '⊆' stay apart although both are symbols, since runs of different style are not
        // joined.
        QTest::newRow("sets and logic") << "x\\in A\\cup B,\\emptyset\\subseteq A\\cap B,\\forall "
                                           "x\\exists y\\neg p\\wedge q\\vee r"
                                        << "'x' '∈' 'A' '∪' 'B' ',' n'∅' '⊆' 'A' '∩' 'B' ',∀' 'x' "
                                           "'∃' 'y' '¬' 'p' '∧' 'q' '∨' 'r'";
        QTest::newRow("geometry") << "\\angle ABC=90\\degree, AB\\parallel CD, l\\perp m, "
                                     "\\triangle ABC\\sim\\triangle DEF"
                                  << "'∠' 'A' 'B' 'C' '=90°,' 'A' 'B' '∥' 'C' 'D' ',' 'l' '⊥' 'm' "
                                     "',△' 'A' 'B' 'C' '∼△' 'D' 'E' 'F'";
        // The base of the power is the whole number 30, not its last digit. The ring stays a
        // superscript here, whereas \degree in the geometry row gives the plain sign ° on the
        // line.
        QTest::newRow("degrees by circ") << "30^\\circ"
                                         << "sSup(e('30') sup('∘'))";
        QTest::newRow("arrows") << "p\\Rightarrow q\\Leftrightarrow r, x\\to\\infty"
                                << "'p' '⇒' 'q' '⇔' 'r' ',' 'x' '→' n'∞'";
        // The apostrophe becomes a prime character in a run of its own after the letter, not a
        // superscript structure.
        QTest::newRow("prime") << "f'(x)"
                               << "'f' '′' n'(' 'x' n')'";
        QTest::newRow("quad spaces") << "a\\quad b\\qquad c\\;d"
                                     << "'a' '\u2003' 'b' '\u2003\u2003' 'c' '\u2005' 'd'";
        QTest::newRow("escaped dollar") << "\\$5"
                                        << "n'$' '5'";
        QTest::newRow("decimal") << "3.14r"
                                 << "'3.14' 'r'";
        QTest::newRow("odot, propto") << "\\odot O, y\\propto x"
                                      << "'⊙' 'O' ',' 'y' '∝' 'x'";
    }
    void omml() {
        QFETCH(QString, latex);
        QFETCH(QString, expected);
        QCOMPARE(ommlCompact(latex), expected);
    }

    // Each run, and each structure's own characters, in Cambria Math at the size asked
    // for; normal text keeps the paragraph's font. The fragment declares its namespace.
    void runProperties() {
        // Mixes the three places where run properties occur: characters of a formula, normal text,
        // and the control properties of a structure. The 21 is expected unchanged in w:sz, which
        // counts half points, so it means 10.5 pt.
        const std::string fragment =
            ommlFragment(formulaOf("\\frac{1}{x}+\\text{米}"), OmmlStyle{21});
        pugi::xml_document xml;
        QVERIFY(xml.load_string(fragment.c_str()));
        const auto oMath = xml.child("m:oMath");
        QCOMPARE(QString::fromUtf8(oMath.attribute("xmlns:m").value()),
                 "http://schemas.openxmlformats.org/officeDocument/2006/math");
        int runs = 0;
        // The search goes down the whole tree, so it finds the w:rPr of runs as well as the one
        // inside the fraction's m:ctrlPr.
        for (const auto& found : oMath.select_nodes(".//w:rPr")) {
            const auto rPr = found.node();
            ++runs;
            QCOMPARE(QString::fromUtf8(rPr.child("w:sz").attribute("w:val").value()), "21");
            QCOMPARE(QString::fromUtf8(rPr.child("w:szCs").attribute("w:val").value()), "21");
            // For a run the parent is m:r and its m:rPr is a sibling of this element. For control
            // properties there is no such sibling, `normal` is false, and Cambria Math is
            // expected.
            const bool normal = rPr.parent().child("m:rPr").child("m:nor");
            QCOMPARE(QString::fromUtf8(rPr.child("w:rFonts").attribute("w:ascii").value()),
                     normal ? "" : "Cambria Math");
        }
        // The loop would pass without a single match, so the number of matches is checked as well.
        QCOMPARE(runs, 5); // the fraction's control properties, 1, x, +, 米

        // The default style writes no size at all. Searching for "w:sz" covers w:szCs too, as that
        // name begins with the same letters.
        const std::string unsized = ommlFragment(formulaOf("x"));
        QVERIFY(unsized.find("w:sz") == std::string::npos);
    }

    // Text, formulas and pictures in order, each with the place of its source.
    void segments() {
        // Mixes ASCII and full-width colons and commas, an escaped dollar and a line break, so one
        // text covers every kind of segment and both ways of writing a picture.
        const QString text = QStringLiteral(
            "已知函数 $f(x)=\\dfrac{1}{x-1}+\\sqrt{x}$，则定义域为[图:函数图像,40mm]，价格 \\$5"
            "\n[图：图二， 30.5 MM]");
        const auto document = parseMarkup(text);
        QVERIFY(!document.error());
        QVERIFY(document.hasFormulaOrPicture());
        const auto& s = document.segments;
        QCOMPARE(s.size(), size_t(6));
        QCOMPARE(s[0].kind, SegmentKind::Text);
        QCOMPARE(s[0].text, "已知函数 ");
        QCOMPARE(s[1].kind, SegmentKind::Formula);
        QCOMPARE(s[1].text, "f(x)=\\dfrac{1}{x-1}+\\sqrt{x}");
        // start and length cover the source including the dollars, while the segment's text leaves
        // them out.
        QCOMPARE(text.mid(s[1].start, s[1].length), "$" + s[1].text + "$");
        QVERIFY(s[1].formula.children.size() > 3);
        QCOMPARE(s[2].text, "，则定义域为");
        QCOMPARE(s[3].kind, SegmentKind::Picture);
        QCOMPARE(s[3].pictureName, "函数图像");
        QCOMPARE(s[3].pictureWidthMm, std::optional<double>(40));
        QCOMPARE(text.mid(s[3].start, s[3].length), "[图:函数图像,40mm]");
        // Unescaping makes the text shorter than its source: seven characters here against a
        // length of eight, since \$ became $. Positions must therefore come from start and length,
        // never from adding up text sizes.
        QCOMPARE(s[4].text, "，价格 $5\n");
        QCOMPARE(text.mid(s[4].start, s[4].length), "，价格 \\$5\n");
        // The full-width colon and comma, the spaces around the width and the capital MM are all
        // accepted, and none of them ends up in the name.
        QCOMPARE(s[5].pictureName, "图二");
        QCOMPARE(s[5].pictureWidthMm, std::optional<double>(30.5));
        // Formulas contribute their source without the dollars and pictures contribute nothing, so
        // "定义域为" is followed directly by the comma.
        QCOMPARE(plainTextOf(document),
                 "已知函数 f(x)=\\dfrac{1}{x-1}+\\sqrt{x}，则定义域为，价格 $5\n");

        // A comma whose tail is no width is refused, not taken into the name.
        QVERIFY(parseMarkup("[图:a,b]").error());
        // A backslash before anything but $ is text as typed; so is a lone [图 without colon.
        const auto plain = parseMarkup("C:\\temp [图 1] 100%");
        QCOMPARE(plain.segments.size(), size_t(1));
        QCOMPARE(plain.segments[0].text, "C:\\temp [图 1] 100%");
        QVERIFY(!plain.hasFormulaOrPicture());
        QVERIFY(parseMarkup(QString()).segments.empty());
    }

    // A text with an error is kept whole, as typed, with the place and the reason.
    void errors_data() {
        // Lines and columns count from 1, and a Chinese character is one column.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("reason"); // the start of the reason
        // The error points at the brace that was opened, in column 4, not at the place where the
        // closing one was missed. The rows for \left, \begin, [ and \text follow the same rule.
        QTest::newRow("brace not closed") << "$x^{2$" << 1 << 4 << "缺少 }";
        QTest::newRow("unknown command") << "$a+\\foo$" << 1 << 4 << "未知命令 \\foo";
        QTest::newRow("formula not closed") << "价格 $5" << 1 << 4 << "公式没有结束的 $";
        // An escaped dollar does not close a formula, so the error goes back to the opening dollar
        // in column 1.
        QTest::newRow("escaped closing dollar") << "$5\\$" << 1 << 1 << "公式没有结束的 $";
        QTest::newRow("empty formula") << "a$$b" << 1 << 2 << "空公式 $$";
        QTest::newRow("right without left")
            << "$x \\right)$" << 1 << 4 << "\\right 没有对应的 \\left";
        QTest::newRow("left without right")
            << "$\\left( x$" << 1 << 2 << "\\left 没有对应的 \\right";
        QTest::newRow("bad delimiter")
            << "$\\left x \\right)$" << 1 << 8 << "\\left 后不能用 x 作括号";
        // The column starts again after the line break: three characters and a space, the dollar
        // in 5, \frac in 6 to 10, {1} in 11 to 13, so the missing second argument is reported at
        // the closing dollar in 14.
        QTest::newRow("second line, missing argument")
            << "第一行\n第二行 $\\frac{1}$" << 2 << 14 << "\\frac 缺少参数";
        QTest::newRow("stray brace") << "$x}$" << 1 << 3 << "多余的 }";
        QTest::newRow("empty superscript") << "$x^$" << 1 << 3 << "^ 后缺少上标";
        QTest::newRow("double superscript") << "$x^2^3$" << 1 << 5 << "重复的上标";
        QTest::newRow("double subscript") << "$x_1_2$" << 1 << 5 << "重复的下标";
        QTest::newRow("cell outside a matrix")
            << "$a & b$" << 1 << 4 << "& 只能用在矩阵或 cases 中";
        QTest::newRow("line end outside a matrix") << "$a \\\\ b$" << 1 << 4 << "\\\\ 只能用在";
        QTest::newRow("unknown environment")
            << "$\\begin{foo}x\\end{foo}$" << 1 << 2 << "未知环境 foo";
        QTest::newRow("environment not ended")
            << "$\\begin{cases}x$" << 1 << 2 << "\\begin{cases} 没有对应的 \\end{cases}";
        // A mismatch between two environments is reported at the \end: the 14 characters of
        // \begin{matrix} fill columns 2 to 15, x is 16, \end starts at 17.
        QTest::newRow("environments crossed") << "$\\begin{matrix}x\\end{pmatrix}$" << 1 << 17
                                              << "\\end{pmatrix} 与 \\begin{matrix} 不对应";
        QTest::newRow("end alone") << "$x\\end{cases}$" << 1 << 3 << "\\end 没有对应的 \\begin";
        QTest::newRow("cases of three columns")
            << "$\\begin{cases}a&b&c\\end{cases}$" << 1 << 2 << "cases 每行最多两列";
        QTest::newRow("root degree not closed") << "$\\sqrt[3{x}$" << 1 << 7 << "缺少 ]";
        QTest::newRow("text not closed") << "$\\text{ab$" << 1 << 7 << "缺少 }";
        QTest::newRow("limits after a fraction")
            << "$\\frac{1}{2}\\limits$" << 1 << 13 << "\\limits 只能紧跟在";
        QTest::newRow("sign outside the subset") << "$x # y$" << 1 << 4 << "公式中不能直接用 #";
        QTest::newRow("picture without name") << "见[图:]" << 1 << 2 << "图片名称为空";
        // The error points at the width, just after the comma in column 6, and not at the start of
        // the reference.
        QTest::newRow("picture width without unit")
            << "[图:电路,40]" << 1 << 7 << "图片宽度写法不对";
        QTest::newRow("picture width too large") << "[图:电路,2000mm]" << 1 << 7 << "图片宽度应在";
        QTest::newRow("picture not closed") << "[图:电路\n]" << 1 << 1 << "图片引用缺少 ]";
        // The valid first formula does not survive as a segment of its own; errors() expects one
        // Unparsed segment with the entire text here too.
        QTest::newRow("second formula faulty, first kept")
            << "$x$ 和 $\\frac{1}$" << 1 << 16 << "\\frac 缺少参数";
    }
    void errors() {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, reason);
        const auto document = parseMarkup(text);
        const auto* error = document.error();
        QVERIFY(error);
        // Compares the beginning alone, because some of the expected strings leave out the end of
        // the reason.
        QVERIFY2(error->reason.startsWith(reason), qPrintable(error->reason));
        QCOMPARE(error->line, line);
        QCOMPARE(error->column, column);
        QCOMPARE(document.segments.size(), size_t(1));
        QCOMPARE(document.segments[0].kind, SegmentKind::Unparsed);
        QCOMPARE(document.segments[0].text, text);
        QCOMPARE(document.segments[0].length, text.size());
        QCOMPARE(plainTextOf(document), text);
        QVERIFY(!document.hasFormulaOrPicture());
    }

    // Hostile texts end in a clear error (or parse) quickly, without exhausting the stack.
    void hostile_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason"); // empty: parses
        const auto times = [](const QString& piece, int n) { return piece.repeated(n); };
        const QString tooDeep = QStringLiteral("公式嵌套太深");
        // These sizes separate two limits. 3000 pairs of braces make 6001 characters and are
        // refused for length; the 1500 pairs of the next row make 3001, pass the length check and
        // are refused for depth.
        QTest::newRow("nested groups")
            << "$" + times("{", 3000) + "x" + times("}", 3000) + "$" << QStringLiteral("公式太长");
        QTest::newRow("nested groups within the length")
            << "$" + times("{", 1500) + "x" + times("}", 1500) + "$" << tooDeep;
        QTest::newRow("fractions without braces") << "$" + times("\\frac", 700) + "$" << tooDeep;
        QTest::newRow("roots without braces") << "$" + times("\\sqrt", 700) + "x$" << tooDeep;
        // Exactly 4000 characters, 3000 for the openings and 1000 for the braces, so it is still
        // short enough to be refused for depth.
        QTest::newRow("scripts") << "$" + times("x^{", 1000) + times("}", 1000) + "$" << tooDeep;
        // Without a plus between them each sum is the body of the one before, so they nest. In the
        // last row the plus ends each body and 500 sums parse side by side.
        QTest::newRow("sums nesting their bodies") << "$" + times("\\sum ", 700) + "x$" << tooDeep;
        QTest::newRow("left delimiters") << "$" + times("\\left(", 600) + "$" << tooDeep;
        QTest::newRow("matrices") << "$" + times("\\begin{matrix}", 200) + "$" << tooDeep;
        QTest::newRow("too long") << "$" + times("x+", 2001) + "$" << QStringLiteral("公式太长");
        // With the "too long" row this fixes the border: 4000 characters parse, 4002 do not. The
        // formula also ends in a plus with nothing after it, which is accepted.
        QTest::newRow("longest flat formula") << "$" + times("x+", 2000) + "$" << QString();
        // The length limit holds for one formula, not for the text, so thousands of short formulas
        // pass.
        QTest::newRow("many formulas") << times("$\\frac{a}{b}$ 与 ", 5000) << QString();
        // An odd number of dollars: 25000 formulas are closed and the last stays open. The error
        // shows only at the very end, so time spent on searching again for each formula would add
        // up.
        QTest::newRow("many formulas, the last not closed")
            << times("$x", 50001) << QStringLiteral("公式没有结束的 $");
        QTest::newRow("sums side by side") << "$" + times("\\sum x+", 500) + "$" << QString();
    }
    void hostile() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QElapsedTimer timer;
        timer.start();
        const auto document = parseMarkup(text);
        const auto* error = document.error();
        if (reason.isEmpty()) {
            // `error` is null when the text parses, so the message must not read it in that case.
            QVERIFY2(!error, error ? qPrintable(error->reason) : "");
            // What parses is also written as Office Math, so the time limit below covers the
            // writer as well as the parser.
            for (const auto& segment : document.segments)
                if (segment.kind == SegmentKind::Formula)
                    QVERIFY(!ommlFragment(segment.formula).empty());
        } else {
            QVERIFY(error);
            QVERIFY2(error->reason.startsWith(reason), qPrintable(error->reason));
        }
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    }
};

// Starts a QCoreApplication without a GUI, so tests added here must not use fonts or painting.
QTEST_GUILESS_MAIN(TestMarkup)
#include "tst_markup.moc"
