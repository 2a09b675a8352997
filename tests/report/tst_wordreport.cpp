/*
 * Builds small exam papers in a test database, runs the Word report on them and compares the
 * paragraphs of the written document with expected lists. A test first adds questions to get their
 * ids, then adds paper rows that refer to those ids, then calls the fixture's run, which gives
 * Written, Failed or Locked. Besides the document, the fixture records the message boxes, the
 * progress maxima and values, the showing and hiding of the progress display and the files opened,
 * and the tests check these too. The table of section rows covers the layout of each question
 * type; the later tests cover order, answer mode, time text and failures.
 */
#include "docxtext.h"
#include "reportfixture.h"

#include "compose/multichoicescoring.h"
#include "compose/papercontent.h"
#include "core/appinfo.h"
#include "core/questiontypes.h"
#include "ooxml/docxpackage.h"
#include "report/paperreading.h"

#include <QProcess>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kPaper = QStringLiteral("期中考试");

// The answer is B and not A, so a report that took the first option as the answer would not pass.
// The options are one letter long, which keeps them together on one line.
QVariantMap choiceQ(const QString& text = QStringLiteral("Q")) {
    return {{"题目", text}, {"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}, {"答案", "B"}};
}

// The answer frame: two star lines around "     答案  " and the answer.
QStringList frame(const QString& answer) {
    // Gives three paragraphs, so an expected section can append it with + between the stem and
    // what follows. An empty answer leaves the middle paragraph ending in the two spaces after the
    // label.
    return {Stars(), QStringLiteral("     答案  ") + answer, Stars()};
}

// Empty paragraphs count in the comparison, so the expected lists must state their exact number. A
// null QString compares equal to "", so these mix freely with the "" entries written by hand.
QStringList blanks(int n) {
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QString();
    return list;
}

} // namespace

// Tests that write a document each build a ReportFixture of their own, so the rows, messages and
// progress values they look at come from their own run.
class TestWordReport : public QObject {
    Q_OBJECT

private slots:
    // Each row builds a paper of one type and compares that section's paragraphs.
    void sections_data() {
        // The order of these columns is the order of the << values in every row below; sections()
        // fetches them by name.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantList>("questions");
        QTest::addColumn<QVariantList>("rows"); // index into questions, -1: no such record
        QTest::addColumn<QVariantList>("scores");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QStringList>("section");
        const QVariantList one{QVariant(choiceQ())};
        // Short options share a line, each after a tab stop at its quarter of the line.
        const QStringList options{" A. a\t B. b\t C. c\t D. d", ""};
        // What a choice question without a record prints: the letters A and B with nothing after
        // them, and no C or D.
        const QStringList noOptions{" A. \t B. ", ""};

        QTest::newRow("选择题 paper")
            << kChoice << one << QVariantList{0} << QVariantList{2} << false
            << QStringList{"一、单选题( 共1小题每题2分, 小计2分 )", "1. Q"} + options;
        // With answers, the frame and one blank paragraph stand between the stem and the options;
        // the options themselves do not change.
        QTest::newRow("选择题 answers")
            << kChoice << one << QVariantList{0} << QVariantList{2} << true
            << QStringList{"一、单选题( 共1小题每题2分, 小计2分 )", "1. Q"} + frame("B") +
                   blanks(1) + options;
        // K1 and K2 are the answers to the first two gaps. K3 to K5 are left out on purpose, to
        // see what the key prints for gaps without a value.
        const QVariantList fill{QVariantMap{{"题目", "F"}, {"K1", "x"}, {"K2", "y"}}};
        QTest::newRow("填空题 paper")
            << kFillIn << fill << QVariantList{0} << QVariantList{3} << false
            << QStringList{"二、填空题( 共1小题每题3分, 小计3分 )", "1. F", ""};
        // The five gap labels are printed whether or not they have an answer. Each value follows
        // its label directly: x after 空1 gives "空1x", while 空3 stands alone.
        QTest::newRow("填空题 answers, only K1 and K2")
            << kFillIn << fill << QVariantList{0} << QVariantList{3} << true
            << QStringList{"二、填空题( 共1小题每题3分, 小计3分 )", "1. F"} +
                   frame(" 空1x 空2y 空3 空4 空5") + blanks(2);
        const QVariantList shortQ{QVariantMap{{"题目", "S"}, {"答案", "ans"}}};
        // Five blank paragraphs follow the stem as writing space. In the answers row the frame
        // comes in and six blanks follow it, so the two modes differ by four paragraphs: three of
        // frame and one blank.
        QTest::newRow("简答题 paper")
            << kShortAnswer << shortQ << QVariantList{0} << QVariantList{10} << false
            << QStringList{"三.简答题(共1小题每题10分, 小计10分)", "1. S"} + blanks(5);
        QTest::newRow("简答题 answers")
            << kShortAnswer << shortQ << QVariantList{0} << QVariantList{10} << true
            << QStringList{"三.简答题(共1小题每题10分, 小计10分)", "1. S"} + frame("ans") +
                   blanks(6);
        // The record names an answer document, but this test creates no x.docx. Both modes expect
        // only the text, and sections() also requires that no message box appears.
        const QVariantList design{
            QVariantMap{{"题目", "D"}, {"答案", "da"}, {"答案文档名", "x.docx"}}};
        QTest::newRow("设计题 paper")
            << kDesign << design << QVariantList{0} << QVariantList{15} << false
            << QStringList{"四.设计题(共1小题每题15分, 小计15分)", "1. D"} + blanks(5);
        QTest::newRow("设计题 answers")
            << kDesign << design << QVariantList{0} << QVariantList{15} << true
            << QStringList{"四.设计题(共1小题每题15分, 小计15分)", "1. D"} + frame("da") +
                   blanks(6);
        const QVariantList calc{QVariantMap{{"题目", "C"}, {"答案", ""}}};
        QTest::newRow("计算题 paper")
            << kCalculation << calc << QVariantList{0} << QVariantList{20} << false
            << QStringList{"五.计算题(共1小题每题20分, 小计20分)", "1. C"} + blanks(5);
        // An empty answer still gets its frame, so the section has as many paragraphs as one with
        // an answer.
        QTest::newRow("计算题 answers, empty answer")
            << kCalculation << calc << QVariantList{0} << QVariantList{20} << true
            << QStringList{"五.计算题(共1小题每题20分, 小计20分)", "1. C"} + frame("") + blanks(6);

        // Three rows refer to the same question with different scores. The subtotal is 2 + 2 + 5 =
        // 9, and the heading leaves out the 每题 part because no single score holds for the three.
        QTest::newRow("scores 2, 2, 5: the real subtotal, no score per question")
            << kFillIn << fill << QVariantList{0, 0, 0} << QVariantList{2, 2, 5} << false
            << QStringList{"二、填空题( 共3小题, 小计9分 )", "1. F", "", "2. F", "", "3. F", ""};
        // Scores are rounded one by one before they are compared and summed: 2.4 and 1.6 both
        // become 2, so the heading may state 2 per question, with a subtotal of 4.
        QTest::newRow("scores 2.4 and 1.6 both count 2")
            << kFillIn << fill << QVariantList{0, 0} << QVariantList{2.4, 1.6} << false
            << QStringList{"二、填空题( 共2小题每题2分, 小计4分 )", "1. F", "", "2. F", ""};
        // A half goes to the even neighbour: 2.5 becomes 2 here and 3.5 becomes 4 in the next row.
        // Rounding halves up would give 3 and break this row.
        QTest::newRow("score 2.5 is 2")
            << kFillIn << fill << QVariantList{0} << QVariantList{2.5} << false
            << QStringList{"二、填空题( 共1小题每题2分, 小计2分 )", "1. F", ""};
        QTest::newRow("score 3.5 is 4")
            << kFillIn << fill << QVariantList{0} << QVariantList{3.5} << false
            << QStringList{"二、填空题( 共1小题每题4分, 小计4分 )", "1. F", ""};
        // The row still counts in the heading and takes its number and score; just the stem and
        // the option texts are empty.
        QTest::newRow("missing record, paper")
            << kChoice << one << QVariantList{-1} << QVariantList{2} << false
            << QStringList{"一、单选题( 共1小题每题2分, 小计2分 )", "1. "} + noOptions;
        QTest::newRow("missing record, answers")
            << kChoice << one << QVariantList{-1} << QVariantList{2} << true
            << QStringList{"一、单选题( 共1小题每题2分, 小计2分 )", "1. "} + frame("") + blanks(1) +
                   noOptions;
        // The same question listed twice is printed twice, as numbers 1 and 2, and counted twice
        // in the subtotal. Rows are not merged by question id.
        QTest::newRow("two rows, one question")
            << kShortAnswer << shortQ << QVariantList{0, 0} << QVariantList{1, 1} << false
            << QStringList{"三.简答题(共2小题每题1分, 小计2分)", "1. S"} + blanks(5) +
                   QStringList{"2. S"} + blanks(5);
        // Both line endings, \r\n and \n, start a new paragraph. The number stands before the
        // first line only, and the options come after the last.
        QTest::newRow("multi-line question text")
            << kChoice << QVariantList{QVariant(choiceQ("L1\r\nL2\nL3"))} << QVariantList{0}
            << QVariantList{2} << false
            << QStringList{"一、单选题( 共1小题每题2分, 小计2分 )", "1. L1", "L2", "L3"} + options;
        // D is absent from the record and gets no letter, unlike the missing record above, which
        // still prints A and B. The tab inside the stem, its trailing blanks and the blanks around
        // x must come through untrimmed.
        QTest::newRow("empty option D: three options, tab and blanks kept")
            << kChoice
            << QVariantList{QVariantMap{{"题目", "a\tb  "}, {"A", " x "}, {"B", "b"}, {"C", "c"}}}
            << QVariantList{0} << QVariantList{2} << false
            << QStringList{"一、单选题( 共1小题每题2分, 小计2分 )", "1. a\tb  ",
                           " A.  x \t B. b\t C. c", ""};
        // Four short options to a line, the rest on the next; one long option puts each on a
        // line of its own.
        const QVariantMap six{{"题目", "六"}, {"A", "a"}, {"B", "b"}, {"C", "c"},
                              {"D", "d"},     {"E", "e"}, {"F", "f"}, {"答案", "F"}};
        QTest::newRow("six options")
            << kChoice << QVariantList{six} << QVariantList{0} << QVariantList{2} << true
            << QStringList{"一、单选题( 共1小题每题2分, 小计2分 )", "1. 六"} + frame("F") +
                   blanks(1) + QStringList{" A. a\t B. b\t C. c\t D. d", " E. e\t F. f", ""};
        // Starts as a copy of the six options, so its 答案 is still "F" after F is removed. The row
        // runs without answers, so that letter is not printed.
        QVariantMap five = six;
        five.remove("F");
        five["E"] = QString(40, u'长');
        QTest::newRow("five options, one long")
            << kChoice << QVariantList{five} << QVariantList{0} << QVariantList{2} << false
            << QStringList{"一、单选题( 共1小题每题2分, 小计2分 )",
                           "1. 六",
                           " A. a",
                           " B. b",
                           " C. c",
                           " D. d",
                           " E. " + QString(40, u'长'),
                           ""};
        // Two options share one line with a single tab between them, and no letters C or D are
        // added.
        const QVariantMap two{{"题目", "二"}, {"A", "是"}, {"B", "否"}, {"答案", "A"}};
        QTest::newRow("two options")
            << kChoice << QVariantList{two} << QVariantList{0} << QVariantList{2} << false
            << QStringList{"一、单选题( 共1小题每题2分, 小计2分 )", "1. 二", " A. 是\t B. 否", ""};
        const QVariantList multi{QVariantMap{{"题目", "M"},
                                             {"A", "a"},
                                             {"B", "b"},
                                             {"C", "c"},
                                             {"D", "d"},
                                             {"E", "e"},
                                             {"答案", "ABD"}}};
        // Five short options: A to D fill the first line, E goes alone on the second, and one
        // blank paragraph closes the question.
        const QStringList multiOptions{" A. a\t B. b\t C. c\t D. d", " E. e", ""};
        QTest::newRow("多选题 paper")
            << kMultiChoice << multi << QVariantList{0} << QVariantList{4} << false
            << QStringList{"六.多项选择题(共1小题每题4分, 小计4分)", "1. M"} + multiOptions;
        // With answers, the scoring rule is a paragraph of its own between the heading and the
        // first question; the paper row above has none. No rule is stored for the paper in this
        // test, so this is the text for a paper without a setting.
        QTest::newRow("多选题 answers: letters and the scoring rule")
            << kMultiChoice << multi << QVariantList{0} << QVariantList{4} << true
            << QStringList{"六.多项选择题(共1小题每题4分, 小计4分)",
                           "多项选择题：全部选对得满分，漏选或有选错的得 0 分。", "1. M"} +
                   frame("ABD") + blanks(1) + multiOptions;
        // The first stem has no brackets and gets them appended; the second already ends in a
        // pair, which must stay as it is and not be doubled.
        const QVariantList trueFalse{QVariantMap{{"题目", "地球是圆的"}, {"答案", "对"}},
                                     QVariantMap{{"题目", "月亮会发光（ ）"}, {"答案", "错"}}};
        QTest::newRow("判断题 paper: the answer brackets after the stem")
            << kTrueFalse << trueFalse << QVariantList{0, 1} << QVariantList{1, 1} << false
            << QStringList{"六.判断题(共2小题每题1分, 小计2分)", "1. 地球是圆的（　　）", "",
                           "2. 月亮会发光（ ）", ""};
        // The stored answers 对 and 错 are printed as the signs √ and ×. Each question ends in two
        // blank paragraphs after its frame.
        QTest::newRow("判断题 answers: √ and ×")
            << kTrueFalse << trueFalse << QVariantList{0, 1} << QVariantList{1, 1} << true
            << QStringList{"六.判断题(共2小题每题1分, 小计2分)", "1. 地球是圆的（　　）"} +
                   frame("√") + blanks(2) + QStringList{"2. 月亮会发光（ ）"} + frame("×") +
                   blanks(2);
    }

    // Turns a table row into a database paper, runs the report and compares the whole document, so
    // text that slips into another section fails the test too.
    void sections() {
        QFETCH(QString, type);
        QFETCH(QVariantList, questions);
        QFETCH(QVariantList, rows);
        QFETCH(QVariantList, scores);
        QFETCH(bool, answers);
        QFETCH(QStringList, section);
        ReportFixture f;
        QVector<int> ids;
        for (const QVariant& q : questions)
            ids << f.addQuestion(type, q.toMap());
        // A row index may repeat, as in {0, 0}, which puts one question into the paper twice.
        // Index -1 becomes id 9999, far beyond the ids of the one or two questions added here.
        for (int r = 0; r < rows.size(); ++r)
            f.addRow(kPaper, type, rows[r].toInt() < 0 ? 9999 : ids[rows[r].toInt()], scores[r]);
        f.addRow(kPaper, QStringLiteral("其他题"), 1, 99); // not a question type: ignored

        // The two modes are passed in the form the caller uses: the number 1 for answers and an
        // empty text for the plain paper. answerMode() lists the other values.
        QCOMPARE(f.run(kPaper, answers ? QVariant(1) : QVariant(QString())), Ran::Written);
        QList<QStringList> expected{{}, {}, {}, {}, {}, {}, {}};
        // The section under test goes to its type's place in the fixed order and the other six
        // stay empty. The list must hold seven entries beforehand, since the index can be as high
        // as 6.
        expected[sectionTypes().indexOf(type)] = section;
        QCOMPARE(f.texts(), ExpectedDocument(kPaper, expected));
        QVERIFY(f.env.messages().boxes.isEmpty());
    }

    // A paper of all seven types: the five first sections in their order, then 多项选择题 and
    // 判断题, each question with its answer key; the paper's own scoring rule stated.
    void allSevenTypes() {
        ReportFixture f;
        // The rows go in with 判断题 first and 单选题 last, so the order of the sections in the document
        // cannot simply follow the order of the rows.
        f.addRow(kPaper, kTrueFalse, f.addQuestion(kTrueFalse, {{"题目", "T"}, {"答案", "错"}}), 1);
        f.addRow(
            kPaper, kMultiChoice,
            f.addQuestion(kMultiChoice, {{"题目", "M"}, {"A", "a"}, {"B", "b"}, {"答案", "AB"}}),
            4);
        // The type's name serves as the stem of these three questions, so a question that landed
        // in the wrong section would show at once.
        for (const QString& type : {kCalculation, kDesign, kShortAnswer})
            f.addRow(kPaper, type, f.addQuestion(type, {{"题目", type}, {"答案", "ok"}}), 10);
        f.addRow(kPaper, kFillIn, f.addQuestion(kFillIn, {{"题目", "F"}, {"K1", "x"}}), 2);
        f.addRow(kPaper, kChoice, f.addQuestion(kChoice, choiceQ()), 2);
        // Stores a rule for this paper. The answers must then state the description of that rule
        // and not the default text seen in the 多选题 row of sections().
        f.setMultiChoiceScoring(kPaper, QStringLiteral("按个数"));
        QCOMPARE(f.run(kPaper, 1), Ran::Written);
        // Expected section of the three free-answer types in answer mode: heading, stem equal to
        // the type's name, the frame with "ok" and six blanks.
        const auto written = [&](const QString& heading, const QString& type) {
            return QStringList{heading, "1. " + type} + frame("ok") + blanks(6);
        };
        // 判断题 is headed 七 here because 多项选择题 takes 六. In a paper without 多项选择题 it is headed 六, as
        // the rows of sections() expect.
        QCOMPARE(f.texts(),
                 ExpectedDocument(
                     kPaper,
                     {QStringList{"一、单选题( 共1小题每题2分, 小计2分 )", "1. Q"} + frame("B") +
                          blanks(1) + QStringList{" A. a\t B. b\t C. c\t D. d", ""},
                      QStringList{"二、填空题( 共1小题每题2分, 小计2分 )", "1. F"} +
                          frame(" 空1x 空2 空3 空4 空5") + blanks(2),
                      written("三.简答题(共1小题每题10分, 小计10分)", kShortAnswer),
                      written("四.设计题(共1小题每题10分, 小计10分)", kDesign),
                      written("五.计算题(共1小题每题10分, 小计10分)", kCalculation),
                      QStringList{"六.多项选择题(共1小题每题4分, 小计4分)",
                                  MultiChoiceScoring::fromStored("按个数").description(), "1. M"} +
                          frame("AB") + blanks(1) + QStringList{" A. a\t B. b", ""},
                      QStringList{"七.判断题(共1小题每题1分, 小计1分)", "1. T（　　）"} +
                          frame("×") + blanks(2)}));
        // One progress maximum for the entire run, equal to the seven rows of the paper, and not
        // one for each section.
        QCOMPARE(f.maxima, QVector<int>{7});
    }

    // Sections follow the fixed order whatever the order of the rows; numbering restarts in
    // every section; the progress runs from 0 to the total, and the document is opened.
    void mixedPaperAndProgress() {
        ReportFixture f;
        // This question is used by two rows at 5 points each, with the choice question added
        // between them. The section must collect both: two questions, subtotal 10.
        const int s = f.addQuestion(kShortAnswer, {{"题目", "S"}});
        const int c = f.addQuestion(kChoice, choiceQ());
        f.addRow(kPaper, kShortAnswer, s, 5);
        f.addRow(kPaper, kChoice, c, 2);
        f.addRow(kPaper, kShortAnswer, s, 5);
        // Belongs to another paper. If it were read as well, the choice heading would count two
        // questions and the progress maximum would be 4.
        f.addRow(QStringLiteral("另一份"), kChoice, c, 2);
        QCOMPARE(f.run(kPaper, QString()), Ran::Written);
        QCOMPARE(f.texts(),
                 ExpectedDocument(kPaper, {{"一、单选题( 共1小题每题2分, 小计2分 )", "1. Q",
                                            " A. a\t B. b\t C. c\t D. d", ""},
                                           {},
                                           {"三.简答题(共2小题每题5分, 小计10分)", "1. S", "", "",
                                            "", "", "", "2. S", "", "", "", "", ""}}));
        QCOMPARE(f.maxima, QVector<int>{3});
        // The progress is reported once at 0 and once after each of the three rows; no step is
        // skipped or repeated.
        QCOMPARE(f.values, (QVector<int>{0, 1, 2, 3}));
        QCOMPARE(f.shown, (QVector<bool>{true, false}));
        QCOMPARE(f.opened, QStringList{f.tempPath()});

        // A second run starts again at 0.
        f.values.clear();
        QCOMPARE(f.run(kPaper, 1), Ran::Written);
        QCOMPARE(f.values, (QVector<int>{0, 1, 2, 3}));
    }

    // The document prints a section's questions in the order the paper editor shows them:
    // a question moved up there comes first.
    void followsMovedQuestion() {
        ReportFixture f;
        f.addRow(kPaper, kShortAnswer, f.addQuestion(kShortAnswer, {{"题目", "甲"}}), 5);
        f.addRow(kPaper, kShortAnswer, f.addQuestion(kShortAnswer, {{"题目", "乙"}}), 5);
        // Row index 1, the second question, moves by -1, that is one place up. The content is read
        // afresh from the database for the call, and the report must then see the stored new
        // order.
        QVERIFY(movePaperRow(f.db(), readPaperContent(f.db(), kPaper), 1, -1).ok());
        QCOMPARE(f.run(kPaper, QString()), Ran::Written);
        const QStringList texts = f.texts();
        QVERIFY(texts.contains("1. 乙"));
        QVERIFY(texts.contains("2. 甲"));
    }

    // Single quotes end a text in SQL, so this name would break a query that pasted it in
    // unescaped. The name must also reach the title paragraph, at index 1, unchanged.
    void paperNameWithApostrophe() {
        ReportFixture f;
        const QString name = QStringLiteral("O'Brien's 卷");
        f.addRow(name, kShortAnswer, f.addQuestion(kShortAnswer, {{"题目", "S"}}), 1);
        QCOMPARE(f.run(name, QString()), Ran::Written);
        QCOMPARE(f.texts().at(1), name + QStringLiteral("试卷 生成时间:2026/3/5 08:09:10"));
        QVERIFY(f.texts().contains(QStringLiteral("一、简答题(共1小题每题1分, 小计1分)")));
    }

    // The value's type matters as well as its size: 1 and 1.0 mean answers, but the text "1" does
    // not, and neither does another number or null.
    void answerMode_data() {
        QTest::addColumn<QVariant>("mode");
        QTest::addColumn<bool>("answers");
        QTest::newRow("number 1") << QVariant(1) << true;
        QTest::newRow("1.0") << QVariant(1.0) << true;
        QTest::newRow("empty text") << QVariant(QString()) << false;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << false;
        QTest::newRow("number 2") << QVariant(2) << false;
        QTest::newRow("null") << QVariant() << false;
    }
    void answerMode() {
        QFETCH(QVariant, mode);
        QFETCH(bool, answers);
        QCOMPARE(isAnswerMode(mode), answers);
    }

    // The Chinese form whatever the locale's language: the paper is Chinese.
    void timeText_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        QTest::newRow("morning") << chinese << QDateTime(QDate(2026, 3, 5), QTime(8, 9, 10))
                                 << "2026/3/5 08:09:10";
        // At exactly midnight the time is left out and the date stands alone; the next row, one
        // second later, shows the full time again. Month and day are not padded, while hours,
        // minutes and seconds have two digits.
        QTest::newRow("midnight") << chinese << QDateTime(QDate(2026, 12, 31), QTime(0, 0))
                                  << "2026/12/31";
        QTest::newRow("one second after")
            << chinese << QDateTime(QDate(2026, 12, 31), QTime(0, 0, 1)) << "2026/12/31 00:00:01";
        for (const QLocale& other : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                     QLocale(QLocale::German, QLocale::Germany)})
            QTest::newRow(qPrintable(other.name()))
                << other << QDateTime(QDate(2027, 1, 4), QTime(14, 5, 6)) << "2027/1/4 14:05:06";
    }
    void timeText() {
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        // The function takes no locale, so the only way a locale could affect it is through the
        // default. Chinese is set again at the end for the tests that run afterwards.
        QLocale::setDefault(locale);
        QCOMPARE(reportTimeText(time), text);
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }

    // Every failure: the plain box with the description, nothing opened, and temp.docx
    // still the template copy.
    void failures_data() {
        // The setup word selects the branch in failures(); the second column is a piece of text
        // that the message box must contain.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("described");
        QTest::newRow("subtotal overflow, 200 × 200") << "overflow"
                                                      << "溢出";
        QTest::newRow("null score") << "null"
                                    << "题目分值为空";
        QTest::newRow("score beyond 16 bits") << "big"
                                              << "溢出";
        QTest::newRow("score not a number") << "text"
                                            << "不是数字";
        QTest::newRow("damaged question document") << "damaged"
                                                   << "bad.docx";
        QTest::newRow("question document of another format") << "png"
                                                             << "pic.docx";
        QTest::newRow("zip without a document") << "nodoc"
                                                << "empty.docx";
        QTest::newRow("question table missing") << "table"
                                                << "计算题";
    }
    void failures() {
        QFETCH(QString, setup);
        QFETCH(QString, described);
        ReportFixture f;
        const int s = f.addQuestion(kShortAnswer, {{"题目", "S"}});
        // Stores the bytes as a question document and adds a calculation question that names it.
        // The file object goes out of scope when the lambda returns, which flushes and closes the
        // file before the report reads it.
        auto calcWithDocument = [&](const QString& name, const QByteArray& bytes) {
            QFile file(f.docFolder() + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            f.addRow(kPaper, kCalculation,
                     f.addQuestion(kCalculation, {{"题目", "C"}, {"公式文档名", name}}), 5);
        };
        if (setup == "overflow") {
            // Each score of 200 is harmless alone, but the sum of 200 rows is 40000, above 32767,
            // the largest signed 16-bit number. The "big" branch reaches the same limit with a
            // single score.
            for (int i = 0; i < 200; ++i)
                f.addRow(kPaper, kShortAnswer, s, 200);
        } else if (setup == "null") {
            f.addRow(kPaper, kShortAnswer, s, QVariant());
        } else if (setup == "big") {
            f.addRow(kPaper, kShortAnswer, s, 40000);
        } else if (setup == "text") {
            if (onServer())
                QSKIP("只适用于数据库文件:服务器的分值列只收数字");
            f.addRow(kPaper, kShortAnswer, s, "viel");
        } else if (setup == "damaged") {
            // A zip keeps its directory of entries at the end, so half of a real document has lost
            // it and cannot be unpacked.
            QByteArray bytes = ReadFile(ReportFixture::programDir() + "/doc/二叉树结点数.docx");
            calcWithDocument("bad.docx", bytes.left(bytes.size() / 2));
        } else if (setup == "png") {
            // The eight bytes of the PNG signature and four more characters. The length is given
            // explicitly so that the array does not depend on how the text ends.
            calcWithDocument("pic.docx", QByteArray("\x89PNG\r\n\x1a\n0000", 12));
        } else if (setup == "nodoc") {
            DocxPackage p;
            p.setPart("readme.txt", "no document");
            calcWithDocument("empty.docx", p.toBytes());
        } else if (setup == "table") {
            // The row is added while the table still exists; dropping the table afterwards makes
            // the report fail when it looks up the question.
            f.addRow(kPaper, kCalculation, 1, 5);
            f.db().executeUnprepared(QStringLiteral("DROP TABLE \"计算题\""));
        }
        // A QVERIFY that fails inside the lambda leaves only the lambda. Without this check the
        // test would go on with a document that was never stored.
        QVERIFY(!QTest::currentTestFailed());

        QCOMPARE(f.run(kPaper, 1), Ran::Failed);
        QCOMPARE(f.env.messages().boxes.size(), 1);
        const ShownBox box = f.env.messages().boxes.first();
        QVERIFY2(box.prompt.contains(described), qPrintable(box.prompt));
        QCOMPARE(box.style, int(MsgOkOnly));
        QCOMPARE(box.caption, shortTitle());
        QCOMPARE(f.output(), ReadFile(f.templatePath()));
        QVERIFY(f.opened.isEmpty());
        QVERIFY(!f.shown.contains(false)); // the caller hides the panel
    }

    // The paper has no rows, which alone is no error, as unknownPaper() shows. The failure
    // therefore comes from the template, whose path the message must name.
    void templateMissing() {
        ReportFixture f;
        QFile::remove(f.templatePath());
        QCOMPARE(f.run(kPaper, QString()), Ran::Failed);
        QCOMPARE(f.env.messages().boxes.size(), 1);
        QVERIFY(f.env.messages().boxes.first().prompt.contains(f.templatePath()));
    }

    // temp.docx held open by another process: the message, the bar hidden, nothing copied
    // or opened.
    void lockedByAnotherProcess() {
        ReportFixture f;
        f.addRow(kPaper, kShortAnswer, f.addQuestion(kShortAnswer, {{"题目", "S"}}), 1);
        // Known content in temp.docx makes it possible to prove afterwards that the locked file
        // was not overwritten.
        QFile marker(f.tempPath());
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("earlier document");
        marker.close();
        QProcess holder;
        // The path arrives as $0, so it needs no quoting inside the script. The shell opens the
        // file on descriptor 3, prints a word to say so, then replaces itself with sleep, which
        // inherits the descriptor. kill() thus ends the very process that holds the file.
        holder.start(QStringLiteral("sh"),
                     {"-c", "exec 3<\"$0\"; echo held; exec sleep 60", f.tempPath()});
        // Waits for the printed word. Without it the report could run before the file is open and
        // find no lock.
        QVERIFY(holder.waitForReadyRead(5000));

        QCOMPARE(f.run(kPaper, QString()), Ran::Locked);
        QCOMPARE(f.env.messages().prompts(), QStringList{"请先关闭前一个生成的模板"});
        QCOMPARE(f.env.messages().boxes.first().style, int(MsgInformation));
        QCOMPARE(f.shown, QVector<bool>{false});
        QCOMPARE(ReadFile(f.tempPath()), QByteArray("earlier document"));
        QVERIFY(f.opened.isEmpty());
        holder.kill();
        // The file is released only when the process has ended, so the second run must wait for
        // that.
        holder.waitForFinished();

        // Released: the next run writes it.
        f.env.messages().clear();
        QCOMPARE(f.run(kPaper, QString()), Ran::Written);
        QVERIFY(f.env.messages().boxes.isEmpty());
    }

    // The document is complete when opening it fails, so the run still counts as Written. The one
    // message names the path, so the user can find the file.
    void openerFails() {
        ReportFixture f;
        f.openSucceeds = false;
        QCOMPARE(f.run(kPaper, QString()), Ran::Written);
        QCOMPARE(f.env.messages().boxes.size(), 1);
        QVERIFY(f.env.messages().boxes.first().prompt.contains(f.tempPath()));
    }

    // A temp.docx that cannot be opened: the run reports the lock test's error and the
    // failure without showing them; the window shows the "Error" box first, then the failure.
    void lockTestErrorToldBeforeTheFailure() {
        ReportFixture f;
        // A folder in the place of temp.docx: it exists but cannot be opened as a file, so the
        // lock test meets an error other than a lock.
        QVERIFY(QDir().mkpath(f.tempPath()));
        // Calls the report directly, without the fixture's run, to see the bare result: both texts
        // are in it and no box has been shown. The run further down goes through the display of
        // those texts.
        const Result<ReportRun> result = MakeWordReport(f.db(), kPaper, ReportMode::Paper, f.hooks);
        QCOMPARE(ranAs(result), Ran::Failed);
        const QString lockTestError = lockTestErrorOf(result);
        QVERIFY2(lockTestError.startsWith("Error # 21 was generated by " + shortTitle() + "\r"),
                 qPrintable(lockTestError));
        QVERIFY(lockTestError.contains(f.tempPath()));
        QVERIFY(result.message().contains(f.tempPath()));
        QVERIFY(f.env.messages().boxes.isEmpty());

        QCOMPARE(f.run(kPaper, QString()), Ran::Failed);
        const QVector<ShownBox>& boxes = f.env.messages().boxes;
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].prompt, lockTestError);
        QCOMPARE(boxes[0].caption, QStringLiteral("Error"));
        QCOMPARE(boxes[1].prompt, result.message());
        QCOMPARE(boxes[1].caption, shortTitle());
    }

    // A paper without rows gives the title block and five empty sections.
    void unknownPaper() {
        ReportFixture f;
        // An unknown name is not a failure: a document is written and the progress maximum is 0.
        QCOMPARE(f.run(QStringLiteral("无此试卷"), QString()), Ran::Written);
        QCOMPARE(f.texts(), ExpectedDocument(QStringLiteral("无此试卷"), {}));
        QCOMPARE(f.maxima, QVector<int>{0});
    }
};

// The tests need no windows, so a main without a GUI application is enough. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestWordReport)
#include "tst_wordreport.moc"
