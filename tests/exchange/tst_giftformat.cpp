/*
 * Checks GIFT text in both directions: what writeGift produces from sample questions, and what
 * readGift makes of that output and of hand-written snippets. Export is pinned as exact text and
 * also read back and compared with the questions it came from. Reading is driven by a table whose
 * expected side is a one-line description of the question, so a wrong type, option, answer or note
 * shows up as a plain string difference. Slots ending in _data fill the table for the slot of the
 * same name, and the tests share no state.
 */
#include "exchange/giftformat.h"
#include "exchangesample.h"
#include <QTest>

using namespace juanzi;

class TestGiftFormat : public QObject {
    Q_OBJECT
private slots:
    void exportReadsBackTheSame();
    void exportEscapesAndCarriesFields();
    void questionsGiftCannotHoldAreNoted();
    void readsEachKind_data();
    void readsEachKind();
    void positionsAreLines();
    void categoriesFileQuestions_data();
    void categoriesFileQuestions();
};

void TestGiftFormat::exportReadsBackTheSame() {
    const QList<ExchangeQuestion> questions = sevenTypeSamples();
    const ExchangeWrite written = writeGift(questions);
    // A question left out of the export leaves a note, so the notes are checked before the text is
    // read back; joined into the failure message they say which question was lost and why.
    QVERIFY2(written.notes.isEmpty(), qPrintable(written.notes.join(u'\n')));
    const ExchangeRead read = readGift(QString::fromUtf8(written.data));
    compareQuestions(read.questions, questions);
}

void TestGiftFormat::exportEscapesAndCarriesFields() {
    const QString text = QString::fromUtf8(writeGift({sampleChoice()}).data);
    // Inside option text =, ~, {, }, # and : get a backslash and a backslash is doubled, while
    // quotation marks and the full-width colon stay as they are. The stem is written twice, once
    // as the title between double colons and once as the question text. Spacing and blank lines
    // count too, as the text is compared whole.
    QCOMPARE(text,
             QStringLiteral("$CATEGORY: $course$/数学\n\n"
                            "// 题型：选择题\n// 难易度：容易\n// 课程：数学\n// 知识点：等式\n"
                            "::下列哪个式子成立？（单选）::下列哪个式子成立？（单选） "
                            "{=1+1\\=2 ~a\\~b 且 \\{x\\} ~\\#1：第一，\"引号\" "
                            "~反斜杠 \\\\ 与 http\\://a}\n\n"));
    const ExchangeQuestion trueFalse = sampleTrueFalse(QStringLiteral("地球是圆的。"), kFalse);
    // The three right options share full credit, 100 / 3 written as 33.33333, and each wrong one
    // takes away 100. The second question is of another course and so brings its own $CATEGORY
    // line. It has no knowledge point, and its 知识点 label is left out rather than written empty.
    QCOMPARE(QString::fromUtf8(writeGift({sampleMultiChoice(), trueFalse}).data),
             QStringLiteral("$CATEGORY: $course$/数学\n\n"
                            "// 题型：多选题\n// 难易度：一般\n// 课程：数学\n// 知识点：质数\n"
                            "::下列哪些是质数？（多选）::下列哪些是质数？（多选） "
                            "{~%33.33333%2 ~%33.33333%3 \\~ 三 ~%-100%4 \\= 四 "
                            "~%33.33333%\\#5 \\{五\\} ~%-100%9：九}\n\n"
                            "$CATEGORY: $course$/地理\n\n"
                            "// 题型：判断题\n// 难易度：容易\n// 课程：地理\n"
                            "::地球是圆的。::地球是圆的。 {FALSE}\n\n"));
}

void TestGiftFormat::questionsGiftCannotHoldAreNoted() {
    ExchangeQuestion twoBlanks = sampleQuestions()[1];
    twoBlanks.blanks << QStringLiteral("第二空");
    ExchangeQuestion noAnswer = sampleChoice();
    // E is a well-formed answer letter but lies past the four options, hence A–D in the note.
    noAnswer.answer = QStringLiteral("E");
    ExchangeQuestion pastOptions = sampleMultiChoice();
    // A is a valid letter and F is not: one letter outside the five options refuses the question
    // instead of shortening its answer.
    pastOptions.answer = QStringLiteral("AF");
    ExchangeQuestion oneOption = sampleChoiceOf(2);
    // The list still has two entries, but the note counts one option: emptied options are not
    // counted.
    oneOption.options[1].clear();
    oneOption.answer = QStringLiteral("A");
    const ExchangeQuestion neither = sampleTrueFalse(QStringLiteral("是吗"), QStringLiteral("是"));
    ExchangeQuestion emptyBlank = sampleQuestions()[1];
    // One null entry rather than an empty list, so the question has a blank but no answer for it.
    emptyBlank.blanks = {QString()};
    // The one question GIFT can hold stands last, after six refused ones, so a refusal that ended
    // the export early would show.
    const ExchangeWrite written = writeGift(
        {twoBlanks, noAnswer, pastOptions, oneOption, neither, emptyBlank, sampleChoice()});
    // Notes come in input order and give the question's place in the list counted from 1, followed
    // by its stem.
    QCOMPARE(
        written.notes,
        QStringList(
            {QStringLiteral(
                 "第1题（中国的首都是____。）：GIFT 每题只能有一个空，这道填空题有 2 个，未导出"),
             QStringLiteral("第2题（下列哪个式子成立？（单选））：答案“E”不是 A–D 之一，未导出"),
             QStringLiteral("第3题（下列哪些是质数？（多选））：答案“AF”不是 A–E 中的字母，未导出"),
             QStringLiteral("第4题（2 个选项的选择题）：选择题只有 1 个选项，未导出"),
             QStringLiteral("第5题（是吗）：答案“是”不是“对”或“错”，未导出"),
             QStringLiteral(
                 "第6题（中国的首都是____。）：填空题没有答案，Moodle 不接受空的答案，未导出")}));
    compareQuestions(readGift(QString::fromUtf8(written.data)).questions, {sampleChoice()});
}

void TestGiftFormat::readsEachKind_data() {
    QTest::addColumn<QString>("gift");
    QTest::addColumn<QString>("expected"); // describe() of the one question read

    // The expected text starts with type, stem, options joined by “|” and padded to at least four
    // places, answer, and blank. Its last two fields are the note on what was lost or assumed and
    // the error, which goes with an empty type. A 解析, if there is one, follows at the very end.
    const auto row = [](const char* name, const char* gift, const QString& expected) {
        QTest::newRow(name) << QString::fromUtf8(gift) << expected;
    };
    // The title and the [html] marker do not reach the stem. A weight of 0 leaves option A wrong,
    // and the feedback after “#” is dropped from the option texts.
    row("choice with feedback and weights", "::t::[html]二加二？{~%0%3#错 =4#对 ~5 ~6}",
        "选择题 ¦ 二加二？ ¦ 3|4|5|6 ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("HTML texts", "::t::[html]<p>二加二&nbsp;\\= ?</p>{~<b>3</b> =%100%<i>4</i>#<p>对</p>}",
        "选择题 ¦ 二加二 = ? ¦ 3|4|| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // An arrow alone does not make a matching question: here it is the text of an option, whereas
    // the matching row below pairs two texts in each answer.
    row("choice with an arrow", "哪个是箭头？{=-> ~<- ~^ ~v}",
        "选择题 ¦ 哪个是箭头？ ¦ ->|<-|^|v ¦ A ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("choice on several lines", "二加二？ {\n~3\n=4\n~5\n~6\n}",
        "选择题 ¦ 二加二？ ¦ 3|4|5|6 ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // Text goes on after the closing brace, so ____ takes the place of the answer part; in rows
    // where the answer part ends the text no blank is added.
    row("missing word", "中国的首都是{=北京}。",
        "填空题 ¦ 中国的首都是____。 ¦ ||| ¦  ¦ 北京 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("short answer with alternatives", "首都？{=北京 =Beijing =%50%京}",
        "填空题 ¦ 首都？ ¦ ||| ¦  ¦ 北京 ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "只导入第一个答案，其余可接受的答案未导入：Beijing；京 ¦ ");
    row("essay with general feedback", "简述。{####要点}",
        "简答题 ¦ 简述。 ¦ ||| ¦ 要点 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // The label says 计算题, but the answer part decides and the question becomes a 填空题.
    row("carried type only for an essay", "// 题型：计算题\n二加二？{=4}",
        "填空题 ¦ 二加二？ ¦ ||| ¦  ¦ 4 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("no right option", "二加二？{~3 ~4 ~5 ~6}",
        "选择题 ¦ 二加二？ ¦ 3|4|5|6 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "没有标出正确答案（GIFT 中以“=”开头的选项） ¦ ");
    row("true", "地球是圆的。{T}", "判断题 ¦ 地球是圆的。 ¦ ||| ¦ 对 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("TRUE in lower case", "地球是圆的。{true}",
        "判断题 ¦ 地球是圆的。 ¦ ||| ¦ 对 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("false", "地球是平的。{F}", "判断题 ¦ 地球是平的。 ¦ ||| ¦ 错 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // The two texts after single “#” marks are dropped and the one after “####” becomes the 解析.
    // The characters trailing the closing brace neither reach the stem nor turn the answer part
    // into a blank.
    row("FALSE with feedbacks", "地球是平的。\n{FALSE#错#对\n####它是圆的}\";",
        "判断题 ¦ 地球是平的。 ¦ ||| ¦ 错 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 解析：它是圆的");
    row("numerical", "π 约等于？{#3.14:0.01}",
        "填空题 ¦ π 约等于？ ¦ ||| ¦  ¦ 3.14 ¦  ¦  ¦  ¦  ¦  ¦  ¦ 数值题的误差 ±0.01 未导入，只有 "
        "3.14 算对 ¦ ");
    row("matching", "配对。{=猫 -> 喵 =狗 -> 汪 =牛 -> 哞}",
        " ¦ 配对。 ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "匹配题（matching）不能导入：题库没有这种题型");
    // No option has “=”, so the weights decide: the two at 50 are right, giving AB, and the
    // negative ones are wrong.
    row("multi-answer by weights", "质数？{~%50%2 ~%50%3 ~%-100%4 ~%-100%6 ~%-50%8}",
        "多选题 ¦ 质数？ ¦ 2|3|4|6|8 ¦ AB ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("multi-answer, thirds and text formats",
        "质数？{~%33.33333%[plain]2 ~[html]4 ~%33.33333%3 ~%33.33333%5#对}",
        "多选题 ¦ 质数？ ¦ 2|4|3|5 ¦ ACD ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // A single option at 100 still reads as 多选题 with a one-letter answer, because it is marked by
    // weight and not by “=”.
    row("multi-answer of one full weight", "质数？{~%100%2 ~%-100%4}",
        "多选题 ¦ 质数？ ¦ 2|4|| ¦ A ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("two right options", "质数？{=2 =3 ~4 ~6}",
        "多选题 ¦ 质数？ ¦ 2|3|4|6 ¦ AB ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // Once one option has “=”, a part weight no longer makes another one right: 四 is kept as
    // option A, and the credit it loses is put in the note.
    row("one right option, one of part credit", "二加二？{~%50%四 =4 ~5}",
        "选择题 ¦ 二加二？ ¦ 四|4|5| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 选项 A 也给分，导入后只有 B 算对 "
        "¦ ");
    row("two options", "二加二？{~3 =4}",
        "选择题 ¦ 二加二？ ¦ 3|4|| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("six options", "二加二？{~3 =4 ~5 ~6 ~7 ~8}",
        "选择题 ¦ 二加二？ ¦ 3|4|5|6|7|8 ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("missing word choice", "二加{~3 =二 ~5}等于四。",
        "选择题 ¦ 二加____等于四。 ¦ 3|二|5| ¦ B ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("one option", "二加二？{=4}", "填空题 ¦ 二加二？ ¦ ||| ¦  ¦ 4 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // Six options is the limit, as the row above shows. With seven the question keeps its stem but
    // has neither type nor options, only the error.
    row("seven options", "二加二？{~3 =4 ~5 ~6 ~7 ~8 ~9}",
        " ¦ 二加二？ ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 选择题须有二至六个选项，这道题有 7 个");
    row("seven multi-answer options", "质数？{~%50%2 ~%50%3 ~4 ~6 ~8 ~9 ~10}",
        " ¦ 质数？ ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 多选题须有二至六个选项，这道题有 7 个");
    row("no answer part", "只是一段说明。",
        " ¦ 只是一段说明。 ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "说明文字（description）不能导入：题库没有这种题型");
    row("unclosed answer part", "二加二？{=4",
        " ¦ 二加二？{=4 ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 答案部分缺少结尾的“}”");
    // Texts in other formats, in the bank's plain text and formula markup.
    row("markdown", "[markdown]谁葬在 **格兰特墓** 里？[说明](http://a) `代码`{=没有人}",
        "填空题 ¦ 谁葬在 格兰特墓 里？说明 代码 ¦ ||| ¦  ¦ 没有人 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // A one-character script is written without braces ($_2$) and a longer one with them
    // ($^{10}$). A literal dollar is stored as \$, since a bare one would open a formula.
    row("html scripts and entities",
        "[html]<p>H<sub>2</sub>O&nbsp;与 x<sup>10</sup> &lt; 10<sup>n+1</sup>&#36;</p>{T}",
        "判断题 ¦ H$_2$O 与 x$^{10}$ < 10$^{n+1}$\\$ ¦ ||| ¦ 对 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // GIFT escapes are undone before the formula is read, so “\\frac\{1\}” becomes “\frac{1}”. The
    // \( \), $$ $$ and \[ \] delimiters all turn into single dollars, while the lone dollar after
    // 5 is escaped.
    row("MathJax formulas and a dollar",
        "求 \\(x^2\\) 与 $$\\\\frac\\{1\\}\\{2\\}$$，价 5$ {=\\[4\\] ~2}",
        "选择题 ¦ 求 $x^2$ 与 $\\frac{1}{2}$，价 5\\$ ¦ $4$|2|| ¦ A ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("a picture", "[html]<p>看图：<img src=\"@@PLUGINFILE@@/a.png\"></p>{F}",
        "判断题 ¦ 看图： ¦ ||| ¦ 错 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ " + pictureNotImported() + " ¦ ");
    row("a Markdown picture", "[markdown]看图 ![电路](a.png)：灯亮吗？{T}",
        "判断题 ¦ 看图 ：灯亮吗？ ¦ ||| ¦ 对 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ " + pictureNotImported() +
            " ¦ ");
    // One-sided forms.
    row("a bare answer", "1 的英文是？{One}",
        "填空题 ¦ 1 的英文是？ ¦ ||| ¦  ¦ One ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "答案“One”前没有“=”，按填空题的答案读入 ¦ ");
    row("only wrong options", "哪个是质数？{~4 ~6}",
        "选择题 ¦ 哪个是质数？ ¦ 4|6|| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "没有标出正确答案（GIFT 中以“=”开头的选项） ¦ ");
    row("only right answers", "二加二？{=四 =4}",
        "填空题 ¦ 二加二？ ¦ ||| ¦  ¦ 四 ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "只导入第一个答案，其余可接受的答案未导入：4 ¦ ");
    // Numerical questions of one value are 填空题.
    row("numerical value", "格兰特哪年出生？{#1822}",
        "填空题 ¦ 格兰特哪年出生？ ¦ ||| ¦  ¦ 1822 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // The first answer has full credit and a tolerance of 0, so no tolerance note is given; the
    // half-credit one with the wider tolerance is dropped without a note.
    row("numerical answers of credit", "格兰特哪年出生？{#\n=1822:0\n=%50%1822:2}",
        "填空题 ¦ 格兰特哪年出生？ ¦ ||| ¦  ¦ 1822 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("numerical and a wrong one", "一到五？{#3~#不对}",
        "填空题 ¦ 一到五？ ¦ ||| ¦  ¦ 3 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("numerical range", "一到五？{#1..5}",
        " ¦ 一到五？ ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ "
        "数值题的答案“1..5”是一个范围，不是一个数，不能作为填空题导入");
    // General feedback is the 解析; an essay's is its answer.
    row("general feedback", "二加二？{=4 ~5 ####2+2=4，\\(\\sqrt\\{16\\}\\)}",
        "选择题 ¦ 二加二？ ¦ 4|5|| ¦ A ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 解析：2+2=4，$\\sqrt{16}$");
    row("true-false with general feedback", "地球是圆的。{T####卫星照片}",
        "判断题 ¦ 地球是圆的。 ¦ ||| ¦ 对 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 解析：卫星照片");
    row("essay", "简述牛顿第一定律。{####惯性定律}",
        "简答题 ¦ 简述牛顿第一定律。 ¦ ||| ¦ 惯性定律 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("text before the first answer", "二加二？{四 =4}",
        " ¦ 二加二？ ¦ ||| ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ 答案部分无法识别：答案须以“=”或“~”开头");
}

void TestGiftFormat::readsEachKind() {
    QFETCH(QString, gift);
    QFETCH(QString, expected);
    const ExchangeRead read = readGift(gift);
    // The count comes first because first() needs a non-empty list.
    QCOMPARE(read.questions.size(), 1);
    QCOMPARE(describeWithAnalysis(read.questions.first()), expected);
}

void TestGiftFormat::positionsAreLines() {
    const ExchangeRead read = readGift(QStringLiteral(
        "// 课程：物理\n$CATEGORY: 数学\n\n一？{}\n\n\n// 注释\n二？\n{=2}\n\n三？{T}\n"));
    QCOMPARE(read.questions.size(), 3);
    QCOMPARE(read.questions[0].position, 4);
    QCOMPARE(read.questions[1].position, 8);
    QCOMPARE(read.questions[2].position, 11);
    // A comment belongs to the next question only; the category to every one after it.
    QCOMPARE(read.questions[0].course, QStringLiteral("物理"));
    QCOMPARE(read.questions[1].course, QStringLiteral("数学"));
}

void TestGiftFormat::categoriesFileQuestions_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("filed"); // course|知识点
    // The context, “top” and the “Default for ” prefix are stripped. The first name left is the
    // course, and the rest, still joined by slashes, is the 知识点.
    QTest::newRow("Moodle's default of a course") << "$course$/top/Default for 物理/力学/牛顿定律"
                                                  << "物理|力学/牛顿定律";
    QTest::newRow("our own export") << "$course$/数学"
                                    << "数学|";
    QTest::newRow("no context") << "qas editor/Essays"
                                << "qas editor|Essays";
    // A doubled slash stands for a slash inside a name, so this path has two levels, “A/B” and
    // “c”, and not three.
    QTest::newRow("a slash in a name") << "$course$/A//B/c"
                                       << "A/B|c";
    // Here and in the next row no name is left after stripping, so course and 知识点 stay empty,
    // though the note about categories is still expected.
    QTest::newRow("the course's default") << "$course$"
                                          << "|";
    QTest::newRow("the system's top") << "$system$/top"
                                      << "|";
}

// "$CATEGORY:" files the questions after it under a course and 知识点, said in a note; a
// question's own labels come first.
void TestGiftFormat::categoriesFileQuestions() {
    QFETCH(QString, category);
    QFETCH(QString, filed);
    const ExchangeRead read = readGift(QStringLiteral("$CATEGORY: %1\n\n一？{T}\n\n"
                                                      "// 课程：化学\n// 知识点：酸碱\n二？{T}\n")
                                           .arg(category));
    // One note for the whole file, although two questions follow the category.
    QCOMPARE(read.notes, QStringList{categoryNote()});
    QCOMPARE(read.questions.size(), 2);
    QCOMPARE(read.questions[0].course + u'|' + read.questions[0].knowledgePoint, filed);
    QCOMPARE(read.questions[1].course + u'|' + read.questions[1].knowledgePoint,
             QStringLiteral("化学|酸碱"));
}

QTEST_GUILESS_MAIN(TestGiftFormat)
#include "tst_giftformat.moc"
