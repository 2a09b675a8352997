/*
 * Checks the Moodle XML writer and reader against each other and each on its own. Export is tested
 * by reading the result back with readMoodleXml(), and by walking it with pugixml so that a
 * mistake shared by writer and reader still shows. Import is driven by a table: reads_data() gives
 * one question element and the one-line description expected of it, and reads() wraps, parses and
 * compares. The remaining tests cover characters XML cannot hold, empty blanks, embedded pictures
 * and files that are no Moodle XML at all. The tests share no state beyond the small builders
 * cloze() and text().
 */
#include "exchange/moodlexml.h"
#include "exchangesample.h"
#include "support/resultvalue.h"
#include <QTest>
#include <QXmlStreamReader>
#include <pugixml.hpp>

using namespace juanzi;
using juanzi::test::valueOf;

class TestMoodleXml : public QObject {
    Q_OBJECT
private slots:
    void exportReadsBackTheSame();
    void exportHasWhatMoodleNeeds();
    void controlCharactersAreLeftOut();
    void emptyBlanksAreLeftOut();
    void reads_data();
    void reads();
    void embeddedPictures();
    void unreadableFiles_data();
    void unreadableFiles();
};

namespace {

// Three blanks for the three gaps in the stem. The second answer holds braces and the third the
// characters ~ # / " \, which have a meaning inside a cloze field and so test the escaping.
ExchangeQuestion cloze() {
    ExchangeQuestion q = sample(kFillIn, QStringLiteral("____年，____发明了____。"), QString());
    q.blanks = {QStringLiteral("1876"), QStringLiteral("贝尔 {A.G.}"),
                QStringLiteral("电话~#/\"\\")};
    q.knowledgePoint = QStringLiteral("发明史");
    return q;
}

// A path that matches nothing gives a null node, whose text is empty, so a missing element shows
// up as a failed comparison and not as a crash.
QString text(const pugi::xpath_node& node) {
    return QString::fromUtf8(node.node().text().get());
}

} // namespace

void TestMoodleXml::exportReadsBackTheSame() {
    QList<ExchangeQuestion> questions = sevenTypeSamples();
    questions << cloze();
    // Two answers but no ____ in the stem: the writer has to find a place for the fields by
    // itself.
    ExchangeQuestion unmarked = cloze();
    unmarked.stem = QStringLiteral("说出两个质数：");
    unmarked.blanks = {QStringLiteral("2"), QStringLiteral("3")};
    questions << unmarked;
    const ExchangeWrite written = writeMoodleXml(questions);
    QVERIFY2(written.notes.isEmpty(), qPrintable(written.notes.join(u'\n')));
    const Result<ExchangeRead> read = readMoodleXml(written.data);
    QVERIFY2(read, qPrintable(read.message()));
    // The expectation is changed only after the export, so the writer saw the stem without gaps.
    // Two answers give two gaps, and 说出两个质数： comes back as 说出两个质数： ____ ____.
    unmarked.stem += QStringLiteral(" ____ ____"); // fields without a blank go to the end
    questions.last() = unmarked;
    compareQuestions(read->questions, questions);
}

void TestMoodleXml::exportHasWhatMoodleNeeds() {
    // A choice question without an answer cannot be marked, so it must be left out with a note
    // while the questions around it are still written.
    ExchangeQuestion noAnswer = sampleChoice();
    noAnswer.answer.clear();
    QList<ExchangeQuestion> questions = sampleQuestions();
    questions << cloze() << noAnswer << sampleMultiChoice()
              << sampleTrueFalse(QStringLiteral("地球是平的。"), kFalse);
    const ExchangeWrite written = writeMoodleXml(questions);
    // The number in the note is the place in the list handed in: six samples, then the cloze as 7
    // and this one as 8.
    QCOMPARE(written.notes,
             QStringList(QStringLiteral(
                 "第8题（下列哪个式子成立？（单选））：答案“”不是 A–D 之一，未导出")));
    pugi::xml_document document;
    QVERIFY(document.load_buffer(written.data.constData(), written.data.size()));
    // Moodle files what follows a category under it; a question of no course goes to the
    // default category of the course imported into.
    QStringList categories;
    for (const pugi::xpath_node& node : document.select_nodes("/quiz/question[@type='category']"))
        categories << text(node.node().select_node("category/text"));
    // A category is written when the course changes, not for each question: nine questions need
    // seven, since the neighbouring design and calculation questions are both of 电子. 数学 and 地理
    // come twice because the list returns to them, and the cloze, which has no course, has to
    // reset to $course$ or it would be filed under 电子.
    QCOMPARE(categories,
             QStringList({"$course$/数学", "$course$/地理", "$course$/物理", "$course$/电子",
                          "$course$", "$course$/数学", "$course$/地理"}));
    const pugi::xpath_node_set nodes = document.select_nodes("/quiz/question[@type!='category']");
    // Ten questions went in and one was left out. The cast is there because QCOMPARE wants both
    // sides of the same type.
    QCOMPARE(nodes.size(), size_t(9));
    QStringList types;
    for (const pugi::xpath_node& node : nodes) {
        types << QString::fromUtf8(node.node().attribute("type").value());
        for (const char* required : {"name/text", "questiontext/text", "defaultgrade"})
            QVERIFY2(node.node().select_node(required), required);
        // Both sides are C strings; QCOMPARE compares their contents, not the pointers.
        QCOMPARE(node.node().child("questiontext").attribute("format").value(), "plain_text");
    }
    // This order fixes the indexes used below: 0 to 5 are the samples, 6 the cloze, 7 the
    // multiple-answer question and 8 the true/false one. The question left out takes no index.
    QCOMPARE(types, QStringList({"multichoice", "shortanswer", "shortanswer", "essay", "essay",
                                 "essay", "multianswer", "multichoice", "truefalse"}));

    const pugi::xml_node choice = nodes[0].node();
    QCOMPARE(text(choice.select_node("single")), QStringLiteral("true"));
    QStringList fractions;
    for (const pugi::xpath_node& answer : choice.select_nodes("answer"))
        fractions << answer.node().attribute("fraction").value();
    QCOMPARE(fractions, QStringList({"100", "0", "0", "0"}));
    // XPath counts from 1, so answer[2] is option B. Its ~ and braces stay as they are, because
    // they are special only inside a cloze field.
    QCOMPARE(text(choice.select_node("answer[2]/text")), QStringLiteral("a~b 且 {x}"));
    // Moodle has no field for the difficulty, so it travels as a tag with its name in front.
    QCOMPARE(text(choice.select_node("tags/tag[2]/text")), QStringLiteral("难易度：容易"));

    const pugi::xml_node shortAnswer = nodes[1].node();
    QCOMPARE(text(shortAnswer.select_node("answer[@fraction='100']/text")), QStringLiteral("北京"));

    const pugi::xml_node design = nodes[4].node();
    // The document's name is added to the text as a line of its own, so that people reading the
    // question in Moodle see it; the import takes such a line off again, as the row "essay tagged
    // as design" shows.
    QCOMPARE(text(design.select_node("questiontext/text")),
             QStringLiteral("设计一个 {可调} 稳压电源。\n（题目文档：稳压电源题.docx）"));
    QCOMPARE(text(design.select_node("graderinfo/text")),
             QStringLiteral("见答案文档\n（答案文档：稳压电源答案.docx）"));
    QCOMPARE(text(design.select_node("responseformat")), QStringLiteral("editor"));
    QCOMPARE(text(nodes[5].node().select_node("questiontext/text")),
             QStringLiteral("求 x：2x = 4\n（公式文档：方程.docx）"));

    // A multiple-answer question's right options share the credit; a wrong one costs it all.
    const pugi::xml_node multi = nodes[7].node();
    QCOMPARE(text(multi.select_node("single")), QStringLiteral("false"));
    fractions.clear();
    for (const pugi::xpath_node& answer : multi.select_nodes("answer"))
        fractions << answer.node().attribute("fraction").value();
    // Three of the five options are right, so each earns 100 / 3, written with five decimals as
    // 33.33333.
    QCOMPARE(fractions, QStringList({"33.33333", "33.33333", "-100", "33.33333", "-100"}));
    QStringList trueFalse;
    for (const pugi::xpath_node& answer : nodes[8].node().select_nodes("answer"))
        trueFalse << text(answer.node().select_node("text")) +
                         answer.node().attribute("fraction").value();
    // Text and fraction are joined into one string, so "false100" says that false is the right
    // answer. Both choices are written, the wrong one with 0.
    QCOMPARE(trueFalse, QStringList({"true0", "false100"}));

    QCOMPARE(text(nodes[6].node().select_node("questiontext/text")),
             QStringLiteral("{1:SHORTANSWER:=1876}年，{1:SHORTANSWER:=贝尔 {A.G.\\}}发明了"
                            "{1:SHORTANSWER:=电话\\~\\#\\/\\\"\\\\}。"));
}

void TestMoodleXml::controlCharactersAreLeftOut() {
    // XML 1.0 has no place for them: Moodle's parser refuses the whole file.
    ExchangeQuestion choice = sampleChoice();
    // The tab is among the few control characters XML 1.0 allows, so it has to survive while the
    // backspace and U+0001 beside it go.
    choice.stem = QStringLiteral("退格\b符\u0001与制表\t符");
    choice.options[1] = QStringLiteral("\u001F选项");
    choice.course = QStringLiteral("数\u000B学");
    const QByteArray xml = writeMoodleXml({choice}).data;
    // A second, strict parser decides whether the file is well formed. It finds errors only as it
    // goes, so it has to be read to the end; atEnd() also turns true at an error, which ends the
    // loop.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    // value(0) gives an empty question when none was read, so the comparisons fail without an
    // access out of range.
    const ExchangeQuestion read = valueOf(readMoodleXml(xml)).questions.value(0);
    QCOMPARE(read.stem, QStringLiteral("退格符与制表\t符"));
    QCOMPARE(read.options[1], QStringLiteral("选项"));
    QCOMPARE(read.course, QStringLiteral("数学"));
}

// Moodle refuses a field "{1:SHORTANSWER:=}" and a short answer of no text.
void TestMoodleXml::emptyBlanksAreLeftOut() {
    ExchangeQuestion middle = cloze();
    // One empty answer among three is enough to leave out the whole question; dropping just that
    // field would change what is asked.
    middle.blanks[1].clear();
    ExchangeQuestion single = sampleQuestions()[1];
    // A blank holding only a space counts as empty too.
    single.blanks = {QStringLiteral(" ")};
    const ExchangeWrite written = writeMoodleXml({middle, single, sampleChoice()});
    QCOMPARE(written.notes,
             QStringList({QStringLiteral("第1题（____年，____发明了____。）：第2空没有答案，Moodle "
                                         "不接受空的答案，未导出"),
                          QStringLiteral("第2题（中国的首都是____。）：第1空没有答案，Moodle "
                                         "不接受空的答案，未导出")}));
    // Only the choice question is written. The notes still number the questions by their place in
    // the input.
    QCOMPARE(written.written, 1);
    QVERIFY(!written.data.contains("SHORTANSWER:=}"));
}

void TestMoodleXml::reads_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("expected"); // describe() of the one question read

    // The texts are copied into the row during the call. That matters for the rows passing
    // qPrintable(), whose pointer is good only until the end of the statement.
    const auto row = [](const char* name, const char* question, const char* expected) {
        QTest::newRow(name) << QString::fromUtf8(question) << QString::fromUtf8(expected);
    };
    // Shared by the first two rows: four options with B right, the right one in HTML and with
    // feedback. The tags and the feedback must not appear in the option read, which is just 4.
    const char* choiceAnswers =
        "<answer fraction=\"0\"><text>3</text></answer><answer fraction=\"100\" format=\"html\">"
        "<text><![CDATA[<p>4</p>]]></text><feedback><text>对</text></feedback></answer>"
        "<answer fraction=\"0\"><text>5</text></answer><answer "
        "fraction=\"0\"><text>6</text></answer>";
    // The parts of an expected text are type, stem, options, answer and blanks first, and at the
    // end the problems and the reason why the question cannot be imported. Options are padded to
    // four, so a question without any shows |||. In the stem here the tags go, a new paragraph
    // starts a new line, &nbsp; becomes a plain space, and &lt; and &#x4E00; are decoded.
    row("Moodle's own HTML multichoice",
        qPrintable(
            QStringLiteral(
                "<question type=\"multichoice\"><questiontext format=\"html\"><text>"
                "<![CDATA[<p>二加二&nbsp;=&nbsp;<b>?</b></p>\n<p>&lt;选&gt; &#x4E00;项</p>]]>"
                "</text></questiontext><single>true</single>%1</question>")
                .arg(QString::fromUtf8(choiceAnswers))),
        "选择题 ¦ 二加二 = ?\n<选> 一项 ¦ 3|4|5|6 ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // The same answers with single set to false: the type follows that element, so it is a 多选题
    // even though only B is right.
    row("multichoice several answers",
        qPrintable(QStringLiteral("<question type=\"multichoice\"><questiontext><text>Q</text>"
                                  "</questiontext><single>false</single>%1</question>")
                       .arg(QString::fromUtf8(choiceAnswers))),
        "多选题 ¦ Q ¦ 3|4|5|6 ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // Without a single element the fractions decide. Two options at 50 and none at 100 mean that
    // several belong together, hence 多选题 and AB.
    row("multichoice partial credit",
        "<question type=\"multichoice\"><questiontext><text>Q</text></questiontext>"
        "<answer fraction=\"50\"><text>a</text></answer><answer "
        "fraction=\"50\"><text>b</text></answer>"
        "<answer fraction=\"0\"><text>c</text></answer><answer "
        "fraction=\"0\"><text>d</text></answer>"
        "</question>",
        "多选题 ¦ Q ¦ a|b|c|d ¦ AB ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // Here single is true, so only the option at 100 is the answer. A's half credit has no place
    // in the bank and is reported as a problem, which does not stop the import.
    row("single multichoice with part credit",
        "<question type=\"multichoice\"><questiontext><text>Q</text></questiontext>"
        "<single>true</single><answer fraction=\"50\"><text>a</text></answer>"
        "<answer fraction=\"100\"><text>b</text></answer></question>",
        "选择题 ¦ Q ¦ a|b|| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 选项 A 也给分，导入后只有 B 算对 ¦ ");
    // Zero and negative fractions both mean wrong. With nothing above 0 the question still comes
    // in, with an empty answer and a problem to settle.
    row("multiple answers, none credited",
        "<question type=\"multichoice\"><questiontext><text>Q</text></questiontext>"
        "<single>false</single><answer fraction=\"0\"><text>a</text></answer>"
        "<answer fraction=\"-100\"><text>b</text></answer></question>",
        "多选题 ¦ Q ¦ a|b|| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "没有得分（fraction 大于 0）的选项，不知正确答案 ¦ ");
    // Seven options are one more than A to F can hold. The question is refused: type and options
    // stay empty and only the stem is kept, so that the user can tell which one it was.
    row("multichoice seven options",
        "<question type=\"multichoice\"><questiontext><text>Q</text></questiontext>"
        "<single>false</single><answer fraction=\"100\"><text>1</text></answer>"
        "<answer><text>2</text></answer><answer><text>3</text></answer><answer><text>4</text>"
        "</answer><answer><text>5</text></answer><answer><text>6</text></answer>"
        "<answer><text>7</text></answer></question>",
        " ¦ Q ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 多选题须有二至六个选项，这道题有 7 个");
    // With no single element, one option at 100 makes it a 选择题. Three options are enough; the
    // fourth place stays empty.
    row("multichoice three options",
        "<question type=\"multichoice\"><questiontext><text>Q</text></questiontext>"
        "<answer fraction=\"100\"><text>a</text></answer><answer "
        "fraction=\"0\"><text>b</text></answer>"
        "<answer fraction=\"0\"><text>c</text></answer></question>",
        "选择题 ¦ Q ¦ a|b|c| ¦ A ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // Neither a single element nor any credit: it is taken for a 选择题, and the missing answer is a
    // problem, not a refusal.
    row("multichoice no right answer",
        "<question type=\"multichoice\"><questiontext><text>Q</text></questiontext>"
        "<answer fraction=\"0\"><text>a</text></answer><answer "
        "fraction=\"0\"><text>b</text></answer>"
        "<answer fraction=\"0\"><text>c</text></answer><answer "
        "fraction=\"0\"><text>d</text></answer>"
        "</question>",
        "选择题 ¦ Q ¦ a|b|c|d ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "没有满分（fraction=\"100\"）的选项，不知正确答案 ¦ ");
    // A blank holds one answer, so the first at 100 is taken and the other accepted one is named
    // in the problem. 上海 at 0 is simply wrong and is not mentioned. The stem gets no gap added.
    row("shortanswer alternatives",
        "<question type=\"shortanswer\"><questiontext><text>首都？</text></questiontext>"
        "<answer fraction=\"100\"><text>北京</text></answer><answer "
        "fraction=\"100\"><text>Beijing</text>"
        "</answer><answer fraction=\"0\"><text>上海</text></answer></question>",
        "填空题 ¦ 首都？ ¦ ||| ¦  ¦ 北京 ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "只导入第一个答案，其余可接受的答案未导入：Beijing ¦ ");
    // The weight before the first colon may be missing, and the short type names SA and MW count.
    // An answer is right when marked = or %100%, so 北京 and 长江 are taken, while %0%上海 is passed
    // over together with its feedback after #.
    row("cloze written by hand",
        "<question type=\"multianswer\"><questiontext><text>{:SA:~%0%上海#错~=北京}是首都，"
        "{2:MW:%100%长江~黄河}最长</text></questiontext></question>",
        "填空题 ¦ ____是首都，____最长 ¦ ||| ¦  ¦ 北京|长江 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // A choice field can become a question only when it stands alone. Mixed with others it is
    // refused, and the stem keeps the field codes as written.
    row("cloze with a choice field",
        "<question type=\"multianswer\"><questiontext><text>{1:SA:=a} {1:MULTICHOICE:=b~c}"
        "</text></questiontext></question>",
        " ¦ {1:SA:=a} {1:MULTICHOICE:=b~c} ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "完形填空中有选择空（MULTICHOICE）和别的空，只能导入单独一个选择空");
    // A question has room for K1 to K5. All six fields are read before the refusal, so the stem
    // shows six gaps of four underscores and the answers are listed.
    row("cloze with six fields",
        "<question "
        "type=\"multianswer\"><questiontext><text>{:SA:=1}{:SA:=2}{:SA:=3}{:SA:=4}{:SA:=5}"
        "{:SA:=6}</text></questiontext></question>",
        " ¦ ________________________ ¦ ||| ¦  ¦ 1|2|3|4|5|6 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "填空题最多五个空，这道题有 6 个");
    // An essay is a 简答题 unless a 题型 tag names another type. The document's name comes from its
    // tag, and the line in the stem that repeats it is removed. The tag 期末 has no known prefix and
    // leaves no trace.
    row("essay tagged as design",
        "<question "
        "type=\"essay\"><questiontext><text>设计。\n（题目文档：a.docx）</text></questiontext>"
        "<graderinfo format=\"html\"><text>&lt;p&gt;要点&lt;/p&gt;</text></graderinfo>"
        "<tags><tag><text>题型：设计题</text></tag><tag><text>题目文档名：a.docx</text></tag>"
        "<tag><text>期末</text></tag></tags></question>",
        "设计题 ¦ 设计。 ¦ ||| ¦ 要点 ¦  ¦  ¦  ¦  ¦ a.docx ¦  ¦  ¦  ¦ ");
    // The answer is the text of the option at 100, turned from true into 对. The document tag works
    // without a matching line in the stem.
    row("truefalse as Moodle writes it",
        "<question type=\"truefalse\"><questiontext format=\"html\"><text>&lt;p&gt;真？&lt;/p&gt;"
        "</text></questiontext><answer fraction=\"100\" format=\"moodle_auto_format\">"
        "<text>true</text><feedback><text>对</text></feedback></answer>"
        "<answer fraction=\"0\" format=\"moodle_auto_format\"><text>false</text></answer>"
        "<tags><tag><text>题目文档名：真.docx</text></tag></tags></question>",
        "判断题 ¦ 真？ ¦ ||| ¦ 对 ¦  ¦  ¦  ¦  ¦ 真.docx ¦  ¦  ¦  ¦ ");
    // The right option is found by its fraction, not by its place, and its text is compared
    // without regard to letter case.
    row("truefalse false",
        "<question type=\"truefalse\"><questiontext><text>假？</text></questiontext>"
        "<answer fraction=\"0\"><text>true</text></answer>"
        "<answer fraction=\"100\"><text>FALSE</text></answer></question>",
        "判断题 ¦ 假？ ¦ ||| ¦ 错 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // No option at 100 leaves the answer empty, here without a problem in the description.
    row("truefalse without a right answer",
        "<question type=\"truefalse\"><questiontext><text>真？</text></questiontext></question>",
        "判断题 ¦ 真？ ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // cloze and multianswer are the same type. In the numerical field the part after the colon is
    // the tolerance; it is 0, so nothing is lost and no problem is noted.
    row("cloze by its newer name",
        "<question type=\"cloze\"><questiontext><text>首都是{1:SA:=北京#对}，{:NUMERICAL:=1949:0}"
        "年</text></questiontext></question>",
        "填空题 ¦ 首都是____，____年 ¦ ||| ¦  ¦ 北京|1949 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // A lone choice field becomes a choice question: its alternatives are the options and the gap
    // stays in the stem. 上海 has no mark and is wrong, 北京 has the =, and 北平 at 50 is reported just
    // as in the row with part credit above.
    row("cloze of one choice field",
        "<question type=\"cloze\"><questiontext><text>首都在{1:MC:上海#错~=北京~%50%北平}。"
        "</text></questiontext></question>",
        "选择题 ¦ 首都在____。 ¦ 上海|北京|北平| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 选项 C "
        "也给分，导入后只有 B "
        "算对 ¦ ");
    // 2 and 3 earn 50 each and 4 costs 100, so the right options are those above 0: AB.
    row("cloze of one multiple-response field",
        "<question type=\"cloze\"><questiontext><text>质数：{1:MULTIRESPONSE:%50%2~%50%3~%-100%4}"
        "</text></questiontext></question>",
        "多选题 ¦ 质数：____ ¦ 2|3|4| ¦ AB ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // The image names a file the question does not carry. The option becomes empty but keeps its
    // place, so the answer is still A.
    row("a picture in an option",
        "<question type=\"multichoice\"><questiontext><text>哪个？</text></questiontext>"
        "<answer fraction=\"100\" format=\"html\"><text><![CDATA[<img src=\"a.png\">]]></text>"
        "</answer><answer fraction=\"0\"><text>乙</text></answer></question>",
        qPrintable("选择题 ¦ 哪个？ ¦ |乙|| ¦ A ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ " + pictureNotImported() +
                   " ¦ "));
    // A numerical question becomes a blank with one value. The tolerance cannot be kept and is
    // reported, because 3.145 would earn the mark in Moodle and not here. The catch-all * at 0 is
    // ignored.
    row("numerical of one value",
        "<question type=\"numerical\"><questiontext><text>π？</text></questiontext>"
        "<answer fraction=\"100\"><text>3.14</text><tolerance>0.01</tolerance></answer>"
        "<answer fraction=\"0\"><text>*</text></answer></question>",
        "填空题 ¦ π？ ¦ ||| ¦  ¦ 3.14 ¦  ¦  ¦  ¦  ¦  ¦  ¦ 数值题的误差 ±0.01 未导入，只有 3.14 "
        "算对 ¦ ");
    // All formulas end up between single dollars: \( \) and $$ $$ are converted and the subscript
    // in H2O becomes $_2$. The literal dollar of the price is therefore escaped, or it would open
    // a formula. The general feedback becomes the 解析, which the description adds as one more part
    // at the end when there is one.
    row("general feedback and formulas",
        "<question type=\"truefalse\"><questiontext format=\"html\"><text>"
        "<![CDATA[<p>\\(x^2 \\ge 0\\)，H<sub>2</sub>O 价 $5</p>]]></text></questiontext>"
        "<generalfeedback format=\"html\"><text><![CDATA[<p>平方$$\\ge 0$$</p>]]></text>"
        "</generalfeedback><answer fraction=\"100\"><text>true</text></answer></question>",
        "判断题 ¦ $x^2 \\ge 0$，H$_2$O 价 \\$5 ¦ ||| ¦ 对 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "解析：平方$\\ge "
        "0$");
    // In this format a line break in the source counts, unlike in HTML. The text is decoded twice,
    // first as XML and then as HTML: &amp;amp; becomes &amp; and then &.
    row("Moodle's auto-format keeps its line breaks",
        "<question type=\"essay\"><questiontext format=\"moodle_auto_format\"><text>一行&amp;amp;\n"
        "&lt;b&gt;两&lt;/b&gt;行</text></questiontext></question>",
        "简答题 ¦ 一行&\n两行 ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // The file is attached but the text never shows it, so there is no place to put the picture
    // and it is reported as not imported.
    row("a picture file",
        "<question type=\"truefalse\"><questiontext format=\"html\"><text>看图</text>"
        "<file name=\"a.png\" encoding=\"base64\">iVBO</file></questiontext>"
        "<answer fraction=\"100\"><text>false</text></answer></question>",
        qPrintable("判断题 ¦ 看图 ¦ ||| ¦ 错 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ " + pictureNotImported() +
                   " ¦ "));
    // Refused, unlike a choice question without a right answer: the answer is all that a numerical
    // question has.
    row("numerical without answers",
        "<question type=\"numerical\"><questiontext><text>π？</text></questiontext></question>",
        " ¦ π？ ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 数值题没有满分答案，不能导入");
    // Types the bank does not have are refused by name, with the stem kept. This one, the
    // description and the ordering question have Chinese names; the wordselect question below
    // falls back to Moodle's own name in quotes.
    row("matching",
        "<question type=\"matching\"><questiontext><text>配对</text></questiontext></question>",
        " ¦ 配对 ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 匹配题（matching）不能导入：题库没有这种题型");
    row("description",
        "<question type=\"description\"><questiontext><text>说明</text></questiontext></question>",
        " ¦ 说明 ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "说明文字（description）不能导入：题库没有这种题型");
    row("a type Moodle plugins add",
        "<question type=\"ordering\"><questiontext><text>排</text></questiontext></question>",
        " ¦ 排 ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 排序题（ordering）不能导入：题库没有这种题型");
    row("wordselect",
        "<question type=\"wordselect\"><questiontext><text>选</text></questiontext></question>",
        " ¦ 选 ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ Moodle "
        "题型“wordselect”不能导入：题库没有这种题型");
}

// The category element in front is itself a question element, so a size and a position of 1 show
// that it is neither returned nor counted. arg() replaces %1 once and does not look into the
// inserted text, so the %100% and %50% of the cloze rows arrive unchanged.
void TestMoodleXml::reads() {
    QFETCH(QString, question);
    QFETCH(QString, expected);
    const QByteArray xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><quiz>"
                       "<question type=\"category\"><category><text>$course$/top</text>"
                       "</category></question>%1</quiz>")
            .arg(question)
            .toUtf8();
    const Result<ExchangeRead> read = readMoodleXml(xml);
    QVERIFY2(read, qPrintable(read.message()));
    QCOMPARE(read->questions.size(), 1);
    QCOMPARE(read->questions.first().position, 1);
    QCOMPARE(describeWithAnalysis(read->questions.first()), expected);
}

// Files a text carries and shows become the question's pictures, named in its texts; a
// picture only linked stays a problem.
void TestMoodleXml::embeddedPictures() {
    // The signature followed by other bytes is enough, as the file is compared only byte for byte
    // and never decoded.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + "rest";
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quiz><question type=\"multichoice\">"
        "<questiontext format=\"html\"><text><![CDATA[<p>看图</p><p><img "
        "src=\"@@PLUGINFILE@@/%E5%9B%BE%201.png\" alt=\"\"></p>]]></text><file name=\"图 1.png\" "
        "path=\"/\" encoding=\"base64\">" +
        png.toBase64() +
        "</file></questiontext><answer fraction=\"100\" format=\"html\"><text><![CDATA["
        "<img src=\"@@PLUGINFILE@@/b.png\">]]></text><file name=\"b.png\" encoding=\"base64\">" +
        QByteArray("other").toBase64() +
        "</file></answer><answer fraction=\"0\" format=\"html\"><text><![CDATA[<img "
        "src=\"http://example.org/c.png\">]]></text></answer></question></quiz>";
    const Result<ExchangeRead> read = readMoodleXml(xml);
    QVERIFY2(read, qPrintable(read.message()));
    QCOMPARE(read->questions.size(), 1);
    const ExchangeQuestion& q = read->questions.first();
    // The address in the text is percent-encoded while the file's name is not: %E5%9B%BE%201.png
    // has to be decoded to match 图 1.png. The picture is then named without its suffix.
    QCOMPARE(q.stem, "看图\n[图:图 1]");
    QCOMPARE(q.options[0], "[图:b]");
    // Pictures are listed in the order of the texts, the stem's first and then the options'.
    QCOMPARE(q.pictures.size(), 2);
    QCOMPARE(q.pictures[0].name, "图 1");
    QCOMPARE(q.pictures[0].file, png);
    QCOMPARE(q.pictures[1].name, "b");
    // These bytes are no picture format, yet they are taken over unchanged.
    QCOMPARE(q.pictures[1].file, "other");
    QCOMPARE(q.problems, QStringList{pictureNotImported()}); // the linked one
}

void TestMoodleXml::unreadableFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("stem"); // of the one question read when there is no error

    // Empty input must give an ordinary error, not an empty list of questions.
    QTest::newRow("empty") << QByteArray()
                           << QStringLiteral(
                                  "不是有效的 XML：No document element found（第 0 字节处）")
                           << QString();
    // The place is counted in bytes, not characters: four Chinese characters of three bytes each,
    // two commas, two line ends and two digits make 18, the end of the input.
    QTest::newRow("not XML") << QByteArray("题目,答案\n1,2\n")
                             << QStringLiteral(
                                    "不是有效的 XML：No document element found（第 18 字节处）")
                             << QString();
    // The text is 43 bytes long, so 42 is its last byte: the elements still open there are an
    // error, and nothing read so far is returned.
    QTest::newRow("cut off") << QByteArray("<quiz><question type=\"essay\"><questiontext>")
                             << QStringLiteral(
                                    "不是有效的 XML：Start-end tags mismatch（第 42 字节处）")
                             << QString();
    QTest::newRow("other root") << QByteArray("<html><body/></html>")
                                << QStringLiteral("不是 Moodle XML 题目文件：缺少根元素 <quiz>")
                                << QString();
    // An entity the file declares for itself is not replaced. The file is still valid, and the
    // stem keeps &big; as typed.
    QTest::newRow("entity not expanded")
        << QByteArray(
               "<!DOCTYPE quiz [<!ENTITY big \"XXXXXXXXXX\">]><quiz><question type=\"essay\">"
               "<questiontext><text>&big;</text></questiontext></question></quiz>")
        << QString() << QStringLiteral("&big;");
}

void TestMoodleXml::unreadableFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(QString, stem);
    const Result<ExchangeRead> read = readMoodleXml(bytes);
    // A successful read has an empty message, so this one comparison covers both kinds of row.
    // Only after it may the value be used, and only where no error was expected.
    QCOMPARE(read.message(), error);
    if (error.isEmpty()) {
        QCOMPARE(read->questions.size(), 1);
        QCOMPARE(read->questions.first().stem, stem);
    }
}

QTEST_GUILESS_MAIN(TestMoodleXml)
#include "tst_moodlexml.moc"
