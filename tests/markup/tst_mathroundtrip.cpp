/*
 * Sends LaTeX formulas through the markup parser, the Office Math writer and the Office Math
 * reader, then compares what comes out with what went in. Each row carries the input and, where
 * the spelling changes on the way, the expected output. throughOmml turns a failure of any stage
 * into its return value, so a broken stage shows up as an ordinary mismatch that names the reason.
 */
#include "markup/markuptext.h"
#include "markup/omml.h"
#include "markup/ommlreader.h"

#include <QTest>
#include <pugixml.hpp>

using namespace juanzi;

namespace {

// A formula's LaTeX written as Office Math and read back: the failure's message when it
// does not parse or convert.
QString throughOmml(const QString& latex) {
    // The dollar signs mark the text as a formula for the parser. The check on size and kind below
    // then rejects input that came out as several segments or as something else.
    const MarkupDocument parsed = parseMarkup(QLatin1Char('$') + latex + QLatin1Char('$'));
    if (parsed.error())
        return QStringLiteral("解析失败: ") + parsed.error()->reason;
    if (parsed.segments.size() != 1 || parsed.segments.front().kind != SegmentKind::Formula)
        return QStringLiteral("不是一个公式");
    const std::string omml = ommlFragment(parsed.segments.front().formula);
    // A pugi node only points into its document, so xml has to stay alive until latexOfOmml has
    // returned.
    pugi::xml_document xml;
    if (!xml.load_string(omml.c_str()))
        return QStringLiteral("OMML 不是 XML");
    const Result<QString> back = latexOfOmml(xml.first_child());
    return back ? *back : QStringLiteral("转换失败: ") + back.message();
}

} // namespace

// The writer and the reader over the same subset: what the program writes into a paper,
// a Word import brings back as the same formula.
class TestMathRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void backAsWritten_data() {
        QTest::addColumn<QString>("latex");
        QTest::addColumn<QString>("back"); // empty: the same
        // The LaTeX doubles as the row's name, so a failure report shows the formula itself.
        const auto same = [](const char* latex) {
            QTest::newRow(latex) << QString::fromUtf8(latex) << QString();
        };
        same("x^2+1");
        same("a_{ij}");
        same("x_1^2");
        same("\\frac{1}{x-1}");
        same("\\sqrt{x}");
        same("\\sqrt[3]{x+1}");
        same("\\alpha+\\beta\\le\\gamma");
        same("a\\times b\\div c");
        same("x\\in A\\cup B");
        same("\\angle ABC=90^{\\circ}");
        same("\\vec{a}\\perp\\vec{b}");
        same("\\overline{AB}");
        same("\\overrightarrow{AB}");
        same("\\sum_{i=1}^n i");
        same("\\int_0^1 x\\,dx");
        same("\\lim_{x\\to 0}\\frac{\\sin x}{x}");
        same("\\log_2 8");
        same("\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}");
        same("\\begin{vmatrix}a&b\\\\c&d\\end{vmatrix}");
        same("\\begin{cases}x+1&x>0\\\\0&x\\le 0\\end{cases}");
        same("\\mathrm{H_2O}");
        same("2\\mathrm{H_2}+\\mathrm{O_2}\\xrightarrow{\\text{点燃}}2\\mathrm{H_2O}");
        same("\\vec{a}+\\vec{\\beta}");
        // Written without braces where the reader needs none.
        QTest::newRow("braced limits") << "\\sum_{i=1}^{n}i"
                                       << "\\sum_{i=1}^n i";
        // Digits and the plus sign leave the upright group: 2H_2+O_2 comes back as 2,
        // \mathrm{H_2}, + and \mathrm{O_2}.
        QTest::newRow("one upright group") << "\\mathrm{2H_2+O_2}"
                                           << "2\\mathrm{H_2}+\\mathrm{O_2}";
        QTest::newRow("display fraction") << "\\dfrac{1}{2}"
                                          << "\\frac{1}{2}";
        QTest::newRow("small parentheses") << "\\left(x+1\\right)"
                                           << "(x+1)";
        QTest::newRow("the issue's function") << "f(x)=\\dfrac{1}{x-1}+\\sqrt{x}"
                                              << "f(x)=\\frac{1}{x-1}+\\sqrt{x}";
    }
    void backAsWritten() {
        QFETCH(QString, latex);
        QFETCH(QString, back);
        // An empty second column falls back to the input, as same() relies on.
        QCOMPARE(throughOmml(latex), back.isEmpty() ? latex : back);
    }
};

QTEST_GUILESS_MAIN(TestMathRoundTrip)
#include "tst_mathroundtrip.moc"
