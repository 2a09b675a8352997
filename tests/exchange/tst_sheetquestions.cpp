/*
 * Checks how spreadsheet rows become exchange questions and how questions become rows again. Most
 * tests build rows in memory, wrap them with sheetOf(), pass them to readQuestionSheet() and
 * compare describe() strings, blanks, notes or row positions with the expected values. The export
 * tests go the other way through questionSheetRows() and the XLSX or CSV writer, then read the
 * result back. Slots ending in _data fill a table of cases, and Qt Test runs the slot of the same
 * name once for each row, so such a pair has to be renamed together.
 */
#include "calcconvert.h"
#include "exchange/importlayout.h"
#include "exchange/sheetquestions.h"
#include "exchangesample.h"
#include "support/resultvalue.h"
#include <QFileInfo>
#include <QTest>

using namespace juanzi;
using namespace juanzi::test;
using Rows = QVector<QStringList>;

class TestSheetQuestions : public QObject {
    Q_OBJECT
private slots:
    void readsHeadersByName_data();
    void readsHeadersByName();
    void refusesSheetWithoutItsHeader_data();
    void refusesSheetWithoutItsHeader();
    void titleAboveTheHeader();
    void readsTheAnswerTemplate();
    void leavesBlankRowsOut();
    void blanksRunToTheLastOneWritten_data();
    void blanksRunToTheLastOneWritten();
    void exportReadsBackTheSame_data();
    void exportReadsBackTheSame();
    void exportOpensInLibreOfficeAsText();
    void csvQuotesWhereNeeded();
    void otherSheets_data();
    void otherSheets();
    void columnMapRefused_data();
    void columnMapRefused();
    void tooLongCellIsRefused();
};

namespace {

// The sheet name is part of the expected error text in refusesSheetWithoutItsHeader_data(), so
// changing it here breaks those cases.
Sheet sheetOf(const Rows& rows) {
    return {QStringLiteral("试题"), rows};
}

// Empty parts are kept, so the number of bars fixes the columns: "a||" is three cells, the last
// two empty. A cell that itself holds a bar or comes from a longer list has to be given as a
// QStringList instead.
QStringList split(const char* cells) {
    return QString::fromUtf8(cells).split(u'|');
}

// Questions in texts a spreadsheet or a CSV reader could change: separators, quotes, line
// breaks, leading zeros, numbers, dates, booleans and formulas.
QList<ExchangeQuestion> trickyQuestions() {
    QList<ExchangeQuestion> questions = sampleQuestions();
    ExchangeQuestion choice = sampleChoice();
    // A leading equals sign could be taken for a formula. The line break, quotes and comma each
    // force quoting in CSV.
    choice.stem = QStringLiteral("=1+1 的值是？\n第二行，\"引号\", 逗号");
    choice.options = {QStringLiteral("001"), QStringLiteral("1/2"), QStringLiteral("TRUE"),
                      QStringLiteral("1.50")};
    // The literal is cut after \x01 because the b that follows is a hex digit and would be read as
    // part of the escape. _x0041_ is the form XLSX uses for an escaped character, so unless the
    // writer escapes it, it would come back as "A".
    choice.knowledgePoint = QStringLiteral("2024-01-02 a\x01"
                                           "b\tc _x0041_ d");
    ExchangeQuestion fillIn = sample(kFillIn, QStringLiteral("____，____，____"), QString());
    // Each of these changes if taken for a value: 0012 would lose its zeros, -3 would become a
    // number and @A1 could be read as a formula.
    fillIn.blanks = {QStringLiteral("0012"), QStringLiteral("-3"), QStringLiteral("@A1")};
    ExchangeQuestion fiveBlanks = fillIn;
    // The stem is copied with its three gaps, so this question has more answers than gaps and
    // fills K1 to K5 completely.
    fiveBlanks.blanks = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                         QStringLiteral("四"), QStringLiteral("五")};
    // The other types and counts of options: six and two options, a 多选题 of one letter.
    ExchangeQuestion six =
        sample(kMultiChoice, QStringLiteral("哪些是质数？"), QStringLiteral("数学"));
    six.options = {QStringLiteral("2"), QStringLiteral("4"),  QStringLiteral("5"),
                   QStringLiteral("9"), QStringLiteral("11"), QStringLiteral("15")};
    six.answer = QStringLiteral("ACE");
    six.questionDocument = QStringLiteral("质数.docx");
    // One letter alone would suggest a single choice, so the type must come back from the 题型
    // column. F is also the last of the six options.
    ExchangeQuestion oneLetter = six;
    oneLetter.answer = QStringLiteral("F");
    ExchangeQuestion two = sampleChoice();
    two.options = {QStringLiteral("是"), QStringLiteral("否")};
    two.answer = QStringLiteral("B");
    ExchangeQuestion five = sampleChoice();
    // Option E is index 4, so this relies on sampleChoice() giving options at least five places.
    five.options[4] = QStringLiteral("E 的文字");
    five.answer = QStringLiteral("E");
    ExchangeQuestion right =
        sample(kTrueFalse, QStringLiteral("地球是圆的。"), QStringLiteral("地理"));
    right.answer = QStringLiteral("对");
    ExchangeQuestion wrong = right;
    wrong.stem = QStringLiteral("太阳从西边升起。");
    wrong.answer = QStringLiteral("错");
    wrong.questionDocument = QStringLiteral("太阳.docx");
    questions << choice << fillIn << fiveBlanks << six << oneLetter << two << five << right
              << wrong;
    // Positions are sheet rows counted from 1. The header takes row 1, so question 0 stands in row
    // 2, and exportReadsBackTheSame() compares these numbers with the ones read.
    for (int i = 0; i < questions.size(); ++i)
        questions[i].position = i + 2;
    return questions;
}

} // namespace

void TestSheetQuestions::readsHeadersByName_data() {
    QTest::addColumn<Rows>("rows");
    // Fields are parted by " ¦ " in the order type, stem, options, answer, blanks, difficulty,
    // course, knowledge point, then five more. Options show at least four places, so a question
    // without options gives "|||" and one with two gives "1|2||".
    QTest::addColumn<QString>("expected"); // describe() of the one question read
    QTest::addColumn<QStringList>("notes");

    QTest::newRow("layout order")
        << Rows{importHeader(), split("选择题|一加一？|1|2|3|4|||B|容易|数学|加法|||||||||")}
        << QStringLiteral("选择题 ¦ 一加一？ ¦ 1|2|3|4 ¦ B ¦  ¦ 容易 ¦ 数学 ¦ 加法 ¦  ¦  ¦  ¦  ¦ ")
        << QStringList();
    // Spaces are cut only at the ends: " 5 牛 " becomes "5 牛" with its inner space. The empty K1
    // cell adds no blank.
    QTest::newRow("any order, names and fields trimmed")
        << Rows{split(" 课程 |答案|题目|K1|题型 |公式文档名"),
                split(" 物理 | 5 牛 |求合力。||计算题| f.docx ")}
        << QStringLiteral("计算题 ¦ 求合力。 ¦ ||| ¦ 5 牛 ¦  ¦  ¦ 物理 ¦  ¦  ¦  ¦ f.docx ¦  ¦ ")
        << QStringList();
    // Of two columns with the same name the first counts, so the stem is "简述。" and not "第二个". The
    // ignored columns are noted in sheet order.
    QTest::newRow("unknown and repeated columns ignored")
        << Rows{split("题型|备注|题目|分类|题目"), split("简答题|不要|简述。|5|第二个")}
        << QStringLiteral("简答题 ¦ 简述。 ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")
        << QStringList{QStringLiteral("忽略的列：备注、分类、题目（重复）")};
    // A nameless column is noted when a row has text in it, even beyond the end of the header.
    // Letters carry on after Z: AB is 26 + 2, the 28th column.
    QTest::newRow("data without a column name")
        << Rows{split("题型||题目"), split("简答题|甲|简述。|||||||||||||||||||||||||乙")}
        << QStringLiteral("简答题 ¦ 简述。 ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")
        << QStringList{QStringLiteral("忽略的列：B 列（无列名）、AB 列（无列名）")};
    // A difficulty that is not recognised stays as it is, while otherSheets_data() shows known
    // words such as 简单 being turned into 容易.
    QTest::newRow("type and fields as written")
        << Rows{split("题型|题目|难易度|答案"), split("判断题|地球是圆的。|极难|对")}
        << QStringLiteral("判断题 ¦ 地球是圆的。 ¦ ||| ¦ 对 ¦  ¦ 极难 ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")
        << QStringList();
    // The answer is brought to one form: separators dropped, letters in upper case and in order,
    // so "f、b,a" becomes "ABF".
    QTest::newRow("多选题 of six options, letters in any order and case")
        << Rows{split("题型|题目|A|B|C|D|E|F|答案"), split("多选题|哪些？|1|2|3|4|5|6|f、b,a")}
        << QStringLiteral("多选题 ¦ 哪些？ ¦ 1|2|3|4|5|6 ¦ ABF ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")
        << QStringList();
    // D would be the fourth option but only three are given. The answer is kept whole and not cut
    // to "A", which would change its meaning.
    QTest::newRow("多选题 with a letter past its options: as written")
        << Rows{split("题型|题目|A|B|C|答案"), split("多选题|哪些？|1|2|3|AD")}
        << QStringLiteral("多选题 ¦ 哪些？ ¦ 1|2|3| ¦ AD ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")
        << QStringList();
    QTest::newRow("判断题 answer √, type named 是非题")
        << Rows{split("题型|题目|答案"), split("是非题|地球是圆的。|√")}
        << QStringLiteral("判断题 ¦ 地球是圆的。 ¦ ||| ¦ 对 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")
        << QStringList();
    QTest::newRow("判断题 answer FALSE in full width")
        << Rows{split("题型|题目|答案"), split("判断题|太阳从西边升起。|ＦＡＬＳＥ")}
        << QStringLiteral("判断题 ¦ 太阳从西边升起。 ¦ ||| ¦ 错 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")
        << QStringList();
    // The letter is followed to its option: B is 错误, so the answer becomes 错 and the options are
    // dropped. Header names such as 正确答案 and 选项A bring a note that lists the whole mapping, so a
    // user can check it.
    QTest::newRow("判断题 choosing the option 错误, headers 正确答案 and 选项A")
        << Rows{split("题型|题目|正确答案|选项A|选项B"),
                split("判断题|太阳从西边升起。|B|正确|错误")}
        << QStringLiteral("判断题 ¦ 太阳从西边升起。 ¦ ||| ¦ 错 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")
        << QStringList{QStringLiteral("列的对应（第1行为列名）：A列“题型”→题型；B列“题目”→题目；"
                                      "C列“正确答案”→答案；D列“选项A”→A；E列“选项B”→B")};
    // Both headers mean the answer. The 答案 column supplies B, and the A under 正确答案 is left out and
    // noted as a repeat.
    QTest::newRow("单选题 is a 选择题, 答案 and 正确答案 both")
        << Rows{split("题型|题目|选项A|选项B|答案|正确答案"), split("单选题|一加一？|1|2|B|A")}
        << QStringLiteral("选择题 ¦ 一加一？ ¦ 1|2|| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")
        << QStringList{QStringLiteral("列的对应（第1行为列名）：A列“题型”→题型；B列“题目”→题目；"
                                      "C列“选项A”→A；D列“选项B”→B；E列“答案”→答案"),
                       QStringLiteral("忽略的列：正确答案（重复）")};
    // Taking "0." for a question number would leave "5 的倒数是". The answer of a 填空题 goes to the
    // blanks, so the answer field stays empty.
    QTest::newRow("a stem starting with a number is kept whole")
        << Rows{split("题型|题目|答案"), split("填空题|0.5 的倒数是____。|2")}
        << QStringLiteral("填空题 ¦ 0.5 的倒数是____。 ¦ ||| ¦  ¦ 2 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ")
        << QStringList();
    QTest::newRow("row shorter than the header")
        << Rows{importHeader(), split("简答题|简述。")}
        << QStringLiteral("简答题 ¦ 简述。 ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ") << QStringList();
}

void TestSheetQuestions::readsHeadersByName() {
    QFETCH(Rows, rows);
    const Result<ExchangeRead> read = readQuestionSheet(sheetOf(rows));
    // QVERIFY2 leaves the function when it fails, so the read result is not used below unless
    // there is one.
    QVERIFY2(read, qPrintable(read.message()));
    QCOMPARE(read->questions.size(), 1);
    QTEST(describe(read->questions[0]), "expected");
    QCOMPARE(read->questions[0].position, 2);
    QTEST(read->notes, "notes");
}

void TestSheetQuestions::refusesSheetWithoutItsHeader_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("error");

    // The message lists the names accepted for the stem column and the ten-row limit, so a change
    // to either in the reader has to be made here too.
    const QString noHeader =
        QStringLiteral("工作表“试题”缺少“题目”列（前十行中没有含“题目”“题干”“题目内容”“问题”"
                       "或“试题”的列名行），可参照导入模板。");
    QTest::newRow("no 题目") << Rows{split("题型|答案"), split("简答题|答")} << noHeader;
    QTest::newRow("neither") << Rows{split("类别|内容"), split("简答题|简述。")} << noHeader;
    QTest::newRow("empty sheet") << Rows{} << noHeader;
    // Ten filler rows push a complete header to row 11, one row past the part that is searched.
    QTest::newRow("below the tenth row")
        << Rows(10, split("说明|")) + Rows{importHeader()} << noHeader;
    // Row 2 matches a single known name, 题目. Below the first row that is too little to tell a
    // header from ordinary text.
    QTest::newRow("a header of one field below the first row")
        << Rows{split("列名|说明"), split("题目|题干文字")} << noHeader;
}

void TestSheetQuestions::refusesSheetWithoutItsHeader() {
    QFETCH(Rows, rows);
    const Result<ExchangeRead> read = readQuestionSheet(sheetOf(rows));
    QTEST(read.message(), "error");
    QVERIFY(!read);
}

void TestSheetQuestions::titleAboveTheHeader() {
    const Result<ExchangeRead> read = readQuestionSheet(sheetOf(
        {split("2024 年题库||"), split("题型|题目|答案"), split("判断题|地球是圆的。|对")}));
    QVERIFY2(read, qPrintable(read.message()));
    QCOMPARE(read->questions.size(), 1);
    QCOMPARE(read->questions[0].answer, QStringLiteral("对"));
    // Positions count from the top of the sheet and not from the header: title 1, header 2,
    // question 3.
    QCOMPARE(read->questions[0].position, 3);
    QCOMPARE(read->notes, QStringList());
    // Notes and blank rows above the header.
    const Result<ExchangeRead> below = readQuestionSheet(
        sheetOf({split("2024 年题库|说明"), {}, split("题干|答案"), split("地球是圆的。|对")}));
    QVERIFY2(below, qPrintable(below.message()));
    QCOMPARE(below->questions.size(), 1);
    QCOMPARE(below->questions[0].position, 4);
}

// Another 题库 program's template: a title row, then 题型, 题目, 正确答案, 选项A–选项F.
void TestSheetQuestions::readsTheAnswerTemplate() {
    const QString path = QStringLiteral(REALWORLD_FIXTURES "/chinese/answer-题库模板.xlsx");
    // The fixture lies outside the checkout, so a machine without it skips the test instead of
    // failing it.
    if (!QFileInfo::exists(path))
        QSKIP("the shared fixtures are not beside the checkout");
    Result<Sheet> sheet = readSheetFile(path);
    QVERIFY2(sheet.ok(), qPrintable(sheet.message()));
    // A header with no questions under it is a successful read with an empty list. The mapping
    // note is still given and names row 2 as the header row.
    const Result<ExchangeRead> empty = readQuestionSheet(*sheet);
    QVERIFY2(empty, qPrintable(empty.message()));
    QCOMPARE(empty->questions.size(), 0);
    QCOMPARE(
        empty->notes,
        QStringList{"列的对应（第2行为列名）：A列“题型”→题型；B列“题目”→题目；C列“正确答案”→答案；"
                    "D列“选项A”→A；E列“选项B”→B；F列“选项C”→C；G列“选项D”→D；H列“选项E”→E；"
                    "I列“选项F”→F"});
    // Filled in as its header says.
    sheet->rows.resize(2);
    // The four rows cover the answer forms: one letter, letters with commas ("A,C,E" becomes ACE),
    // a word (正确 becomes 对) and a letter that picks an option (B is 错).
    sheet->rows << split("单选题|一加一？|B|1|2|3|4||")
                << split("多选题|哪些是偶数？|A,C,E|2|3|4|5|6|7")
                << split("判断题|地球是圆的。|正确||||||")
                << split("判断题|一加一等于三。|B|对|错||||");
    const Result<ExchangeRead> read = readQuestionSheet(*sheet);
    QVERIFY2(read, qPrintable(read.message()));
    QStringList described;
    for (const ExchangeQuestion& q : read->questions)
        described << describe(q);
    QCOMPARE(described,
             (QStringList{"选择题 ¦ 一加一？ ¦ 1|2|3|4 ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ",
                          "多选题 ¦ 哪些是偶数？ ¦ 2|3|4|5|6|7 ¦ ACE ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ",
                          "判断题 ¦ 地球是圆的。 ¦ ||| ¦ 对 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ",
                          "判断题 ¦ 一加一等于三。 ¦ ||| ¦ 错 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "}));
    QCOMPARE(read->questions[0].position, 3);
}

void TestSheetQuestions::leavesBlankRowsOut() {
    // An empty row and a row of only spaces and a tab are both skipped but still counted, so the
    // second question is at row 5, not 3.
    const Result<ExchangeRead> read = readQuestionSheet(sheetOf(
        {split("题型|题目"), split("简答题|第一"), {}, split(" | \t"), split("简答题|第二"), {}}));
    QCOMPARE(read->questions.size(), 2);
    QCOMPARE(read->questions[0].position, 2);
    QCOMPARE(read->questions[1].stem, QStringLiteral("第二"));
    QCOMPARE(read->questions[1].position, 5);
}

void TestSheetQuestions::blanksRunToTheLastOneWritten_data() {
    QTest::addColumn<QString>("cells"); // K1…K5
    QTest::addColumn<QStringList>("blanks");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("none") << "||||" << QStringList() << QStringList();
    QTest::newRow("two") << "北京|上海|||" << QStringList{"北京", "上海"} << QStringList();
    // The space in K2 is trimmed to an empty answer, which is kept because K3 is filled; dropping
    // it would move 上海 to the second blank. The question is still read, with the gap listed in its
    // problems. Empty cells after the last answer are left out.
    QTest::newRow("gap kept empty") << "北京| |上海||" << QStringList{"北京", "", "上海"}
                                    << QStringList{QStringLiteral("第2个空（K2列）没有答案")};
    QTest::newRow("five") << "1|2|3|4|5" << QStringList{"1", "2", "3", "4", "5"} << QStringList();
}

void TestSheetQuestions::blanksRunToTheLastOneWritten() {
    QFETCH(QString, cells);
    // Two fixed cells and the five from the case make seven, one for each header.
    const Result<ExchangeRead> read = readQuestionSheet(sheetOf(
        {split("题型|题目|K1|K2|K3|K4|K5"), QStringList{kFillIn, "____"} + cells.split(u'|')}));
    QCOMPARE(read->questions.size(), 1);
    QTEST(read->questions[0].blanks, "blanks");
    QTEST(read->questions[0].problems, "problems");
}

void TestSheetQuestions::exportReadsBackTheSame_data() {
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("xlsx") << true;
    QTest::newRow("csv") << false;
}

void TestSheetQuestions::exportReadsBackTheSame() {
    QFETCH(bool, xlsx);
    const QList<ExchangeQuestion> questions = trickyQuestions();
    const Rows rows = questionSheetRows(questions);
    QCOMPARE(rows.first(), importHeader());
    // Both formats are written and read in memory, and both must give the same questions.
    const Result<Sheet> sheet =
        xlsx ? readXlsx(valueOf(xlsxOfRows(rows, QStringLiteral("试题"))), QStringLiteral("导出"))
             : readCsv(csvOfRows(rows), QStringLiteral("导出"));
    QVERIFY2(sheet.ok(), qPrintable(sheet.message()));
    const Result<ExchangeRead> read = readQuestionSheet(*sheet);
    QVERIFY2(read, qPrintable(read.message()));
    // The export uses the layout's own header, so there is nothing to map or ignore and no note
    // may appear.
    QCOMPARE(read->notes, QStringList());
    compareQuestions(read->questions, questions);
    for (int i = 0; i < questions.size(); ++i)
        QCOMPARE(read->questions[i].position, questions[i].position);
}

// Calc keeps every cell as the text it is, with no number, date or formula made of it.
void TestSheetQuestions::exportOpensInLibreOfficeAsText() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导出.xlsx"));
    const QList<ExchangeQuestion> questions = trickyQuestions();
    QVERIFY(WriteFileBytes(
        path, valueOf(xlsxOfRows(questionSheetRows(questions), QStringLiteral("试题")))));
    QString skipped, failure;
    // The helper reports through two strings: a text in skipped ends the test as skipped, a text
    // in failure fails it.
    const QByteArray csv = csvByLibreOffice(path, &skipped, &failure);
    if (!skipped.isEmpty())
        QSKIP(qPrintable(skipped));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The CSV from LibreOffice goes through the normal reader, so a cell turned into a number,
    // such as 0012 into 12, shows up as a different question.
    compareQuestions(
        valueOf(readQuestionSheet(valueOf(readCsv(csv, QStringLiteral("LibreOffice"))))).questions,
        questions);
}

void TestSheetQuestions::csvQuotesWhereNeeded() {
    const Rows rows{split("a|b,c|d\"e"), split("f\ng| h|")};
    // The bytes start with a UTF-8 byte order mark and rows end in CRLF. A comma, quote, line
    // break or leading space brings quotes, and a quote inside is doubled. The break within a cell
    // stays a plain LF, and the empty last cell is nothing after its comma.
    QCOMPARE(csvOfRows(rows), QByteArray("\xEF\xBB\xBF"
                                         "a,\"b,c\",\"d\"\"e\"\r\n"
                                         "\"f\ng\",\" h\",\r\n"));
}

void TestSheetQuestions::tooLongCellIsRefused() {
    ExchangeQuestion longStem = sampleChoice();
    longStem.stem = QString(40000, u'长');
    // The long stem is the second question. With the header in row 1 it lands in row 3, column 2,
    // the place named in the message. The whole export is refused and the text is not cut to 32767
    // characters.
    const auto bytes =
        xlsxOfRows(questionSheetRows({sampleChoice(), longStem}), QStringLiteral("试题"));
    QVERIFY(!bytes);
    QCOMPARE(bytes.message(),
             QStringLiteral("第3行第2列：单元格的文字超过了 Excel 的上限 32767 个字符。"));
}

namespace {

// describe() of a question read from a sheet of none of the document or course columns.
QString described(const char* type, const char* stem, const char* options, const char* answer,
                  const char* blanks = "", const char* difficulty = "",
                  const char* knowledgePoint = "") {
    // The seventh field, the course, is left empty between difficulty and knowledge point. One
    // arg() call with all the texts fills the places in a single pass, so a "%1" inside a text
    // would not be replaced again.
    return QStringLiteral("%1 ¦ %2 ¦ %3 ¦ %4 ¦ %5 ¦ %6 ¦  ¦ %7 ¦  ¦  ¦  ¦  ¦ ")
        .arg(QString::fromUtf8(type), QString::fromUtf8(stem), QString::fromUtf8(options),
             QString::fromUtf8(answer), QString::fromUtf8(blanks), QString::fromUtf8(difficulty),
             QString::fromUtf8(knowledgePoint));
}

} // namespace

// Sheets of other banks and exam systems: their column names, type and difficulty values,
// options in one cell, answers of blanks in the 答案 column, one row per option, and the
// columns chosen by a map.
void TestSheetQuestions::otherSheets_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QStringList>("expected");
    // Difficulties come as words or numbers: 简单 and 1 give 容易, 中等 gives 一般, 5 and 困难 give 困难. The
    // 章节 column supplies the knowledge point.
    QTest::newRow("synonyms, type names and difficulties")
        << Rows{split("类型|题目内容|选项A|选项B|选项C|参考答案|难易程度|章节|答案解析"),
                split("单选|一加一？|1|2|3|b|简单|加法|因为"),
                split("多项选择题|哪些是偶数？|2|3|4|A、C|中等||"),
                split("判断|地球是圆的。|||||5||"),
                split("问答|简述。|||||1||"),
                split("填空题|首都是____。|||||困难||")}
        << QString()
        << QStringList{described("选择题", "一加一？", "1|2|3|", "B", "", "容易", "加法"),
                       described("多选题", "哪些是偶数？", "2|3|4|", "AC", "", "一般"),
                       described("判断题", "地球是圆的。", "|||", "", "", "困难"),
                       described("简答题", "简述。", "|||", "", "", "容易"),
                       described("填空题", "首都是____。", "|||", "", "", "困难")};
    // Types 1, 2 and 3 are 选择题, 多选题 and 判断题. The options cell is cut at letter marks, bars or line
    // breaks, and the marks are removed. In the last row A stands for 正确, so the answer is 对.
    QTest::newRow("types as numbers, all options in one cell")
        << Rows{split("题型|问题|选项|答案"), split("1|首都？|A.北京 B.上海 C.广州|A"),
                QStringList{"2", "城市？", "北京|上海|广州", "AB"},
                QStringList{"1", "南方？", "A、北京\nB、深圳", "B"},
                QStringList{"3", "地球是圆的。", "A．正确  B．错误", "A"}}
        << QString()
        << QStringList{described("选择题", "首都？", "北京|上海|广州|", "A"),
                       described("多选题", "城市？", "北京|上海|广州|", "AB"),
                       described("选择题", "南方？", "北京|深圳||", "B"),
                       described("判断题", "地球是圆的。", "|||", "对")};
    // One letter gives 选择题, two letters 多选题, √ 判断题 and gaps in the stem 填空题, with "北京；上海" cut into
    // two blanks. What fits none of these is a 简答题.
    QTest::newRow("no 题型 column: the type told by the content")
        << Rows{split("试题|A|B|C|D|标准答案"),
                split("首都？|北京|上海|广州|深圳|A"),
                split("直辖市？|北京|上海|广州|深圳|AB"),
                split("地球是圆的。|||||√"),
                split("首都是____，港口是____。|||||北京；上海"),
                split("简述。|||||略")}
        << QString()
        << QStringList{described("选择题", "首都？", "北京|上海|广州|深圳", "A"),
                       described("多选题", "直辖市？", "北京|上海|广州|深圳", "AB"),
                       described("判断题", "地球是圆的。", "|||", "对"),
                       described("填空题", "首都是____，港口是____。", "|||", "", "北京|上海"),
                       described("简答题", "简述。", "|||", "略")};
    // The separators are ；, 、, a line break and a bar, and the four rows must give the same two
    // blanks.
    QTest::newRow("填空 answers in the 答案 column, apart in four ways")
        << Rows{split("题型|题干|正确答案"), split("填空|甲____乙____|北京；上海"),
                split("填空|甲____乙____|北京、上海"),
                QStringList{"填空", "甲____乙____", "北京\n上海"},
                QStringList{"填空", "甲____乙____", "北京|上海"}}
        << QString() << QStringList(4, described("填空题", "甲____乙____", "|||", "", "北京|上海"));
    // The title 试题 is itself an accepted name for the stem column, yet the fuller row below must
    // be taken as the header. Rows with the same 题目序号 form one question, with type and stem taken
    // from its first row. The rows marked 1 give the answer letters by place: 1, 1, 0 becomes AB.
    QTest::newRow("one row per option, a title above")
        << Rows{split("试题"),
                split("题目序号|题目类型|题目内容|整体解析|是否正确项|选项内容"),
                split("1|1|首都？|北京是首都|1|北京"),
                split("1||||0|上海"),
                split("2|2|直辖市？||1|北京"),
                split("2||||1|上海"),
                split("2||||0|广州"),
                split("3|3|地球是圆的。||1|正确"),
                split("3||||0|错误")}
        << QString()
        << QStringList{described("选择题", "首都？", "北京|上海||", "A"),
                       described("多选题", "直辖市？", "北京|上海|广州|", "AB"),
                       described("判断题", "地球是圆的。", "|||", "对")};
    // Six options are the most a question holds. With seven, the first six and the answer are kept
    // and the reason is put in skipped, so the question is reported and not lost. Both
    // seven-option cases below must give this same result.
    ExchangeQuestion seven = sample(kChoice, QStringLiteral("七个？"), QString());
    seven.options = {"1", "2", "3", "4", "5", "6"};
    seven.answer = QStringLiteral("A");
    seven.skipped = wrongOptionCount(7);
    QStringList perOption{"题目序号|题目类型|题目内容|是否正确项|选项内容"};
    // i == 1 is written as 1 or 0, so only the first option row is marked correct.
    for (int i = 1; i <= 7; ++i)
        perOption << QStringLiteral("1|1|七个？|%1|%2").arg(i == 1).arg(i);
    Rows sevenRows;
    for (const QString& row : perOption)
        sevenRows << row.split(u'|');
    QTest::newRow("seven options in one cell: skipped")
        << Rows{split("题型|题干|选项|答案"), split("单选|七个？|A.1 B.2 C.3 D.4 E.5 F.6 G.7|A")}
        << QString() << QStringList{describe(seven)};
    QTest::newRow("seven option rows: skipped")
        << sevenRows << QString() << QStringList{describe(seven)};
    // Entries may be parted by a full-width or a plain comma, with spaces around them. C names the
    // third column by its letter, whose header 答 is mapped to 答案 here, and 忽略 leaves a column out.
    QTest::newRow("columns chosen by a map, by name or by letters")
        << Rows{split("内容|分类|答|备注"), split("首都是____。|填空|北京|不要")}
        << QStringLiteral("内容=题目，分类=题型,C=答案, 备注=忽略")
        << QStringList{described("填空题", "首都是____。", "|||", "", "北京")};
}

void TestSheetQuestions::otherSheets() {
    QFETCH(Rows, rows);
    QFETCH(QString, map);
    // Cases without a map pass an empty string, which has to parse as a valid map.
    const Result<ColumnMap> columns = parseColumnMap(map);
    QVERIFY2(columns, qPrintable(columns.message()));
    const Result<ExchangeRead> read = readQuestionSheet(sheetOf(rows), *columns);
    QVERIFY2(read, qPrintable(read.message()));
    QStringList questions;
    for (const ExchangeQuestion& q : read->questions)
        questions << describe(q);
    QTEST(questions, "expected");
    // These sheets use other column names or a map, so the first note must be the mapping. On
    // failure the notes that were given are printed.
    QVERIFY2(!read->notes.isEmpty() && read->notes.first().startsWith(QStringLiteral("列的对应")),
             qPrintable(read->notes.join(u'\n')));
}

void TestSheetQuestions::columnMapRefused_data() {
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("error");
    // One bad entry refuses the whole map, even after a good one. The expected list is built from
    // mappableFields(), so a new field needs no change here.
    QTest::newRow("unknown field")
        << "题干=题目,C=分类"
        << "--map 中的字段“分类”无效：应为" + mappableFields().join("、") + "之一";
    QTest::newRow("no equals sign") << "题干"
                                    << "--map 的“题干”无效：应写成“列名=字段”，如“题干=题目”";
}

void TestSheetQuestions::columnMapRefused() {
    QFETCH(QString, map);
    const Result<ColumnMap> columns = parseColumnMap(map);
    QVERIFY(!columns);
    QTEST(columns.message(), "error");
}

// This main creates no GUI application, so the test runs without a display. The class is defined
// in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestSheetQuestions)
#include "tst_sheetquestions.moc"
