#include "docxtext.h"
#include "reportfixture.h"

#include "support/files.h"
#include "support/pdftools.h"

#include "bank/picturestore.h"
#include "core/questiontypes.h"
#include "exchange/wordbank.h"
#include "office/pdfexport.h"
#include "ooxml/docxdocument.h"
#include "ooxml/docxpackage.h"
#include "report/inlinepictures.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <cstring>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kPaper = QStringLiteral("函数测验");

// The parts of a written .docx that formulas and pictures touch.
struct Package {
    explicit Package(const QByteArray& docx) {
        ReadBudget budget;
        DocxPackage package = DocxPackage::fromBytes(docx, QStringLiteral("out"), budget);
        document.load_string(package.part("word/document.xml").c_str());
        pugi::xml_document rels;
        rels.load_string(package.part("word/_rels/document.xml.rels").c_str());
        for (pugi::xml_node r : rels.document_element().children("Relationship")) {
            const std::string target = docx::resolveTarget("word/", r.attribute("Target").value());
            if (package.contains(target))
                parts[r.attribute("Id").value()] = QByteArray::fromStdString(package.part(target));
        }
        types = QString::fromStdString(package.part("[Content_Types].xml"));
    }

    // The size in EMU of every inline picture and the bytes of the image it shows.
    struct Shown {
        long long cx = 0, cy = 0;
        QByteArray bytes;
    };
    std::vector<Shown> pictures() const {
        std::vector<Shown> shown;
        for (const pugi::xpath_node& inl : document.select_nodes("//w:drawing/wp:inline")) {
            const pugi::xml_node extent = inl.node().child("wp:extent");
            const pugi::xml_node blip = inl.node().select_node(".//a:blip").node();
            const auto part = parts.find(blip.attribute("r:embed").value());
            shown.push_back({extent.attribute("cx").as_llong(), extent.attribute("cy").as_llong(),
                             part == parts.end() ? QByteArray() : part->second});
        }
        return shown;
    }

    pugi::xml_document document;
    std::map<std::string, QByteArray> parts; // relationship id → bytes of the part
    QString types;
};

// The text of a paragraph with each equation's characters as they stand between its runs.
QStringList paragraphsWithMath(const pugi::xml_document& document) {
    QStringList texts;
    for (const pugi::xpath_node& p : document.select_nodes("//w:body//w:p")) {
        struct Walker : pugi::xml_tree_walker {
            QString text;
            bool for_each(pugi::xml_node& node) override {
                if (std::strcmp(node.name(), "w:t") == 0 || std::strcmp(node.name(), "m:t") == 0)
                    text += QString::fromUtf8(node.text().get());
                return true;
            }
        } walker;
        p.node().traverse(walker);
        texts << walker.text;
    }
    return texts;
}

// The words of a PDF's pages (pdftotext -bbox) as lines, top to bottom, each line's words
// left to right without blanks: a word belongs to a line when its box ends within 2.5 points
// of the line's first, so an equation's letters join the text they stand in while a
// fraction's numerator and denominator make lines of their own.
QStringList wordLines(const QString& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(30000))
        return {};
    pugi::xml_document document;
    document.load_string(text.readAllStandardOutput().constData());
    struct Word {
        double x, bottom;
        QString text;
    };
    QStringList lines;
    for (const pugi::xpath_node& page : document.select_nodes("//page")) {
        std::vector<Word> words;
        for (const pugi::xml_node w : page.node().children("word"))
            words.push_back({w.attribute("xMin").as_double(), w.attribute("yMax").as_double(),
                             QString::fromUtf8(w.text().get())});
        std::stable_sort(words.begin(), words.end(),
                         [](const Word& a, const Word& b) { return a.bottom < b.bottom; });
        for (size_t first = 0; first < words.size();) {
            size_t end = first;
            while (end < words.size() && words[end].bottom - words[first].bottom < 2.5)
                ++end;
            std::sort(words.begin() + qsizetype(first), words.begin() + qsizetype(end),
                      [](const Word& a, const Word& b) { return a.x < b.x; });
            QString line;
            for (size_t i = first; i < end; ++i)
                line += words[i].text;
            lines << line;
            first = end;
        }
    }
    return lines;
}

// The box of the first word `word` of a PDF's first page (pdftotext -bbox).
QRectF wordBox(const QString& pdf, const QString& word) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                QStringLiteral("1"), QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(30000))
        return {};
    pugi::xml_document page;
    page.load_string(text.readAllStandardOutput().constData());
    for (const pugi::xpath_node& w : page.select_nodes("//word")) {
        const pugi::xml_node n = w.node();
        if (QString::fromUtf8(n.text().get()) == word)
            return QRectF(
                QPointF(n.attribute("xMin").as_double(), n.attribute("yMin").as_double()),
                QPointF(n.attribute("xMax").as_double(), n.attribute("yMax").as_double()));
    }
    return {};
}

struct MarkupFixture : ReportFixture {
    MarkupFixture() {
        const QByteArray figure = PngBytes(400, 200, Qt::red);
        const QByteArray small = PngBytes(60, 60, Qt::blue);
        db().inWriteTransaction([&] {
            QVERIFY(addPicture(db(), figure, QStringLiteral("函数图像")));
            QVERIFY(addPicture(db(), small, QStringLiteral("图甲")));
        });
        figureBytes = figure;
        smallBytes = small;
        add(kChoice,
            {{"题目", "已知函数 $f(x)=\\dfrac{1}{x-1}+\\sqrt{x}$，则定义域为[图:函数图像]"},
             {"A", "$x>1$"},
             {"B", "$x\\ge 0$"},
             {"C", "$x^{2}+1$"},
             {"D", "[图:图甲,20mm]"},
             {"答案", "B"}});
        addPictureChoice("哪个是正方形[图:没有的图]", "[图:图甲,20mm]", "A");
        addPictureChoice("大图选项", "[图:图甲,40mm]", "C");
        add(kFillIn, {{"题目", "$\\sqrt{4}$ 等于____"}, {"K1", "$\\alpha_{1}$"}});
        add(kShortAnswer, {{"题目", "写出 $\\frac{1"},
                           {"答案", "$\\lim_{n\\to\\infty}a_n=0$"},
                           {"解析", "见图[图:图甲]"}});
    }

    // A 选择题 whose four options are the same picture.
    void addPictureChoice(const QString& stem, const QString& picture, const QString& answer) {
        add(kChoice, {{"题目", stem},
                      {"A", picture},
                      {"B", picture},
                      {"C", picture},
                      {"D", picture},
                      {"答案", answer}});
    }

    void add(const QString& type, const QVariantMap& values) {
        addRow(kPaper, type, addQuestion(type, values), 5);
    }

    Result<ReportRun> write(bool standard, ReportMode mode) {
        if (standard) {
            PaperLayout layout;
            layout.style = PaperStyle::Standard;
            hooks.layout = layout;
        } else {
            hooks.layout.reset();
        }
        return MakeWordReport(db(), kPaper, mode, hooks);
    }

    QByteArray figureBytes, smallBytes;
};

// The documents of both layouts as rows of "standard" and "mode"; the standard answer
// document, which prints no stems, only when asked for.
void documentRows(bool standardAnswers) {
    QTest::addColumn<bool>("standard");
    QTest::addColumn<int>("mode");
    QTest::newRow("classic paper") << false << int(ReportMode::Paper);
    QTest::newRow("classic answers") << false << int(ReportMode::Answers);
    QTest::newRow("standard paper") << true << int(ReportMode::Paper);
    if (standardAnswers)
        QTest::newRow("standard answers") << true << int(ReportMode::Answers);
    QTest::newRow("teacher's copy") << true << int(ReportMode::Teacher);
}

} // namespace

class TestMarkupDocuments : public QObject {
    Q_OBJECT

private slots:
    void documents_data() { documentRows(true); }

    // Every formula an m:oMath in the paragraph where it stands, at the text's size; every
    // picture an inline drawing of the bank's bytes at its width, kept in proportion; a
    // missing picture printed by name and reported; a text that does not parse as typed.
    void documents() {
        QFETCH(bool, standard);
        QFETCH(int, mode);
        MarkupFixture f;
        const Result<ReportRun> run = f.write(standard, ReportMode(mode));
        QVERIFY2(run, qPrintable(run ? QString() : run.failure().message));
        const Package package(f.output());
        const bool paper = ReportMode(mode) != ReportMode::Answers;
        // The standard answer document prints no stems.
        const bool stems = paper || !standard;
        QCOMPARE(run->missingPictures, stems ? QStringList{"没有的图"} : QStringList());
        QCOMPARE(unusableDocumentsWarning(*run).contains("没有的图"), stems);

        for (const pugi::xpath_node& math : package.document.select_nodes("//m:oMath")) {
            QCOMPARE(docx::localName(math.node().parent()), "p");
            for (const pugi::xpath_node& sz : math.node().select_nodes(".//w:sz"))
                QCOMPARE(sz.node().attribute("w:val").as_int(), kSizeBody);
        }
        const QString all = paragraphsWithMath(package.document).join('\n');
        if (stems) {
            QVERIFY2(all.contains("已知函数 f(x)=1x−1+x，则定义域为") ||
                         all.contains("已知函数 f(x)=1x-1+x，则定义域为"),
                     qPrintable(all));
            QVERIFY(all.contains("[图:没有的图]"));
            QVERIFY(all.contains("x>1"));
            QVERIFY(all.contains("x2+1"));
            QVERIFY(all.contains("写出 $\\frac{1"));
        }
        // The blank's answer and the written answer.
        if (ReportMode(mode) != ReportMode::Paper) {
            QVERIFY2(all.contains("α1"), qPrintable(all));
            QVERIFY(all.contains("limn→∞an=0"));
        }
        // The teacher's copy prints its answers red, their equations too.
        const QString redMath =
            QString::fromUtf8(package.document.select_node("//m:oMath[.//w:color/@w:val='FF0000']")
                                  .node()
                                  .select_node(".//m:t")
                                  .node()
                                  .text()
                                  .get());
        QCOMPARE(redMath,
                 ReportMode(mode) == ReportMode::Teacher ? QStringLiteral("α") : QString());

        const std::vector<Package::Shown> pictures = package.pictures();
        // The paper: the stem's figure, an option of the first question, four and four
        // options; the standard answers: the 解析's picture.
        const int expected = stems ? 1 + 1 + 4 + 4 : 1;
        QCOMPARE(int(pictures.size()), expected);
        QVERIFY(package.types.contains("Extension=\"png\""));
        for (const Package::Shown& shown : pictures) {
            QVERIFY(shown.bytes == f.figureBytes || shown.bytes == f.smallBytes);
            const double aspect = shown.bytes == f.figureBytes ? 0.5 : 1.0;
            QVERIFY(qAbs(double(shown.cy) / double(shown.cx) - aspect) < 0.01);
        }
        if (stems) {
            // 400 px at 96 dpi; 20 mm as given.
            QCOMPARE(pictures.front().cx, 400LL * 15 * 635);
            QVERIFY(qAbs(pictures[1].cx - 720000) < 1000);
        }
        if (standard && paper) {
            // 20 mm options four to a line, 40 mm ones two.
            QStringList optionLines;
            for (const pugi::xpath_node& p : package.document.select_nodes("//w:body/w:p"))
                if (p.node().select_node(".//wp:inline") && !p.node().child("m:oMath"))
                    optionLines << NodeText(p.node());
            QCOMPARE(optionLines, (QStringList{"A．\tB．\tC．\tD．", "A．\tB．", "C．\tD．"}));
        }
    }

    // Through LibreOffice to PDF in both layouts: every formula's characters in reading
    // order (a fraction's and a limit's pieces stand on lines of their own: the pieces that
    // stay on one line are checked), every picture drawn, the missing one named.
    void printed_data() { documentRows(false); }
    void printed() {
        const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
            !pdfToolsInstalled() || pdfimages.isEmpty())
            QSKIP("LibreOffice (soffice) or poppler-utils is not installed");
        QFETCH(bool, standard);
        QFETCH(int, mode);
        MarkupFixture f;
        QVERIFY(f.write(standard, ReportMode(mode)));
        const QString pdf = f.env.folder() + QStringLiteral("卷.pdf");
        QCOMPARE(convertDocxToPdf(f.tempPath(), pdf, {}).message(), QString());
        const QString text = wordLines(pdf).join('\n');
        const bool answers = ReportMode(mode) != ReportMode::Paper;
        // A radical's sign reaches below the line: it is looked for on its own.
        QVERIFY(text.count(QStringLiteral("√")) == 2);
        QStringList pieces{"已知函数",
                           "f(x)=",
                           "x，则定义域为",
                           "x>1",
                           "x≥0",
                           "x",
                           "+1",
                           "哪个是正方形[图:没有的图]",
                           "4等于"};
        if (answers)
            pieces << "α1";
        pieces << "写出$\\frac{1"; // as typed
        if (answers)
            pieces << "lim"
                   << "an=0"
                   << "n→∞"; // the limit's line under the others
        qsizetype at = 0;
        for (const QString& piece : pieces) {
            const qsizetype found = text.indexOf(piece, at);
            QVERIFY2(found >= 0, qPrintable(piece + QStringLiteral(" after ") + text.mid(at)));
            at = found + piece.size();
        }
        QProcess list;
        list.start(pdfimages, {QStringLiteral("-list"), pdf});
        QVERIFY(list.waitForFinished(30000));
        // Two header lines, then one line per picture: the stem's, the first question's
        // option and the eight options of the other two.
        const QStringList lines =
            QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size() - 2, 10);
        // The formula at the size of the text (五号, 10.5 pt; Math takes whole points): the
        // height of its letters' boxes, DejaVu Serif at 1.3 times their size, against the
        // CJK text's, also 1.3 times it.
        const QRectF letter = wordBox(pdf, QStringLiteral("f"));
        const QRectF words =
            wordBox(pdf, standard ? QStringLiteral("1．已知函数") : QStringLiteral("已知函数"));
        QVERIFY2(qAbs(letter.height() / words.height() - 1) < 0.08,
                 qPrintable(QStringLiteral("%1 / %2").arg(letter.height()).arg(words.height())));
    }

    // A paper written as Word and read back by the Word import gives the formulas it was
    // made from, in stems and options of every type that prints them.
    void wordReimport_data() {
        QTest::addColumn<bool>("standard");
        QTest::newRow("standard") << true;
        QTest::newRow("classic") << false;
    }
    void wordReimport() {
        QFETCH(bool, standard);
        ReportFixture f;
        const QString formulas[] = {"x^2+1",
                                    "\\frac{1}{x-1}",
                                    "\\sqrt[3]{x+1}",
                                    "\\alpha+\\beta\\le\\gamma",
                                    "\\angle ABC=90^{\\circ}",
                                    "\\lim_{x\\to 0}\\frac{\\sin x}{x}",
                                    "\\mathrm{H_2O}",
                                    "\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}",
                                    "\\vec{a}\\perp\\vec{b}"};
        const auto dollars = [&formulas](int i) { return "$" + formulas[i] + "$"; };
        f.addRow(kPaper, kChoice,
                 f.addQuestion(kChoice, {{"题目", "已知 " + dollars(0) + " 的值"},
                                         {"A", dollars(1)},
                                         {"B", dollars(2)},
                                         {"C", "甲"},
                                         {"D", "乙"},
                                         {"答案", "A"}}),
                 2);
        f.addRow(kPaper, kFillIn,
                 f.addQuestion(kFillIn, {{"题目", "若 " + dollars(3) + "，则____"}, {"K1", "1"}}),
                 2);
        f.addRow(kPaper, kTrueFalse,
                 f.addQuestion(kTrueFalse, {{"题目", dollars(4) + " 是直角"}, {"答案", "对"}}), 2);
        f.addRow(kPaper, kShortAnswer,
                 f.addQuestion(kShortAnswer,
                               {{"题目", "求 " + dollars(5) + "，写出 " + dollars(6) + " 与 " +
                                             dollars(7) + "，说明 " + dollars(8)}}),
                 5);
        if (standard) {
            f.hooks.layout = PaperLayout();
            f.hooks.layout->style = PaperStyle::Standard;
        }
        QVERIFY(MakeWordReport(f.db(), kPaper, ReportMode::Paper, f.hooks));
        const Result<ExchangeRead> read = readWordBank(f.output(), QStringLiteral("卷.docx"));
        QVERIFY2(read, qPrintable(read.message()));
        QStringList back;
        static const QRegularExpression formula(QStringLiteral("\\$([^$]+)\\$"));
        for (ExchangeQuestion q : read->questions)
            for (const QString* text : q.texts())
                for (const QRegularExpressionMatch& m : formula.globalMatch(*text))
                    back << m.captured(1);
        // The layouts order the sections each in their own way.
        QStringList made(std::begin(formulas), std::end(formulas));
        made.sort();
        back.sort();
        QCOMPARE(back, made);
    }

    // A formula stays on the baseline of its text in a stem that holds a tall, narrow
    // picture: LibreOffice centres an equation on its line, so the picture takes a line of
    // its own, and the text around the formula stays on one line.
    void baselineBesideTallPicture() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
            !pdfToolsInstalled())
            QSKIP("LibreOffice (soffice) or poppler-utils is not installed");
        ReportFixture f;
        f.db().inWriteTransaction([&] {
            QVERIFY(addPicture(f.db(), PngBytes(40, 160, Qt::red), QStringLiteral("高图")));
        });
        f.addRow(kPaper, kShortAnswer,
                 f.addQuestion(kShortAnswer, {{"题目", "甲乙 $y^{2}+k$ 丙丁[图:高图]戊己"}}), 5);
        PaperLayout layout;
        layout.style = PaperStyle::Standard;
        f.hooks.layout = layout;
        QVERIFY(MakeWordReport(f.db(), kPaper, ReportMode::Paper, f.hooks));
        const QString pdf = f.env.folder() + QStringLiteral("卷.pdf");
        QCOMPARE(convertDocxToPdf(f.tempPath(), pdf, {}).message(), QString());
        const QRectF letter = wordBox(pdf, QStringLiteral("y"));
        const QRectF text = wordBox(pdf, QStringLiteral("1．甲乙"));
        const QRectF after = wordBox(pdf, QStringLiteral("戊己"));
        QVERIFY2(qAbs(letter.bottom() - text.bottom()) < 3,
                 qPrintable(QStringLiteral("%1 / %2").arg(letter.bottom()).arg(text.bottom())));
        QVERIFY2(after.top() > text.bottom() + 30, qPrintable(QString::number(after.top())));
    }

    // The picture sizes: natural at 96 dpi within the room and 60 mm high; a given width
    // wins over the height limit, not over the room.
    void pictureSizes_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("mm");
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("expectedWidth");
        QTest::addColumn<int>("expectedHeight");
        QTest::newRow("natural") << 100 << 50 << 0.0 << 9000 << 1500 << 750;
        QTest::newRow("wider than the room") << 1000 << 100 << 0.0 << 9000 << 9000 << 900;
        QTest::newRow("taller than 60 mm") << 100 << 400 << 0.0 << 9000 << 851 << 3402;
        QTest::newRow("given width") << 100 << 400 << 40.0 << 9000 << 2268 << 9071;
        QTest::newRow("given width over the room") << 100 << 100 << 200.0 << 5000 << 5000 << 5000;
    }
    void pictureSizes() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, mm);
        QFETCH(int, room);
        const PictureSize size =
            printedPictureSize(width, height, mm > 0 ? std::optional(mm) : std::nullopt, room);
        QFETCH(int, expectedWidth);
        QFETCH(int, expectedHeight);
        QCOMPARE(size.widthTwips, expectedWidth);
        QCOMPARE(size.heightTwips, expectedHeight);
    }
};

QTEST_MAIN(TestMarkupDocuments)
#include "tst_markupdocuments.moc"
