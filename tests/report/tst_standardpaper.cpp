#include "docxtext.h"
#include "reportfixture.h"

#include "support/pdftools.h"

#include "compose/demobank.h"
#include "compose/multichoicescoring.h"
#include "compose/paperinfo.h"
#include "compose/paperstore.h"
#include "core/questiontypes.h"
#include "office/pdfexport.h"
#include "ooxml/docxdocument.h"
#include "ooxml/reportfailure.h"
#include "report/choicelayout.h"
#include "report/paperreading.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <cstring>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kPaper = QStringLiteral("期中考试");
// The options of choiceQ() when all four fit on one line: one paragraph, with tabs between them.
const QString kShortOptions = QStringLiteral("A．a\tB．b\tC．c\tD．d");
// The notes of standardLayout() as printed, under their heading. The newline that ends the stored
// text must not add an empty line.
const QStringList kNotes{QStringLiteral("注意事项："), QStringLiteral("1．第一条"),
                         QStringLiteral("2．第二条")};

// The options are always a to d, so a test can recognise a stored option after its order has
// changed. `answer` is the letter in the stored order.
QVariantMap choiceQ(const QString& text, const QString& answer = QStringLiteral("B")) {
    return {{"题目", text}, {"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}, {"答案", answer}};
}

// A question with options "a", "b", … (or `texts`), one for each letter of `letters`.
QVariantMap optionsQ(const QString& text, const QString& letters, const QString& answer,
                     const QStringList& texts = {}) {
    QVariantMap q{{"题目", text}, {"答案", answer}};
    for (int i = 0; i < letters.size(); ++i)
        q[letters.mid(i, 1)] = texts.value(i, letters.mid(i, 1).toLower());
    return q;
}

QVariantMap writtenQ(const QString& text, const QString& answer = QString()) {
    return {{"题目", text}, {"答案", answer}};
}

PaperLayout standardLayout() {
    PaperLayout layout;
    layout.style = PaperStyle::Standard;
    layout.school = QStringLiteral("第一中学");
    layout.term = QStringLiteral("2026—2027学年第一学期");
    layout.examMinutes = 90;
    layout.notes = QStringLiteral("1．第一条\n2．第二条\n");
    return layout;
}

// The body as lines without drawings: a paragraph's text, or a table row's cells joined by "|".
QStringList bodyLines(const QByteArray& docx) {
    pugi::xml_document doc;
    ParseDocument(doc, docx);
    // The 密封线's drawing holds text of its own.
    // Outer ones first: a drawing may sit inside an AlternateContent.
    for (const char* query : {"//mc:AlternateContent", "//w:drawing | //w:pict"})
        for (const pugi::xpath_node& drawing : doc.select_nodes(query))
            drawing.node().parent().remove_child(drawing.node());
    QStringList lines;
    for (pugi::xml_node block : doc.document_element().child("w:body").children()) {
        if (std::strcmp(block.name(), "w:p") == 0) {
            lines << NodeText(block);
        }
        for (pugi::xml_node row : block.children("w:tr")) {
            QStringList cells;
            for (pugi::xml_node cell : row.children("w:tc"))
                cells << NodeText(cell);
            lines << cells.join(QLatin1Char('|'));
        }
    }
    return lines;
}

// The first capture of `pattern` in each line it matches.
QStringList allMatchesIn(const QStringList& lines, const QString& pattern) {
    QStringList found;
    const QRegularExpression re(pattern);
    for (const QString& line : lines)
        if (const QRegularExpressionMatch m = re.match(line); m.hasMatch())
            found << m.captured(1);
    return found;
}

// Blank answer space as bodyLines() shows it: one empty string for each empty paragraph.
QStringList emptyLines(int n) {
    return QStringList(n, QString());
}

// A fixture writing the standard layout.
struct StandardFixture : ReportFixture {
    // The layout is handed to the report through the hooks. Tests change single fields through
    // hooks.layout before they write.
    StandardFixture() { hooks.layout = standardLayout(); }

    // When there are fewer scores than questions the last score is repeated, so {2} gives every
    // question 2 points. The list must not be empty, because last() is evaluated in each round.
    void addRows(const QString& paper, const QString& type, const QList<QVariantMap>& questions,
                 const QList<int>& scores) {
        for (int i = 0; i < questions.size(); ++i)
            addRow(paper, type, addQuestion(type, questions[i]), scores.value(i, scores.last()));
    }

    // The body lines of the document of `mode`, written straight to temp.docx.
    QStringList writeMode(const QString& paper, ReportMode mode) {
        if (!MakeWordReport(db(), paper, mode, hooks))
            qWarning() << "not written";
        return bodyLines(output());
    }

    void setCourse(const QString& paper, const QString& course) {
        db().inWriteTransaction([&] {
            PaperInfo info;
            info.name = paper;
            info.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
            info.course = course;
            addPaperInfo(db(), info);
        });
    }

    QStringList write(const QString& paper, bool answers) {
        const Ran outcome = run(paper, answers ? 1 : 0);
        if (outcome != Ran::Written)
            qWarning() << "not written";
        return bodyLines(output());
    }
};

// The text of a PDF column after column, its lines without blanks: a landscape page is
// read as two halves.
QString readingText(const QString& pdf) {
    return pdfColumnTexts(pdf).join(QString()).remove(
        QRegularExpression(QStringLiteral("[ \\t\\f\\r]")));
}

// The texts of the runs whose properties `property` names, in document order.
QStringList runTexts(const QByteArray& docx, const char* property) {
    pugi::xml_document doc;
    ParseDocument(doc, docx);
    QStringList texts;
    for (const pugi::xpath_node& run :
         doc.select_nodes((std::string("//w:r[w:rPr/") + property + "]").c_str()))
        texts << NodeText(run.node());
    return texts;
}

QStringList redTexts(const QByteArray& docx) {
    return runTexts(docx, "w:color/@w:val='FF0000'");
}

QStringList underlinedTexts(const QByteArray& docx) {
    return runTexts(docx, "w:u");
}

// Returns the first capture group of each match, so the pattern must contain one.
QStringList allMatches(const QString& text, const QString& pattern) {
    QStringList found;
    for (const auto& m : QRegularExpression(pattern).globalMatch(text))
        found << m.captured(1);
    return found;
}

} // namespace

class TestStandardPaper : public QObject {
    Q_OBJECT

private slots:
    // The heading, the 得分栏 of the sections that hold questions, 注意事项, the sections
    // numbered without the empty types, the questions numbered through the paper, and the
    // answer space in proportion to the score.
    void paper() {
        StandardFixture f;
        f.addRows(kPaper, kChoice, {choiceQ("甲"), choiceQ("乙（ ）"), choiceQ("丙( )。")}, {2});
        f.addRows(kPaper, kShortAnswer, {writtenQ("简")}, {10});
        f.addRows(kPaper, kCalculation, {writtenQ("算一"), writtenQ("算二")}, {6, 8});
        // Each section's heading, its instruction in the bracket.
        const QString choices = QStringLiteral("一、选择题（本大题共3小题，每小题2分，共6分。"
                                               "在每小题给出的四个选项中，只有一项是符合题目"
                                               "要求的）");
        const QString written = QStringLiteral("二、简答题（本大题共1小题，每小题10分，共10分。"
                                               "请在各题下方的空白处作答）");
        const QString worked = QStringLiteral("三、计算题（本大题共2小题，共14分。解答应写出"
                                              "文字说明、演算步骤或推证过程）");
        const QStringList expected =
            QStringList{"第一中学　2026—2027学年第一学期",
                        kPaper,
                        "考试时间：90分钟　满分：30分",
                        "题号|一|二|三|总分",
                        "得分||||",
                        "评卷人||||"} +
            kNotes +
            QStringList{choices,      "1．甲（　　）", kShortOptions, "2．乙（ ）", kShortOptions,
                        "3．丙( )。", kShortOptions,   written,       "4．简"} +
            emptyLines(15) + QStringList{worked, "5．（6分）算一"} + emptyLines(9) +
            QStringList{"6．（8分）算二"} + emptyLines(12);
        QCOMPARE(f.write(kPaper, false), expected);
        QCOMPARE(f.values.last(), 6);
    }

    // A demo paper without 设计题 printed on A3 as a teacher gets it: the 得分栏 of its four
    // sections, 满分 their sum, the sections numbered 一 to 四, the questions 1 to 14, the
    // page count in the footer, and the choice answers in a table.
    void printed() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
            !pdfToolsInstalled())
            QSKIP("LibreOffice (soffice) or poppler-utils is not installed");
        StandardFixture f;
        f.hooks.layout->page = PageSize::A3;
        f.db().inWriteTransaction([&] { addDemoBank(f.db()); });
        for (const char* name : {"单链表逆置.docx", "二叉树结点数.docx", "数组地址计算.docx"})
            f.copyDemoDocument(QString::fromUtf8(name));
        const QString paper = QStringLiteral("计算机网络单元测验");
        const QString pdf = f.env.folder() + QStringLiteral("卷.pdf");
        for (const bool answers : {false, true}) {
            QCOMPARE(f.run(paper, answers ? 1 : 0), Ran::Written);
            QCOMPARE(convertDocxToPdf(f.tempPath(), pdf, {}).message(), QString());
            const QString lines = readingText(pdf);
            const QString text = QString(lines).remove(QLatin1Char('\n'));
            const QString sections = QStringLiteral("([一二三四五]、..题)（本大题共");
            QCOMPARE(allMatches(text, sections),
                     (QStringList{"一、选择题", "二、填空题", "三、简答题", "四、计算题"}));
            if (answers) {
                QVERIFY2(QRegularExpression(QStringLiteral("题号12345答案[A-D]{5}二、"))
                             .match(text)
                             .hasMatch(),
                         qPrintable(text));
                continue;
            }
            QVERIFY(text.contains(QStringLiteral("考试时间：90分钟满分：100分")));
            QVERIFY(text.contains(QStringLiteral("题号一二三四总分得分评卷人")));
            QStringList numbers;
            for (int n = 1; n <= 14; ++n)
                numbers << QString::number(n);
            const QString questions = lines.mid(lines.indexOf(QStringLiteral("一、选择题")));
            QCOMPARE(allMatches(questions, QStringLiteral("(?m)^(\\d+)．")), numbers);
            const int pages = pdfPageCount(pdf);
            // Under the fold, where LibreOffice numbers the sheet (Word numbers the halves).
            QVERIFY(pdfText(pdf)
                        .remove(QRegularExpression(QStringLiteral("\\s")))
                        .contains(QStringLiteral("第1页（共%1页）").arg(pages)));
            const QSizeF size = pdfPageSizePoints(pdf);
            QVERIFY2(qAbs(size.width() - 1191) < 2 && qAbs(size.height() - 842) < 2,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        }
    }

    // A demo paper with every head part, as the teacher's copy: the head in the PDF, the
    // sections' instructions, and the answers in place; the plain paper has none of them.
    void printedTeacherCopy() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
            !pdfToolsInstalled())
            QSKIP("LibreOffice (soffice) or poppler-utils is not installed");
        StandardFixture f;
        f.hooks.layout->head =
            PaperHeadParts::fromStored("secret=1;form=闭卷;digits=6;barcode=1;sectionscores=1;"
                                       "seal=学院、专业、姓名、学号");
        f.db().inWriteTransaction([&] { addDemoBank(f.db()); });
        const QString paper = QStringLiteral("数据结构期中考试");
        const QString pdf = f.env.folder() + QStringLiteral("卷.pdf");
        QVERIFY(MakeWordReport(f.db(), paper, ReportMode::Teacher, f.hooks));
        QCOMPARE(convertDocxToPdf(f.tempPath(), pdf, {}).message(), QString());
        const QString text = readingText(pdf).remove(QLatin1Char('\n'));
        for (const char* part :
             {"绝密★启用前", "数据结构期中考试（教师用卷）", "考试形式：闭卷考试时间：90分钟满分：",
              "考号", "条形码粘贴处", "在每小题给出的四个选项中，只有一项是符合题目要求的",
              "请把答案填在题中横线上", "顺序存储结构和链式存储结构", "学号"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        QCOMPARE(text.count(QStringLiteral("得分")), 1 + 5); // the 得分栏 and one per section
    }

    // The title carries the version mark once; the paper's own 考试时间 wins over the
    // remembered one; without school and term their line is left out.
    void heading_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("title");
        // The name already contains A卷, so nothing is added. In the next row the name has no mark
        // and （B卷） is appended.
        QTest::newRow("versioned name") << "期中A卷"
                                        << "A"
                                        << "期中A卷";
        QTest::newRow("name without mark") << "期中"
                                           << "B"
                                           << "期中（B卷）";
        QTest::newRow("no version") << "期中"
                                    << ""
                                    << "期中";
    }
    void heading() {
        QFETCH(QString, paper);
        QFETCH(QString, version);
        QFETCH(QString, title);
        StandardFixture f;
        f.hooks.layout->school.clear();
        f.hooks.layout->term.clear();
        f.db().inWriteTransaction([&] {
            PaperInfo info;
            info.name = paper;
            info.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
            // Differs from the 90 minutes of standardLayout(), so the printed 45 can only come
            // from the paper's own record.
            info.examMinutes = 45;
            info.version = version;
            addPaperInfo(f.db(), info);
        });
        f.addRows(paper, kFillIn, {{{"题目", "填____"}}}, {3});
        // The first five lines are enough, as the notes and the questions follow after them. With
        // a single section the score table has one column between 题号 and 总分.
        QCOMPARE(f.write(paper, false).mid(0, 5),
                 (QStringList{title, "考试时间：45分钟　满分：3分", "题号|一|总分", "得分||",
                              "评卷人||"}));
        // The answer document goes from its title straight to the sections, without exam time or
        // score table. The question was stored without an answer, so only its number is printed.
        QCOMPARE(f.write(paper, true).mid(0, 3),
                 (QStringList{title + "参考答案及评分标准",
                              "一、填空题（本大题共1小题，每小题3分，共3分）", "1．"}));
    }

    // The choice answers ten to a row under the paper's numbers, then the fill-in answers
    // and the written answers with their scores, numbered on through the paper.
    void answers() {
        StandardFixture f;
        QList<QVariantMap> choices;
        // The answers run A, B, C, D and start again, so a letter that slips into a neighbouring
        // column changes the expected row.
        for (int i = 0; i < 12; ++i)
            choices << choiceQ(QString::number(i), QString(QChar(u'A' + i % 4)));
        f.addRows(kPaper, kChoice, choices, {2});
        // The two blanks K1 and K2 are printed as one answer, joined by ；.
        f.addRows(kPaper, kFillIn, {{{"题目", "填"}, {"K1", "x"}, {"K2", "y"}}}, {4});
        f.addRows(kPaper, kDesign, {writtenQ("设", "先画图\n再说明")}, {12});
        // Twelve choices fill one table of ten and begin a second pair of rows, where 11 and 12
        // are followed by eight empty cells. The later sections go on with 13 and 14. The line
        // break in the written answer stays within its paragraph.
        QCOMPARE(
            f.write(kPaper, true),
            (QStringList{
                kPaper + "参考答案及评分标准", "一、选择题（本大题共12小题，每小题2分，共24分）",
                "题号|1|2|3|4|5|6|7|8|9|10", "答案|A|B|C|D|A|B|C|D|A|B", "题号|11|12||||||||",
                "答案|C|D||||||||", "二、填空题（本大题共1小题，每小题4分，共4分）", "13．x；y",
                "三、设计题（本大题共1小题，每小题12分，共12分）", "14．（12分）先画图\n再说明"}));
    }

    // A version prints the options in its row's order, and the answer table gives the
    // letter the right option has there; the letters of a 多选题 too, in printed order.
    void shuffledOptions() {
        StandardFixture f;
        f.addRows(kPaper, kMultiChoice, {choiceQ("丙", "AB")}, {5});
        f.db().ExeSql(QStringLiteral("UPDATE \"试卷\" SET \"选项顺序\" = ? WHERE \"题目类型\" = ?"),
                      {QStringLiteral("CADB"), kMultiChoice});
        f.addRows(kPaper, kChoice, {choiceQ("甲", "B"), choiceQ("乙", "C")}, {3});
        f.db().ExeSql(QStringLiteral("UPDATE \"试卷\" SET \"选项顺序\" = ? WHERE \"题目编号\" = ?"),
                      {QStringLiteral("CADB"),
                       f.db()
                           .OpenRecordset(QStringLiteral("SELECT MIN(\"题目编号\") FROM \"试卷\" "
                                                         "WHERE \"题目类型\" = ?"),
                                          {kChoice})
                           .value(0, 0)});
        const QStringList paper = f.write(kPaper, false);
        QCOMPARE(paper.mid(paper.indexOf("1．甲（　　）") + 1, 3),
                 (QStringList{"A．c\tB．a\tC．d\tD．b", "2．乙（　　）", kShortOptions}));
        QCOMPARE(paper.value(paper.indexOf("3．丙（　　）") + 1), "A．c\tB．a\tC．d\tD．b");
        const QStringList answers = f.write(kPaper, true);
        QVERIFY(answers.contains("答案|D|C||||||||"));
        QVERIFY(answers.contains("答案|BD|||||||||"));
    }

    void optionsPerLine_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("column"); // twips; the options are indented by 420
        QTest::addColumn<int>("perLine");
        // A quarter of 9000 - 420 holds 20 units: "A．" (3), the text, a gap (2).
        const QString quarter(7, u'汉');
        const QString half(17, u'汉');
        QTest::newRow("short") << QStringList{"1", "2", "3", quarter} << 9000 << 4;
        // Eight wide characters need 3 + 16 + 2 = 21 units, one more than a quarter holds. A
        // single wide option thus decides for the whole question.
        QTest::newRow("one wide") << QStringList{"1", "2", "3", quarter + "汉"} << 9000 << 2;
        // Fifteen Latin letters need 3 + 15 + 2 = 20 units, exactly a quarter.
        QTest::newRow("latin counts half") << QStringList{"1", QString(15, u'x')} << 9000 << 4;
        QTest::newRow("half line") << QStringList{"1", half} << 9000 << 2;
        QTest::newRow("over half") << QStringList{"1", half + "汉"} << 9000 << 1;
        QTest::newRow("wider column") << QStringList{"1", half + "汉"} << 9600 << 2;
        // An option with a line break of its own gets a line to itself, however short it is.
        QTest::newRow("line break") << QStringList{"1", "a\nb"} << 9000 << 1;
        // Full-width letters count as two units, like Chinese characters: 3 + 16 + 2 = 21.
        QTest::newRow("full-width letters") << QStringList{"1", "ＡＢＣＤＥＦＧＨ"} << 9000 << 2;
    }
    void optionsPerLine() {
        QFETCH(QStringList, options);
        QFETCH(int, column);
        QFETCH(int, perLine);
        // The namespace is needed because the test function has the same name and would hide the
        // tested one.
        QCOMPARE(juanzi::optionsPerLine(options, column, 420), perLine);
    }

    // Options two and one to a line in the document.
    void longOptions() {
        StandardFixture f;
        const QString half(16, u'汉'); // half of A4 beside the 密封线
        QVariantMap two = choiceQ("二");
        // One option of half a line puts two on each line, although the other three are short. In
        // the second question an option twice as long puts each on its own line.
        two["A"] = half;
        QVariantMap one = choiceQ("一");
        one["D"] = half + half;
        f.addRows(kPaper, kChoice, {two, one}, {2});
        const QStringList lines = f.write(kPaper, false);
        // The heading, score table and notes come first, so the expected lines are counted from
        // the first question.
        const int first = int(lines.indexOf("1．二（　　）"));
        QCOMPARE(lines.mid(first, 7),
                 (QStringList{"1．二（　　）", "A．" + half + "\tB．b", "C．c\tD．d",
                              "2．一（　　）", "A．a", "B．b", "C．c"}));
        QCOMPARE(lines.value(first + 7), "D．" + half + half);
    }

    // Two to six options laid out four, two or one to a line by their width; the empty
    // options at the end are none of the question's.
    void optionCounts_data() {
        QTest::addColumn<QVariantMap>("question");
        QTest::addColumn<QStringList>("lines"); // the option lines
        const QString half(16, u'汉');
        QTest::newRow("two") << optionsQ("问", "AB", "A", {"是", "否"})
                             << QStringList{"A．是\tB．否"};
        QTest::newRow("three") << optionsQ("问", "ABC", "A") << QStringList{"A．a\tB．b\tC．c"};
        QTest::newRow("five") << optionsQ("问", "ABCDE", "E")
                              << QStringList{"A．a\tB．b\tC．c\tD．d", "E．e"};
        QTest::newRow("six") << optionsQ("问", "ABCDEF", "F")
                             << QStringList{"A．a\tB．b\tC．c\tD．d", "E．e\tF．f"};
        QTest::newRow("six, one half a line")
            << optionsQ("问", "ABCDEF", "F", {"a", "b", "c", "d", "e", half})
            << QStringList{"A．a\tB．b", "C．c\tD．d", "E．e\tF．" + half};
        QTest::newRow("five, one a whole line")
            << optionsQ("问", "ABCDE", "A", {half + half, "b", "c", "d", "e"})
            << QStringList{"A．" + half + half, "B．b", "C．c", "D．d", "E．e"};
        QTest::newRow("two, empty C and D")
            << optionsQ("问", "ABCD", "B", {"x", "y", "", ""}) << QStringList{"A．x\tB．y"};
    }
    void optionCounts() {
        QFETCH(QVariantMap, question);
        QFETCH(QStringList, lines);
        StandardFixture f;
        f.addRows(kPaper, kChoice, {question, choiceQ("后")}, {2});
        const QStringList paper = f.write(kPaper, false);
        const int first = int(paper.indexOf("1．问（　　）"));
        QCOMPARE(paper.mid(first + 1, lines.size() + 1), lines + QStringList{"2．后（　　）"});
    }

    // A paper of all seven types: the sections in the order of a Chinese paper, 多项选择题
    // and 判断题 after 选择题 with their stems bracketed, and the answer document with each
    // section's answer table (letters of 多选题, √ and × of 判断题) and the scoring rule.
    void allSevenTypes() {
        StandardFixture f;
        f.addRows(kPaper, kCalculation, {writtenQ("算", "算法")}, {10});
        f.addRows(kPaper, kTrueFalse,
                  {{{"题目", "对吗"}, {"答案", "对"}}, {{"题目", "错吗"}, {"答案", "错"}}}, {2});
        f.addRows(kPaper, kDesign, {writtenQ("设", "设法")}, {10});
        f.addRows(kPaper, kFillIn, {{{"题目", "填"}, {"K1", "x"}}}, {3});
        f.addRows(kPaper, kMultiChoice,
                  {optionsQ("多一", "ABCDE", "ACE"), optionsQ("多二", "ABCD", "BD")}, {5});
        f.addRows(kPaper, kShortAnswer, {writtenQ("简", "简法")}, {10});
        f.addRows(kPaper, kChoice, {choiceQ("单", "C")}, {3});
        f.setMultiChoiceScoring(kPaper, "部分:2");
        QStringList paper = f.write(kPaper, false);
        paper.replaceInStrings(QRegularExpression(QStringLiteral("。[^（）]*）$")),
                               QStringLiteral("）")); // the instructions, tested on their own
        QCOMPARE(paper.value(3), "题号|一|二|三|四|五|六|七|总分");
        QCOMPARE(paper.value(2), "考试时间：90分钟　满分：50分");
        const int start = int(paper.indexOf("一、选择题（本大题共1小题，每小题3分，共3分）"));
        QCOMPARE(paper.mid(start, 13),
                 (QStringList{"一、选择题（本大题共1小题，每小题3分，共3分）", "1．单（　　）",
                              kShortOptions, "二、多项选择题（本大题共2小题，每小题5分，共10分）",
                              "2．多一（　　）", "A．a\tB．b\tC．c\tD．d", "E．e",
                              "3．多二（　　）", kShortOptions,
                              "三、判断题（本大题共2小题，每小题2分，共4分）", "4．对吗（　　）",
                              "5．错吗（　　）", "四、填空题（本大题共1小题，每小题3分，共3分）"}));
        QCOMPARE(allMatchesIn(paper, QStringLiteral("^[一二三四五六七]、([^（]*)（")),
                 (QStringList{"选择题", "多项选择题", "判断题", "填空题", "简答题", "设计题",
                              "计算题"}));

        const QStringList answers = f.write(kPaper, true);
        QCOMPARE(
            answers.mid(1, 11),
            (QStringList{"一、选择题（本大题共1小题，每小题3分，共3分）", "题号|1|||||||||",
                         "答案|C|||||||||", "二、多项选择题（本大题共2小题，每小题5分，共10分）",
                         MultiChoiceScoring::fromStored("部分:2").description(), "题号|2|3||||||||",
                         "答案|ACE|BD||||||||", "三、判断题（本大题共2小题，每小题2分，共4分）",
                         "题号|4|5||||||||", "答案|√|×||||||||",
                         "四、填空题（本大题共1小题，每小题3分，共3分）"}));
        QCOMPARE(answers.mid(12),
                 (QStringList{"6．x", "五、简答题（本大题共1小题，每小题10分，共10分）",
                              "7．（10分）简法", "六、设计题（本大题共1小题，每小题10分，共10分）",
                              "8．（10分）设法", "七、计算题（本大题共1小题，每小题10分，共10分）",
                              "9．（10分）算法"}));
    }

    // Each section's heading says what its type asks, the options counted when every
    // question has as many; the answer document's heading gives the counts only.
    void sectionInstructions_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<QVariantMap>>("questions");
        QTest::addColumn<QString>("instruction");
        QTest::newRow("选择题, four options")
            << kChoice << QList<QVariantMap>{choiceQ("甲"), choiceQ("乙")}
            << "在每小题给出的四个选项中，只有一项是符合题目要求的";
        QTest::newRow("选择题, three options")
            << kChoice << QList<QVariantMap>{optionsQ("甲", "ABC", "A")}
            << "在每小题给出的三个选项中，只有一项是符合题目要求的";
        QTest::newRow("选择题, counts differ")
            << kChoice << QList<QVariantMap>{optionsQ("甲", "ABC", "A"), choiceQ("乙")}
            << "在每小题给出的选项中，只有一项是符合题目要求的";
        QTest::newRow("多选题 with its rule")
            << kMultiChoice << QList<QVariantMap>{optionsQ("多", "ABCDE", "AB")}
            << "在每小题给出的五个选项中，有多项符合题目要求。全部选对得满分，部分选对且没有"
               "选错得 2 分，有选错的得 0 分";
        QTest::newRow("判断题") << kTrueFalse
                                << QList<QVariantMap>{{{"题目", "对吗"}, {"答案", "对"}}}
                                << "判断下列各题的正误，正确的在括号内打“√”，错误的打“×”";
        QTest::newRow("填空题") << kFillIn << QList<QVariantMap>{{{"题目", "填____"}}}
                                << "请把答案填在题中横线上";
        QTest::newRow("设计题") << kDesign << QList<QVariantMap>{writtenQ("设")}
                                << "请按题目要求写出设计过程和结果";
    }
    void sectionInstructions() {
        QFETCH(QString, type);
        QFETCH(QList<QVariantMap>, questions);
        QFETCH(QString, instruction);
        StandardFixture f;
        f.addRows(kPaper, type, questions, {4});
        f.setMultiChoiceScoring(kPaper, "部分:2");
        const QString counts = QStringLiteral("一、%1（本大题共%2小题，每小题4分，共%3分")
                                   .arg(sectionName(type))
                                   .arg(questions.size())
                                   .arg(4 * questions.size());
        QVERIFY(f.write(kPaper, false).contains(counts + "。" + instruction + "）"));
        QVERIFY(f.write(kPaper, true).contains(counts + "）"));
    }

    // The answer goes in a stem's own empty brackets wherever they stand, else in
    // brackets added at its end: never twice. Scores are given per question only when
    // they differ within the section.
    void answerPlaces_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("printed");
        QTest::newRow("none") << "甲"
                              << "甲（　　）";
        QTest::newRow("own at the end") << "甲（ ）"
                                        << "甲（ ）";
        QTest::newRow("own before the stop") << "甲（　　）。"
                                             << "甲（　　）。";
        QTest::newRow("own in the middle") << "甲( )是乙"
                                           << "甲( )是乙";
        QTest::newRow("brackets holding text") << "甲（注）"
                                               << "甲（注）（　　）";
    }
    void answerPlaces() {
        QFETCH(QString, stem);
        QFETCH(QString, printed);
        StandardFixture f;
        f.addRows(kPaper, kTrueFalse, {{{"题目", stem}, {"答案", "对"}}}, {2});
        f.addRows(kPaper, kChoice, {choiceQ(stem), choiceQ(stem)}, {2, 3});
        const QStringList paper = f.write(kPaper, false);
        QVERIFY2(paper.contains("1．（2分）" + printed), qPrintable(paper.join('\n')));
        QVERIFY(paper.contains("2．（3分）" + printed));
        QVERIFY(paper.contains("3．" + printed));
    }

    // Each part of the head is printed or left out as the settings say; the course stands
    // in the title unless the name holds it.
    void headParts_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QStringList>("head");
        const QStringList scores{"题号|一|总分", "得分||", "评卷人||"};
        QTest::newRow("defaults") << ""
                                  << "数据结构"
                                  << QStringList{"《数据结构》期中考试",
                                                 "考试时间：90分钟　满分：6分"} +
                                         scores;
        QTest::newRow("course in the name")
            << ""
            << "期中" << QStringList{"期中考试", "考试时间：90分钟　满分：6分"} + scores;
        QTest::newRow("everything") << "secret=1;form=闭卷;digits=3;barcode=1;sectionscores=1"
                                    << "数据结构"
                                    << QStringList{"绝密★启用前",
                                                   "《数据结构》期中考试",
                                                   "考试形式：闭卷　考试时间：90分钟　满分：6分",
                                                   "考号|||",
                                                   "",
                                                   "条形码粘贴处",
                                                   ""} +
                                           scores + QStringList{"得分|", "评卷人|"};
        QTest::newRow("nothing") << "course=0;minutes=0;marks=0;scores=0"
                                 << "数据结构" << QStringList{"期中考试"};
    }
    void headParts() {
        QFETCH(QString, stored);
        QFETCH(QString, course);
        QFETCH(QStringList, head);
        StandardFixture f;
        const QString paper = QStringLiteral("期中考试");
        f.hooks.layout->school.clear();
        f.hooks.layout->term.clear();
        f.hooks.layout->notes.clear();
        f.hooks.layout->head = PaperHeadParts::fromStored(stored);
        f.setCourse(paper, course);
        f.addRows(paper, kTrueFalse, {{{"题目", "对吗"}, {"答案", "对"}}}, {6});
        const QStringList lines = f.write(paper, false);
        const int heading = int(lines.indexOf(QRegularExpression(QStringLiteral("一、.*"))));
        QCOMPARE(lines.mid(0, heading).join("\n"), head.join("\n"));
    }

    // The 密封线 carries the fields chosen, in their order and wording, each with a line
    // to write on; the default fields keep the seal's own line.
    void sealFields_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("line");
        QTest::newRow("default") << "学校、班级、姓名、考号"
                                 << "学校______________　　班级__________　　姓名__________"
                                    "　　考号______________";
        QTest::newRow("three") << "学院、姓名、学号"
                               << "学院" + QString(18, '_') + "　　姓名" + QString(18, '_') +
                                      "　　学号" + QString(18, '_');
        QTest::newRow("escaped") << "A&B"
                                 << "A&B" + QString(73, '_');
    }
    void sealFields() {
        QFETCH(QString, fields);
        QFETCH(QString, line);
        StandardFixture f;
        f.hooks.layout->head.sealFields = fields;
        f.addRows(kPaper, kTrueFalse, {{{"题目", "对吗"}, {"答案", "对"}}}, {2});
        f.write(kPaper, false);
        pugi::xml_document doc;
        ParseDocument(doc, f.output());
        QStringList boxes;
        for (const pugi::xpath_node& box : doc.select_nodes("//w:txbxContent"))
            boxes << NodeText(box.node());
        QVERIFY2(boxes.contains(line), qPrintable(boxes.join('\n')));
    }

    // A paper that recorded its head when composed prints that head, whatever the layout
    // now says.
    void recordedHeadWins() {
        StandardFixture f;
        f.db().inWriteTransaction([&] {
            PaperInfo info;
            info.name = kPaper;
            info.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
            info.headParts = QStringLiteral("secret=1;minutes=0");
            addPaperInfo(f.db(), info);
        });
        f.addRows(kPaper, kTrueFalse, {{{"题目", "对吗"}, {"答案", "对"}}}, {6});
        QCOMPARE(
            f.write(kPaper, false).mid(0, 4),
            (QStringList{"绝密★启用前", "第一中学　2026—2027学年第一学期", kPaper, "满分：6分"}));
        QCOMPARE(readPaperInfo(f.db(), kPaper)->headParts, QStringLiteral("secret=1;minutes=0"));
    }

    // A paper without a record takes its course from its rows when they all name one.
    void courseOfTheRows_data() {
        QTest::addColumn<QStringList>("courses");
        QTest::addColumn<QString>("title");
        QTest::newRow("one course") << QStringList{"数学", "数学"} << "《数学》" + kPaper;
        QTest::newRow("two courses") << QStringList{"数学", "语文"} << kPaper;
    }
    void courseOfTheRows() {
        QFETCH(QStringList, courses);
        QFETCH(QString, title);
        StandardFixture f;
        for (const QString& course : courses)
            addPaperRow(f.db(), kPaper, kTrueFalse,
                        f.addQuestion(kTrueFalse, {{"题目", "对吗"}, {"答案", "对"}}), 2, course);
        QCOMPARE(f.write(kPaper, false).value(1), title);
    }

    // The settings kept as one line read back the same; bad values read as the defaults.
    void headPartsStored() {
        PaperHeadParts parts;
        parts.secretMark = true;
        parts.course = false;
        parts.examForm = QStringLiteral("开卷");
        parts.candidateDigits = 8;
        parts.blankMillimetres = 30;
        parts.answerLines = 6;
        parts.answerMillimetres = 45;
        parts.sealFields = QStringLiteral("学院、姓名、学号");
        QCOMPARE(PaperHeadParts::fromStored(parts.stored()).stored(), parts.stored());
        QCOMPARE(PaperHeadParts::fromStored("digits=99;form=半开卷;secret=x;lines=-1").stored(),
                 PaperHeadParts().stored());
    }

    // A blank is as wide as its answer with room either side, at least 20 mm, at most a
    // line, or as wide as the settings fix; the teacher's copy has the answer in it.
    void blankWidths_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("fixedMillimetres");
        QTest::addColumn<int>("spaces");
        QTest::newRow("short answer: 20 mm") << "链式" << 0 << 6;
        QTest::newRow("long answer")
            << "先进先出的线性表结构，只能在一端插入" << 0 << 20; // 36 units + 4
        QTest::newRow("longer than a line") << QString(60, QChar(u'长')) << 0 << 38;
        QTest::newRow("fixed 40 mm") << "链式" << 40 << 11;
    }
    void blankWidths() {
        QFETCH(QString, answer);
        QFETCH(int, fixedMillimetres);
        QFETCH(int, spaces);
        StandardFixture f;
        f.hooks.layout->head.blankMillimetres = fixedMillimetres;
        f.addRows(kPaper, kFillIn, {{{"题目", "甲____乙"}, {"K1", answer}}}, {2});
        QVERIFY(f.write(kPaper, false).contains("1．甲" + QString(spaces, QChar(0x3000)) + "乙"));
        QCOMPARE(underlinedTexts(f.output()), QStringList{QString(spaces, QChar(0x3000))});
        f.writeMode(kPaper, ReportMode::Teacher);
        QCOMPARE(redTexts(f.output()), QStringList{answer});
        QCOMPARE(printedWidth(underlinedTexts(f.output()).join(QString())),
                 std::max(spaces * 2, printedWidth(answer)) / 2 * 2);
    }

    // The 教师用卷 is the paper with every answer in place in red: in the brackets (the
    // stem's own), in the blanks and at the head of the answer space; its title says so.
    void teacherVersion() {
        StandardFixture f;
        f.addRows(kPaper, kChoice, {choiceQ("甲（ ）是", "C")}, {2});
        f.addRows(kPaper, kTrueFalse, {{{"题目", "对吗"}, {"答案", "错"}}}, {2});
        f.addRows(kPaper, kFillIn, {{{"题目", "填____和____"}, {"K1", "x"}, {"K2", "y"}}}, {2});
        f.addRows(kPaper, kShortAnswer, {writtenQ("简", "要点")}, {2});
        f.hooks.layout->head.answerLines = 3;
        const QStringList lines = f.writeMode(kPaper, ReportMode::Teacher);
        QCOMPARE(redTexts(f.output()), (QStringList{"C", "×", "x", "y", "要点"}));
        QVERIFY(lines.contains(kPaper + "（教师用卷）"));
        QVERIFY(lines.contains("1．甲（C）是"));
        QVERIFY(lines.contains("2．对吗（×）"));
        const qsizetype written = lines.indexOf("4．简");
        QCOMPARE(lines.mid(written + 1), (QStringList{"要点", "", ""}));
        f.write(kPaper, false);
        QVERIFY(redTexts(f.output()).isEmpty());
    }

    // A fixed answer height is filled by lines of one exact pitch, whole lines only (so
    // that the space splits between them), also below the teacher's answer.
    void answerHeight_data() {
        QTest::addColumn<int>("millimetres");
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<int>("lines");
        QTest::newRow("60 mm") << 60 << false << 11;
        QTest::newRow("60 mm under the answer") << 60 << true << 10;
        QTest::newRow("5 mm") << 5 << false << 1;
    }
    void answerHeight() {
        QFETCH(int, millimetres);
        QFETCH(bool, teacher);
        QFETCH(int, lines);
        StandardFixture f;
        f.hooks.layout->head.answerLines = 3; // the height wins over the lines
        f.hooks.layout->head.answerMillimetres = millimetres;
        f.addRows(kPaper, kCalculation, {writtenQ("算", "42")}, {30});
        f.writeMode(kPaper, teacher ? ReportMode::Teacher : ReportMode::Paper);
        pugi::xml_document doc;
        ParseDocument(doc, f.output());
        int total = 0;
        int count = 0;
        for (const pugi::xpath_node& spacing :
             doc.select_nodes("//w:p/w:pPr/w:spacing[@w:lineRule='exact']")) {
            total += spacing.node().attribute("w:line").as_int();
            ++count;
        }
        QCOMPARE(count, lines);
        const int height = millimetres * 57 - (teacher ? 315 : 0);
        QVERIFY2(total <= height && total > height - lines, qPrintable(QString::number(total)));
    }

    // The answer document gives each question's 解析 where the bank has one: after the
    // answer table for the choice sections, after the answer for the others.
    void analysis() {
        StandardFixture f;
        QVariantMap choice = choiceQ("甲", "A");
        choice["解析"] = "因为甲";
        f.addRows(kPaper, kChoice, {choice, choiceQ("乙", "B")}, {2});
        f.addRows(kPaper, kFillIn, {{{"题目", "填____"}, {"K1", "x"}, {"解析", "由定义"}}}, {2});
        f.addRows(kPaper, kCalculation, {{{"题目", "算"}, {"答案", "42"}, {"解析", " "}}}, {4});
        const QStringList answers = f.write(kPaper, true);
        QCOMPARE(answers.mid(answers.indexOf("答案|A|B||||||||") + 1, 4),
                 (QStringList{"1．【解析】因为甲", "二、填空题（本大题共1小题，每小题2分，共2分）",
                              "3．x", "【解析】由定义"}));
        QCOMPARE(answers.last(), "4．（4分）42");
        QVERIFY(!f.write(kPaper, false).join('\n').contains("解析"));
    }

    // The answer document states the paper's rule for 多选题; a paper without a record, or
    // whose record holds none, scores all or nothing. Both layouts.
    void multiChoiceScoring_data() {
        QTest::addColumn<bool>("classic");
        QTest::addColumn<bool>("record");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("sentence");
        const QString all = QStringLiteral("多项选择题：全部选对得满分，漏选或有选错的得 0 分。");
        for (const bool classic : {false, true}) {
            const char* layout = classic ? "classic" : "standard";
            QTest::addRow("%s, no record", layout) << classic << false << QVariant() << all;
            QTest::addRow("%s, null", layout) << classic << true << QVariant() << all;
            QTest::addRow("%s, fixed", layout)
                << classic << true << QVariant("部分:2")
                << "多项选择题：全部选对得满分，部分选对且没有选错得 2 分，有选错的得 0 分。";
            QTest::addRow("%s, per letter", layout)
                << classic << true << QVariant("按个数")
                << MultiChoiceScoring::fromStored("按个数").description();
        }
    }
    void multiChoiceScoring() {
        QFETCH(bool, classic);
        QFETCH(bool, record);
        QFETCH(QVariant, stored);
        QFETCH(QString, sentence);
        StandardFixture f;
        if (classic)
            f.hooks.layout.reset();
        f.addRows(kPaper, kMultiChoice, {optionsQ("多", "ABC", "AB")}, {4});
        if (record)
            f.setMultiChoiceScoring(kPaper, stored);
        const QStringList answers = f.write(kPaper, true);
        QCOMPARE(answers.count(sentence), 1);
        QVERIFY(!f.write(kPaper, false).contains(sentence)); // the paper itself does not say
    }

    // Blocks written with "w:" take the document's own prefix, or the default namespace;
    // text appended afterwards runs on in the last inserted paragraph.
    void insertBlocks_data() {
        QTest::addColumn<QString>("root");   // the document element's start
        QTest::addColumn<QString>("prefix"); // of the main namespace in the output
        const QString ns = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
        QTest::newRow("w") << "<w:document xmlns:w=\"" + ns + "\">"
                           << "w:";
        QTest::newRow("ns0") << "<ns0:document xmlns:ns0=\"" + ns + "\">"
                             << "ns0:";
        QTest::newRow("default") << "<document xmlns=\"" + ns + "\">"
                                 << "";
    }
    // Replaces the template's main part with an almost empty body in the prefix under test, then
    // mixes plain text with inserted blocks and inspects the finished XML. Only the element names
    // and prefixes change between rows; the content must come out the same.
    void insertBlocks() {
        QFETCH(QString, root);
        QFETCH(QString, prefix);
        const std::string p = prefix.toStdString();
        const std::string xml = root.toStdString() + "<" + p + "body><" + p + "sectPr/></" + p +
                                "body></" + p + "document>";
        // The template supplies the other parts of the package. The main part has to be replaced
        // before the package is moved into the document.
        DocxPackage package = DocxPackage::fromFile(ReportFixture::programDir() + "/试卷模板.docx");
        package.setPart("word/document.xml", xml);
        ReadBudget budget;
        DocxDocument document(std::move(package), "t", budget);
        document.body().append("前");
        document.insertBlocks("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>格</w:t></w:r></w:p></w:tc>"
                              "</w:tr></w:tbl><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
                              "<w:r><w:t>中</w:t></w:r></w:p>");
        // 后 continues the centred paragraph that was inserted last, and the newline starts a new
        // paragraph for 下.
        document.body().append("后\n下");
        // An unclosed element is refused with ReportFailure. The list of blocks checked below
        // shows that the failed call left nothing in the body.
        QVERIFY_THROWS_EXCEPTION(ReportFailure, document.insertBlocks("<w:p>"));

        pugi::xml_document out;
        ParseDocument(out, document.finish());
        const pugi::xml_node body = out.document_element().first_child();
        QCOMPARE(QString(body.name()), prefix + "body");
        QStringList names;
        for (pugi::xml_node block : body.children())
            names << QString(block.name());
        // In order: 前, the table, the centred 中后, and 下. The section properties stay last, so text
        // and blocks are inserted before them.
        QCOMPARE(names, (QStringList{prefix + "p", prefix + "tbl", prefix + "p", prefix + "p",
                                     prefix + "sectPr"}));
        // The third block, after the first paragraph and the table.
        pugi::xml_node centred = body.first_child().next_sibling().next_sibling();
        const std::string jc = p + "pPr/" + p + "jc";
        // A default namespace applies to elements but not to attributes, so in that row the
        // attribute has to keep a prefix and is looked up as "w:val".
        QCOMPARE(QString(centred.first_element_by_path(jc.c_str())
                             .attribute(prefix.isEmpty() ? "w:val" : (p + "val").c_str())
                             .value()),
                 QString("center"));
        const std::string r = p + "r";
        const std::string t = p + "t";
        // The appended text may stand in a run of its own, so the texts of all runs in the
        // paragraph are joined before comparing.
        QString runs;
        for (pugi::xml_node run : centred.children(r.c_str()))
            runs += QString::fromUtf8(run.child(t.c_str()).text().get());
        QCOMPARE(runs, QString("中后"));
    }
};

// No widgets are used here, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestStandardPaper)
#include "tst_standardpaper.moc"
