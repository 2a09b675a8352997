#include "markup/markuptext.h"
#include "markup/omml.h"
#include "office/pdfexport.h"
#include "ooxml/docxpackage.h"
#include "support/pdftools.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>

using namespace juanzi;

namespace {

// Formulas in the paragraphs of a document, each between two words, and pieces of the text
// each must show in the PDF (pdftotext lays a fraction or a limit out on lines of its own,
// so each piece is one that stays on one line).
struct Line {
    const char* latex;
    const char* shown; // pieces, separated by blanks
};
const Line kLines[] = {
    {"f(x)=\\dfrac{1}{x-1}+\\sqrt{x}", "f(x)= +√x x−1"},
    {"\\sum_{i=1}^{n} i^2", "∑i i=1"},
    {"\\int_0^1 x^2\\,dx", "∫xdx"},
    {"\\lim_{x\\to 0}\\frac{\\sin x}{x}=1", "lim sinx =1 x→0"},
    {"\\overrightarrow{AB}\\cdot\\vec{a}\\le\\alpha\\pi", "AB⋅ a≤απ"},
    {"\\left(\\begin{matrix}1&0\\\\0&1\\end{matrix}\\right)", "( 1 0 )"},
    {"|x|=\\begin{cases}x,&x\\ge 0\\\\-x,&x<0\\end{cases}", "|x|= x,x≥0 −x,x<0"},
    {"2\\mathrm{H_2}+\\mathrm{O_2}\\xrightarrow{点燃}2\\mathrm{H_2O}", "点燃 2H2+O2⟶2H2O"},
    {"x\\in[0,1)\\cup(2,3]", "x∈[0,1)∪(2,3]"},
    {"|x|+50\\%+\\{1,2\\}", "|x|+50%+{1,2}"},
    {"\\Omega\\mathrm{H_2O}\\text{面积}S_{\\triangle ABC}", "ΩH2O面积S △ABC"},
    {"{}^{14}_{6}\\mathrm{C}+\\begin{vmatrix}a&b\\\\c\\end{vmatrix}", "14 6 a b c"},
};

QString programDir() {
    return QString::fromLocal8Bit(qgetenv("JUANZI_PROGRAM_DIR"));
}

// The template with one paragraph a formula: "式N：" formula "。尾N", in the template's
// text size (五号, 21 half points).
QByteArray documentWithFormulas() {
    auto package = DocxPackage::fromFile(programDir() + "/试卷模板.docx");
    pugi::xml_document xml;
    const std::string& main = package.part("word/document.xml");
    if (!xml.load_buffer(main.data(), main.size()))
        return {};
    auto body = xml.child("w:document").child("w:body");
    const auto sectPr = body.child("w:sectPr");
    int n = 0;
    for (const auto& line : kLines) {
        ++n;
        auto p = body.insert_child_before("w:p", sectPr);
        const auto text = [&](const QString& words) {
            auto t = p.append_child("w:r").append_child("w:t");
            t.text() = words.toUtf8().constData();
        };
        text(QStringLiteral("式%1：").arg(n));
        const auto document = parseMarkup("$" + QString::fromUtf8(line.latex) + "$");
        if (document.error())
            return {};
        appendOmml(p, document.segments[0].formula, OmmlStyle{21});
        text(QStringLiteral("。尾%1").arg(n));
    }
    std::ostringstream out;
    xml.save(out, "", pugi::format_raw);
    package.setPart("word/document.xml", out.str());
    return package.toBytes();
}

} // namespace

class TestOmmlOffice : public QObject {
    Q_OBJECT

private slots:
    // LibreOffice reads every equation: its characters appear in the PDF between the words
    // around it, in order.
    void libreOfficeShowsEquations() {
        if (QStandardPaths::findExecutable("soffice").isEmpty() || !test::pdfToolsInstalled())
            QSKIP("LibreOffice (soffice) or poppler-utils are not installed");
        QTemporaryDir dir;
        const QByteArray bytes = documentWithFormulas();
        QVERIFY(!bytes.isEmpty());
        const QString docx = dir.filePath("formulas.docx");
        const QString pdf = dir.filePath("formulas.pdf");
        QFile file(docx);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const auto converted = convertDocxToPdf(docx, pdf, QString());
        QVERIFY2(converted, qPrintable(converted ? QString() : converted.failure().fullText()));
        // For a look at the pages: JUANZI_KEEP_PDF=/tmp/x.pdf keeps the PDF and its .docx.
        if (const QString keep = QString::fromLocal8Bit(qgetenv("JUANZI_KEEP_PDF"));
            !keep.isEmpty()) {
            QFile::copy(pdf, keep);
            QFile::copy(docx, keep + ".docx");
        }

        QString text = test::pdfText(pdf);
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        int from = 0;
        int n = 0;
        for (const auto& line : kLines) {
            ++n;
            const int at = text.indexOf(QStringLiteral("式%1：").arg(n), from);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("式%1: ").arg(n) + text));
            from = at;
            for (const QString& piece : QString::fromUtf8(line.shown).split(' '))
                QVERIFY2(text.contains(piece),
                         qPrintable(QString::fromUtf8(line.latex) + " → " + piece + " in " + text));
        }
    }
};

QTEST_GUILESS_MAIN(TestOmmlOffice)
#include "tst_ommloffice.moc"
