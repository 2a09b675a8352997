/*
 * Feeds small question banks, built in memory or written to a temporary folder, to readWordBank
 * and readQuestionFile, and compares what comes back: questions, notes and error messages. The
 * helpers at the top build the expected ExchangeQuestion values, while the fixtures in namespace
 * test build the Word bytes. Tests with a _data function run once per row: the columns carry the
 * input and the expected result, and the test function reads, stops if the read has the wrong
 * outcome, then compares. Later parts turn to questions that carry their own Word document, to
 * oversized input, to text files and their encodings, and to a bank of 2400 questions.
 */
#include "exchange/importfile.h"
#include "exchange/wordbank.h"
#include "exchangesample.h"
#include "markup/markuptext.h"
#include "wordfixture.h"

#include "../report/reportfixture.h"
#include "ooxml/docxpackage.h"
#include "support/files.h"
#include "support/hostilefiles.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <pugixml.hpp>

using namespace juanzi;
using Questions = QList<ExchangeQuestion>;

namespace {

// The name the reader is told the bank has. Error messages quote it whole, and picture names are
// built on it without the extension, as in "题库-image1", so changing it changes many expected texts
// below.
const QString kLabel = QStringLiteral("题库.docx");

// Starts from sample() and overwrites the first slots of q.options, leaving the others as sample()
// made them. std::copy checks no bounds, so the list must not be longer than q.options; the
// longest one used here has six entries.
ExchangeQuestion choice(const QString& stem, const QStringList& options, const QString& answer) {
    ExchangeQuestion q = sample(kChoice, stem, QString());
    std::copy(options.cbegin(), options.cend(), q.options.begin());
    q.answer = answer;
    return q;
}

// Builds a 选择题 first and then changes only the type, so both kinds fill options and answer in the
// same way.
ExchangeQuestion multiChoice(const QString& stem, const QStringList& options,
                             const QString& answer) {
    ExchangeQuestion q = choice(stem, options, answer);
    q.type = kMultiChoice;
    return q;
}

// The answer is the form the reader settles on, 对 or 错, whatever the bank wrote (√, 正确, ×). An
// empty string stands for no answer, and text that fits neither form is passed as written.
ExchangeQuestion trueFalse(const QString& stem, const QString& answer) {
    ExchangeQuestion q = sample(kTrueFalse, stem, QString());
    q.answer = answer;
    return q;
}

// Answers go into blanks, one entry for each gap, and not into answer. The stem must show each gap
// as four underscores, since the reader brings underlines and empty brackets of other lengths to
// that form.
ExchangeQuestion fillIn(const QString& stem, const QStringList& blanks) {
    ExchangeQuestion q = sample(kFillIn, stem, QString());
    q.blanks = blanks;
    return q;
}

// For the types whose answer is free text. Lines of a stem or an answer that came from separate
// paragraphs are joined with a line feed.
ExchangeQuestion written(const QString& type, const QString& stem, const QString& answer) {
    ExchangeQuestion q = sample(type, stem, QString());
    q.answer = answer;
    return q;
}

// A question that was found but cannot be taken. It still appears in the result with its stem and
// the reason; the type is empty when no supported type could be told.
ExchangeQuestion skipped(const QString& type, const QString& stem, const QString& reason) {
    ExchangeQuestion q = sample(type, stem, QString());
    q.skipped = reason;
    return q;
}

// The order gives the letters: A is 北京, B 上海, C 广州 and D 深圳. Expected answers below rely on it.
const QStringList kFour{"北京", "上海", "广州", "深圳"};

Result<ExchangeRead> readTexts(const QStringList& texts) {
    return readWordBank(test::docxBytes(texts), kLabel);
}

// The text of a question document's paragraphs, one line each.
QStringList documentTexts(const QByteArray& docx) {
    const DocxPackage package = DocxPackage::fromBytes(docx, QStringLiteral("题目文档"));
    QStringList texts;
    pugi::xml_document doc;
    const std::string& xml = package.part("word/document.xml");
    // parse_ws_pcdata_single keeps text that is only white space when it is the sole content of
    // its element. With parse_default alone, a run holding just a space would vanish from the
    // compared text.
    doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    // Only paragraphs directly under the first child of the root count, so those inside a table
    // would not be listed. A paragraph without text, such as one with just a picture, still adds
    // an empty string.
    for (pugi::xml_node p : doc.document_element().first_child().children("w:p")) {
        QString text;
        // Takes both Word text (w:t) and formula text (m:t), so an equation shows up as its bare
        // characters: x² = 4 comes out as "x2=4".
        for (pugi::xpath_node t : p.select_nodes(".//w:t | .//m:t"))
            text += QString::fromUtf8(t.node().text().get());
        texts << text;
    }
    return texts;
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs each slot with the one of the
// same name plus _data. Rename both together, or the test runs without its rows. A slot without a
// partner runs once.
class TestWordBank : public QObject {
    Q_OBJECT

private slots:
    void questions_data();
    void questions();
    void multipleAnswersAndTrueFalse_data();
    void multipleAnswersAndTrueFalse();
    void referenceAnswers_data();
    void referenceAnswers();
    void picturesAndEquations();
    void markupOfRuns_data();
    void markupOfRuns();
    void severalPicturesInOneDrawing();
    void automaticNumbers();
    void documentOpensInOffice();
    void unreadable_data();
    void unreadable();
    void hostile_data();
    void hostile();
    void teachersBanks_data();
    void teachersBanks();
    void textEncodings_data();
    void textEncodings();
    void largeBankWithoutHeadings();
};

// The column names and types must match the QFETCH lines of questions(). The body is raw XML and
// not a list of texts, so that one row can pass a table.
void TestWordBank::questions_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Questions>("expected");
    const ExchangeQuestion capital = choice("中国的首都是（ ）", kFour, "A");
    QTest::newRow("full-width numbers, options on one line with tabs")
        << test::paragraphs({"一、选择题（每小题2分，共4分）", "1．中国的首都是（ ）",
                             "A．北京\tB．上海\tC．广州\tD．深圳", "【答案】A"})
        << Questions{capital};
    QTest::newRow("half-width, an option a line, 答案：")
        << test::paragraphs({"选择题", "1. 中国的首都是（ ）", "A. 北京", "B. 上海", "C. 广州",
                             "D. 深圳", "答案：A"})
        << Questions{capital};
    QTest::newRow("1、 with full-width letters two on a line")
        << test::paragraphs({"单选题", "1、中国的首都是（ ）", "Ａ、北京  Ｂ、上海",
                             "Ｃ、广州  Ｄ、深圳", "答案:A"})
        << Questions{capital};
    // The letter is taken out of the brackets and becomes the answer, and the stem keeps brackets
    // with two spaces. That holds for "（ A ）" and also for "（Ｄ）", which had no spaces, and the
    // full-width Ｄ becomes a plain D.
    QTest::newRow("（1） and (2), answers in the brackets")
        << test::paragraphs({"一、单项选择题：本题共2小题", "（1）中国的首都是（ A ）",
                             "A.北京 B.上海 C.广州 D.深圳", "(2)最南的是（Ｄ）",
                             "A.北京 B.上海 C.广州 D.深圳"})
        << Questions{choice("中国的首都是（  ）", kFour, "A"),
                     choice("最南的是（  ）", kFour, "D")};
    // Line breaks inside a paragraph must count like paragraph ends. The number stands alone on
    // its line, so the stem comes from the next one. "2024年期末题库" starts with digits but is no
    // question, and the text before the heading is left out.
    QTest::newRow("lines broken inside one paragraph, text before the first heading")
        << test::paragraphs({"2024年期末题库\n（供教师使用）",
                             "一、选择题\n1．\n中国的首都是（ ）\nA．北京 "
                             "B．上海 C．广州 D．深圳\n【答案】A"})
        << Questions{capital};
    QTest::newRow("options after the stem on its line")
        << test::paragraphs({"一、选择题", "1．中国的首都是（ ）A．北京  B．上海  C．广州  D．深圳",
                             "【答案】A"})
        << Questions{capital};
    auto cell = [](const QString& text) { return "<w:tc>" + test::paragraph(text) + "</w:tc>"; };
    // Cells are expected to be read in document order, row by row, so that A and B of one row are
    // followed by C and D of the next. The answer stands after the table and still belongs to the
    // question.
    QTest::newRow("question and options in table cells")
        << "<w:tbl><w:tr>" + cell("一、选择题") + "</w:tr><w:tr>" + cell("1．中国的首都是（ ）") +
               "</w:tr><w:tr>" + cell("A．北京") + cell("B．上海") + "</w:tr><w:tr>" +
               cell("C．广州") + cell("D．深圳") + "</w:tr></w:tbl>" +
               test::paragraphs({"【答案】A"})
        << Questions{capital};
    QTest::newRow("analysis of a 选择题 is kept apart")
        << test::paragraphs({"一、选择题", "1．中国的首都是（ ）",
                             "A．北京 B．上海 C．广州 D．深圳", "【答案】A【解析】首都是北京。"})
        << Questions{capital};
    // Three ways of writing letters: "ａ" gives A, "A。北京是首都。" gives A without the words, and "A、B"
    // gives AB. The last one also turns the question into a 多选题 although the heading says 选择题.
    QTest::newRow("letters of the answer: lower case, followed by words, several")
        << test::paragraphs({"一、选择题", "1．中国的首都是（ ）",
                             "A．北京 B．上海 C．广州 D．深圳", "答案：ａ", "2．中国的首都是（ ）",
                             "A．北京 B．上海 C．广州 D．深圳", "【答案】A。北京是首都。",
                             "3．哪些是城市（ ）", "A．北京 B．上海 C．广州 D．深圳",
                             "【答案】A、B"})
        << Questions{capital, capital, [] {
                         ExchangeQuestion q = choice("哪些是城市（ ）", kFour, "AB");
                         q.type = kMultiChoice; // several letters under a 选择题 heading
                         return q;
                     }()};
    // Underlines of different lengths and empty brackets all become "____". The answer is split at
    // ；, at 、 and at wide spaces: "四川、湖北  上海" yields three blanks. The heading runs straight into
    // its scoring words and must still be known as 填空题.
    QTest::newRow("填空题 under a run-on heading: underlines and brackets, answers split")
        << test::paragraphs({"二、填空题每空2分，共8分", "1．____是首都，（  ）是港口。",
                             "【答案】北京；上海", "2．长江流经＿＿＿、＿＿＿和____。",
                             "答案：四川、湖北  上海"})
        << Questions{fillIn("____是首都，____是港口。", {"北京", "上海"}),
                     fillIn("长江流经____、____和____。", {"四川", "湖北", "上海"})};
    // The answer runs on over the following paragraph until 【解析】, which ends it. A question
    // without an answer is kept with an empty one.
    QTest::newRow("简答题 over several lines, 解析 apart; 问答题 is 简答题")
        << test::paragraphs({"三、问答题", "1．为什么天是蓝的？", "请简要说明。", "【答案】散射。",
                             "短波散射更强。", "【解析】瑞利散射。", "2．第二题"})
        << Questions{
               written(kShortAnswer, "为什么天是蓝的？\n请简要说明。", "散射。\n短波散射更强。"),
               written(kShortAnswer, "第二题", "")};
    // "一、瑞利散射" has the shape of a section heading but names no question type, so it stays in the
    // answer; "四、证明题" does name one and ends it. The reason counts paragraphs from 1 with headings
    // included, which makes question 2 the seventh.
    QTest::newRow("points of an answer numbered 一、 stay in the answer")
        << test::paragraphs({"三、简答题", "1．天为什么是蓝的？", "【答案】", "一、瑞利散射",
                             "二、短波散射更强", "四、证明题", "2．证明勾股定理。"})
        << Questions{written(kShortAnswer, "天为什么是蓝的？", "一、瑞利散射\n二、短波散射更强"),
                     skipped("", "证明勾股定理。", "第2题（第7段）：" + unsupportedKind("证明题"))};
    // Numbering need not begin at 1: the first number found is accepted, and the next one is
    // checked against it.
    QTest::newRow("numbers of five digits")
        << test::paragraphs({"四、计算题", "9999．倒数第二题", "10000．最后一题"})
        << Questions{written(kCalculation, "倒数第二题", ""),
                     written(kCalculation, "最后一题", "")};
    // A number opens a question only if it carries the count on. After question 6, "2.5 米" and
    // "1.5 米" stay where they are, while "7.1.2+3.4=?" is question 7 with the stem "1.2+3.4=?". In
    // the same way "5.0.5" is number 5 followed by 0.5.
    QTest::newRow("text starting with a number after the question's own")
        << test::paragraphs({"一、填空题", "1．0.5 的倒数是______。", "【答案】2",
                             "2．3 的相反数是____。", "3．零的绝对值是____。", "二、判断题",
                             "4．0 既不是正数，也不是负数。", "5.0.5 是分数。", "三、计算题",
                             "6．长方形长", "2.5 米，宽 3 米，求面积。", "【答案】7.5 平方米",
                             "1.5 米的一半是多少？", "7.1.2+3.4=?"})
        << Questions{fillIn("0.5 的倒数是____。", {"2"}),
                     fillIn("3 的相反数是____。", {}),
                     fillIn("零的绝对值是____。", {}),
                     trueFalse("0 既不是正数，也不是负数。", ""),
                     trueFalse("0.5 是分数。", ""),
                     written(kCalculation, "长方形长\n2.5 米，宽 3 米，求面积。",
                             "7.5 平方米\n1.5 米的一半是多少？"),
                     written(kCalculation, "1.2+3.4=?", "")};
    // Question 3 comes first, so the steps 1 and 2 do not count on and remain part of its answer.
    // Only 4 starts the next question.
    QTest::newRow("numbered steps of an answer stay in the answer")
        << test::paragraphs(
               {"四、计算题", "3．求 x。", "答案：", "1．移项", "2．化简", "4．下一题"})
        << Questions{written(kCalculation, "求 x。", "1．移项\n2．化简"),
                     written(kCalculation, "下一题", "")};
    // Each refused question keeps its place in the list, and its reason names the printed number
    // and the paragraph. One option is too few and seven are too many, while other rows show two
    // and six being taken. The reasons are built with the same functions as the reader's texts, so
    // a change of wording needs no edit here.
    QTest::newRow("what the bank cannot hold is skipped with its reason")
        << test::paragraphs({"1．没有标题的题", "一、名词解释", "1．地球。", "二、选择题",
                             "2．只有一个选项", "A．一", "3．七个选项",
                             "A．一 B．二 C．三 D．四 E．五 F．六 G．七", "三、填空题", "4．______",
                             "【答案】1；2；3；4；5；6"})
        << Questions{skipped("", "没有标题的题",
                             "第1题（第1段）：没有选项、空或答案，也没有“一、选择题”这样的标题，"
                             "不知道是哪种题"),
                     skipped("", "地球。", "第1题（第3段）：" + unsupportedKind("名词解释")),
                     skipped(kChoice, "只有一个选项", "第2题（第5段）：" + wrongOptionCount(1)),
                     skipped(kChoice, "七个选项", "第3题（第7段）：" + wrongOptionCount(7)), [] {
                         // The six answers are still split and stored although the question is
                         // skipped for having too many blanks.
                         ExchangeQuestion q = fillIn("____", {"1", "2", "3", "4", "5", "6"});
                         q.skipped = "第4题（第10段）：" + tooManyBlanks(6);
                         return q;
                     }()};
}

void TestWordBank::questions() {
    QFETCH(QByteArray, body);
    QFETCH(Questions, expected);
    const Result<ExchangeRead> read = readWordBank(test::docxBytes(body), kLabel);
    // Must come before the arrow accesses below, which need a read that succeeded. On failure it
    // prints the reader's own message.
    QVERIFY2(read, qPrintable(read.message()));
    // CheckedApart leaves the 解析 out of this comparison, so the rows need not state it.
    // teachersBanks() compares the analyses itself.
    compareQuestions(read->questions, expected, Analysis::CheckedApart);
    // The position counts the questions in reading order, skipped ones included, and has nothing
    // to do with the printed number: question 9999 of the row above has position 1.
    for (int i = 0; i < read->questions.size(); ++i)
        QCOMPARE(read->questions.at(i).position, i + 1);
}

void TestWordBank::multipleAnswersAndTrueFalse_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<Questions>("expected");
    const QStringList five{"北京", "上海", "广州", "深圳", "拉萨"};
    const QStringList six = five + QStringList{"香港"};
    // The heading decides the type here: question 2 has the single letter E as its answer and is
    // still a 多选题. Six options also show that F is accepted as an option letter.
    QTest::newRow("多项选择题 with five options, 不定项选择题 with six")
        << QStringList{"二、多项选择题（每题3分）",
                       "1．哪些是直辖市（ ）",
                       "A．北京 B．上海 C．广州",
                       "D．深圳 E．拉萨",
                       "【答案】AB",
                       "三、不定项选择题",
                       "2．哪个在西藏（ ）",
                       "Ａ．北京  Ｂ．上海  Ｃ．广州  Ｄ．深圳  Ｅ．拉萨  Ｆ．香港",
                       "答案：E"}
        << Questions{multiChoice("哪些是直辖市（ ）", five, "AB"),
                     multiChoice("哪个在西藏（ ）", six, "E")};
    // Letters are brought to capitals and sorted, so "b、a" becomes AB. "（ C D ）" gives CD and
    // leaves brackets with two spaces in the stem.
    QTest::newRow("多选题: letters apart, out of order, in the brackets")
        << QStringList{"多选题",     "1．哪些是直辖市（ ）",   "A．北京 B．上海 C．广州 D．深圳",
                       "答案：b、a", "2．哪些在南方（ C D ）", "A．北京 B．上海 C．广州 D．深圳"}
        << Questions{multiChoice("哪些是直辖市（ ）", kFour, "AB"),
                     multiChoice("哪些在南方（  ）", kFour, "CD")};
    // The empty brackets are only the place for the mark, so they are dropped from the stem at its
    // start or end, also when filled with full-width spaces. The spellings √, 对 and 正确 all become
    // 对; ×, 错 and 错误 become 错.
    QTest::newRow("判断题: each spelling of the answer, the answer place left out")
        << QStringList{"三、判断题（每题1分，共6分）",
                       "1．地球是圆的。（ ）",
                       "【答案】√",
                       "2．太阳从西边升起。（　　）",
                       "答案：×",
                       "3．（ ）水往低处流。",
                       "【答案】对",
                       "4．月亮会发光。",
                       "【答案】错",
                       "5．长江是中国最长的河。",
                       "答案：正确",
                       "6．珠峰在非洲。",
                       "答案：错误"}
        << Questions{trueFalse("地球是圆的。", "对"),         trueFalse("太阳从西边升起。", "错"),
                     trueFalse("水往低处流。", "对"),         trueFalse("月亮会发光。", "错"),
                     trueFalse("长江是中国最长的河。", "对"), trueFalse("珠峰在非洲。", "错")};
    // Brackets holding a mark go away while the full stop after them stays: "地球是圆的（ √ ）。" becomes
    // "地球是圆的。". Words after the mark in an answer line are not part of the answer.
    QTest::newRow("是非题: answers in the brackets, a reason after the mark")
        << QStringList{"是非题",          "1．地球是圆的（ √ ）。",      "2．（×）太阳从西边升起。",
                       "3．月亮会发光。", "【答案】×。月亮反射太阳光。", "4．没有答案。"}
        << Questions{trueFalse("地球是圆的。", "对"), trueFalse("太阳从西边升起。", "错"),
                     trueFalse("月亮会发光。", "错"), trueFalse("没有答案。", "")};
    // A letter is turned into what its option says, not into a fixed value. In question 4 B stands
    // for 正确, so the answer is 对, while in question 2 B stands for 错.
    QTest::newRow("options 正确/错误 or 对/错 make a 判断题; other two options a 选择题")
        << QStringList{"一、选择题", "1．地球是圆的。（ ）", "A．正确 B．错误",
                       "答案：A",    "2．太阳从西边升起。",  "A．对 B．错",
                       "答案：B",    "3．首都是（ ）",       "A．北京 B．上海",
                       "答案：A",    "4．反过来（ B ）",     "A．错误 B．正确"}
        << Questions{trueFalse("地球是圆的。", "对"), trueFalse("太阳从西边升起。", "错"),
                     choice("首都是（ ）", {"北京", "上海"}, "A"), trueFalse("反过来", "对")};
    QTest::newRow("判断题 heading over options 正确/错误")
        << QStringList{"判断题", "1．水往低处流。", "A．正确", "B．错误", "【答案】A"}
        << Questions{trueFalse("水往低处流。", "对")};
    // An answer that cannot be understood is no reason to skip the question. 也许 is kept as text,
    // and AG is kept even though there is no option G.
    QTest::newRow("answers that fit no form stay as written")
        << QStringList{"一、判断题", "1．地球是圆的。",      "答案：也许",
                       "二、多选题", "2．哪些是直辖市（ ）", "A．北京 B．上海 C．广州 D．深圳",
                       "答案：AG"}
        << Questions{trueFalse("地球是圆的。", "也许"),
                     multiChoice("哪些是直辖市（ ）", kFour, "AG")};
}

void TestWordBank::multipleAnswersAndTrueFalse() {
    QFETCH(QStringList, texts);
    QFETCH(Questions, expected);
    const Result<ExchangeRead> read = readTexts(texts);
    QVERIFY2(read, qPrintable(read.message()));
    compareQuestions(read->questions, expected, Analysis::CheckedApart);
}

// The notes column is compared in full and in order, so an empty list asserts that the reader had
// nothing to remark.
void TestWordBank::referenceAnswers_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<Questions>("expected");
    QTest::addColumn<QStringList>("notes");
    // One paragraph that holds all four options, kept as a list so that it can be added to other
    // lists with +.
    const QStringList three{"A．北京 B．上海 C．广州 D．深圳"};
    // Five questions numbered through three sections and without answers of their own. Rows append
    // an answer part, so what ends up in the questions can only have come from there.
    const QStringList questions =
        QStringList{"一、选择题", "1．甲（ ）"} + three + QStringList{"2．乙（ ）"} + three +
        QStringList{"3．丙（ ）"} + three +
        QStringList{"二、填空题", "4．首都是____。", "三、计算题", "5．求 x。"};
    const Questions answered{choice("甲（ ）", kFour, "B"), choice("乙（ ）", kFour, "C"),
                             choice("丙（ ）", kFour, "A"), fillIn("首都是____。", {"北京"}),
                             written(kCalculation, "求 x。", "x=2")};
    // A range deals out its letters one by one: "1-3 BCA" gives B to question 1, C to 2 and A to
    // 3.
    QTest::newRow("one numbering through the sections")
        << questions + QStringList{"参考答案", "1-3 BCA", "4．北京", "5．x=2", "【解析】代入即得。"}
        << answered << QStringList{};
    QTest::newRow("参考答案： with ～, letters apart, 6、 numbering")
        << questions +
               QStringList{"参考答案：", "1～3：B C A", "4、北京", "5、x=2【解析】代入即得。"}
        << answered << QStringList{};
    // 参考答案： directly after question 2 could also be the start of that question's own answer. The
    // numbered lines that follow make it an answer part for the whole bank.
    QTest::newRow("参考答案： before numbered answers only")
        << QStringList{"一、填空题", "1．首都是____。", "2．港口是____。",
                       "参考答案：", "1．北京",         "2．上海"}
        << Questions{fillIn("首都是____。", {"北京"}), fillIn("港口是____。", {"上海"})}
        << QStringList{};
    // "4-5 A" has two numbers but one letter, so nothing is assigned from it and a note is made.
    // Question 4 gets its answer from the later line, and question 5 stays empty, hence only the
    // first four of the answered questions are reused.
    QTest::newRow("single letters and a wrong count are noted")
        << questions + QStringList{"五、参考答案", "1.B 2.C 3.A", "4-5 A", "4．北京"}
        << Questions{answered.mid(0, 4) + Questions{written(kCalculation, "求 x。", "")}}
        << QStringList{"参考答案“4-5 A”中答案的个数与题号不符，请核对"};
    // The type of the question decides how the same answer is read: 对 is a mark for question 5, a
    // 判断题, and the text of the blank for question 6, a 填空题.
    QTest::newRow("多选题 letters and 判断题 marks among the reference answers, a mark as text")
        << QStringList{"一、多选题",      "1．甲（ ）", three.first(),     "2．乙（ ）",
                       three.first(),     "二、判断题", "3．地球是圆的。", "4．太阳从西边升起。",
                       "5．水往低处流。", "三、填空题", "6．这句话____。", "参考答案",
                       "1．ABD 2．c",     "3-4 √×",     "5．对 6．对"}
        << Questions{multiChoice("甲（ ）", kFour, "ABD"), multiChoice("乙（ ）", kFour, "C"),
                     trueFalse("地球是圆的。", "对"),      trueFalse("太阳从西边升起。", "错"),
                     trueFalse("水往低处流。", "对"),      fillIn("这句话____。", {"对"})}
        << QStringList{};
    // Number 1 occurs in both sections, so the headings repeated in the answer part are needed to
    // tell which question 1 an answer is for. The last line, 7, matches no question and leads to a
    // note. The list is used by the last row.
    const QStringList restarting{"一、选择题",      "1．甲（ ）", three.first(), "二、填空题",
                                 "1．首都是____。", "参考答案",   "一、选择题",  "1．B",
                                 "二、填空题",      "1．北京",    "7．多余"};
    // A repeated 2 does not count on, so that line joins the text of question 2. A jump from 2 to
    // 5 does go forward and opens a question. Both are reported, with paragraph numbers that count
    // the heading as 1.
    QTest::newRow("a number that does not count on, a number left out: both noted")
        << QStringList{"一、计算题", "1．甲", "2．乙", "2．丙", "5．丁"}
        << Questions{written(kCalculation, "甲", ""), written(kCalculation, "乙\n2．丙", ""),
                     written(kCalculation, "丁", "")}
        << QStringList{"第 2 题（第 3 段）中第 4 段以题号 2 开始，但没有接着前一题的题号，已算作第 "
                       "2 题的内容；若它是另一道题，请改正题号后再导入",
                       "第 2 题之后是第 5 题（第 5 段），中间的题号没有找到；请检查它们的题号写法"
                       "（如“3．”）"};
    QTest::newRow("numbers restarting per section, answers under the same headings")
        << restarting << Questions{choice("甲（ ）", kFour, "B"), fillIn("首都是____。", {"北京"})}
        << QStringList{"参考答案中的第 7 题找不到没有答案的同号试题，未使用"};
}

void TestWordBank::referenceAnswers() {
    QFETCH(QStringList, texts);
    QFETCH(Questions, expected);
    QFETCH(QStringList, notes);
    const Result<ExchangeRead> read = readTexts(texts);
    QVERIFY2(read, qPrintable(read.message()));
    compareQuestions(read->questions, expected, Analysis::CheckedApart);
    QCOMPARE(read->notes, notes);
}

void TestWordBank::picturesAndEquations() {
    using namespace test;
    // The order of the pieces decides what belongs to which question. The picture between the
    // heading 简答题 and "4．" comes before the number, so it is expected in no question, while the
    // one after "5．" belongs to question 5.
    const QByteArray body =
        paragraphs({"一、选择题", "1．图中是哪座城市？"}) + pictureParagraph() +
        paragraphs({"A．北京 B．上海 C．广州 D．深圳", "【答案】A", "二、计算题"}) +
        equationParagraph("2．解方程 ") + paragraph("其中 x 为正数。") + pictureParagraph() +
        paragraphs({"【答案】x=2", "3．求面积。", "如图所示："}) + pictureParagraph() +
        paragraphs({"答案：2", "三、简答题"}) + pictureParagraph() + paragraphs({"4．说明下式："}) +
        equationParagraph("") + paragraphs({"【答案】略"}) + equationParagraph("") +
        paragraphs({"四、设计题", "5．", "设计一个电路："}) + pictureParagraph();
    const Result<ExchangeRead> read = readWordBank(docxBytes(body), kLabel);
    QVERIFY2(read, qPrintable(read.message()));
    // The mark left in the stem where the picture stood. It joins the bank's name without
    // extension and the base name of the image part, and must equal the name in pictures below.
    const QString picture = "[图:题库-image1]";
    // The expected stem holds just the first line of the question. Its further paragraphs are
    // checked in the document it carries.
    ExchangeQuestion equation = written(kCalculation, "解方程 x2=4", "x=2");
    // The same equation in a 简答题 is handled differently: its characters stay in the stem and in
    // the answer, and a problem is recorded in place of a document. One message is expected
    // although the formula occurs twice.
    ExchangeQuestion explained = written(kShortAnswer, "说明下式：\nx2=4", "略\nx2=4");
    explained.problems << "第4题的公式只导入了它的文字："
                          "公式里有本程序不支持的结构 m:groupChr（⏟），无法转换为公式文本";
    compareQuestions(read->questions,
                     {choice("图中是哪座城市？\n" + picture, kFour, "A"), equation,
                      written(kCalculation, "求面积。\n如图所示：\n" + picture, "2"), explained,
                      written(kDesign, "设计一个电路：\n" + picture, "")});
    // A picture Qt reads comes into the bank; the question names it once.
    for (int i : {0, 2, 4}) {
        QVERIFY(read->questions.at(i).document.isEmpty());
        QCOMPARE(read->questions.at(i).pictures.size(), 1);
        QCOMPARE(read->questions.at(i).pictures.first().name, "题库-image1");
        // The picture must arrive byte for byte as it was in the package, not encoded anew.
        QCOMPARE(read->questions.at(i).pictures.first().file, pngBytes());
    }
    QVERIFY(read->questions.at(3).document.isEmpty());

    // An equation outside the markup keeps a 计算题's paragraphs as its document, which
    // opens with the equation's paragraph without its number; the picture and the styles
    // travel, the unused picture does not.
    QVERIFY(read->questions.at(1).pictures.isEmpty());
    const DocxPackage first = DocxPackage::fromBytes(read->questions.at(1).document, "题目文档");
    // The last, empty entry is the paragraph of the picture, which has no text. The answer "x=2"
    // is missing from the list because the document holds the question only.
    QCOMPARE(documentTexts(read->questions.at(1).document),
             QStringList({"解方程 x2=4", "其中 x 为正数。", ""}));
    QVERIFY(first.contains("word/media/image1.png"));
    QVERIFY(first.contains("word/styles.xml"));
    QVERIFY(!first.contains("word/media/unused.png"));
}

void TestWordBank::markupOfRuns_data() {
    QTest::addColumn<QByteArray>("runs"); // of the paragraph after "1．"
    QTest::addColumn<QString>("stem");
    // Builds one run, with a vertAlign property only if one is given. xml:space="preserve" keeps
    // the blanks at the ends of a text such as "已知 ". The text goes in unescaped, so it must not
    // contain < or &.
    const auto run = [](const QByteArray& text, const QByteArray& align = {}) {
        return "<w:r>" +
               (align.isEmpty() ? QByteArray()
                                : "<w:rPr><w:vertAlign w:val=\"" + align + "\"/></w:rPr>") +
               "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
    };
    const QByteArray fraction = "<m:oMath><m:f><m:num><m:r><m:t>1</m:t></m:r></m:num><m:den>"
                                "<m:r><m:t>x</m:t></m:r></m:den></m:f></m:oMath>";
    QTest::newRow("equation") << run("已知 ") + fraction + run("，求") << "已知 $\\frac{1}{x}$，求";
    QTest::newRow("equation paragraph") << "<m:oMathPara>" + fraction + "</m:oMathPara>"
                                        << "$\\frac{1}{x}$";
    // Word often splits one exponent into several runs. "1" and "0" must join to $^{10}$, not
    // become two formulas side by side.
    QTest::newRow("raised runs join")
        << run("面积 5 cm") + run("1", "superscript") + run("0", "superscript") + run(" 左右")
        << "面积 5 cm$^{10}$ 左右";
    QTest::newRow("lowered then raised")
        << run("H") + run("2", "subscript") + run("O 与 x") + run("n", "superscript")
        << "H$_{2}$O 与 x$^{n}$";
    // A raised character that cannot stand in a formula loses its raising and stays as plain text.
    // The test function also expects no problem to be recorded for it.
    QTest::newRow("script a formula cannot hold") << run("注") + run("①", "superscript") << "注①";
    // A dollar sign opens a formula in the markup, so a typed one has to be escaped as \$. The
    // raised one is treated in the same way and does not become a formula.
    QTest::newRow("literal dollar")
        << run("价格 $5，") + run("$", "superscript") << "价格 \\$5，\\$";
}

void TestWordBank::markupOfRuns() {
    QFETCH(QByteArray, runs);
    QFETCH(QString, stem);
    using namespace test;
    // The number stands alone in its paragraph, so the whole paragraph of runs becomes the stem
    // and can be compared without cutting anything off.
    const QByteArray body =
        paragraphs({"一、简答题", "1．"}) + "<w:p>" + runs + "</w:p>" + paragraphs({"【答案】略"});
    const Result<ExchangeRead> read = readWordBank(docxBytes(body), kLabel);
    QVERIFY2(read, qPrintable(read.message()));
    QCOMPARE(read->questions.size(), 1);
    QCOMPARE(read->questions.first().stem, stem);
    QCOMPARE(read->questions.first().problems, QStringList());
    // The text reads back as markup, not as typed text with an error.
    QVERIFY(!parseMarkup(stem).error());
}

// A group of shapes showing two pictures is no single picture: it stays out, named.
void TestWordBank::severalPicturesInOneDrawing() {
    using namespace test;
    // Adds a second a:blip to the drawing of an ordinary picture paragraph. This rests on the
    // fixture containing that exact closing tag: without a match replace() changes nothing, and
    // the drawing would still show a single picture.
    QByteArray group = pictureParagraph();
    group.replace("</pic:blipFill>", "</pic:blipFill><a:blip r:embed=\"" + kPictureId + "\"/>");
    const QByteArray body =
        paragraphs({"一、简答题", "1．看图："}) + group + paragraphs({"【答案】略"});
    const Result<ExchangeRead> read = readWordBank(docxBytes(body), kLabel);
    QVERIFY2(read, qPrintable(read.message()));
    QCOMPARE(read->questions.size(), 1);
    QCOMPARE(read->questions.first().stem, "看图：");
    QVERIFY(read->questions.first().pictures.isEmpty());
    QCOMPARE(read->questions.first().problems, QStringList{"题中的图片或公式未导入"});
}

void TestWordBank::automaticNumbers() {
    using namespace test;
    // The paragraphs contain neither question numbers nor option letters; the reader has to work
    // them out from the list settings in kNumbering. The questions share list 1 across both
    // sections, while the options use list 2 for the first question and list 3 for the second.
    QByteArray body = paragraphs({"一、选择题"}) + listItem(1, paragraph("中国的首都是（ ）"));
    for (const QString& city : kFour)
        body += listItem(2, paragraph(city));
    body += paragraphs({"【答案】A"}) + listItem(1, paragraph("最南的是（ ）"));
    for (const QString& city : kFour)
        body += listItem(3, paragraph(city));
    body += paragraphs({"【答案】D", "二、计算题"}) + listItem(1, equationParagraph("解方程 ")) +
            paragraphs({"【答案】x=2"});
    const Result<ExchangeRead> read = readWordBank(docxBytes(body, kNumbering), kLabel);
    QVERIFY2(read, qPrintable(read.message()));
    compareQuestions(read->questions,
                     {choice("中国的首都是（ ）", kFour, "A"), choice("最南的是（ ）", kFour, "D"),
                      written(kCalculation, "解方程 x2=4", "x=2")});
    // The document shows the equation's paragraph without the list number.
    const QByteArray document = read->questions.at(2).document;
    QCOMPARE(documentTexts(document), QStringList{"解方程 x2=4"});
    const DocxPackage package = DocxPackage::fromBytes(document, "题目文档");
    // Automatic numbers are not part of the paragraph text, so the comparison above could not
    // notice one. The XML is searched for numPr, the element that ties a paragraph to a list.
    QVERIFY(!QByteArray::fromStdString(package.part("word/document.xml")).contains("numPr"));
}

void TestWordBank::documentOpensInOffice() {
    if (test::OfficeProgram().isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    using namespace test;
    // An equation in a 计算题 is what makes the question carry a document of its own, and the picture
    // adds a media part to the package that the office program has to open.
    const QByteArray body = paragraphs({"计算题", "1．解方程"}) + equationParagraph("已知 ") +
                            pictureParagraph() + paragraphs({"【答案】x=2"});
    const Result<ExchangeRead> read = readWordBank(docxBytes(body), kLabel);
    QCOMPARE(read->questions.size(), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath("question.docx");
    QVERIFY(test::WriteFileBytes(path, read->questions.first().document));
    // The filter name asks for UTF-8 output, which fromUtf8 below depends on. The converted file
    // keeps the base name, so question.docx becomes question.txt in the same folder.
    ConvertWithOffice(path, "txt:Text (encoded):UTF8", dir.path());
    const QString text = QString::fromUtf8(ReadFileBytes(dir.filePath("question.txt")));
    QVERIFY2(text.contains(QStringLiteral("已知")), qPrintable(text));
}

// These messages are compared as a whole, so a change of wording in the reader must be repeated
// here.
void TestWordBank::unreadable_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("not a zip")
        << QByteArray("1．这是文本文件")
        << "文件“题库.docx”不是有效的 Word 文档（.docx）：无法作为压缩包打开，"
           "可能已损坏或没有完整下载。请用 Word 或 WPS 另存为 .docx 后再试。";
    DocxPackage sheet;
    sheet.setPart("xl/workbook.xml", "<workbook/>");
    QTest::newRow("no document part")
        << sheet.toBytes()
        << "文件“题库.docx”不是 Word 文档：其中没有正文（word/document.xml）。"
           "请用 Word 或 WPS 另存为 .docx 后再试。";
    // The elements are never closed. The words in brackets in the expected message are pugixml's
    // own description of the error, so a pugixml version with another wording would change this
    // text.
    DocxPackage broken;
    broken.setPart("word/document.xml", "<w:document><w:body><w:p>");
    QTest::newRow("broken XML")
        << broken.toBytes()
        << "文件“题库.docx”已损坏：其中的 word/document.xml 不是完整的 Word "
           "正文（Start-end tags mismatch）。请用 Word 或 WPS 重新保存后再试。";
    // A sound Word file with a heading and an option, but no line that starts with a number.
    // Without one there is no question, and the read fails instead of returning an empty list.
    QTest::newRow("no numbered question")
        << test::docxBytes(QStringList{"一、选择题", "中国的首都是哪里？", "A．北京"})
        << "文件“题库.docx”中没有找到试题（试题须以“1．”“1、”“（1）”或“第1题”这样的题号开始）";
}

void TestWordBank::unreadable() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const Result<ExchangeRead> read = readWordBank(bytes, kLabel);
    QCOMPARE(read.message(), error);
    QVERIFY(!read);
}

// A 题库 of `count` 计算题, each showing the same picture of `bytes` random bytes, which
// every question's own document carries.
QByteArray sharedPictureBank(int count, qint64 bytes) {
    QByteArray picture(bytes, '\0');
    // The fixed seed gives the same bytes on each run. Random bytes hardly compress, so the file
    // stays about as large as its picture and is not refused for its inflation ratio first. Only
    // whole 32-bit words are filled; a remainder would stay zero.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(picture.data()),
                                  picture.size() / qsizetype(sizeof(quint32)));
    QByteArray body = "<w:p><w:r><w:t>一、计算题</w:t></w:r></w:p>";
    for (int n = 1; n <= count; ++n)
        body += "<w:p><w:r><w:t>" + QByteArray::number(n) +
                "．题</w:t></w:r><w:r><w:object r:id=\"rIdZ\"/></w:r></w:p>";
    test::ZipPart media = test::content(picture);
    media.name = "word/media/zeros.bin";
    return test::hostileDocx(test::content(body), {media});
}

// Small files whose content would take gigabytes are refused, naming the limit passed and
// what to do.
void TestWordBank::hostile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // Each paragraph has one w:p and three w:r, so 500,000 of them make 2,000,000 nodes, and the
    // elements around them push the count past the limit. The number of paragraphs itself stays
    // below the 600,000 of the next row.
    QTest::newRow("countless runs")
        << test::wordBankOf("<w:p><w:r/><w:r/><w:r/></w:p>", 500'000)
        << "文件 题库.docx 的内容过于繁杂:超过 200 万个 XML 节点(段落、文字块、格式设置等),"
           "无法读取。请把它拆分成几个较小的文档后再试。";
    QTest::newRow("countless empty paragraphs")
        << test::wordBankOf("<w:p/>", 600'000)
        << "文件“题库.docx”的段落超过 60 万个，无法读取。请把它拆分成几个文档后再导入。";
    // One element and two attributes make three nodes, so 700,000 paragraphs give 2,100,000; the
    // limit is reached only if attributes are counted. The > inside the quotes does not end the
    // tag. Only a part of the message is given, as hostile() looks for it inside the whole.
    QTest::newRow("countless attributes")
        << test::wordBankOf("<w:p w:a=\"\" w:b='>'/>", 700'000) << "超过 200 万个 XML 节点";
    // Five characters repeated 200 times make 1000 per paragraph, and 201 paragraphs give 201,000,
    // just over the limit. In UTF-8 the same text is three times as many bytes, so the limit is on
    // characters.
    QTest::newRow("a question of a thousand pages")
        << test::wordBankOf("<w:p><w:r><w:t>" + QByteArray("很长的题目").repeated(200) +
                                "</w:t></w:r></w:p>",
                            201)
        << "文件“题库.docx”的第 1 题超过 20 万个字，无法导入。可能是后面的题号没有被识别，"
           "使其后的内容都算进了这道题；请检查题号的写法（如“2．”），或把这道题拆短后再导入。";
    // A file padded with noise may unpack to more; its text is held to 20 million characters.
    QTest::newRow("text of 21 million characters")
        << test::hostileDocx(
               test::content("<w:p><w:r><w:t>一、简答题</w:t></w:r></w:p>",
                             "<w:p><w:r><w:t>" + QByteArray(1000, 'a') + "</w:t></w:r></w:p>",
                             21'000),
               {test::noise("word/media/noise.bin", 400 << 10)})
        << "文件“题库.docx”中的文字超过 2000 万个字，无法读取。请把它拆分成几个文档后再导入。";
    // One attribute of 70 MiB in a single paragraph: hardly a node and no text, so only the limit
    // on XML size can stop it. The 750 KiB of noise keep the ratio at about 96, below the factor
    // of 100 that would bring up the message of the next row.
    QTest::newRow("70 MB of markup")
        << test::hostileDocx(test::content("<w:p w:x=\"", "a", 70 << 20, "\"/>"),
                             {test::noise("word/media/noise.bin", 750 << 10)})
        << "文件 题库.docx 的内容过于繁杂:超过 64 MiB 的 XML 正文,无法读取。";
    QTest::newRow("a picture inflating a thousand times")
        << test::zerosWordBank(20 << 20)
        << "文件 题库.docx 解压后超过 16 MiB,是文件本身的 100 倍以上,不是正常的文档或表格"
           "(可能是恶意构造的压缩包),无法读取。请用 Word、Excel 或 WPS 重新保存后再试。";
    // The file holds the picture once, but each of the 100 questions would take a copy of 1 MiB
    // into its document. That makes about 100 MiB against a limit of 68, which no check on the
    // file's own size would show.
    QTest::newRow("one picture carried by countless questions")
        << sharedPictureBank(100, 1 << 20)
        << "文件“题库.docx”中带图片或公式的题目各自的文档合计超过 68 MiB，无法导入。"
           "请把它拆分成几个较小的文档后再导入。";
}

void TestWordBank::hostile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const Result<ExchangeRead> read = readWordBank(bytes, kLabel);
    // A search and not an equality, because one row gives only the part of the message that
    // matters. The full message is printed if the part is not found.
    QVERIFY2(read.message().contains(error), qPrintable(read.message()));
    QVERIFY(!read);
}

namespace {

// The bank as a file of that name: a .docx of these paragraphs, or text of these lines.
Result<ExchangeRead> readBankFile(const QString& name, const QStringList& lines,
                                  const QTemporaryDir& dir) {
    const QString path = dir.filePath(name);
    // The extension picks the format, one paragraph or one line for each entry. Text is written as
    // UTF-8 with the line ends of Windows, so the reader must not leave a carriage return in a
    // stem or an answer.
    const QByteArray bytes = name.endsWith(QStringLiteral(".docx"))
                                 ? test::docxBytes(lines)
                                 : lines.join(QStringLiteral("\r\n")).toUtf8();
    // A failed write comes back as a failed Result, so the caller's check prints it instead of
    // comparing against a file that is not there.
    if (!test::WriteFileBytes(path, bytes))
        return fail(QStringLiteral("cannot write ") + path);
    return readQuestionFile(path);
}

} // namespace

// Banks as teachers write them, in Word and in text: numbering, options, answer places and
// blocks, sections and types told without headings, each read whole with its 解析.
void TestWordBank::teachersBanks_data() {
    // The name column also selects the format through its extension. The analyses need one entry
    // per question, empty where there is none, skipped questions included.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<Questions>("expected");
    QTest::addColumn<QStringList>("analyses");
    QTest::addColumn<QStringList>("notes");
    const ExchangeQuestion capital = choice("中国的首都是（ ）", kFour, "A");
    const ExchangeQuestion southern = choice("最南的是（ ）", kFour, "D");
    const QStringList options{"A．北京", "B．上海", "C．广州", "D．深圳"};
    // Here 参考答案 with a colon follows a question and holds just a letter, so it is that question's
    // own answer and does not open an answer part.
    QTest::newRow("第1题, 正确答案： and 参考答案： after each, options a line")
        << "题库.txt"
        << QStringList{"第1题 中国的首都是（ ）"} + options +
               QStringList{"正确答案：A", "第2题：最南的是（ ）"} + options +
               QStringList{"参考答案: D"}
        << Questions{capital, southern} << QStringList{"", ""} << QStringList();
    // There is no answer line at all. The letter is taken from 故选A or 所以选 D inside the 解析, which
    // is nevertheless kept whole.
    QTest::newRow("A) and （A） options, 故选 in the 解析")
        << "题库.docx" << QStringList{"1.中国的首都是（ ）",
                                      "A)北京  B)上海  C)广州  D)深圳",
                                      "【解析】北京是首都，故选A。",
                                      "2.最南的是（ ）",
                                      "（A）北京 （B）上海 （C）广州 （D）深圳",
                                      "解析：深圳最南，所以选 D"}
        << Questions{capital, southern} << QStringList{"北京是首都，故选A。", "深圳最南，所以选 D"}
        << QStringList();
    QTest::newRow("答案解析 block with 【答案】【解析】, the score of a heading noted")
        << "题库.txt"
        << QStringList{"一、单项选择题（每题2分，共4分）", "1、中国的首都是（ ）"} + options +
               QStringList{"2、最南的是（ ）"} + options +
               QStringList{"答案解析", "1.【答案】A【解析】北京是首都。", "2.【答案】D",
                           "【解析】深圳在广东。"}
        << Questions{capital, southern} << QStringList{"北京是首都。", "深圳在广东。"}
        << QStringList{"“单项选择题”的试题建议每题2分（题库不存分值，组卷时设定）"};
    // In the answer part "1.2" means answer 2 to question 1, and "3.0" means 0 to question 3, not
    // decimal numbers. The stems have the same trap: "1.0.5" is number 1 and then 0.5.
    QTest::newRow("a text file: stems starting with numbers, decimal answers")
        << "题库.txt"
        << QStringList{"二、填空题",
                       "1.0.5 的倒数是____。",
                       "2.3 的相反数是____。",
                       "3.零的绝对值是____。",
                       "参考答案",
                       "1.2",
                       "2.-3",
                       "3.0"}
        << Questions{fillIn("0.5 的倒数是____。", {"2"}), fillIn("3 的相反数是____。", {"-3"}),
                     fillIn("零的绝对值是____。", {"0"})}
        << QStringList{"", "", ""} << QStringList();
    QTest::newRow("参考答案 block of ranges, 1-5 BCADB")
        << "题库.txt"
        << QStringList{"1．甲（ ）"} + options + QStringList{"2．乙（ ）"} + options +
               QStringList{"3．丙（ ）"} + options + QStringList{"参考答案", "1-3 BDA"}
        << Questions{choice("甲（ ）", kFour, "B"), choice("乙（ ）", kFour, "D"),
                     choice("丙（ ）", kFour, "A")}
        << QStringList{"", "", ""} << QStringList();
    // One letter makes a 选择题 and two a 多选题; options 正确/错误 or a mark as the answer make a 判断题.
    // Brackets answered with words are gaps, as in question 6, whereas the ones in question 4,
    // answered with ×, are only the place for the mark. What has neither options nor gaps becomes
    // a 简答题.
    QTest::newRow("no headings: each question's type told by its content")
        << "题库.docx"
        << QStringList{"1．中国的首都是（ ）",
                       "A．北京 B．上海 C．广州 D．深圳",
                       "正确答案：A",
                       "2．哪些是直辖市（ ）",
                       "A．北京 B．上海 C．广州 D．深圳",
                       "正确答案：AB",
                       "3．地球是圆的。",
                       "A．正确 B．错误",
                       "正确答案：A",
                       "4．月亮会发光。（ ）",
                       "答案：×",
                       "5．中国的首都是____。",
                       "答案：北京",
                       "6．长江流经（　　）和（　　）。",
                       "答案：湖北；上海",
                       "7．为什么天是蓝的？",
                       "答案：瑞利散射。",
                       "【解析】短波散射更强。"}
        << Questions{capital,
                     multiChoice("哪些是直辖市（ ）", kFour, "AB"),
                     trueFalse("地球是圆的。", "对"),
                     trueFalse("月亮会发光。", "错"),
                     fillIn("中国的首都是____。", {"北京"}),
                     fillIn("长江流经____和____。", {"湖北", "上海"}),
                     written(kShortAnswer, "为什么天是蓝的？", "瑞利散射。")}
        << QStringList{"", "", "", "", "", "", "短波散射更强。"} << QStringList();
    // The tag is taken off the stem in all three bracket styles and sets the type. It outweighs
    // the answer: question 2 has the single letter A and stays a 多选题.
    QTest::newRow("types tagged before the stems, as online exams export them")
        << "题库.txt"
        << QStringList{"1.（单选题）中国的首都是（ ）",
                       "A.北京 B.上海 C.广州 D.深圳",
                       "正确答案：A",
                       "2.【多选题】哪些是直辖市（ ）",
                       "A.北京 B.上海 C.广州 D.深圳",
                       "正确答案：A",
                       "3.[判断题]月亮会发光。",
                       "正确答案：错误"}
        << Questions{capital, multiChoice("哪些是直辖市（ ）", kFour, "A"),
                     trueFalse("月亮会发光。", "错")}
        << QStringList{"", "", ""} << QStringList();
    // For a text file the reason counts lines (第4行) where a Word file has paragraphs (第4段). The
    // refused question must not disturb the one after it.
    QTest::newRow("an unreadable question named with its number and line, the rest read")
        << "题库.txt"
        << QStringList{"1．中国的首都是（ ）",
                       "A．北京 B．上海 C．广州 D．深圳",
                       "答案：A",
                       "2．只有一个选项",
                       "A．一",
                       "答案：A",
                       "3．最南的是（ D ）",
                       "A．北京 B．上海 C．广州 D．深圳"}
        << Questions{capital,
                     skipped(kChoice, "只有一个选项", "第2题（第4行）：" + wrongOptionCount(1)),
                     choice("最南的是（  ）", kFour, "D")}
        << QStringList{"", "", ""} << QStringList();
}

void TestWordBank::teachersBanks() {
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    QFETCH(Questions, expected);
    QTemporaryDir dir;
    const Result<ExchangeRead> read = readBankFile(name, lines, dir);
    QVERIFY2(read, qPrintable(read.message()));
    compareQuestions(read->questions, expected, Analysis::CheckedApart); // 解析 below
    QStringList analyses;
    for (const ExchangeQuestion& q : read->questions)
        analyses << q.analysis;
    // QTEST compares with the column of the given name in the current row, so these two need no
    // QFETCH.
    QTEST(analyses, "analyses");
    QTEST(read->notes, "notes");
}

// A text bank in the encodings Chinese editors save: told by the bytes, with or without a
// byte order mark.
void TestWordBank::textEncodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("一、判断题\r\n1．地球是圆的。（ √ ）\r\n"
                                        "2．月亮会发光。\r\n答案：错\r\n");
    const auto encoded = [&](QStringConverter::Encoding encoding, bool mark) {
        QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom
                                              : QStringConverter::Flag::Default);
        // encode() returns a proxy that does its work only when converted. Building the QByteArray
        // here runs the conversion while the local encoder still exists.
        return QByteArray(encoder.encode(text));
    };
    QTest::newRow("UTF-8") << encoded(QStringConverter::Utf8, false);
    QTest::newRow("UTF-8 with BOM") << encoded(QStringConverter::Utf8, true);
    QTest::newRow("UTF-16 LE with BOM") << encoded(QStringConverter::Utf16LE, true);
    QTest::newRow("UTF-16 LE") << encoded(QStringConverter::Utf16LE, false);
    QTest::newRow("UTF-16 BE with BOM") << encoded(QStringConverter::Utf16BE, true);
    QTest::newRow("UTF-16 BE") << encoded(QStringConverter::Utf16BE, false);
    // GB18030 has no value in QStringConverter::Encoding and must be asked for by name. Which
    // names are known depends on how Qt was built.
    QStringEncoder gb("GB18030");
    QTest::newRow("GB18030") << QByteArray(gb.encode(text));
}

void TestWordBank::textEncodings() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("判断题.txt"));
    QVERIFY(test::WriteFileBytes(path, bytes));
    const Result<ExchangeRead> read = readQuestionFile(path);
    QVERIFY2(read, qPrintable(read.message()));
    compareQuestions(read->questions,
                     {trueFalse("地球是圆的。", "对"), trueFalse("月亮会发光。", "错")});
}

// A review bank of a few thousand questions, numbered through, 判断题 and 多选题 among the
// 选择题, "正确答案：" lines and no headings: all come in but the broken ones, each named.
void TestWordBank::largeBankWithoutHeadings() {
    // Must remain a multiple of 3 and of 800, because the counts and the reasons expected at the
    // end are worked out from it.
    constexpr int kCount = 2400;
    QStringList lines{"计算机基础复习题"};
    QVector<int> brokenAt; // paragraphs of the broken questions, from 1
    for (int n = 1; n <= kCount; ++n) {
        // A single arg() replaces both places of %1, so the number is repeated in the stem and a
        // question can be recognised by its text.
        lines << QString("%1、第%1题的题干（ ）").arg(n);
        // Tested before the remainders by 3, so these numbers lose their normal form. 800, 1600
        // and 2400 leave the remainders 2, 1 and 0, which takes one question from each of the
        // three kinds.
        if (n % 800 == 0) { // one option only
            // The stem has just been added, so the size of the list is its paragraph number
            // counted from 1, with the title as the first.
            brokenAt << int(lines.size());
            lines << "A.只有一项"
                  << "正确答案：A";
        } else if (n % 3 == 0) {
            lines << "A.正确 B.错误"
                  << "正确答案：B";
        } else if (n % 3 == 1) {
            lines << "A.甲"
                  << "B.乙"
                  << "C.丙"
                  << "D.丁"
                  << "正确答案：ACD";
        } else {
            lines << "A.甲 B.乙 C.丙 D.丁"
                  << "正确答案：C";
        }
    }
    const Result<ExchangeRead> read = readWordBank(test::docxBytes(lines), kLabel);
    QVERIFY2(read, qPrintable(read.message()));
    QCOMPARE(read->questions.size(), kCount);
    QHash<QString, int> counts;
    QStringList skippedReasons;
    for (const ExchangeQuestion& q : read->questions) {
        if (!q.skipped.isEmpty())
            skippedReasons << q.skipped;
        else
            ++counts[q.type];
    }
    QCOMPARE(skippedReasons,
             (QStringList{
                 "第800题（第" + QString::number(brokenAt[0]) + "段）：" + wrongOptionCount(1),
                 "第1600题（第" + QString::number(brokenAt[1]) + "段）：" + wrongOptionCount(1),
                 "第2400题（第" + QString::number(brokenAt[2]) + "段）：" + wrongOptionCount(1)}));
    // Each kind has 2400 / 3 = 800 questions, less the one broken question that fell on it, which
    // makes 799. Together with the three skipped ones this accounts for all 2400.
    QCOMPARE(counts.value(kTrueFalse), kCount / 3 - 1);
    QCOMPARE(counts.value(kMultiChoice), kCount / 3 - 1);
    QCOMPARE(counts.value(kChoice), kCount / 3 - 1);
}

// Starts the tests with a QCoreApplication, so they need no display. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWordBank)
#include "tst_wordbank.moc"
