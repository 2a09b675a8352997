// Question files other projects wrote and test with, read where they lie beside the
// checkout (never copied here: they keep their own licences).
#include "core/answerforms.h"
#include "core/currentdb.h"
#include "exchange/aikenformat.h"
#include "exchange/giftformat.h"
#include "exchange/importcommit.h"
#include "exchange/importfile.h"
#include "exchange/importpreview.h"
#include "exchange/moodlexml.h"
#include "exchangesample.h"
#include "importbank.h"
#include "support/files.h"
#include "support/testenv.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace juanzi;
using namespace juanzi::test;

// Qt Test runs initTestCase() first and then the other slots in the order declared here. A slot
// whose name ends in _data fills the table for the slot of the same name, which then runs once per
// row, so a new file usually needs just a new row. The slots share no fields: each one reads its
// files afresh, and those that need a bank make their own.
class TestRealWorldFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void yields_data();
    void yields();
    void readsExactly_data();
    void readsExactly();
    void trueFalseAndMultipleAnswersImport();
    void chineseSheetsImportWhole();
};

namespace {

// The macro has to expand to a quoted literal, because the slash is joined to it at compile time.
// With the slash in place a relative name such as "moodle/aiken_errors.txt" can be appended
// directly.
const QString kRoot = QStringLiteral(JUANZI_REALWORLD_DIR "/");

// The questions of a file by the reader its name calls for: Moodle XML, Aiken or GIFT, and
// sheets as the import reads any file.
QList<ExchangeQuestion> readFile(const QString& name) {
    // The tests run in order: sheets, XML, Aiken, and what is left counts as GIFT. Sheets go first
    // since readQuestionFile() takes a path and opens the file itself, while the other readers get
    // content already loaded.
    if (name.endsWith(QStringLiteral(".xlsx")) || name.endsWith(QStringLiteral(".csv"))) {
        const Result<ExchangeRead> read = readQuestionFile(kRoot + name);
        // An unreadable file turns into an empty list, so the caller fails on its counts or on the
        // missing question. This warning carries the reader's own message, which tells a failed
        // read from a file that holds no question.
        if (!read)
            qWarning("%s: %s", qPrintable(name), qPrintable(read.message()));
        return read ? read->questions : QList<ExchangeQuestion>();
    }
    // XML is handed over as raw bytes, which leaves the decoding to its reader. The Aiken and GIFT
    // readers take text, so for them the bytes are decoded here as UTF-8.
    const QByteArray bytes = ReadFileBytes(kRoot + name);
    if (name.endsWith(QStringLiteral(".xml"))) {
        const Result<ExchangeRead> read = readMoodleXml(bytes);
        if (!read)
            qWarning("%s: %s", qPrintable(name), qPrintable(read.message()));
        return read ? read->questions : QList<ExchangeQuestion>();
    }
    // The extension can't decide here, as Aiken and GIFT files both come as .txt:
    // "qas-editor/aiken_1.txt" is Aiken, "moodle/gift_examples.txt" is GIFT. The word is looked
    // for in the whole relative name, folder included, and in lower case only.
    if (name.contains(QStringLiteral("aiken")))
        return readAiken(QString::fromUtf8(bytes)).questions;
    return readGift(QString::fromUtf8(bytes)).questions;
}

// "选择题 2 判断题 3 跳过 1": how many of each type, in the types' order, then the skipped.
QString counted(const QList<ExchangeQuestion>& questions) {
    QStringList parts;
    // 跳过 is added as if it were one more type. One loop then counts both kinds, and the skipped
    // come last.
    const QStringList kinds = QStringList(questionTypes()) << QStringLiteral("跳过");
    for (const QString& type : kinds) {
        // A question with a skip reason counts under 跳过 alone, even if its type is set, so no
        // question is counted twice. Three 判断题 of which one is skipped give "判断题 2 跳过 1".
        const auto n = std::count_if(questions.cbegin(), questions.cend(), [&](const auto& q) {
            return q.skipped.isEmpty() ? q.type == type : type == QStringLiteral("跳过");
        });
        // Types without a question are left out, so a file that yields neither a question nor a
        // skipped entry gives the empty string. The expected counts below rely on this.
        if (n > 0)
            parts << QStringLiteral("%1 %2").arg(type).arg(n);
    }
    return parts.join(u' ');
}

} // namespace

void TestRealWorldFiles::initTestCase() {
    // A failure in initTestCase() makes Qt Test skip the remaining slots. A missing folder is thus
    // reported once, with its path, instead of by a failure in each row.
    if (!QFileInfo(kRoot).isDir())
        QFAIL(qPrintable(QStringLiteral("the shared question files are missing: %1").arg(kRoot)));
}

// The column names must match those used in yields(): "file" for QFETCH and "counts" for QTEST.
// The counts are compared as one string with what counted() builds, so their order and single
// spaces matter.
void TestRealWorldFiles::yields_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("counts");
    // The file name doubles as the row's tag, so a single file can be picked on the command line.
    // The literals hold Chinese names and types, hence the decoding from UTF-8.
    const auto row = [](const char* file, const char* counts) {
        QTest::newRow(file) << QString::fromUtf8(file) << QString::fromUtf8(counts);
    };
    // This file is excused twice in yields(): its skipped questions may have any reason, and the
    // preview may refuse some of the three that were read.
    row("moodle/aiken_errors.txt", "选择题 3 跳过 2");
    row("moodle/aiken_questions.aiken.txt", "选择题 2");
    row("moodle/essay_testquestion.moodle.xml", "简答题 1");
    row("moodle/gift_examples.txt", "选择题 16 多选题 2 判断题 5 填空题 16 跳过 4");
    // The eight questions read here (1 + 1 + 3 + 2 + 1) are counted again in
    // trueFalseAndMultipleAnswersImport(), as are the five of
    // xml_nested_categories_with_questions.xml. A change in these rows has to be carried over to
    // the sums there.
    row("moodle/gift_questions.gift.txt", "选择题 1 多选题 1 判断题 3 填空题 2 简答题 1 跳过 1");
    row("moodle/gift_questions_in_category.gift.txt", "选择题 1 判断题 1 填空题 1 跳过 1");
    row("moodle/multichoice_testquestion.moodle.xml", "多选题 1");
    row("moodle/shortanswer_testquestion.moodle.xml", "填空题 1");
    row("moodle/xml_nested_categories_with_questions.xml", "判断题 4 简答题 1");
    row("gift-pegjs/TFTwoFeedback.gift", "判断题 3");
    // Empty counts mean that the reader reports nothing at all, not even a skipped entry, which
    // would show as "跳过 1".
    row("gift-pegjs/category1.gift", "");
    row("gift-pegjs/categorySpecialCharacter.gift", "");
    row("gift-pegjs/description1.gift", "判断题 1 跳过 1");
    row("gift-pegjs/descriptionTitleEscapedColon.gift", "判断题 1 跳过 1");
    row("gift-pegjs/descriptionWithID.gift", "判断题 1 跳过 1");
    // Its one question is skipped for having seven options. readsExactly_data() has a row for the
    // same file that checks this very reason.
    row("gift-pegjs/escapeAll.gift", "跳过 1");
    row("gift-pegjs/escapeColon.gift", "多选题 1");
    row("gift-pegjs/escapeEquals.gift", "选择题 1");
    row("gift-pegjs/essay1.gift", "简答题 1");
    row("gift-pegjs/formatExamples.gift", "选择题 1");
    row("gift-pegjs/giftFormatPhpExamples.gift", "选择题 4 判断题 1 填空题 4 跳过 1");
    row("gift-pegjs/markdown.gift", "跳过 4");
    row("gift-pegjs/matching1.gift", "跳过 2");
    row("gift-pegjs/mc1.gift", "选择题 1");
    row("gift-pegjs/mc2.gift", "选择题 1");
    row("gift-pegjs/mc4.gift", "选择题 1");
    row("gift-pegjs/mc5.gift", "选择题 4");
    row("gift-pegjs/mcHTMLComment.gift", "选择题 1");
    row("gift-pegjs/multiLineFeedback1.gift", "选择题 2");
    row("gift-pegjs/multipleAnswersFloat.gift", "多选题 1");
    row("gift-pegjs/newlineAndLaTeX.gift", "简答题 1");
    row("gift-pegjs/numerical1.gift", "填空题 6 跳过 4");
    row("gift-pegjs/options1.gift", "选择题 6 多选题 2 判断题 1 填空题 5");
    row("gift-pegjs/shortAnswer1.gift", "填空题 2");
    row("gift-pegjs/shortAnswer2.gift", "填空题 2");
    row("gift-pegjs/shortAnswerNotMatching.gift", "选择题 2");
    row("gift-pegjs/shortFirstEmbedded.gift", "填空题 2");
    row("gift-pegjs/shortFirstEmbeddedUnderline.gift", "填空题 2");
    row("gift-pegjs/shortFirstEmbeddedUnderlineHTML.gift", "填空题 2");
    row("gift-pegjs/symbolsAll.gift", "判断题 1");
    row("gift-pegjs/tag_id.gift", "简答题 1");
    row("gift-pegjs/tag_id_and_two_tags.gift", "简答题 1");
    row("gift-pegjs/tag_two_tags.gift", "简答题 1");
    row("gift-pegjs/tf1.gift", "判断题 1");
    row("gift-pegjs/tf1_html.gift", "判断题 1");
    row("gift-pegjs/tf1_markdown.gift", "判断题 1");
    row("gift-pegjs/tf2.gift", "判断题 2");
    row("gift-pegjs/totara_moodle_backslash.gift", "简答题 1");
    row("gift-pegjs/totara_moodle_essay.gift", "简答题 1");
    row("gift-pegjs/totara_moodle_match.gift", "跳过 1");
    row("gift-pegjs/totara_moodle_multichoice.gift", "选择题 1");
    row("gift-pegjs/totara_moodle_multichoice_multi.gift", "多选题 1");
    row("gift-pegjs/totara_moodle_numerical.gift", "填空题 1");
    row("gift-pegjs/totara_moodle_pre_content.gift", "简答题 1");
    row("gift-pegjs/totara_moodle_shortanswer.gift", "填空题 1");
    row("gift-pegjs/totara_moodle_shortanswer_general_feedback.gift", "填空题 1");
    row("gift-pegjs/totara_moodle_truefalse.gift", "判断题 1");
    row("gift-pegjs/totara_moodle_truefalse_true_answer1.gift", "判断题 1");
    row("gift-pegjs/totara_moodle_truefalse_true_answer2.gift", "判断题 1");
    row("gift-pegjs/type_inferred_multiline_markdown.gift", "填空题 1");
    row("qas-editor/aiken_1.txt", "选择题 5");
    row("qas-editor/gift_all.gift", "选择题 3 多选题 2 判断题 4 填空题 7 简答题 2 跳过 4");
    row("qas-editor/gift_essay.gift", "简答题 2");
    row("qas-editor/gift_matching.gift", "跳过 2");
    row("qas-editor/gift_missing_words.gift", "选择题 1");
    row("qas-editor/gift_multichoice.gift", "选择题 2 多选题 2");
    row("qas-editor/gift_numericals.gift", "填空题 3 跳过 1");
    row("qas-editor/gift_shorts.gift", "填空题 4");
    row("qas-editor/gift_true_false.gift", "判断题 4");
    row("qas-editor/moodle_all.xml", "选择题 6 判断题 1 填空题 5 简答题 2 跳过 11");
    row("qas-editor/moodle_essay.xml", "简答题 1");
    row("qas-editor/moodle_matching.xml", "跳过 1");
    row("qas-editor/moodle_multichoice.xml", "选择题 1");
    row("qas-editor/moodle_shortanswer.xml", "填空题 1");
    row("qas-editor/moodle_truefalse.xml", "判断题 1");
    row("ruby-gift/example-gift-multiple-choice.gift", "选择题 3");
    // These 2 + 1 + 1 questions and the 179 of the last row are the totals that
    // chineseSheetsImportWhole() expects.
    row("chinese/exam-online-试题导入模板.xlsx", "选择题 2 多选题 1 判断题 1");
    row("chinese/answer-题库模板.xlsx", "");
    row("chinese/cmmlu-dev-chinese_teacher_qualification.csv", "选择题 5");
    row("chinese/cmmlu-dev-computer_science.csv", "选择题 5");
    row("chinese/cmmlu-dev-elementary_chinese.csv", "选择题 5");
    row("chinese/cmmlu-dev-high_school_mathematics.csv", "选择题 5");
    row("chinese/cmmlu-test-chinese_teacher_qualification.csv", "选择题 179");
}

// Why a peer's question may stay out: a type the bank lacks (matching, a numerical range,
// a description, …) or more options than a 选择题 holds. The Aiken error file is Moodle's
// own test of broken questions.
bool outsideTheSevenTypes(const QString& file, const QString& skipped) {
    // The reasons are recognised by their wording, so rewording a message in a reader means
    // changing it here too. The option count is compared as a whole: a question skipped for seven
    // options passes, one skipped for eight would not.
    return skipped.endsWith(QStringLiteral("不能导入：题库没有这种题型")) ||
           skipped.contains(QStringLiteral("是一个范围")) || skipped == wrongOptionCount(7) ||
           file == QStringLiteral("moodle/aiken_errors.txt");
}

// Markup of HTML left in a text read as plain.
bool holdsHtml(const QString& text) {
    // The expression is built once and serves all calls. The \b ends the tag name, so "<b>" and
    // "<br/>" match but "<bank>" does not. Tags outside the list are let through on purpose of the
    // data: an Aiken question quotes <html class="cool"> as part of its text, and its lone "&"
    // followed by a space is no entity either.
    static const QRegularExpression html(
        QStringLiteral(
            "</?(p|br|span|div|em|strong|b|i|a|img|sub|sup)\\b|&(nbsp|amp|lt|gt|quot|#[0-9]+);"),
        QRegularExpression::CaseInsensitiveOption);
    return text.contains(html);
}

// Each file gives its questions, every one of the seven types, in plain text; every 判断题
// and 多选题 read has an answer as stored, and the preview takes every question read.
void TestRealWorldFiles::yields() {
    // The checks run from the reader outwards: first the counts, then each question by itself,
    // then the whole list through the preview. A failed check returns at once, so the later steps
    // can rely on the earlier ones.
    QFETCH(QString, file);
    const QList<ExchangeQuestion> questions = readFile(file);
    QTEST(counted(questions), "counts");
    int read = 0;
    for (const ExchangeQuestion& q : questions) {
        if (!q.skipped.isEmpty()) {
            // A skipped question is fine only for a known reason. Without this check a reader that
            // began to reject good questions could be hidden by adjusting the counts above.
            QVERIFY2(outsideTheSevenTypes(file, q.skipped), qPrintable(describe(q)));
            continue;
        }
        // Counts what the reader accepted, to be balanced against the preview's figures at the
        // end.
        ++read;
        QStringList texts{q.stem, q.answer, q.analysis};
        texts << QStringList(q.options.cbegin(), q.options.cend()) << q.blanks;
        for (const QString& text : texts)
            QVERIFY2(!holdsHtml(text), qPrintable(describe(q) + u'\n' + text));
        if (q.type == kTrueFalse)
            QVERIFY2(q.answer == kTrue || q.answer == kFalse, qPrintable(describe(q)));
        // The answer is put through multiChoiceAnswer() and must come back unchanged, which shows
        // that the reader already delivers the form that function produces. Emptiness is tested
        // separately, so an answer without letters fails whatever the function makes of it.
        if (q.type == kMultiChoice) {
            const QStringList options(q.options.cbegin(), q.options.cend());
            QVERIFY2(!q.answer.isEmpty() &&
                         multiChoiceAnswer(q.answer, optionCount(options)) == q.answer,
                     qPrintable(describe(q)));
        }
    }
    // Each row gets its own environment and bank, so nothing that another file left behind can
    // affect the preview. The bank has to exist before CurrentDb() is handed over.
    TestEnvironment env;
    env.createDatabase();
    ExchangeRead all;
    all.questions = questions;
    const ImportPreview preview = previewImport(
        CurrentDb(), all, {QStringLiteral("外来"), QStringLiteral("一般"), DuplicatePolicy::Keep});
    QStringList refused;
    // The preview's list is read by the same index as the input, so it must keep the order and
    // length of the questions, skipped ones included. Refused are those the reader took but the
    // preview gave a skip reason.
    for (int i = 0; i < questions.size(); ++i)
        if (questions[i].skipped.isEmpty() && !preview.questions[i].skipped.isEmpty())
            refused << describe(preview.questions[i]);
    if (file != QStringLiteral("moodle/aiken_errors.txt"))
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
    // Every question read must be either importable or refused. For all files but the Aiken error
    // file the refused list is empty by now, so the importable number has to equal the number
    // read.
    QCOMPARE(preview.importable() + refused.size(), read);
}

// Each row pins one question down to its last field, where yields_data() only counts. The position
// is the one the reader stored in the question and not always its ordinal:
// moodle/gift_questions.gift.txt yields nine entries, yet one of them stands at 46.
void TestRealWorldFiles::readsExactly_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected"); // describe() of the question at that position
    // The position goes into the tag because several rows use the same file, which keeps the tags
    // distinct.
    const auto row = [](const char* file, int position, const QString& expected) {
        QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(file).arg(position)))
            << QString::fromUtf8(file) << position << expected;
    };
    // describe() joins the fields with "¦" and the options with "|". The answer letters count the
    // options from A, so CE stands for London and Paris. The general feedback does not appear in
    // this text, though the import stores it as 解析, and so it is checked in the import test below.
    row("moodle/multichoice_testquestion.moodle.xml", 1,
        "多选题 ¦ Find the capital cities in Europe. ¦ Tokyo|Spain|London|Barcelona|Paris ¦ CE ¦  "
        "¦  ¦ C1 ¦  ¦  ¦  ¦  ¦  ¦ ");
    // A question without options still shows four empty slots, hence "|||". "Iota" in the seventh
    // field is the course taken from the question's category.
    row("moodle/xml_nested_categories_with_questions.xml", 1,
        "判断题 ¦ Testing Iota Question ¦ ||| ¦ 对 ¦  ¦  ¦ Iota ¦  ¦  ¦  ¦  ¦  ¦ ");
    // Its embedded picture comes in with it.
    row("qas-editor/moodle_truefalse.xml", 1,
        "判断题 ¦ This is an example of a True/False question type. This picture represents the "
        "release of  Moodle 2.1. True or false?\n[图:moodlewhich] ¦ ||| ¦ 错 ¦  ¦  ¦  ¦  ¦  ¦  ¦  "
        "¦  ¦ ");
    // Weights without "=", answers in a text format, feedback.
    row("moodle/gift_questions.gift.txt", 22,
        "多选题 ¦ What's between orange and green in the spectrum? ¦ yellow|red|off-beige|blue ¦ "
        "AC ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // FALSE with two feedbacks and a general one; the stray '";' after the braces dropped.
    row("moodle/gift_questions.gift.txt", 41,
        "判断题 ¦ 42 is the Absolute Answer to everything. ¦ ||| ¦ 错 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // The answer words of GIFT and the bank's own differ: whatever form the file uses, the
    // question must come out with 对 or 错.
    row("moodle/gift_questions.gift.txt", 46,
        "判断题 ¦ TSL is blablabla. ¦ ||| ¦ 对 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // Letters follow the order of the options in the file: Africa, Asia and Antarctica stand
    // first, second and fourth, which gives ABD.
    row("gift-pegjs/multipleAnswersFloat.gift", 1,
        "多选题 ¦ Select all of the options below which name a continent: ¦ "
        "Africa|Asia|China|Antarctica|America ¦ ABD ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    row("gift-pegjs/TFTwoFeedback.gift", 5,
        "判断题 ¦ Grant is buried in Grant's tomb. ¦ ||| ¦ 对 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // A single answer of full credit beside one of half credit stays a 选择题.
    row("moodle/gift_examples.txt", 115,
        "选择题 ¦ Difficult question. ¦ wrong answer|half credit answer|full credit answer| ¦ C ¦ "
        " ¦  ¦  ¦  ¦  ¦  ¦  ¦ 选项 B 也给分，导入后只有 C 算对 ¦ ");
    // Aiken text is plain, so the tag and the ampersand stay as they were written. Two options
    // leave the third and fourth slots empty.
    row("moodle/aiken_questions.aiken.txt", 8,
        "选择题 ¦ Moodle's abilities include handling user input that includes <html "
        "class=\"cool\"> & images: ¦ True|False|| ¦ A ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // A minus sign at the start of an option belongs to its text, and a fifth option is kept, so
    // the answer may be E.
    row("qas-editor/aiken_1.txt", 1,
        "选择题 ¦ Which version of Moodle does this image represent? ¦ 2.6|-2.0|2.0|2.1|2.5 ¦ E ¦  "
        "¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // GIFT of a Moodle site: [html] texts, the answers' too, read as their plain text.
    row("qas-editor/gift_multichoice.gift", 2,
        "多选题 ¦ Why is the 20th August an important date? (You may choose more than one "
        "answer.) ¦ It is World Mosquito Day|It is the date of the first official release of "
        "Moodle in 2002.|It is the birthday of the founder of Moodle, Martin Dougiamas.| ¦ ABC ¦  "
        "¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
    // The stem is the one from moodle_truefalse.xml, but here the picture does not come in. The
    // text then carries no [图:…] mark, and a note takes its place.
    row("qas-editor/gift_true_false.gift", 10,
        "判断题 ¦ This is an example of a True/False question type. This picture represents the "
        "release of  Moodle 2.1. True or false? ¦ ||| ¦ 对 ¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ " +
            pictureNotImported() + " ¦ ");
    // An empty expectation tells readsExactly() to compare the reason for skipping instead of the
    // fields.
    row("gift-pegjs/escapeAll.gift", 1, "");
    // A numerical of one value is a 填空题; its tolerance and picture are named. "$$…$$" is
    // the bank's formula markup.
    row("qas-editor/gift_all.gift", 34,
        "填空题 ¦ This is an example of a simple numerical question.\nWhen did mojitos become the "
        "official Moodle Moot drink?\n\n(image thanks to Keno) ¦ ||| ¦  ¦ 2006 ¦  ¦ qas editor ¦ "
        "Numericals ¦  ¦  ¦  ¦ " +
            pictureNotImported() + "|数值题的误差 ±1 未导入，只有 2006 算对 ¦ ");
    // Both roots solve the equation (49 - 21 - 28 = 0 and 16 + 12 - 28 = 0), but just the first,
    // -7, becomes the answer. The other one is named in the note, so the loss is visible to
    // whoever imports the file.
    row("qas-editor/gift_all.gift", 39,
        "填空题 ¦ This is a Numerical question.\nSolve $x^2 + 3x - 28 = 0$\n\nEnter either of the "
        "possible answers. ¦ ||| ¦  ¦ -7 ¦  ¦ qas editor ¦ Numericals ¦  ¦  ¦  ¦ "
        "只导入第一个答案，其余可接受的答案未导入：4 ¦ ");
    // Moodle's own category: "$course$/Default for New Features".
    row("moodle/gift_questions_in_category.gift.txt", 27,
        "判断题 ¦ Moodle is an acronym for Modular Object-Oriented Dynamic Learning Environment. ¦ "
        "||| ¦ 对 ¦  ¦  ¦ New Features ¦  ¦  ¦  ¦  ¦  ¦ ");
    // A cloze of one choice field is a 选择题.
    row("qas-editor/moodle_all.xml", 17,
        "选择题 ¦ This is an example of an embedded answers (Cloze) type question. This is a "
        "multiple choice question but there are other types you can use too.\nThe first Moodle "
        "Research conference was held in ____ ¦ Sousse, Tunisia|California, USA|Crete, "
        "Greece|Greece ¦ C ¦  ¦  ¦ qas_editor ¦ calculated ¦  ¦  ¦  ¦ 选项 D 也给分，导入后只有 C "
        "算对 ¦ ");
    // One row per option, 题目类型 1/2/3, 是否正确项 0/1: the answer from the right rows.
    row("chinese/exam-online-试题导入模板.xlsx", 3,
        "选择题 ¦ Java中，用于定义接口的关键字是？ ¦ class|interface|abstract|extends ¦ B ¦  ¦  "
        "¦ java基础题库 ¦  ¦  ¦  ¦  ¦  ¦ ");
    // In this sheet the position is the first row of a question. With four option rows each, the
    // questions begin at rows 3, 7, 11 and 15.
    row("chinese/exam-online-试题导入模板.xlsx", 7,
        "选择题 ¦ HTTP协议默认使用的端口号是？ ¦ 21|25|80|443 ¦ C ¦  ¦  ¦ java基础题库 ¦  ¦  ¦  "
        "¦  ¦  ¦ ");
    row("chinese/exam-online-试题导入模板.xlsx", 11,
        "多选题 ¦ 以下哪些是Java的基本数据类型？ ¦ int|boolean|String|char ¦ ABD ¦  ¦  ¦ "
        "java基础题库 ¦  ¦  ¦  ¦  ¦  ¦ ");
    // A 判断题 drops its option rows and keeps only the verdict, so its options come out empty.
    row("chinese/exam-online-试题导入模板.xlsx", 15,
        "判断题 ¦ Java中，一个类可以实现多个接口。 ¦ ||| ¦ 对 ¦  ¦  ¦ java基础题库 ¦  ¦  ¦  ¦  ¦  "
        "¦ ");
    // The escapes are the Kangxi radicals for 二 and 网, which look like the usual characters on
    // screen. They are written as escapes to make it visible that the reader keeps the file's own
    // characters and does not replace them.
    row("chinese/cmmlu-dev-computer_science.csv", 2,
        "选择题 ¦ 关系数据库中的数据逻辑结构是 ¦ 树形结构|\u2f06维表格|层次结构|\u2f79状结构 ¦ B ¦ "
        " "
        "¦  ¦  ¦  ¦  ¦  ¦  ¦  ¦ ");
}

void TestRealWorldFiles::readsExactly() {
    QFETCH(QString, file);
    QFETCH(int, position);
    QFETCH(QString, expected);
    const QList<ExchangeQuestion> questions = readFile(file);
    const auto at = std::find_if(questions.cbegin(), questions.cend(),
                                 [&](const ExchangeQuestion& q) { return q.position == position; });
    // This has to come before at is used: if no question has the position, at is the end iterator
    // and must not be dereferenced.
    QVERIFY(at != questions.cend());
    if (expected.isEmpty()) // seven options: more than a 选择题 holds
        QCOMPARE(at->skipped, wrongOptionCount(7));
    else
        QCOMPARE(describe(*at), expected);
}

// The Chinese sheets come in whole through the preview: every question importable, the
// 整体解析 of the one-row-per-option template kept as 解析.
void TestRealWorldFiles::chineseSheetsImportWhole() {
    // The questions of both files go into one ExchangeRead, so a single preview and a single
    // commit cover them. The reading order matters further down, where the first question is taken
    // to be the template's.
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    ExchangeRead read;
    for (const char* file : {"chinese/exam-online-试题导入模板.xlsx",
                             "chinese/cmmlu-test-chinese_teacher_qualification.csv"})
        read.questions << readFile(QString::fromUtf8(file));
    const ImportPreview preview = previewImport(
        db, read, {QStringLiteral("教师资格"), QStringLiteral("一般"), DuplicatePolicy::Keep});
    QCOMPARE(preview.importable(), 4 + 179);
    // describe() does not show the 解析, so this field is checked directly. The first question is
    // the one at row 3 of the template, about the keyword interface.
    QCOMPARE(
        read.questions.first().analysis,
        QStringLiteral("interface是Java中定义接口的关键字，class定义类，abstract定义抽象类。"));
    QVERIFY(commitImport(db, preview).ok());
    // Only 选择题 are counted here: two of the template's four questions and all 179 of the CSV. Its
    // 多选题 and 判断题 go to other tables.
    QCOMPARE(db.CountRecords(kChoice), 2 + 179);
}

// Moodle's true/false and multiple-answer questions reach their tables through the preview,
// filed by their categories under courses and 知识点 ("$course$/Iota/Kappa"), general
// feedback as 解析.
void TestRealWorldFiles::trueFalseAndMultipleAnswersImport() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    ExchangeRead read;
    for (const char* file :
         {"moodle/xml_nested_categories_with_questions.xml",
          "moodle/multichoice_testquestion.moodle.xml", "moodle/gift_questions.gift.txt"})
        read.questions << readFile(QString::fromUtf8(file));
    // The first two values fill what a question lacks. The rows below show it: the question with a
    // category keeps the course C1, the one without is filed under Moodle, and both get the
    // difficulty 一般.
    const ImportPreview preview = previewImport(
        db, read, {QStringLiteral("Moodle"), QStringLiteral("一般"), DuplicatePolicy::Keep});
    // Per file in reading order: five from the nested categories, one multiple choice, eight from
    // the GIFT file. The entry skipped in the GIFT file is not part of the sum.
    QCOMPARE(preview.importable(), 5 + 1 + 8);
    QVERIFY(commitImport(db, preview).ok());
    QCOMPARE(db.CountRecords(kTrueFalse), 4 + 3);
    // The rows come in the order the files were read, XML before GIFT, and show no column for
    // fields left empty, such as E in the second. The parentheses around the list keep its commas
    // from splitting the macro's arguments.
    QCOMPARE(storedRows(db, kMultiChoice),
             (QStringList{
                 "题目=Find the capital cities in Europe.;A=Tokyo;B=Spain;C=London;"
                 "D=Barcelona;E=Paris;答案=CE;难易度=一般;课程=C1;解析=Berlin, Paris and London",
                 "题目=What's between orange and green in the spectrum?;A=yellow;B=red;"
                 "C=off-beige;D=blue;答案=AC;难易度=一般;课程=Moodle"}));
    QCOMPARE(storedRows(db, kTrueFalse).first(),
             QStringLiteral("题目=Testing Iota Question;答案=对;难易度=一般;课程=Iota"));
}

// Supplies a main() without a GUI application. The include after it brings in the moc output,
// which a Q_OBJECT class declared in a .cpp file needs.
QTEST_GUILESS_MAIN(TestRealWorldFiles)
#include "tst_realworldfiles.moc"
