/*
 * Checks the Aiken writer and reader against each other and against fixed texts. The export tests
 * hand writeAiken() a list of questions and look at the bytes it returns, at its notes on what was
 * dropped or changed, and in two cases at what readAiken() makes of those bytes. The reading tests
 * run one function over a table of inputs, with each question flattened to a single string, so
 * that a difference in one field shows in the comparison.
 */
#include "exchange/aikenformat.h"
#include "exchangesample.h"
#include <QTest>

using namespace juanzi;

class TestAikenFormat : public QObject {
    Q_OBJECT
private slots:
    void exportReadsBackTheChoices();
    void exportNotesWhatAikenCannotHold();
    void stemsLikeAnOptionAreReported();
    void reads_data();
    void reads();
};

void TestAikenFormat::exportReadsBackTheChoices() {
    ExchangeQuestion choice = sampleChoice();
    choice.difficulty.clear(); // Aiken has no place for these
    choice.course.clear();
    choice.knowledgePoint.clear();
    ExchangeQuestion second = choice;
    second.stem = QStringLiteral("ANSWER 一词的意思？");
    // Texts that could upset the layout: an option that itself begins with "A. ", an empty one,
    // and one with full-width blanks around it. The stem begins with ANSWER but has no colon after
    // it, so it goes out without a note.
    second.options = {QStringLiteral("答案"), QStringLiteral("A. 问题"), QStringLiteral(""),
                      QStringLiteral("　全角空格　")};
    second.answer = QStringLiteral("D");
    QList<ExchangeQuestion> choices{choice, second};
    // Four options are already covered by the two questions above.
    for (const int count : {2, 3, 5, 6}) {
        choices << sampleChoiceOf(count);
        choices.last().difficulty = choices.last().course = QString();
    }
    const ExchangeWrite written = writeAiken(choices);
    QVERIFY2(written.notes.isEmpty(), qPrintable(written.notes.join(u'\n')));
    const QString text = QString::fromUtf8(written.data);
    // The empty option still gets its line, which keeps the letters in step with the answer D.
    QVERIFY(text.contains(QStringLiteral("\nC. \nD. 　全角空格　\nANSWER: D\n")));
    QVERIFY(text.contains(QStringLiteral("\nF. 选项 F {=~}\nANSWER: F\n")));
    // Changed after the export, so that the blanks are written but not expected back.
    choices[1].options[3] = QStringLiteral("全角空格"); // a line's outer blanks are not kept
    compareQuestions(readAiken(text).questions, choices);
}

void TestAikenFormat::exportNotesWhatAikenCannotHold() {
    const QList<ExchangeQuestion> samples = sampleQuestions();
    ExchangeQuestion twoLines = sampleChoice();
    twoLines.stem = QStringLiteral("第一行\n第二行");
    // Three options carry the letters A to C, so the answer D names none of them.
    ExchangeQuestion noSuchOption = sampleChoiceOf(3);
    noSuchOption.answer = QStringLiteral("D");
    // The place in this list is the number in the notes, dropped questions included; reordering it
    // changes the texts expected below.
    const ExchangeWrite written =
        writeAiken({samples[1], samples[3], sampleMultiChoice(),
                    sampleTrueFalse(QStringLiteral("对吗"), kTrue), noSuchOption, twoLines});
    // A note does not always mean a loss: the first five questions are dropped, while the sixth is
    // exported with its line break turned into a space. The notes themselves also show a stem on
    // one line.
    QCOMPARE(
        written.notes,
        QStringList(
            {QStringLiteral("第1题（中国的首都是____。）：Aiken 只能写选择题，填空题未导出"),
             QStringLiteral(
                 "第2题（简述：牛顿第一定律。 （两行题干））：Aiken 只能写选择题，简答题未导出"),
             QStringLiteral("第3题（下列哪些是质数？（多选））：Aiken 只能写选择题，多选题未导出"),
             QStringLiteral("第4题（对吗）：Aiken 只能写选择题，判断题未导出"),
             QStringLiteral("第5题（3 个选项的选择题）：答案“D”不是 A–C 之一，未导出"),
             QStringLiteral("第6题（第一行 第二行）：Aiken 每项只占一行，换行已改为空格")}));
    // The file starts with the sixth question at once; the five dropped ones leave no gap.
    QCOMPARE(QString::fromUtf8(written.data),
             QStringLiteral("第一行 第二行\nA. 1+1=2\nB. a~b 且 {x}\nC. #1：第一，\"引号\"\n"
                            "D. 反斜杠 \\ 与 http://a\nANSWER: A\n\n"));
}

// Moodle reads a line "A. …" or "ANSWER: …" as an option or the answer wherever it stands:
// such a stem is left out and said so; another one keeps its formulas as Moodle shows them.
void TestAikenFormat::stemsLikeAnOptionAreReported() {
    ExchangeQuestion option = sampleChoice();
    option.stem = QStringLiteral("A. Lincoln 是第几任总统？");
    ExchangeQuestion answer = sampleChoice();
    answer.stem = QStringLiteral("Answer: 写在哪里？");
    ExchangeQuestion formula = sampleChoiceOf(2);
    // The stem mixes both uses of the dollar sign: a pair around a formula, which goes out as \(
    // and \), and an escaped one for a price, which goes out bare. Reading must undo both.
    formula.stem = QStringLiteral("$x^2$ 的值，价 \\$5");
    const ExchangeWrite written = writeAiken({option, answer, formula});
    QCOMPARE(
        written.notes,
        QStringList({QStringLiteral("第1题（A. Lincoln 是第几任总统？）：题干以“A.”开头，Aiken "
                                    "会把它读成选项或答案，未导出；请改写题干开头"),
                     QStringLiteral("第2题（Answer: 写在哪里？）：题干以“Answer:”开头，Aiken "
                                    "会把它读成选项或答案，未导出；请改写题干开头")}));
    QCOMPARE(written.written, 1);
    QVERIFY2(written.data.startsWith("\\(x^2\\) 的值，价 $5\n"), written.data.constData());
    // value(0) gives an empty question if none was read, so the comparison below fails instead of
    // the index.
    const ExchangeQuestion read = readAiken(QString::fromUtf8(written.data)).questions.value(0);
    QCOMPARE(read.stem, formula.stem);
}

void TestAikenFormat::reads_data() {
    QTest::addColumn<QString>("aiken");
    QTest::addColumn<QStringList>("expected"); // describe() of each question read

    const auto row = [](const char* name, const char* aiken, const QStringList& expected) {
        QTest::newRow(name) << QString::fromUtf8(aiken) << expected;
    };
    // Type, stem, options and answer come first. A missing ANSWER line is reported in the last
    // field but one, a wrong number of options in the last; an analysis, if there is one, is
    // appended after that.
    const QString twoPlusTwo =
        QStringLiteral("选择题 ¦ 二加二？ ¦ 3|4|5|6 ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("Moodle's layout", "二加二？\nA. 3\nB) 4\nC. 5\nD. 6\nANSWER: B\n", {twoPlusTwo});
    // The first question mixes full-width marks and CRLF, the second has no space after its marks
    // and a lower-case "answer"; both must give the same result.
    row("full-width marks, CRLF, no blank line",
        "二加二？\r\nA．3\r\nB、4\r\nC）5\r\nD. "
        "6\r\nANSWER：B\r\n二加二？\nA.3\nB.4\nC.5\nD.6\nanswer: B",
        {twoPlusTwo, twoPlusTwo});
    row("a stem of two lines", "一行\n两行\nA. 3\nB. 4\nC. 5\nD. 6\nANSWER: C",
        {QStringLiteral("选择题 ¦ 一行\n两行 ¦ 3|4|5|6 ¦ C ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")});
    // A plain line after the options ends the question, which keeps its options but has an empty
    // answer.
    row("no ANSWER line, next question follows",
        "二加二？\nA. 3\nB. 4\nC. 5\nD. 6\n二加二？\nA. 3\nB. 4\nC. 5\nD. 6\nANSWER: B",
        {QStringLiteral(
             "选择题 ¦ 二加二？ ¦ 3|4|5|6 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 缺少“ANSWER: 字母”一行 ¦ "),
         twoPlusTwo});
    row("no ANSWER line at the end", "二加二？\nA. 3\nB. 4\nC. 5\nD. 6\n",
        {QStringLiteral(
            "选择题 ¦ 二加二？ ¦ 3|4|5|6 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 缺少“ANSWER: 字母”一行 ¦ ")});
    // Fewer than four options are padded to four places, hence "对|错||"; 对 and 错 as options do not
    // make it a 判断题 here.
    row("two options", "地球是圆的。\nA) 对\nB) 错\nANSWER: A",
        {QStringLiteral("选择题 ¦ 地球是圆的。 ¦ 对|错|| ¦ A ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")});
    row("three options", "二加二？\nA. 3\nB. 4\nC. 5\nANSWER: B",
        {QStringLiteral("选择题 ¦ 二加二？ ¦ 3|4|5| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")});
    row("six options", "二加二？\nA. 3\nB. 4\nC. 5\nD. 6\nE. 7\nF. 8\nANSWER: B",
        {QStringLiteral("选择题 ¦ 二加二？ ¦ 3|4|5|6|7|8 ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")});
    // Outside two to six options the type and the options come back empty, while stem and answer
    // are kept.
    row("seven options", "二加二？\nA. 3\nB. 4\nC. 5\nD. 6\nE. 7\nF. 8\nG. 9\nANSWER: B",
        {QStringLiteral(" ¦ 二加二？ ¦ ||| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
                        "选择题须有二至六个选项，这道题有 7 个")});
    row("one option", "二加二？\nA. 4\nANSWER: A",
        {QStringLiteral(" ¦ 二加二？ ¦ ||| ¦ A ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
                        "选择题须有二至六个选项，这道题有 1 个")});
    // A stem may start like an option: options only follow a stem.
    row("a stem starting with a letter and a dot",
        "二加二？\nA. 3\nB. 4\nANSWER: B\nA. Lincoln 是第几任总统？\nA. 第十六任\nB. 第一任\n"
        "ANSWER: A",
        {QStringLiteral("选择题 ¦ 二加二？ ¦ 3|4|| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "),
         QStringLiteral(
             "选择题 ¦ A. Lincoln 是第几任总统？ ¦ 第十六任|第一任|| ¦ A ¦  ¦  ¦  ¦  ¦  ¦  "
             "¦  ¦  ¦ ")});
    row("text after the answer letter is its 解析", "二加二？\nA. 3\nB. 4\nANSWER: B 因为 2+2=4",
        {QStringLiteral(
            "选择题 ¦ 二加二？ ¦ 3|4|| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 解析：因为 2+2=4")});
    row("解析 lines after the answer",
        "二加二？\nA. 3\nB. 4\nANSWER: B\n【解析】2+2=4\n答案解析：所以选 B\n\n三加三？\nA. 6\nB. "
        "7\nANSWER：A",
        {QStringLiteral(
             "选择题 ¦ 二加二？ ¦ 3|4|| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 解析：2+2=4\n所以选 B"),
         QStringLiteral("选择题 ¦ 三加三？ ¦ 6|7|| ¦ A ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")});
    // Entries of the block find their question by number, not by order: 2 stands before 1 here. A
    // line without a number continues the entry above it, and number 9, which has no question, is
    // dropped without a word.
    row("an 答案解析 block at the end",
        "二加二？\nA. 3\nB. 4\nANSWER: B\n\n三加三？\nA. 6\nB. 7\nANSWER: A\n\n答案解析\n"
        "2．3+3=6\n所以选 A\n1、2+2=4\n9. 没有第九题",
        {QStringLiteral("选择题 ¦ 二加二？ ¦ 3|4|| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 解析：2+2=4"),
         QStringLiteral(
             "选择题 ¦ 三加三？ ¦ 6|7|| ¦ A ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 解析：3+3=6\n所以选 A")});
    // More than one letter turns the question into a 多选题, and "A, B" is stored as "AB".
    row("several letters", "质数？\nA. 2\nB. 3\nC. 4\nANSWER: A, B",
        {QStringLiteral("多选题 ¦ 质数？ ¦ 2|3|4| ¦ AB ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")});
    // The reverse of the export: \(…\) and $$…$$ both become $…$, and the lone dollar of the price
    // gets its backslash.
    row("formulas as MathJax writes them",
        "\\(x^2\\) 在 x=2 时是？价 $5\nA. $$4$$\nB. 2\nANSWER: A",
        {QStringLiteral(
            "选择题 ¦ $x^2$ 在 x=2 时是？价 \\$5 ¦ $4$|2|| ¦ A ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")});
    row("no options", "只是一句话。\n\n",
        {QStringLiteral(" ¦ 只是一句话。 ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
                        "选择题须有二至六个选项，这道题有 0 个")});
}

void TestAikenFormat::reads() {
    QFETCH(QString, aiken);
    QFETCH(QStringList, expected);
    const ExchangeRead read = readAiken(aiken);
    QStringList described;
    for (const ExchangeQuestion& question : read.questions)
        described << describeWithAnalysis(question);
    // Comparing the whole list also catches a question too many, too few or out of order.
    QCOMPARE(described, expected);
}

QTEST_GUILESS_MAIN(TestAikenFormat)
#include "tst_aikenformat.moc"
