#include "docxtext.h"
#include "reportfixture.h"

#include "support/pdftools.h"

#include "core/questiontypes.h"
#include "office/pdfexport.h"
#include "ooxml/docxpackage.h"
#include "report/pdfreport.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kPaper = QStringLiteral("长卷");
const QString kLine =
    QStringLiteral("这是一道较长的题目，用来占满一行又一行的文字，看分页时题目是否被拆开。");

// Every question's text begins with "【N首】" and ends with "【N尾】": both marks of a
// question must stand in one column of one page.
QString marked(int n, const QString& text) {
    return QStringLiteral("【%1首】").arg(n) + text + QStringLiteral("【%1尾】").arg(n);
}

// A paper of every type with long stems, options and answer space: several pages.
void addLongPaper(ReportFixture& f) {
    int n = 0;
    auto add = [&](const QString& type, const QVariantMap& q, int score) {
        f.addRow(kPaper, type, f.addQuestion(type, q), score);
    };
    for (int i = 0; i < 12; ++i) {
        ++n;
        add(kChoice,
            {{"题目", QStringLiteral("【%1首】").arg(n) + kLine.repeated(1 + i % 3)},
             {"A", "甲"},
             {"B", "乙"},
             {"C", "丙"},
             {"D", QStringLiteral("丁，一个很长很长很长很长很长很长很长很长的选项【%1尾】").arg(n)},
             {"答案", "A"}},
            2);
    }
    for (int i = 0; i < 6; ++i) {
        ++n;
        add(kTrueFalse, {{"题目", marked(n, kLine.repeated(1 + i % 2))}, {"答案", "√"}}, 1);
    }
    for (int i = 0; i < 6; ++i) {
        ++n;
        add(kFillIn,
            {{"题目", marked(n, kLine + QStringLiteral("____"))},
             {"实际应填空数", "1"},
             {"K1", "答"}},
            2);
    }
    for (int i = 0; i < 5; ++i) {
        ++n;
        add(kShortAnswer, {{"题目", marked(n, kLine.repeated(1 + i % 4))}, {"答案", "答"}}, 6 + i);
    }
    for (int i = 0; i < 3; ++i) {
        ++n;
        add(kCalculation, {{"题目", marked(n, kLine.repeated(2))}, {"答案", "答"}}, 10);
    }
}

constexpr int kQuestions = 32;

// The text of each column of each page, blanks removed; `leftCut` as pdfColumnTexts takes
// it (the 密封线 in the left margin is read across the lines of text).
QStringList columnTexts(const QString& pdf, int leftCut = 0) {
    QStringList texts = pdfColumnTexts(pdf, leftCut);
    for (QString& text : texts)
        text.remove(QRegularExpression(QStringLiteral("\\s")));
    return texts;
}

// The text of the page without the footer's page numbers.
QString withoutFooter(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("第\\d+页（共\\d+页）")));
}

bool officeInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() &&
           pdfToolsInstalled();
}

} // namespace

class TestPagination : public QObject {
    Q_OBJECT

private slots:
    void printed_data() {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<PageSize>("page");
        QTest::addColumn<bool>("duplex");
        QTest::addColumn<QSizeF>("points"); // the page's size
        QTest::newRow("standard A4") << true << PageSize::A4 << false << QSizeF(595, 842);
        QTest::newRow("standard A3 duplex") << true << PageSize::A3 << true << QSizeF(1191, 842);
        QTest::newRow("standard 8K") << true << PageSize::K8 << false << QSizeF(1106, 765);
        QTest::newRow("standard 16K duplex") << true << PageSize::K16 << true << QSizeF(553, 765);
        QTest::newRow("classic") << false << PageSize::A4 << false << QSizeF(595, 842);
    }

    // A long paper printed: no page without text, each question's first and last line in one
    // column of one page, every question once, the page numbers in the footer, and on a
    // duplex paper the 密封线 on the front sides only.
    void printed() {
        QFETCH(bool, standard);
        QFETCH(PageSize, page);
        QFETCH(bool, duplex);
        QFETCH(QSizeF, points);
        if (!officeInstalled())
            QSKIP("LibreOffice (soffice) or poppler-utils is not installed");
        ReportFixture f;
        PaperLayout layout;
        layout.style = standard ? PaperStyle::Standard : PaperStyle::Classic;
        layout.page = page;
        layout.duplex = duplex;
        layout.seal = duplex ? SealPages::All : SealPages::First;
        f.hooks.layout = layout;
        addLongPaper(f);
        const QString pdf = f.env.folder() + QStringLiteral("卷.pdf");
        QCOMPARE(MakePdfReport(f.db(), kPaper, ReportMode::Paper, pdf, f.hooks).message(),
                 QString());
        const QSizeF size = pdfPageSizePoints(pdf);
        QVERIFY2(qAbs(size.width() - points.width()) < 2 &&
                     qAbs(size.height() - points.height()) < 2,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        const int pages = pdfPageCount(pdf);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        const QStringList columns = columnTexts(pdf);
        const int perPage = int(columns.size()) / pages;
        // The text beside the seal; a duplex paper's back sides have the narrow margin there.
        const QStringList texts = columnTexts(pdf, standard && !duplex ? 90 : 0);

        QMap<int, int> firstAt, lastAt; // question number → column read
        const QRegularExpression mark(QStringLiteral("【(\\d+)([首尾])】"));
        for (int c = 0; c < texts.size(); ++c)
            for (const auto& m : mark.globalMatch(texts[c]))
                (m.captured(2) == QStringLiteral("首") ? firstAt : lastAt)
                    .insert(m.captured(1).toInt(), c);
        QCOMPARE(firstAt.size(), kQuestions);
        for (int n = 1; n <= kQuestions; ++n)
            QVERIFY2(lastAt.value(n, -1) == firstAt.value(n),
                     qPrintable(QStringLiteral("第%1题从第%2栏跨到第%3栏")
                                    .arg(n)
                                    .arg(firstAt.value(n))
                                    .arg(lastAt.value(n, -1))));

        const QString all = pdfText(pdf).remove(QRegularExpression(QStringLiteral("\\s")));
        for (int p = 1; p <= pages; ++p) {
            QString side;
            for (int c = 0; c < perPage; ++c)
                side += columns[(p - 1) * perPage + c];
            QVERIFY2(!withoutFooter(side).isEmpty(),
                     qPrintable(QStringLiteral("第%1页是空白").arg(p)));
            // A folded sheet's halves are numbered as pages, each under its column.
            if (perPage == 2) {
                for (int c = 0; c < 2; ++c)
                    QVERIFY2(
                        columns[(p - 1) * 2 + c].contains(
                            QStringLiteral("第%1页（共%2页）").arg(p * 2 - 1 + c).arg(pages * 2)),
                        qPrintable(columns[(p - 1) * 2 + c]));
            } else {
                QVERIFY2(all.contains(QStringLiteral("第%1页（共%2页）").arg(p).arg(pages)),
                         qPrintable(QString::number(p)));
            }
            if (standard)
                QCOMPARE(side.contains(QStringLiteral("密封线内不要答题")),
                         duplex ? p % 2 == 1 : p == 1);
        }
    }

    // The keeping as the .docx carries it, for Word as for LibreOffice: a heading with its
    // first question; a short question whole; a long one (a 10-point 简答题: 15 lines of
    // answer space) through its first answer line only; the last question's answer space
    // with its text.
    void keepFlags() {
        ReportFixture f;
        PaperLayout layout;
        layout.style = PaperStyle::Standard;
        f.hooks.layout = layout;
        f.addRow(kPaper, kChoice,
                 f.addQuestion(kChoice, {{"题目", "选"}, {"A", "a"}, {"B", "b"}, {"答案", "A"}}),
                 2);
        f.addRow(kPaper, kShortAnswer, f.addQuestion(kShortAnswer, {{"题目", "简"}}), 10);
        f.addRow(kPaper, kCalculation, f.addQuestion(kCalculation, {{"题目", "算"}}), 10);
        QCOMPARE(f.run(kPaper, 0), Ran::Written);
        pugi::xml_document doc;
        ParseDocument(doc, f.output());
        // Each paragraph from the first section's heading on: its text (or "" for an answer
        // line) with "+" when it keeps with the next one.
        QStringList flags;
        bool started = false;
        for (pugi::xml_node p : doc.document_element().child("w:body").children("w:p")) {
            const QString text = NodeText(p);
            started = started || text.startsWith(QStringLiteral("一、"));
            if (!started)
                continue;
            QVERIFY(p.child("w:pPr").child("w:widowControl"));
            const bool heading = text.contains(QStringLiteral("本大题"));
            QVERIFY(heading || p.child("w:pPr").child("w:keepLines"));
            flags << text.left(2) + (p.child("w:pPr").child("w:keepNext") ? "+" : "");
        }
        const QStringList kept15 = QStringList{"+"} + QStringList(14, QString());
        const QStringList end = QStringList(14, QStringLiteral("+")) << QString();
        const QStringList expected = QStringList{"一、+", "1．+", "A．", "二、+", "2．+"} + kept15 +
                                     QStringList{"三、+", "3．+"} + end;
        QCOMPARE(flags, expected);
    }

    // On a folded sheet each column's footer numbers the halves as pages for Word: 2p−1 and
    // 2p of twice the sheets; LibreOffice gets the sheet's number under the fold.
    void foldedFooter() {
        ReportFixture f;
        PaperLayout layout;
        layout.style = PaperStyle::Standard;
        layout.page = PageSize::A3;
        f.hooks.layout = layout;
        f.addRow(kPaper, kShortAnswer, f.addQuestion(kShortAnswer, {{"题目", "简述"}}), 5);
        QCOMPARE(f.run(kPaper, 0), Ran::Written);
        const DocxPackage package = DocxPackage::fromBytes(f.output(), "out");
        QString footer;
        for (const std::string& part : package.partNames())
            if (part.find("footer") != std::string::npos)
                footer = QString::fromStdString(package.part(part));
        pugi::xml_document xml;
        xml.load_string(footer.toStdString().c_str());
        auto instructions = [&xml](const char* branch) {
            QString text;
            for (const pugi::xpath_node& n :
                 xml.select_nodes((std::string("//mc:") + branch + "//w:instrText").c_str()))
                text += QString::fromUtf8(n.node().text().get());
            return text.simplified();
        };
        QCOMPARE(instructions("Choice"),
                 QStringLiteral("= PAGE * 2 - 1 = NUMPAGES * 2 = PAGE * 2 = NUMPAGES * 2"));
        QCOMPARE(instructions("Fallback"), QStringLiteral("PAGE NUMPAGES"));
    }
};

QTEST_MAIN(TestPagination)
#include "tst_pagination.moc"
