/*
 * Feeds OMML to latexOfOmml and checks the LaTeX or the error message that comes back. Small
 * builders nest strings into equations, convert wraps one in a root element, parses it and calls
 * the reader, and two tables of rows drive this: one of equations that convert, one of input that
 * must be refused. Two further tests read whole document parts, where latexOfDocument collects the
 * equations in reading order. The one that runs LibreOffice needs soffice, without which it is
 * skipped, and the built documents under JUANZI_PROGRAM_DIR.
 */
#include "markup/ommlreader.h"
#include "ooxml/docxpackage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <pugixml.hpp>

using namespace juanzi;

namespace {

// OMML as Word writes it: every run and control carries the run properties of the
// document (Cambria Math, italic), structures carry their m:ctrlPr.
const QString kNoise =
    QStringLiteral("<w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/><w:i/>"
                   "<w:sz w:val=\"21\"/></w:rPr>");
// Built from kNoise when the program starts, so it has to stay below kNoise: constants of one file
// are initialised in the order they are written.
const QString kCtrl = "<m:ctrlPr>" + kNoise + "</m:ctrlPr>";

// Escaping lets the rows give raw characters: r("x,&x>0") puts x,&amp;x&gt;0 into the XML, and the
// reader sees the ampersand again after parsing.
QString r(const QString& text) {
    return "<m:r>" + kNoise + "<m:t>" + text.toHtmlEscaped() + "</m:t></m:r>";
}
// An upright run (m:sty p), as Word writes function names and chemistry.
QString rp(const QString& text) {
    // m:rPr stands ahead of w:rPr, the order OMML gives the parts of a run. The m:sty value is
    // what sets this run apart from r().
    return "<m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr>" + kNoise + "<m:t>" + text.toHtmlEscaped() +
           "</m:t></m:r>";
}
// A plain-text run (m:nor), as Word writes text typed inside an equation.
QString rn(const QString& text) {
    // xml:space declares blanks to be content. The "plain text" row depends on one: its text ends
    // in a blank that must come back inside \text{}.
    return "<m:r><m:rPr><m:nor/></m:rPr>" + kNoise + "<m:t xml:space=\"preserve\">" +
           text.toHtmlEscaped() + "</m:t></m:r>";
}
// The content goes in unescaped because it is markup already; plain text has to pass through r, rp
// or rn first.
QString el(const QString& name, const QString& content) {
    return "<m:" + name + ">" + content + "</m:" + name + ">";
}
// Wraps content as m:e, the argument that most structures below hold as their base or body.
QString e(const QString& content) {
    return el("e", content);
}
// A structure with its properties (`props`, to which m:ctrlPr is added) and arguments.
QString st(const QString& name, const QString& props, const QString& args) {
    // The property element is named after the structure, and m:ctrlPr closes it: st("rad",
    // val("degHide", "1"), ...) opens with m:rad, m:radPr, m:degHide, m:ctrlPr. Even with empty
    // props the property element is there, so the reader meets it in each structure built here.
    return "<m:" + name + "><m:" + name + "Pr>" + props + kCtrl + "</m:" + name + "Pr>" + args +
           "</m:" + name + ">";
}
// An empty value still writes the attribute. delim rows use this for an endChr that is present but
// empty, which means no closing bracket, unlike a missing endChr, which means the default one.
QString val(const QString& name, const QString& value) {
    return "<m:" + name + " m:val=\"" + value.toHtmlEscaped() + "\"/>";
}
// The base comes first, then the script. Both are markup, so calls nest: sup(delim(...), r("2"))
// squares a parenthesis.
QString sup(const QString& base, const QString& script) {
    return st("sSup", {}, e(base) + el("sup", script));
}
QString sub(const QString& base, const QString& script) {
    return st("sSub", {}, e(base) + el("sub", script));
}
// Without a type no m:type element is written, which stands for the usual fraction with a bar.
QString frac(const QString& num, const QString& den, const QString& type = {}) {
    return st("f", type.isEmpty() ? QString() : val("type", type), el("num", num) + el("den", den));
}
// The caller wraps the content in e() itself, since one pair of delimiters may hold several
// arguments: e(r("a")) + e(r("b")) becomes (a|b) or (a,b).
QString delim(const QString& props, const QString& content) {
    return st("d", props, content);
}
// The name is markup too, so it can carry a script or a limit, as in func(sup(rp("sin"), r("2")),
// r("α")).
QString func(const QString& name, const QString& arg) {
    return st("func", {}, el("fName", name) + e(arg));
}
// m:count is 2 for each matrix built here, while the rows in the tables have one to three cells.
// The expected LaTeX follows the cells.
QString matrix(const QList<QStringList>& rows) {
    QString xml =
        "<m:m><m:mPr><m:mcs><m:mc><m:mcPr><m:count m:val=\"2\"/><m:mcJc m:val=\"center\"/>"
        "</m:mcPr></m:mc></m:mcs>" +
        kCtrl + "</m:mPr>";
    for (const QStringList& row : rows) {
        xml += "<m:mr>";
        for (const QString& cell : row)
            xml += e(cell);
        xml += "</m:mr>";
    }
    return xml + "</m:m>";
}
// Each row is one m:e without cells. Columns come from ampersands in the text of the row, such as
// r("x,&x>0").
QString eqArr(const QStringList& rows) {
    QString xml = "<m:eqArr><m:eqArrPr>" + kCtrl + "</m:eqArrPr>";
    for (const QString& row : rows)
        xml += e(row);
    return xml + "</m:eqArr>";
}

// The leading blank parts the first attribute from the element name that convert writes directly
// before it.
const char* const kNamespaces =
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Both strings are pasted into the XML as they are. Pass another element to test a different root,
// as the m:oMathPara and w:p tests do.
Result<QString> convert(const QString& fragment, const QString& element = "m:oMath") {
    const QString xml = '<' + element + kNamespaces + '>' + fragment + "</" + element + '>';
    pugi::xml_document doc;
    const QByteArray bytes = xml.toUtf8();
    // XML that does not parse is a mistake in the row rather than a result of the reader, so it
    // stops the program instead of counting as a refusal.
    if (!doc.load_buffer(bytes.constData(), bytes.size()))
        qFatal("the fragment is not well-formed XML: %s", bytes.constData());
    // The result is built before doc goes out of scope; the node handed over would not outlive it.
    return latexOfOmml(doc.first_child());
}

// The equations of a document's main part, each m:oMathPara whole and each m:oMath outside
// one, in reading order.
std::vector<pugi::xml_node> equations(const pugi::xml_document& doc) {
    // Matching by local name makes the prefix irrelevant. The ancestor condition keeps an m:oMath
    // inside an m:oMathPara from being taken twice: a paragraph with two equations gives one
    // entry, the m:oMathPara.
    pugi::xpath_node_set nodes =
        doc.select_nodes("//*[local-name()='oMathPara'] | "
                         "//*[local-name()='oMath'][not(ancestor::*[local-name()='oMathPara'])]");
    // A node set from XPath is not guaranteed to be in document order, and the tests compare
    // equations by position.
    nodes.sort();
    std::vector<pugi::xml_node> found;
    for (const pugi::xpath_node& n : nodes)
        found.push_back(n.node());
    return found;
}

// A failed equation keeps its place in the list as a FAILED entry, so the comparison shows which
// one it was and the later ones stay aligned. A part that cannot be parsed yields a single entry
// saying so.
QStringList latexOfDocument(const std::string& documentXml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(documentXml.data(), documentXml.size()))
        return {QStringLiteral("<the document part is not XML>")};
    QStringList out;
    for (const pugi::xml_node& math : equations(doc)) {
        const Result<QString> latex = latexOfOmml(math);
        out << (latex ? *latex : "FAILED: " + latex.message());
    }
    return out;
}

// Empty when soffice is not on the search path; the test asks this first to decide whether to
// skip.
QString officeProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// `files` converted by LibreOffice to `format` in `outDir`, with a profile of its own; the
// paths of the converted files.
QStringList convertWithOffice(const QStringList& files, const QString& format,
                              const QString& outDir) {
    // With a profile of its own the run does not hand its work to a LibreOffice that is already
    // open under the user's profile. The directory is deleted on return, so the process is waited
    // for first.
    QTemporaryDir profile;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(officeProgram(),
            QStringList{"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                        "--headless", "--convert-to", format, "--outdir", outDir} +
                files);
    // Waits up to three minutes. The paths returned below are derived from the input names, not
    // from what was written: a.docx converted to doc gives outDir/a.doc. The callers therefore
    // check that the final files exist before reading them.
    p.waitForFinished(180000);
    QStringList converted;
    for (const QString& file : files)
        converted << outDir + '/' + QFileInfo(file).completeBaseName() + '.' + format;
    return converted;
}

// One demo document under its two names, with the equations expected from its source and those
// expected after the trip through LibreOffice.
struct DemoDocument {
    QString source;   // under resources/docx/demo
    QString document; // in the build's doc/
    QStringList latex;
    // LibreOffice keeps the structure but writes names of several letters, and what its
    // formula language read as one name ("=n"), as plain text: upright in the document.
    QStringList latexAfterOffice;
};

// The demo question documents the build puts in doc/, and their equations.
const QList<DemoDocument>& demoDocuments() {
    // Built on the first call and shared afterwards. The order matters, because the LibreOffice
    // test matches converted files to entries by index. In the tree document n_0=n_2+1 returns as
    // n_0{=\mathrm{n}}_2+1: "=n" has become one upright name and carries the subscript 2, so it
    // needs braces as a base.
    static const QList<DemoDocument> list{
        {"array",
         QStringLiteral("数组地址计算"),
         {"LOC(a_{ij})=LOC(a_{00})+(i\\times n+j)\\times L"},
         {"\\mathrm{LOC}(a_{\\mathrm{ij}})=\\mathrm{LOC}(a_{00})+(i\\times\\mathrm{n}+\\mathrm{j})"
          "\\times "
          "L"}},
        {"list", QStringLiteral("单链表逆置"), {"S(n)=O(1)"}, {"S(n)=\\mathrm{O}(1)"}},
        {"tree",
         QStringLiteral("二叉树结点数"),
         {"n_0=n_2+1", "n=n_0+n_1+n_2"},
         {"n_0{=\\mathrm{n}}_2+1", "{\\mathrm{n}=\\mathrm{n}}_0{+\\mathrm{n}}_1{+\\mathrm{n}}_2"}}};
    return list;
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// added there.
class TestOmmlReader : public QObject {
    Q_OBJECT

private slots:
    // Each row is an equation's content without its root and the exact LaTeX expected, blanks
    // included.
    void convertsWordEquations_data() {
        QTest::addColumn<QString>("omml");
        QTest::addColumn<QString>("latex");
        const QString cjk = QStringLiteral("点燃");

        // Runs and characters.
        QTest::newRow("runs") << r("x") + r("+1=2") << "x+1=2";
        // A command is followed by a blank where a letter comes next, as in \times b, since the
        // letter would otherwise run into the name. Before another command or a sign there is
        // none: αβ+ gives \alpha\beta+.
        QTest::newRow("operators") << r("a×b÷c±d∓e·f") << "a\\times b\\div c\\pm d\\mp e\\cdot f";
        QTest::newRow("relations")
            << r("a≤b≥c≠d≈e≡f∼g∝h") << "a\\le b\\ge c\\ne d\\approx e\\equiv f\\sim g\\propto h";
        // The blanks typed after the commas are dropped, as LaTeX sets its own spacing in a
        // formula.
        QTest::newRow("sets")
            << r("x∈A∪B, y∉A∩B, A⊂B⊆C, ∅")
            << "x\\in A\\cup B,y\\notin A\\cap B,A\\subset B\\subseteq C,\\emptyset";
        QTest::newRow("logic") << r("∀x∃y¬p∧q∨r⇒s⇔t→u")
                               << "\\forall x\\exists y\\neg p\\wedge q\\vee r\\Rightarrow "
                                  "s\\Leftrightarrow t\\to u";
        // A degree sign in running text becomes \degree; set as a superscript it becomes ^{\circ},
        // as the "degree as a script" row shows.
        QTest::newRow("geometry") << r("∠A=30°, AB∥CD, AB⊥EF, △ABC, ⊙O, ∞")
                                  << "\\angle A=30\\degree,AB\\parallel CD,AB\\perp "
                                     "EF,\\triangle ABC,\\odot O,\\infty";
        QTest::newRow("greek") << r("2πr+αβ+ΔΩ") << "2\\pi r+\\alpha\\beta+\\Delta\\Omega";
        // The plain letters ε and φ map to the var commands, and the variant characters ϵ and ϕ to
        // \epsilon and \phi.
        QTest::newRow("greek variants") << r("εϵφϕ") << "\\varepsilon\\epsilon\\varphi\\phi";
        // The typographic minus turns into a hyphen, and braces are escaped because bare ones
        // would group.
        QTest::newRow("minus sign and braces") << r("{1,−2}") << "\\{1,-2\\}";
        // Wide and thin spaces have commands and survive as \quad and \, while an ordinary blank
        // and a tab vanish.
        QTest::newRow("spaces") << r("a\u2003b\u2009c d\te") << "a\\quad b\\,cde";
        QTest::newRow("upright greek") << rp("π") << "\\pi";
        // No m:func and no upright style here: the name is recognised from the letters of the run
        // alone.
        QTest::newRow("operator name as italic run (LibreOffice)")
            << r("sin") + r("x") << "\\sin x";

        // Fractions.
        QTest::newRow("fraction") << frac(r("1"), r("x−1")) << "\\frac{1}{x-1}";
        QTest::newRow("fraction of fractions")
            << frac(frac(r("a"), r("b")), r("2")) << "\\frac{\\frac{a}{b}}{2}";
        // The slash form has no arguments to hold a long numerator together, so a+b gets braces;
        // the single characters of the skewed fraction need none.
        QTest::newRow("linear fraction") << frac(r("a+b"), r("c"), "lin") << "{a+b}/c";
        QTest::newRow("skewed fraction") << frac(r("1"), r("2"), "skw") << "1/2";
        // A fraction without a bar is read as two stacked rows, which the parentheses around it
        // turn into a pmatrix.
        QTest::newRow("binomial") << delim({}, e(frac(r("n"), r("k"), "noBar")))
                                  << "\\begin{pmatrix}n\\\\k\\end{pmatrix}";
        // An empty base is written as {} so that the script has something of its own to sit on.
        // Without it the 2 would attach to the fraction before it.
        QTest::newRow("empty arguments (Word's placeholders)")
            << frac({}, {}) + sup({}, r("2")) << "\\frac{}{}{}^2";

        // Scripts.
        QTest::newRow("square") << sup(r("x"), r("2")) << "x^2";
        // A script longer than one character gets braces, x^{10}, while a single character goes
        // bare, x^2.
        QTest::newRow("long script")
            << sup(r("x"), r("10")) + sup(r("e"), r("−x")) << "x^{10}e^{-x}";
        QTest::newRow("subscript") << sub(r("a"), r("ij")) << "a_{ij}";
        QTest::newRow("sub and sup")
            << st("sSubSup", {}, e(r("x")) + el("sub", r("1")) + el("sup", r("2"))) << "x_1^2";
        // Braces keep the whole base together; x+1^2 would raise only the 1. A number, a single
        // command or a parenthesised expression goes without them in the rows below.
        QTest::newRow("script of a group") << sup(r("x+1"), r("2")) << "{x+1}^2";
        QTest::newRow("script of a number") << sup(r("10"), r("3")) << "10^3";
        QTest::newRow("script of a command") << sup(r("π"), r("2")) << "\\pi^2";
        // A single command as a script is braced too, although as a base, in the row above, it is
        // not.
        QTest::newRow("script holding a command") << sub(r("x"), r("α")) << "x_{\\alpha}";
        QTest::newRow("script of parentheses") << sup(delim({}, e(r("x+1"))), r("2")) << "(x+1)^2";
        // A prime in the superscript becomes an apostrophe directly after the base instead of a ^
        // group.
        QTest::newRow("prime") << sup(r("f"), r("′")) + delim({}, e(r("x"))) << "f'(x)";
        QTest::newRow("degree as a script") << r("30") + sup({}, r("°")) << "30{}^{\\circ}";
        // LaTeX has no scripts in front of a base, so they hang on an empty group placed before
        // it, subscript first.
        QTest::newRow("pre-scripts")
            << st("sPre", {}, el("sub", r("6")) + el("sup", r("14")) + e(rp("C")))
            << "{}_6^{14}\\mathrm{C}";

        // Roots.
        QTest::newRow("square root")
            << st("rad", val("degHide", "1"), "<m:deg/>" + e(r("x"))) << "\\sqrt{x}";
        // An empty degree counts as none even when degHide is not set, so no empty [] is written.
        QTest::newRow("root with empty degree")
            << st("rad", {}, "<m:deg/>" + e(r("x+1"))) << "\\sqrt{x+1}";
        // The degree is [n] itself. Braces shield its closing bracket, which would otherwise end
        // the optional argument of \sqrt early.
        QTest::newRow("degree with a bracket")
            << st("rad", {},
                  el("deg", delim(val("begChr", "[") + val("endChr", "]"), e(r("n")))) + e(r("x")))
            << "\\sqrt[{[n]}]{x}";
        QTest::newRow("cube root")
            << st("rad", {}, el("deg", r("3")) + e(r("x"))) << "\\sqrt[3]{x}";

        // Large operators.
        QTest::newRow("sum") << st("nary", val("chr", "∑") + val("limLoc", "undOvr"),
                                   el("sub", r("i=1")) + el("sup", r("n")) + e(sup(r("i"), r("2"))))
                             << "\\sum_{i=1}^n i^2";
        // A missing chr means the integral sign, the default of m:nary.
        QTest::newRow("integral without chr")
            << st("nary", {},
                  el("sub", r("0")) + el("sup", r("1")) + e(sup(r("x"), r("2")) + r("dx")))
            << "\\int_0^1 x^2dx";
        // Both spellings of true, "1" and "on", hide a limit.
        QTest::newRow("contour integral, limits hidden")
            << st("nary", val("chr", "∮") + val("subHide", "1") + val("supHide", "on"),
                  "<m:sub/><m:sup/>" + e(r("F")))
            << "\\oint F";
        // Here the upper limit is not marked as hidden, just empty, and still no ^ is written.
        QTest::newRow("product") << st("nary", val("chr", "∏"),
                                       el("sub", r("k")) + "<m:sup/>" + e(r("a")))
                                 << "\\prod_k a";

        // Functions and limits.
        QTest::newRow("sine") << func(rp("sin"), r("x")) << "\\sin x";
        QTest::newRow("sine of a number") << func(rp("sin"), r("30°")) << "\\sin 30\\degree";
        // The script belongs to the name, not to the argument, so it lands directly after \sin. No
        // blank follows, because \alpha begins with a backslash.
        QTest::newRow("squared sine") << func(sup(rp("sin"), r("2")), r("α")) << "\\sin^2\\alpha";
        QTest::newRow("logarithm base 2") << func(sub(rp("log"), r("2")), r("8")) << "\\log_2 8";
        QTest::newRow("natural logarithm") << func(rp("ln"), delim({}, e(r("x+1")))) << "\\ln(x+1)";
        // A name without a command of its own falls back to \mathrm, with a blank before the
        // argument.
        QTest::newRow("function name outside the list")
            << func(rp("sgn"), r("x")) << "\\mathrm{sgn} x";
        // Text below lim or max becomes a subscript. Below an ordinary letter the same m:limLow is
        // refused, see "text under a letter".
        QTest::newRow("limit") << func(st("limLow", {}, e(rp("lim")) + el("lim", r("x→0"))),
                                       frac(func(rp("sin"), r("x")), r("x")))
                               << "\\lim_{x\\to 0}\\frac{\\sin x}{x}";
        QTest::newRow("maximum") << func(st("limLow", {}, e(rp("max")) + el("lim", r("x∈A"))),
                                         r("f"))
                                 << "\\max_{x\\in A} f";

        // Accents, bars and arrows.
        QTest::newRow("vector") << st("acc", val("chr", "\u20D7"), e(r("a"))) << "\\vec{a}";
        // A missing chr means the hat, the default of m:acc.
        QTest::newRow("hat without chr") << st("acc", {}, e(r("x"))) << "\\hat{x}";
        // The overline accent gives \bar, while the m:bar structure at the top gives \overline.
        QTest::newRow("bar accent") << st("acc", val("chr", "\u0305"), e(r("x"))) << "\\bar{x}";
        QTest::newRow("dot") << st("acc", val("chr", "\u0307"), e(r("x"))) << "\\dot{x}";
        QTest::newRow("overline") << st("bar", val("pos", "top"), e(r("AB"))) << "\\overline{AB}";
        // With pos top the arrow lies over the letters. In the next row pos is missing, so the
        // arrow lies below its content and the content becomes the label of an \xrightarrow.
        QTest::newRow("arrow over")
            << st("groupChr", val("chr", "→") + val("pos", "top") + val("vertJc", "bot"),
                  e(r("AB")))
            << "\\overrightarrow{AB}";
        QTest::newRow("arrow under text")
            << st("groupChr", val("chr", "→") + val("vertJc", "bot"), e(rn(cjk)))
            << "\\xrightarrow{\\text{点燃}}";
        QTest::newRow("arrow with text over it")
            << st("limUpp", {}, e(r("→")) + el("lim", rn(QStringLiteral("高温"))))
            << "\\xrightarrow{\\text{高温}}";
        // The arrow may be a plain character or an m:groupChr with an empty argument; both serve
        // as the base of a label.
        QTest::newRow("arrow of m:groupChr with text over it")
            << st("limUpp", {},
                  e(st("groupChr", val("chr", "→"), "<m:e/>")) +
                      el("lim", rn(QStringLiteral("高温"))))
            << "\\xrightarrow{\\text{高温}}";
        // The structures nest, the lower text outside and the upper inside, yet they make one
        // command: the lower text is the optional argument and the upper the braced one.
        QTest::newRow("arrow with text over and under it")
            << st("limLow", {},
                  e(st("limUpp", {}, e(r("→")) + el("lim", rn(QStringLiteral("高温"))))) +
                      el("lim", rn(QStringLiteral("催化剂"))))
            << "\\xrightarrow[\\text{催化剂}]{\\text{高温}}";

        // Delimiters.
        QTest::newRow("parentheses by default") << delim({}, e(r("x+1"))) << "(x+1)";
        // \left and \right appear where the content is tall, such as a fraction. Around x+1 in the
        // row above plain parentheses do.
        QTest::newRow("growing parentheses")
            << delim({}, e(frac(r("1"), r("2")))) << "\\left(\\frac{1}{2}\\right)";
        QTest::newRow("absolute value")
            << delim(val("begChr", "|") + val("endChr", "|"), e(r("x"))) << "|x|";
        QTest::newRow("braces") << delim(val("begChr", "{") + val("endChr", "}"), e(r("1,2")))
                                << "\\{1,2\\}";
        QTest::newRow("interval") << delim(val("begChr", "[") + val("endChr", ")"), e(r("0,1")))
                                  << "[0,1)";
        QTest::newRow("separator") << delim(val("sepChr", ","), e(r("a")) + e(r("b"))) << "(a,b)";
        // Without sepChr the arguments are parted by a vertical bar, the default of m:d.
        QTest::newRow("default separator") << delim({}, e(r("a")) + e(r("b"))) << "(a|b)";
        // \left needs a partner, so the empty side is written as \right. with a dot.
        QTest::newRow("one side empty")
            << delim(val("begChr", "{") + val("endChr", ""), e(r("x"))) << "\\left\\{x\\right.";
        QTest::newRow("angle brackets")
            << delim(val("begChr", "⟨") + val("endChr", "⟩"), e(r("a,b")))
            << "\\langle a,b\\rangle";

        // Matrices and cases.
        QTest::newRow("matrix") << matrix({{r("1"), r("2")}, {r("3"), r("4")}})
                                << "\\begin{matrix}1&2\\\\3&4\\end{matrix}";
        // A matrix that fills its delimiters merges with them into one environment: parentheses
        // give pmatrix, bars vmatrix, square brackets bmatrix.
        QTest::newRow("pmatrix") << delim({}, e(matrix({{r("a"), r("b")}, {r("c"), r("d")}})))
                                 << "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}";
        QTest::newRow("vmatrix") << delim(val("begChr", "|") + val("endChr", "|"),
                                          e(matrix({{r("a"), r("b")}, {r("c"), r("d")}})))
                                 << "\\begin{vmatrix}a&b\\\\c&d\\end{vmatrix}";
        QTest::newRow("bmatrix") << delim(val("begChr", "[") + val("endChr", "]"),
                                          e(matrix({{r("1")}, {r("0")}})))
                                 << "\\begin{bmatrix}1\\\\0\\end{bmatrix}";
        // An opening brace with nothing on the right around stacked equations is what the markup
        // calls cases.
        QTest::newRow("cases") << delim(val("begChr", "{") + val("endChr", ""),
                                        e(eqArr({r("x+y=1"), r("x−y=2")})))
                               << "\\begin{cases}x+y=1\\\\x-y=2\\end{cases}";
        // In a stack an ampersand in the text separates columns. Outside one it is refused, see
        // "ampersand outside a stack".
        QTest::newRow("cases with conditions")
            << delim(val("begChr", "{") + val("endChr", ""), e(eqArr({r("x,&x>0"), r("−x,&x≤0")})))
            << "\\begin{cases}x,&x>0\\\\-x,&x\\le 0\\end{cases}";
        QTest::newRow("matrix of cases")
            << delim(val("begChr", "{") + val("endChr", ""),
                     e(matrix({{r("1"), r("x>0")}, {r("0"), r("x≤0")}})))
            << "\\begin{cases}1&x>0\\\\0&x\\le 0\\end{cases}";
        // cases takes the matrix of two columns above, but three columns stay a matrix between
        // \left\{ and \right.
        QTest::newRow("wide matrix in a brace")
            << delim(val("begChr", "{") + val("endChr", ""), e(matrix({{r("a"), r("b"), r("c")}})))
            << "\\left\\{\\begin{matrix}a&b&c\\end{matrix}\\right.";
        QTest::newRow("equations without brace")
            << eqArr({r("a=1"), r("b=2")}) << "\\begin{matrix}a=1\\\\b=2\\end{matrix}";
        // A closing brace rules out cases, so both braces stay and grow around the matrix.
        QTest::newRow("matrix in growing braces")
            << delim(val("begChr", "{") + val("endChr", "}"), e(matrix({{r("a")}})))
            << "\\left\\{\\begin{matrix}a\\end{matrix}\\right\\}";

        // Boxes and phantoms keep their content only.
        QTest::newRow("box") << st("box", val("opEmu", "1"), e(r("=="))) << "==";
        QTest::newRow("border box") << st("borderBox", {}, e(r("x=1"))) << "x=1";
        QTest::newRow("phantom shown") << st("phant", {}, e(r("x"))) << "x";
        // A phantom with show set to 0 prints nothing, so its xx is left out altogether.
        QTest::newRow("phantom hidden")
            << r("a") + st("phant", val("show", "0"), e(r("xx"))) + r("b") << "ab";

        // Upright letters and text.
        QTest::newRow("water") << sub(rp("H"), r("2")) + rp("O") << "\\mathrm{H_2O}";
        // Neighbouring upright pieces join, so H_2 and O become one \mathrm{H_2O}. Italic runs end
        // a group, which leaves the 2 and the + outside.
        QTest::newRow("reaction")
            << r("2") + sub(rp("H"), r("2")) + r("+") + sub(rp("O"), r("2")) +
                   st("limUpp", {}, e(r("→")) + el("lim", rn(cjk))) + r("2") +
                   sub(rp("H"), r("2")) + rp("O")
            << "2\\mathrm{H_2}+\\mathrm{O_2}\\xrightarrow{\\text{点燃}}2\\mathrm{H_2O}";
        // The scripts are italic runs, but their base is upright, so they go inside the group with
        // it.
        QTest::newRow("ion") << st("sSubSup", {},
                                   e(rp("SO")) + el("sub", r("4")) + el("sup", r("2−")))
                             << "\\mathrm{SO_4^{2-}}";
        // An empty structure between two upright pieces must not split the group.
        QTest::newRow("water with an empty box inside")
            << sub(rp("H"), r("2")) + st("box", {}, "<m:e/>") + rp("O") << "\\mathrm{H_2O}";
        QTest::newRow("upright differential") << r("x") + rp("d") + r("x") << "x\\mathrm{d}x";
        QTest::newRow("plain text") << rn(QStringLiteral("速度 ")) + r("v=3") << "\\text{速度 }v=3";
        // Chinese characters cannot stand bare in a formula, so each stretch is wrapped in
        // \text{}, and the operators between them remain mathematics.
        QTest::newRow("Chinese in a math run")
            << r(QStringLiteral("面积S=长×宽")) << "\\text{面积}S=\\text{长}\\times\\text{宽}";
        // Full-width letters' companions, the brackets, signs and comma, turn into their ASCII
        // forms in mathematics, and the full-width blank into \quad. Plain text, in the next row,
        // keeps them as typed.
        QTest::newRow("full-width forms")
            << r(QStringLiteral("f（x）＝1，　x＞0")) << "f(x)=1,\\quad x>0";
        QTest::newRow("full-width forms in text")
            << rn(QStringLiteral("（单位）")) << "\\text{（单位）}";
        // Plain text made of Latin letters becomes \mathrm rather than \text, and the slash
        // between them stands outside.
        QTest::newRow("plain Latin text") << rn("m/s") << "\\mathrm{m}/\\mathrm{s}";
        QTest::newRow("plain text of names (LibreOffice)")
            << r("a") + rn("=LOC") + r("(") + rn("n+j") + r(")")
            << "a=\\mathrm{LOC}(\\mathrm{n}+\\mathrm{j})";

        // What Word and LibreOffice put around the content.
        QTest::newRow("bookmarks, proofing, changes")
            << "<w:bookmarkStart w:id=\"0\" w:name=\"a\"/>" + r("x") +
                   "<w:proofErr w:type=\"spellStart\"/>" + "<w:ins w:id=\"1\" w:author=\"t\">" +
                   r("+1") + "</w:ins>" + "<w:del w:id=\"2\" w:author=\"t\">" + r("+2") +
                   "</w:del><w:bookmarkEnd w:id=\"0\"/>"
            << "x+1";
        // An ordinary document run inside the equation is read as text.
        QTest::newRow("a document run inside") << r("x=") + "<w:r><w:t>个</w:t></w:r>"
                                               << "x=\\text{个}";
        QTest::newRow("argument properties")
            << "<m:argPr><m:argSz m:val=\"-1\"/></m:argPr>" + r("y") << "y";
        // An equation without content is no error; it converts to an empty string.
        QTest::newRow("empty equation") << QString() << "";
    }

    // Success is checked before *got is read, so a refusal is reported with the reader's own
    // message.
    void convertsWordEquations() {
        QFETCH(QString, omml);
        QFETCH(QString, latex);
        const Result<QString> got = convert(omml);
        QVERIFY2(got, qPrintable(got.message()));
        QCOMPARE(*got, latex);
    }

    // Several equations of one paragraph stand side by side.
    void convertsEquationParagraphs() {
        // The root is the paragraph element here. Its properties yield no output, and \quad parts
        // the two equations.
        const Result<QString> got =
            convert("<m:oMathParaPr><m:jc m:val=\"center\"/></m:oMathParaPr><m:oMath>" + r("x=1") +
                        "</m:oMath><m:oMath>" + r("y=2") + "</m:oMath>",
                    "m:oMathPara");
        QVERIFY2(got, qPrintable(got.message()));
        QCOMPARE(*got, QStringLiteral("x=1\\quad y=2"));
    }

    // The second column is a piece of the message rather than the whole, so a row may give just
    // the character that matters.
    void refusesWhatTheMarkupCannotSay_data() {
        QTest::addColumn<QString>("omml");
        QTest::addColumn<QString>("message");
        // A missing chr means the brace below, the default of m:groupChr, and the message names
        // that character.
        QTest::newRow("underbrace")
            << st("groupChr", {}, e(r("a+b"))) << "公式里有本程序不支持的结构 m:groupChr（⏟）";
        QTest::newRow("tilde") << st("acc", val("chr", "\u0303"), e(r("a")))
                               << "公式里有本程序不支持的结构 m:acc（\u0303）";
        // A missing pos means the bar is at the bottom, which makes this an underline.
        QTest::newRow("underline")
            << st("bar", {}, e(r("a"))) << "公式里有本程序不支持的结构 m:bar（下划线）";
        QTest::newRow("double integral")
            << st("nary", val("chr", "∬"), "<m:sub/><m:sup/>" + e(r("f")))
            << "公式里有本程序不支持的结构 m:nary（∬）";
        QTest::newRow("text under a letter") << st("limLow", {}, e(r("x")) + el("lim", r("n")))
                                             << "公式里有本程序不支持的结构 m:limLow（下方的文字）";
        QTest::newRow("text over a letter") << st("limUpp", {}, e(r("=")) + el("lim", r("n")))
                                            << "公式里有本程序不支持的结构 m:limUpp（上方的文字）";
        QTest::newRow("unknown delimiter")
            << delim(val("begChr", "⟦") + val("endChr", "⟧"), e(r("a")))
            << "公式里有本程序不支持的结构 m:d（⟦）";
        QTest::newRow("unknown element") << "<m:foo/>"
                                         << "公式里有本程序不支持的结构 m:foo";
        QTest::newRow("alternate content")
            << "<mc:AlternateContent "
               "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"/>"
            << "公式里有本程序不支持的结构 mc:AlternateContent";
        // Unsupported characters are reported with their code point, which identifies them even
        // where the font lacks a glyph.
        QTest::newRow("symbol") << r("a⊕b") << "公式里有本程序不支持的字符“⊕”（U+2295）";
        QTest::newRow("dollar") << r("5$") << "公式里有本程序不支持的字符“$”（U+0024）";
        QTest::newRow("ampersand outside a stack")
            << r("a&b") << "公式里有本程序不支持的字符“&”（U+0026）";
        // Even in text a brace is refused, since it would upset the grouping of \text{}.
        QTest::newRow("brace in text")
            << rn(QStringLiteral("集合{")) << "公式里有本程序不支持的字符“{”（U+007B）";
        QTest::newRow("deep inside")
            << frac(r("1"), st("rad", {}, "<m:deg/>" + e(r("x⊗y")))) << "“⊗”（U+2297）";

        // Wraps the base 500 times, each level adding an m:sSup and an m:e. The reader has to
        // answer with a message instead of recursing until the stack runs out.
        QString nested = r("x");
        for (int i = 0; i < 500; ++i)
            nested = sup(nested, r("2"));
        QTest::newRow("nested too deep") << nested << "公式嵌套太深";
    }

    void refusesWhatTheMarkupCannotSay() {
        QFETCH(QString, omml);
        QFETCH(QString, message);
        const Result<QString> got = convert(omml);
        // The conditional keeps *got from being read when, as expected, there is no value.
        QVERIFY2(!got, qPrintable(got ? *got : QString()));
        QVERIFY2(got.message().contains(message), qPrintable(got.message()));
    }

    void refusesWhatIsNoEquation() {
        // Well-formed XML with a foreign root: the message must name the element that was passed
        // in.
        const Result<QString> got = convert(r("x"), "w:p");
        QVERIFY(!got);
        QCOMPARE(got.message(), QStringLiteral("这不是 Office 公式（m:oMath）：w:p"));
    }

    // The equations of the demo question documents, read from their sources.
    void readsTheDemoDocuments() {
        for (const DemoDocument& demo : demoDocuments()) {
            // The unpacked document part is read straight from the source tree, so this test needs
            // neither the built documents nor LibreOffice.
            const QString path =
                QStringLiteral(JUANZI_SOURCE_DIR "/resources/docx/demo/%1/word/document.xml")
                    .arg(demo.source);
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            QCOMPARE(latexOfDocument(file.readAll().toStdString()), demo.latex);
        }
    }

    // OMML as LibreOffice writes it: the demo documents turned into Word 97 files and back
    // (the way old question documents come into the program), and school formulas typed in
    // LibreOffice Math (fixtures/formulas.fodt, one a paragraph) saved as .docx.
    void readsEquationsLibreOfficeWrites() {
        if (officeProgram().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QTemporaryDir dir;
        const QString programDir = qEnvironmentVariable("JUANZI_PROGRAM_DIR");
        QStringList documents;
        for (const DemoDocument& demo : demoDocuments())
            documents << programDir + "/doc/" + demo.document + ".docx";
        // Each direction gets a directory of its own, which also keeps the converted files apart
        // from the originals they share a name with.
        QVERIFY(QDir().mkpath(dir.filePath("doc")) && QDir().mkpath(dir.filePath("docx")));
        const QStringList old = convertWithOffice(documents, "doc", dir.filePath("doc"));
        const QStringList back = convertWithOffice(old, "docx", dir.filePath("docx"));
        // Both conversions return paths in the order of their input, so back[i] still belongs to
        // demoDocuments()[i].
        for (int i = 0; i < back.size(); ++i) {
            QVERIFY2(QFileInfo::exists(back[i]), qPrintable(back[i]));
            // The package is a temporary that lives until latexOfDocument has returned, so its
            // part can be read in the same expression.
            QCOMPARE(latexOfDocument(DocxPackage::fromFile(back[i]).part("word/document.xml")),
                     demoDocuments()[i].latexAfterOffice);
        }

        // One entry for each equation of the fixture, in the same order. A formula added to
        // formulas.fodt needs its LaTeX at the matching place here, as the lists are compared
        // whole.
        const QStringList formulas{"\\frac{1}{x-1}+\\sqrt{x}",
                                   "x_1^2+x_2^2",
                                   "\\sqrt[3]{8}=2",
                                   "\\sum_{i=1}^n i^2",
                                   "\\int_0^1 x^2dx",
                                   "\\lim_{x\\to 0}\\frac{\\sin x}{x}=1",
                                   "\\sin^2\\alpha+\\cos^2\\alpha=1",
                                   "\\vec{a}\\perp\\vec{b}",
                                   "\\overline{AB}\\parallel CD",
                                   "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}",
                                   "\\begin{vmatrix}1&2\\\\3&4\\end{vmatrix}",
                                   "\\begin{cases}x+y=1\\\\x-y=2\\end{cases}",
                                   "\\angle A=60\\degree",
                                   "a\\ne b,a\\le c,b\\ge d",
                                   "x\\in A\\cup B",
                                   "\\left(\\frac{1}{2}\\right)^n",
                                   "\\mathrm{H_2O}",
                                   "2\\times 3\\div 6\\pm 1",
                                   "\\Delta ABC\\sim\\Delta MNP",
                                   "x_{n+1}=x_n+d",
                                   "\\log_2 8=3",
                                   "\\text{速度}=\\frac{s}{t}"};
        // One input file gives one path, so front() below is the converted fixture.
        const QStringList docx =
            convertWithOffice({JUANZI_FIXTURES "/formulas.fodt"}, "docx", dir.path());
        QVERIFY2(QFileInfo::exists(docx.front()), qPrintable(docx.front()));
        QCOMPARE(latexOfDocument(DocxPackage::fromFile(docx.front()).part("word/document.xml")),
                 formulas);
    }
};

QTEST_GUILESS_MAIN(TestOmmlReader)
#include "tst_ommlreader.moc"
