/*
 * Runs sheets through the whole route from image to stored result. The tests draw pages from the
 * layout of the bank's own paper, darken chosen bubbles, save them as PNG files and read them with
 * readSheetsIntoExam or the read-sheets command. They then compare the returned rows with the
 * stored pages, results and marks to be checked. Expected scores are worked out from the same
 * answer key the sheets are made with, so they follow the fixture's paper when it changes.
 */
#include "../cli/clitest.h"
#include "examfixture.h"
#include "sheetfixture.h"

#include "core/currentdb.h"
#include "exam/answerkey.h"
#include "exam/examstore.h"
#include "exam/sheetintake.h"
#include "sheet/sheetlayout.h"
#include "sheet/sheetpaper.h"
#include "support/omrsheets.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

int rows(clsCurrentDb& db, const char* table) {
    return db.CountRecords(QString::fromUtf8(table));
}

// A bank whose exam has 张三 on its roster, and his sheet of version A, nothing marked.
struct OneSheet {
    // The order of the members counts: the exam is made in the bank, and the path lies in the
    // directory. QTemporaryDir deletes its files when destroyed, so the sheet can be read only
    // while this object lives.
    ExamBank bank;
    const Exam exam = bank.exam();
    QTemporaryDir dir;
    const QString sheet = dir.filePath("a.png");

    OneSheet() {
        // The roster row lets the reader match the number on the sheet to a student; a number
        // without one is kept as a mark to be checked.
        valueOf(importRoster(bank.db, exam.id, {{"20260001", "张三", "一班"}}));
        const Sheets sheets = sheetsOf(bank, exam);
        sheets
            .image({static_cast<int>(exam.id), "A", {"20260001", "张三", "一班"}},
                   noMarks(sheets.page()))
            .save(sheet);
    }
};

} // namespace

class TestSheetIntake : public QObject {
    Q_OBJECT
private slots:
    void sheetsAreScoredStoredOnceAndChecked();
    void aMissingPageIsKeptUntilItIsRead();
    void aCancelledReadingKeepsNoUnreadPage();
    void theCommandListsPagesAndWritesItsCsv();
    void theCommandRefuses_data();
    void theCommandRefuses();
};

void TestSheetIntake::sheetsAreScoredStoredOnceAndChecked() {
    ExamBank bank;
    const Exam exam = bank.exam();
    QVERIFY(importRoster(bank.db, exam.id,
                         {{"20260001", "张三", "一班"}, {"20260002", "李四", "一班"}}));
    const Sheets sheets = sheetsOf(bank, exam);
    // The rest of the test draws one image per student, which holds only while the paper fits on
    // one page.
    QCOMPARE(sheets.layout.geometry.pages.size(), 1);

    // Every objective question answered as version A's key says (判断 as T/F), the two
    // subjective ones scored 4 and 7.5 by the teacher.
    QMap<int, QString> right;
    QVector<int> subjective;
    for (const KeyItem& item : sheets.key.items()) {
        if (item.kind == AnswerKind::Subjective)
            subjective << item.number;
        else
            right.insert(item.number, item.kind == AnswerKind::TrueFalse
                                          ? (item.keys.value("A") == "对" ? "T" : "F")
                                          : item.keys.value("A"));
    }
    QCOMPARE(subjective.size(), 2);
    // A score can be made up of several bubbles: 7 and 0.5 together give 7.5.
    const SheetMarks first =
        sheets.marked(right, {{subjective[0], {"4"}}, {subjective[1], {"7", "0.5"}}});
    // The second student sat B: its 多选 marked with one letter of its key, nothing else.
    const KeyItem* multi = nullptr;
    for (const KeyItem& item : sheets.key.items())
        if (item.kind == AnswerKind::MultiChoice)
            multi = &item;
    QVERIFY(multi);
    // Scoring strictly between nothing and full marks, as checked below, needs a version B key of
    // at least two letters.
    const QString half = multi->keys.value("B").left(1);
    const SheetMarks second = sheets.marked({{multi->number, half}}, {});

    QTemporaryDir dir;
    const auto save = [&](const QString& name, const QImage& image) {
        const QString path = dir.filePath(name);
        image.save(path);
        return path;
    };
    // Plain white has no corner marks to locate the page by, so this file must be refused.
    QImage blank(800, 1100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    SheetMarks stranger = sheets.marked({}, {});
    // A blank sheet whose 考号 bubbles say a number not on the roster.
    for (int i = 0; i < sheets.page().idCells.size(); ++i)
        if (sheets.page().idCells[i].value == "9")
            stranger.ids[i] = Mark::Dark;
    // With the version marked as well, the sheet leaves nothing but its number in doubt.
    for (int i = 0; i < sheets.page().versionCells.size(); ++i)
        if (sheets.page().versionCells[i].value == "A")
            stranger.versions[i] = Mark::Dark;
    const QStringList files{
        save("a.png",
             sheets.image({static_cast<int>(exam.id), "A", {"20260001", "张三", "一班"}}, first)),
        save("b.png",
             sheets.image({static_cast<int>(exam.id), "B", {"20260002", "李四", "一班"}}, second)),
        save("blank.png", blank),
        save("stranger.png", sheets.image({static_cast<int>(exam.id), {}, {}}, stranger))};

    SheetIntakeRequest request{files, 2, "王老师", nullptr, {}};
    const SheetIntake intake = valueOf(readSheetsIntoExam(bank.db, exam, request));
    // Rows keep the order of the files, so rows[2] is the blank page. The stranger's sheet counts
    // as read although no student was found for it.
    QCOMPARE(intake.rows.size(), 4);
    QCOMPARE(intake.read, 3);
    QCOMPARE(intake.refused, 1);
    QVERIFY(intake.rows[2].reason.contains(QStringLiteral("定位")));

    const ExamStudent zhang = *examStudent(bank.db, exam.id, "20260001");
    const ExamStudent li = *examStudent(bank.db, exam.id, "20260002");
    QCOMPARE(zhang.version, QStringLiteral("A"));
    QCOMPARE(li.version, QStringLiteral("B"));
    double total = 0;
    for (const QuestionResult& r : resultsOf(bank.db, exam.id, zhang.id)) {
        QCOMPARE(r.source, kFromSheet);
        QCOMPARE(r.changedBy, QStringLiteral("王老师"));
        total += r.score.toDouble();
    }
    // Full marks, with the full scores of the two subjective questions replaced by the 4 + 7.5 =
    // 11.5 the teacher gave.
    QCOMPARE(total, sheets.key.fullMarks() - sheets.key.item(subjective[0])->fullScore -
                        sheets.key.item(subjective[1])->fullScore + 4 + 7.5);
    QCOMPARE(intake.rows[0].score, total);
    // Version B's 多选 with one of its letters: the paper's rule for a part of the key.
    const QVector<QuestionResult> ofLi = resultsOf(bank.db, exam.id, li.id);
    // Searched by question number, so the test does not depend on the order of the results.
    const auto liMulti = std::find_if(ofLi.begin(), ofLi.end(), [&](const QuestionResult& r) {
        return r.number == multi->number;
    });
    QVERIFY(liMulti != ofLi.end());
    QCOMPARE(liMulti->response, half);
    QCOMPARE(liMulti->score.toDouble(), *sheets.key.score(*multi, "B", half));
    QVERIFY(liMulti->score.toDouble() > 0);
    QVERIFY(liMulti->score.toDouble() < multi->fullScore);

    // The stranger's 考号 is kept to be checked, where its bubbles are.
    const Recordset marks = bank.db.OpenRecordset(
        "SELECT \"项目\", \"建议\", \"区域\" FROM \"阅卷标记\" WHERE \"考试\" = ?", {exam.id});
    // One mark for the whole exam also shows that the questions 李四 left empty are not sent to be
    // checked.
    QCOMPARE(marks.RecordCount(), 1);
    QCOMPARE(marks.value(0, 0).toString(), QStringLiteral("考号"));
    QCOMPARE(marks.value(0, 1).toString(), QString(exam.idDigits, QLatin1Char('9')));
    const QStringList area = marks.value(0, 2).toString().split(',');
    QCOMPARE(area.size(), 4);
    QVERIFY(area[2].toDouble() > 10 && area[3].toDouble() > 10);

    const QString csv = QString::fromUtf8(sheetIntakeCsv(intake));
    const QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
    // One header line and one line per file, the refused page included.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[0].startsWith("file,page,考号,姓名,卷型,q1,"));
    QVERIFY(lines[0].endsWith(QStringLiteral(",q%1,score,flags").arg(intake.questions)));
    QVERIFY(lines[1].contains(",20260001,张三,A,"));
    QVERIFY(lines[4].endsWith(",考号"));

    // The same scans again: nothing stored twice.
    const int pages = rows(bank.db, "答题卡页"), results = rows(bank.db, "作答"),
              checks = rows(bank.db, "阅卷标记");
    // The refused page is stored too, which makes four, yet the second reading counts just the
    // three read ones as read before.
    QCOMPARE(pages, 4);
    const SheetIntake again = valueOf(readSheetsIntoExam(bank.db, exam, request));
    QCOMPARE(again.before, 3);
    QCOMPARE(rows(bank.db, "答题卡页"), pages);
    QCOMPARE(rows(bank.db, "作答"), results);
    QCOMPARE(rows(bank.db, "阅卷标记"), checks);

    // Another scan of 张三's sheet: two sheets of one 考号, to be checked.
    SheetMarks otherScan = first;
    // Two extra dark bubbles make this a different image of the same student's sheet, not a copy
    // of a.png. The number then appears on two sheets, and 重号 is the one flag expected.
    otherScan.bubbles[sheets.bubble(1, "A")] = Mark::Dark;
    otherScan.bubbles[sheets.bubble(1, "B")] = Mark::Dark;
    const QString rescan =
        save("a2.png", sheets.image({static_cast<int>(exam.id), "A", {"20260001", "张三", "一班"}},
                                    otherScan));
    SheetIntakeRequest once{{rescan}, 1, "王老师", nullptr, {}};
    const SheetIntake twice = valueOf(readSheetsIntoExam(bank.db, exam, once));
    QCOMPARE(twice.rows.value(0).flags, QStringList{"重号"});
    QCOMPARE(bank.db.LookupField("建议", "阅卷标记", "\"项目\" = ?", {"重号"}),
             QStringLiteral("20260001"));
}

void TestSheetIntake::aMissingPageIsKeptUntilItIsRead() {
    ExamBank bank;
    // Enough teacher-scored questions for a sheet of two pages.
    bank.db.inWriteTransaction([&] {
        for (int i = 0; i < 8; ++i)
            addPaperRow(
                bank.db, "长卷", kCalculation,
                addQuestion(bank.db, kCalculation, {{"题目", QStringLiteral("计算%1").arg(i)}}), 20,
                "数学");
    });
    const Exam exam = bank.exam("长卷考试", "长卷");
    QVERIFY(importRoster(bank.db, exam.id, {{"20260001", "张三", "一班"}}));
    const Sheets sheets = sheetsOf(bank, exam);
    // With a single page nothing could be missing. The exact count is left open and taken from the
    // layout below.
    QVERIFY(sheets.layout.geometry.pages.size() >= 2);
    QTemporaryDir dir;
    // Draws one page by its zero-based index at 200 dots per inch. The geometry is in millimetres,
    // so the scale is 200 / 25.4, about 7.87 pixels each; a page 210 mm wide becomes 1653 pixels.
    const auto page = [&](int index) {
        const SheetPageGeometry& g = sheets.layout.geometry.pages[index];
        const double s = 200 / 25.4;
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(index + 1));
        paintLaidOutSheet(sheets.layout, index,
                          {static_cast<int>(exam.id), {}, {"20260001", "张三", "一班"}}, noMarks(g),
                          QSize(static_cast<int>(g.width * s), static_cast<int>(g.height * s)),
                          QTransform::fromScale(s, s))
            .save(path);
        return path;
    };
    // Gives the page numbers still missing, or an empty string once no 缺页 mark is open.
    const auto open = [&] {
        return bank.db.LookupField("建议", "阅卷标记", "\"项目\" = ? AND \"结果\" IS NULL",
                                   {"缺页"});
    };
    QVERIFY(readSheetsIntoExam(bank.db, exam, {{page(0)}, 1, "王老师", nullptr, {}}));
    const int pages = static_cast<int>(sheets.layout.geometry.pages.size());
    // Page numbers start at 1 here, unlike the index page() takes. A sheet of three pages with the
    // first one read expects "2,3".
    QStringList missing;
    for (int p = 2; p <= pages; ++p)
        missing << QString::number(p);
    QCOMPARE(open(), missing.join(','));
    QStringList rest;
    for (int p = 1; p < pages; ++p)
        rest << page(p);
    QVERIFY(readSheetsIntoExam(bank.db, exam, {rest, 1, "王老师", nullptr, {}}));
    QCOMPARE(open(), QString());
    // The mark is not deleted when the last page arrives; it is closed with a result of its own.
    QCOMPARE(bank.db.LookupField("结果", "阅卷标记", "\"项目\" = ?", {"缺页"}),
             QStringLiteral("已补齐"));
}

void TestSheetIntake::aCancelledReadingKeepsNoUnreadPage() {
    OneSheet f;
    ExamBank& bank = f.bank;
    const Exam& exam = f.exam;
    SheetIntakeRequest request{{f.sheet}, 1, "王老师", nullptr, {}};
    // Starts at a value no progress report would give, so the final check also proves that the
    // callback ran.
    QPair<int, int> told{-1, -1};
    request.progress = [&](int done, int total) { told = {done, total}; };
    // The window's Cancel pressed before a page was read: the page is neither a row nor
    // stored as refused, so that reading it later reads it.
    request.reading = [](const QString&, const SlowWork& work) {
        CancelToken token;
        token.cancel();
        work(token);
    };
    const SheetIntake cancelled = valueOf(readSheetsIntoExam(bank.db, exam, request));
    QVERIFY(cancelled.cancelled);
    QCOMPARE(cancelled.unread, 1);
    QVERIFY(cancelled.rows.isEmpty());
    QCOMPARE(rows(bank.db, "答题卡页"), 0);
    request.reading = [](const QString&, const SlowWork& work) { work(CancelToken()); };
    // The same request with a token that is not cancelled. The page counts as read now, not as
    // read before, so the cancelled attempt left nothing behind.
    const SheetIntake done = valueOf(readSheetsIntoExam(bank.db, exam, request));
    QVERIFY(!done.cancelled);
    QCOMPARE(done.read, 1);
    QCOMPARE(told, qMakePair(1, 1));
    QCOMPARE(rows(bank.db, "答题卡页"), 1);
}

void TestSheetIntake::theCommandListsPagesAndWritesItsCsv() {
    OneSheet f;
    const ExamBank& bank = f.bank;
    const Exam& exam = f.exam;
    const QTemporaryDir& dir = f.dir;
    const QString& sheet = f.sheet;
    const QString other = dir.filePath("blank.png");
    QImage blank(600, 800, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QVERIFY(blank.save(other));
    const QString csv = dir.filePath("读取结果.csv");
    const CliRun run = runCli({"read-sheets", "--db", bank.location, "--exam", exam.name, "--csv",
                               csv, "--jobs", "2", sheet, other});
    // A refused page is reported but does not fail the command as long as the run itself succeeds.
    QCOMPARE(run.exitCode, 0);
    // The message names the file without its directory, while the CSV rows checked below start
    // with the full path.
    QCOMPARE(run.out, QStringLiteral("拒收 blank.png 第 1 页: 找不到四角定位标记\n"
                                     "已读 1 页,拒收 1 页,此前已读 0 页;待复核 0 项\n"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[1].startsWith(sheet + ",1,20260001,张三,A,"));
    // For a refused page the last column, where flags otherwise stand, holds the reason.
    QVERIFY(lines[2].endsWith(",找不到四角定位标记"));
}

// Arguments that are missing or out of range end with 2; a well-formed call naming an exam the
// bank does not have ends with 1.
void TestSheetIntake::theCommandRefuses_data() {
    QTest::addColumn<QStringList>("args"); // after --db LOCATION
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no files") << QStringList{"--exam", "期中考试"} << 2;
    QTest::newRow("no exam named") << QStringList{"x.png"} << 2;
    QTest::newRow("jobs zero") << QStringList{"--exam", "期中考试", "--jobs", "0", "x.png"} << 2;
    QTest::newRow("unknown exam") << QStringList{"--exam", "期末", "x.png"} << 1;
}

void TestSheetIntake::theCommandRefuses() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    ExamBank bank;
    // The bank needs an exam, so that the rows fail for their arguments and not for an empty bank.
    bank.exam();
    const CliRun run = runCli(QStringList{"read-sheets", "--db", bank.location} + args);
    QCOMPARE(run.exitCode, exitCode);
    // The reason goes to standard error, and standard output stays empty for scripts that read it.
    QVERIFY(!run.err.isEmpty());
    QVERIFY(run.out.isEmpty());
}

QTEST_MAIN(TestSheetIntake)
#include "tst_sheetintake.moc"
