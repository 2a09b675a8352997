/*
 * Follows questions out of the bank and back: questionsForExport() selects them from the database,
 * writeQuestions() turns them into one of five formats, and readBack() reads the bytes with the
 * reader of that format. The tests check the selection by course, type and paper, how many blanks
 * a stored question yields, and that nothing changes on the way round, in one case through a real
 * import into the emptied bank. What a format cannot hold must show up in the notes. The tests
 * using the bank create a TestEnvironment and its database before calling CurrentDb(), so each run
 * and each data row starts with an empty bank.
 */
#include "compose/paperstore.h"
#include "core/engine.h"
#include "exchange/aikenformat.h"
#include "exchange/giftformat.h"
#include "exchange/importcommit.h"
#include "exchange/importpreview.h"
#include "exchange/moodlexml.h"
#include "exchange/questionexport.h"
#include "exchange/sheetquestions.h"
#include "storedsample.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QTest>

using namespace juanzi;
using namespace juanzi::test;

// Lets the format be a column of test data, which Qt keeps in a QVariant. It has to stand outside
// any namespace.
Q_DECLARE_METATYPE(juanzi::ExportFormat)

class TestQuestionExport : public QObject {
    Q_OBJECT
private slots:
    void formatsByName();
    void selects_data();
    void selects();
    void blanksFollowTheirCount_data();
    void blanksFollowTheirCount();
    void exportReadsBackTheSame_data();
    void exportReadsBackTheSame();
    void sevenTypesRoundTrip_data();
    void sevenTypesRoundTrip();
    void aikenLeavesOtherTypesOut();
    void picturesLeftOutAsNotes_data();
    void picturesLeftOutAsNotes();
};

namespace {

// Latin letters in both cases, so that the upper-case form used below differs from the stored
// name.
const QString kPaper = QStringLiteral("Mid 期中");

// The sample questions stored, and one more 选择题 stored after them; the paper holds, in
// its order, the 计算题, the first 选择题, the second 填空题 and a question that is gone.
void storeBank(clsCurrentDb& db) {
    // Stored last but of the first type: ordering by type must bring it forward to second place,
    // which storage order would not.
    ExchangeQuestion second = sampleChoice();
    second.stem = QStringLiteral("第二道选择题");
    second.course = QStringLiteral("电子");
    const QList<ExchangeQuestion> questions = sampleQuestions() << second;
    QList<qint64> ids;
    // The IDs are collected in the order of the questions, so ids[5] is the calculation question.
    // The paper's rows need these IDs and so come after the questions.
    db.inWriteTransaction([&] {
        for (const ExchangeQuestion& question : questions)
            ids << storeQuestion(db, question);
        addPaperRow(db, kPaper, kCalculation, ids[5], 10);
        addPaperRow(db, kPaper, kChoice, ids[0], 2);
        addPaperRow(db, kPaper, kFillIn, ids[2], 2);
        // No question has this ID, so the paper has four rows but exports three questions.
        addPaperRow(db, kPaper, kShortAnswer, 9999, 5);
    });
}

QStringList stems(const QList<ExchangeQuestion>& questions) {
    QStringList list;
    for (const ExchangeQuestion& question : questions)
        list << question.stem.left(6);
    return list;
}

// Workbook and CSV share a second step: both become a sheet first, which readQuestionSheet() then
// turns into questions. GIFT and Aiken are read as text, Moodle XML as bytes, since an XML parser
// deals with the encoding itself.
Result<ExchangeRead> readBack(const QByteArray& data, ExportFormat format) {
    switch (format) {
    case ExportFormat::Xlsx:
        return readQuestionSheet(valueOf(readXlsx(data, QStringLiteral("导出"))));
    case ExportFormat::Csv:
        return readQuestionSheet(valueOf(readCsv(data, QStringLiteral("导出"))));
    case ExportFormat::Gift:
        return readGift(QString::fromUtf8(data));
    case ExportFormat::Aiken:
        return readAiken(QString::fromUtf8(data));
    case ExportFormat::Moodle:
        return readMoodleXml(data);
    }
    return ExchangeRead{};
}

} // namespace

void TestQuestionExport::formatsByName() {
    // The two lists are matched by position. Aiken and Moodle are the ones whose suffix differs
    // from the name: txt and xml.
    const QStringList names{"xlsx", "csv", "gift", "aiken", "moodle"};
    const QStringList suffixes{"xlsx", "csv", "gift", "txt", "xml"};
    for (int i = 0; i < names.size(); ++i) {
        const std::optional<ExportFormat> format = exportFormatNamed(names[i]);
        QVERIFY(format);
        QCOMPARE(exportSuffix(*format), suffixes[i]);
    }
    QVERIFY(!exportFormatNamed(QStringLiteral("docx")));
    // Names are matched by exact letter case, unlike the names of papers below.
    QVERIFY(!exportFormatNamed(QStringLiteral("XLSX")));
}

void TestQuestionExport::selects_data() {
    QTest::addColumn<QString>("course");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QStringList>("stems"); // the first six characters, in the export's order

    // Six characters tell the samples apart. The space at the end of "1 + 1 " is the sixth and has
    // to stay.
    const QString choice = QStringLiteral("下列哪个式子"), second = QStringLiteral("第二道选择题"),
                  capital = QStringLiteral("中国的首都是"), sum = QStringLiteral("1 + 1 "),
                  newton = QStringLiteral("简述：牛顿第"), power = QStringLiteral("设计一个 {"),
                  solve = QStringLiteral("求 x：2x");
    // An empty text means no restriction. Questions come in the order of the types and by ID
    // within one, so the choice question stored last is second.
    QTest::newRow("everything by type, each by ID")
        << ""
        << ""
        << "" << QStringList{choice, second, capital, sum, newton, power, solve};
    QTest::newRow("a course") << "电子"
                              << ""
                              << "" << QStringList{second, power, solve};
    QTest::newRow("a type") << "" << kFillIn << "" << QStringList{capital, sum};
    QTest::newRow("course and type") << "电子" << kChoice << "" << QStringList{second};
    // The paper's own order wins over that of the types: the calculation question comes first. The
    // row of the missing question is passed over in silence.
    QTest::newRow("a paper in its order") << ""
                                          << "" << kPaper << QStringList{solve, choice, sum};
    QTest::newRow("paper name in other letter case")
        << ""
        << "" << kPaper.toUpper() << QStringList{solve, choice, sum};
    // Conditions add up: of the paper's three questions only the calculation question is of 电子,
    // and the other 电子 questions stay out because the paper does not hold them.
    QTest::newRow("a paper's questions of a course") << "电子"
                                                     << "" << kPaper << QStringList{solve};
    QTest::newRow("a paper's questions of a type")
        << "" << kChoice << kPaper << QStringList{choice};
    // An unknown paper gives an empty list; it must not be taken for no restriction, which would
    // export the whole bank.
    QTest::newRow("no such paper") << ""
                                   << ""
                                   << "无此卷" << QStringList();
    QTest::newRow("no such course") << "化学"
                                    << ""
                                    << "" << QStringList();
}

void TestQuestionExport::selects() {
    QFETCH(QString, course);
    QFETCH(QString, type);
    QFETCH(QString, paper);
    // Created anew for each row, so the bank is not filled twice and the IDs always belong to this
    // row's questions.
    TestEnvironment env;
    env.createDatabase();
    storeBank(CurrentDb());
    QTEST(stems(questionsForExport(CurrentDb(), {course, type, paper})), "stems");
}

void TestQuestionExport::blanksFollowTheirCount_data() {
    QTest::addColumn<QString>("count"); // 实际应填空数
    QTest::addColumn<QStringList>("blanks");

    // The bank row has K1, K2 and K4 but no K3. A count of 2 cuts the list there, and what K4
    // still holds is ignored.
    QTest::newRow("count") << "2" << QStringList{"一", "二"};
    // The empty third blank has to stay as an empty entry, or 四 would move up into the third gap.
    QTest::newRow("count with an empty blank") << "4" << QStringList{"一", "二", "", "四"};
    QTest::newRow("no count: up to the last written") << "" << QStringList{"一", "二", "", "四"};
    QTest::newRow("count no number") << "两" << QStringList{"一", "二", "", "四"};
    // There are only five columns, so a count of 6 cannot be right and is treated like a missing
    // one: the last filled column, K4, gives four blanks.
    QTest::newRow("count beyond five") << "6" << QStringList{"一", "二", "", "四"};
}

void TestQuestionExport::blanksFollowTheirCount() {
    QFETCH(QString, count);
    TestEnvironment env;
    env.createDatabase();
    addQuestion(CurrentDb(), kFillIn,
                {{"题目", "____"},
                 {"实际应填空数", count.isEmpty() ? QVariant() : QVariant(count)},
                 {"K1", "一"},
                 {"K2", "二"},
                 {"K4", "四"}});
    const QList<ExchangeQuestion> questions = questionsForExport(CurrentDb(), {});
    QCOMPARE(questions.size(), 1);
    QTEST(questions[0].blanks, "blanks");
}

void TestQuestionExport::exportReadsBackTheSame_data() {
    // Aiken is missing here because it holds choice questions only; it has a test of its own
    // below.
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("xlsx") << ExportFormat::Xlsx;
    QTest::newRow("csv") << ExportFormat::Csv;
    QTest::newRow("gift") << ExportFormat::Gift;
    QTest::newRow("moodle") << ExportFormat::Moodle;
}

void TestQuestionExport::exportReadsBackTheSame() {
    QFETCH(ExportFormat, format);
    TestEnvironment env;
    env.createDatabase();
    const QList<ExchangeQuestion> questions = sampleQuestions();
    for (const ExchangeQuestion& question : questions)
        storeQuestion(CurrentDb(), question);
    const QList<ExchangeQuestion> exported = questionsForExport(CurrentDb(), {});
    // Compared before anything is written, so that a fault in storing or selecting is not mistaken
    // for one of the format.
    compareQuestions(exported, questions);
    const ExchangeWrite written = valueOf(writeQuestions(exported, format));
    // A complete export has nothing to report; a note here would mean that something was lost even
    // if the questions still compared equal.
    QCOMPARE(written.notes, QStringList());
    QCOMPARE(written.written, questions.size());
    const Result<ExchangeRead> read = readBack(written.data, format);
    QVERIFY2(read, qPrintable(read.message()));
    compareQuestions(read->questions, questions);
}

void TestQuestionExport::sevenTypesRoundTrip_data() {
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("gift") << ExportFormat::Gift;
    QTest::newRow("moodle") << ExportFormat::Moodle;
}

// Questions of every type exported from the bank and imported into it again, once the bank
// is emptied, come out of it the same: formulas, literal dollars and 解析 too (GIFT keeps an
// essay's general feedback for its answer).
void TestQuestionExport::sevenTypesRoundTrip() {
    QFETCH(ExportFormat, format);
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    // Each question is copied, not referenced, because it is changed before it is stored.
    for (ExchangeQuestion question : sevenTypeSamples()) {
        if (question.difficulty.isEmpty()) // the import asks for one
            question.difficulty = QStringLiteral("一般");
        // A formula and an escaped dollar side by side: both formats have to keep the formula and
        // the literal sign apart.
        question.stem += QStringLiteral(" 设 $x^2 \\ge 0$，价 \\$5");
        // What is left after choice, true/false and fill-in are the types with a written answer.
        // In GIFT their general feedback is read back as the answer, so a 解析 there would not
        // return as one.
        const bool essay =
            !hasOptions(question.type) && question.type != kTrueFalse && question.type != kFillIn;
        if (format == ExportFormat::Moodle || !essay)
            question.analysis = QStringLiteral("因为 $\\sqrt{4}=2$\n第二行");
        storeQuestion(db, question);
    }
    const QList<ExchangeQuestion> exported = questionsForExport(db, {});
    QCOMPARE(exported.size(), sevenTypeSamples().size());
    const ExchangeWrite written = valueOf(writeQuestions(exported, format));
    QCOMPARE(written.notes, QStringList());
    // Each type has a table of its own. A table name cannot be a bound value, so it is quoted into
    // the statement. Emptying them all makes sure that what is exported at the end comes from the
    // import alone.
    for (const QString& type : questionTypes())
        db.executeUnprepared(QStringLiteral("DELETE FROM %1").arg(quotedName(type)));
    const ImportPreview preview = previewImport(db, valueOf(readBack(written.data, format)), {});
    // Checked before the commit: a question the preview turns down would otherwise only show as a
    // difference in number at the end.
    QCOMPARE(preview.importable(), exported.size());
    QVERIFY(commitImport(db, preview).ok());
    // The comparison is with the list exported before the tables were emptied, not with the
    // samples, because the questions were changed before storing.
    compareQuestions(questionsForExport(db, {}), exported);
}

// The questions go to the writer directly, so no database is needed.
void TestQuestionExport::aikenLeavesOtherTypesOut() {
    const QList<ExchangeQuestion> questions = sevenTypeSamples();
    const ExchangeWrite written = valueOf(writeQuestions(questions, ExportFormat::Aiken));
    QList<ExchangeQuestion> choices; // Aiken holds no difficulty, course or point
    for (ExchangeQuestion question : questions)
        if (question.type == kChoice) {
            question.difficulty = question.course = question.knowledgePoint = QString();
            choices << question;
        }
    QCOMPARE(written.written, choices.size());
    // Each question left out gets one note of its own, 多选题 included, and the notes keep the order
    // of the input. The first sample is a choice question, so the first note is about number 2.
    QCOMPARE(written.notes.size(), questions.size() - choices.size());
    QVERIFY2(written.notes[0].startsWith(QStringLiteral("第2题（中国的首都是____。）：")),
             qPrintable(written.notes[0]));
    compareQuestions(valueOf(readBack(written.data, ExportFormat::Aiken)).questions, choices);
}

// The generated main() needs only the class declaration, so test functions may still follow it.
QTEST_GUILESS_MAIN(TestQuestionExport)
// Formats without pictures write each as a note in its place and name it in the notes.
void TestQuestionExport::picturesLeftOutAsNotes_data() {
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("gift") << ExportFormat::Gift << "GIFT";
    QTest::newRow("aiken") << ExportFormat::Aiken << "Aiken";
}

void TestQuestionExport::picturesLeftOutAsNotes() {
    QFETCH(ExportFormat, format);
    QFETCH(QString, name);
    ExchangeQuestion q;
    q.type = kChoice;
    // The picture has a width after its name. The note must give the name alone, and the formula
    // in front must not be disturbed.
    q.stem = "看图 $x^2$：[图:电路,30mm]";
    // The first option is nothing but a picture. The note takes its place, so A is not left empty
    // and B remains the right answer.
    q.options = {"[图:甲]", "乙", "丙", "丁"};
    q.answer = "B";
    const ExchangeWrite written = valueOf(writeQuestions({q}, format));
    // The question is still written: a missing picture costs a note, not the question.
    QCOMPARE(written.written, 1);
    const QString data = QString::fromUtf8(written.data);
    QVERIFY2(data.contains("：（图片“电路”未导出）"), qPrintable(data));
    QVERIFY2(data.contains("（图片“甲”未导出）"), qPrintable(data));
    QVERIFY(!data.contains("[图"));
    // One note covers the whole question and names its pictures in the order stem, then options.
    // The stem quoted in it already has the replacement text.
    QCOMPARE(written.notes, QStringList{"第1题（看图 $x^2$：（图片“电路”未导出））：" + name +
                                        " 不能带图片，图片“电路”、“甲”未导出"});
}

#include "tst_questionexport.moc"
