/*
 * Tests the exam functions directly against an ExamBank, without command line or window. The calls
 * depend on each other: an exam has to exist before a roster can be imported into it, and a
 * student has to be on that roster before absence, version or results can be set. Each test
 * therefore builds its own bank and goes through those steps as far as it needs. Refusals are
 * checked by their ExamRefusal kind, by their message or by counting records afterwards.
 */
#include "core/engine.h"
#include "examfixture.h"
#include "exchange/sheetfile.h"

#include <QFile>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row.
class TestExamStore : public QObject {
    Q_OBJECT
private slots:
    void papersOfAnExam_data();
    void papersOfAnExam();
    void createRefusals_data();
    void createRefusals();
    void createdExamIsFoundAndListed();
    void rosterFromSheet_data();
    void rosterFromSheet();
    void rosterFileAndRefusals();
    void rosterImportedOnce();
    void absentAndVersion();
    void resultsStoredOnce();
};

void TestExamStore::papersOfAnExam_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QStringList>("papers");
    QTest::addColumn<QStringList>("versions");
    const QStringList both{"期中A卷", "期中B卷"};
    // Naming one version brings in its whole set, so B alone still gives both papers, with A
    // first.
    QTest::newRow("a version") << "期中B卷" << both << QStringList{"A", "B"};
    QTest::newRow("the set's name") << "期中" << both << QStringList{"A", "B"};
    // A paper outside a set has no versions, so the version list is empty while the paper list has
    // one entry.
    QTest::newRow("a single paper") << "单元测验" << QStringList{"单元测验"} << QStringList();
    // The names come back as the bank spells them, not as they were typed.
    QTest::newRow("letter case ignored") << "期中b卷" << both << QStringList{"A", "B"};
    // An unknown paper gives empty lists rather than an error; createExam is what turns this into
    // a NoPaper refusal.
    QTest::newRow("none") << "期末" << QStringList() << QStringList();
}

void TestExamStore::papersOfAnExam() {
    QFETCH(QString, paper);
    QFETCH(QStringList, papers);
    QFETCH(QStringList, versions);
    ExamBank bank;
    const ExamPapers found = examPapers(bank.db, paper);
    QCOMPARE(found.papers, papers);
    QCOMPARE(found.versions, versions);
}

void TestExamStore::createRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("digits");
    // Carried as an int and cast back to ExamRefusal in the test, so the enum itself does not have
    // to pass through the data table.
    QTest::addColumn<int>("refusal");
    QTest::newRow("name in use") << "期中考试"
                                 << "单元测验"
                                 << "" << 8 << int(ExamRefusal::NameInUse);
    QTest::newRow("no paper") << "期末"
                              << "期末卷"
                              << "" << 8 << int(ExamRefusal::NoPaper);
    // The name is two spaces, not an empty string: a name of blanks alone is refused too.
    QTest::newRow("empty name") << "  "
                                << "单元测验"
                                << "" << 8 << int(ExamRefusal::Invalid);
    // The shape year-month-day is right but there is no month 13, so checking the pattern alone
    // would let this through.
    QTest::newRow("bad date") << "期末"
                              << "单元测验"
                              << "2026-13-01" << 8 << int(ExamRefusal::Invalid);
    // Name, paper and date are all acceptable here, which leaves the digit count of 0 as the only
    // reason to refuse.
    QTest::newRow("digits") << "期末"
                            << "单元测验"
                            << "" << 0 << int(ExamRefusal::Invalid);
}

void TestExamStore::createRefusals() {
    QFETCH(QString, name);
    QFETCH(QString, paper);
    QFETCH(QString, date);
    QFETCH(int, digits);
    QFETCH(int, refusal);
    ExamBank bank;
    bank.exam();
    const Result<Exam> made = createExam(bank.db, {name, paper, date, {}, digits});
    QVERIFY(!made);
    QVERIFY2(made.failure().is(ExamRefusal(refusal)), qPrintable(made.message()));
    // The one record is the exam from bank.exam(); a refused creation must not add a second.
    QCOMPARE(bank.db.CountRecords("考试"), 1);
}

void TestExamStore::createdExamIsFoundAndListed() {
    ExamBank bank;
    const Exam exam = bank.exam();
    QVERIFY(exam.id > 0);
    QCOMPARE(exam.fullMarks, 27.0);
    QCOMPARE(exam.course, QString("数学"));
    QCOMPARE(exam.paperOf("B"), QString("期中B卷"));
    // A student without a version gets the first paper of the set.
    QCOMPARE(exam.paperOf(""), QString("期中A卷"));
    // Dated after 2026-06-18, so it has to come first in the list below. With an earlier date the
    // order check would expect the other exam.
    const Exam later = valueOf(createExam(bank.db, {"单元一", "单元测验", "2026-09-01"}));
    const std::optional<Exam> found = findExam(bank.db, "期中考试");
    QVERIFY(found);
    QCOMPARE(found->id, exam.id);
    QCOMPARE(found->date, QString("2026-06-18"));
    QCOMPARE(found->idDigits, 8);
    QVERIFY(!findExam(bank.db, "期末"));
    QCOMPARE(examById(bank.db, later.id)->paper, QString("单元测验"));
    const QVector<Exam> all = listExams(bank.db);
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.first().name, QString("单元一")); // newest first
}

void TestExamStore::rosterFromSheet_data() {
    QTest::addColumn<QVector<QStringList>>("rows");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("plain") << QVector<QStringList>{{"考号", "姓名", "班级"},
                                                   {"20260001", "张三", "高一(1)班"},
                                                   {"20260002", "李四", "高一(2)班"}}
                           << QStringList{"20260001", "20260002"} << QStringList{"张三", "李四"}
                           << QStringList{"高一(1)班", "高一(2)班"} << QStringList();
    // The heading is found in the third row by its synonyms, whatever the column order, and the
    // space inside 班 别 is ignored. Empty rows are skipped without a problem being noted.
    // Full-width digits become plain ones and outer blanks go, so both numbers come out as 0007
    // and 0008.
    QTest::newRow("synonyms, title above, columns moved")
        << QVector<QStringList>{{"高一期中考试名单"},        {}, {"班 别", "名字", "学号"},
                                {"1班", "王五", "０００７"}, {}, {"2班", "赵六", " 0008 "}}
        << QStringList{"0007", "0008"} << QStringList{"王五", "赵六"} << QStringList{"1班", "2班"}
        << QStringList();
    // Rows are numbered from the top with the heading as 1, so the missing number in the second
    // student row is reported as row 3. Of two equal numbers the first keeps its place: 11 stays 甲
    // and 丁 is dropped. A missing name is no problem, and without a class column each class is
    // empty.
    QTest::newRow("bad rows left out")
        << QVector<QStringList>{{"准考证号", "学生姓名"},
                                {"11", "甲"},
                                {"", "乙"},
                                {"1a", "丙"},
                                {"11", "丁"},
                                {"12", ""}}
        << QStringList{"11", "12"} << QStringList{"甲", ""} << QStringList{"", ""}
        << QStringList{"第3行:缺少考号", "第4行:考号“1a”不全是数字",
                       "第5行:考号 11 与前面的行重复"};
}

void TestExamStore::rosterFromSheet() {
    QFETCH(QVector<QStringList>, rows);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, names);
    QFETCH(QStringList, classes);
    QFETCH(QStringList, problems);
    const Result<RosterRead> read = readRoster({"名单", rows});
    QVERIFY2(read, qPrintable(read.message()));
    QStringList readNumbers, readNames, readClasses;
    for (const RosterEntry& s : read->students) {
        readNumbers << s.examNumber;
        readNames << s.name;
        readClasses << s.className;
    }
    QCOMPARE(readNumbers, numbers);
    QCOMPARE(readNames, names);
    QCOMPARE(readClasses, classes);
    QCOMPARE(read->problems, problems);
}

void TestExamStore::rosterFileAndRefusals() {
    TestEnvironment env;
    const QString csv = env.folder() + "名单.csv";
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The byte order mark must not stick to the first heading, or 考号 would not be recognised. The
    // quoted comma belongs to the name and must not start a new column.
    file.write("\xEF\xBB\xBF考号,姓名,班级\r\n001,张三,一班\r\n002,\"李,四\",二班\r\n");
    file.close();
    const Result<RosterRead> read = readRosterFile(csv);
    QVERIFY2(read, qPrintable(read.message()));
    QCOMPARE(read->students.size(), 2);
    QCOMPARE(read->students.at(1).name, QString("李,四"));

    const Result<RosterRead> noColumn = readRoster({"名单", {{"姓名", "班级"}, {"张三", "一班"}}});
    QVERIFY(!noColumn);
    QVERIFY(noColumn.message().contains("考号"));
    // The heading is fine but the only row lacks a number. A roster that leaves nobody to import
    // is a failure, not an empty success.
    const Result<RosterRead> nobody = readRoster({"名单", {{"考号", "姓名"}, {"", "张三"}}});
    QVERIFY(!nobody);
    QVERIFY(nobody.message().contains("没有可导入的学生"));
    QVERIFY(!readRosterFile(env.folder() + "没有.csv"));
}

void TestExamStore::rosterImportedOnce() {
    ExamBank bank;
    const Exam exam = bank.exam();
    const Exam other = valueOf(createExam(bank.db, {"单元一", "单元测验"}));
    // Listed with 002 first on purpose: the students are read back below in order of number, not
    // of import.
    const QVector<RosterEntry> roster{{"002", "李四", "二班"}, {"001", "张三", "一班"}};
    RosterImport done = valueOf(importRoster(bank.db, exam.id, roster));
    QCOMPARE(done.added, 2);
    // Again, with a new class for one and no names: nothing twice, names kept.
    done = valueOf(importRoster(bank.db, exam.id, {{"001", "", "三班"}, {"002", "", ""}}));
    QCOMPARE(done.added, 0);
    QCOMPARE(done.already, 2);
    // Only 001 counts, because its class went from 一班 to 三班; renamed covers a change of class as
    // well as of name. The blank fields given for 002 change nothing.
    QCOMPARE(done.renamed, 1);
    // The same student in another exam is one 学生.
    QCOMPARE(valueOf(importRoster(bank.db, other.id, {{"001", "张三", "三班"}})).added, 1);
    // There are three places on rosters, two in the first exam and one in the other, but only two
    // students.
    QCOMPARE(bank.db.CountRecords("学生"), 2);
    const QVector<ExamStudent> students = examStudents(bank.db, exam.id);
    QCOMPARE(students.size(), 2);
    QCOMPARE(students.at(0).examNumber, QString("001"));
    QCOMPARE(students.at(0).name, QString("张三"));
    QCOMPARE(students.at(0).className, QString("三班"));
    QCOMPARE(students.at(1).name, QString("李四"));
    QCOMPARE(examStudents(bank.db, other.id).size(), 1);
    QVERIFY(examStudent(bank.db, exam.id, "002"));
    // Membership belongs to the exam: 002 exists in the bank but was never imported into the other
    // exam.
    QVERIFY(!examStudent(bank.db, other.id, "002"));
    const Result<RosterImport> gone = importRoster(bank.db, 9999, roster);
    QVERIFY(!gone);
    QVERIFY(gone.failure().is(ExamRefusal::NotFound));
}

void TestExamStore::absentAndVersion() {
    ExamBank bank;
    const Exam exam = bank.exam();
    valueOf(importRoster(bank.db, exam.id, {{"001", "张三", "一班"}}));
    // The optional is dereferenced directly, which relies on the import just above having added
    // 001.
    const qint64 id = examStudent(bank.db, exam.id, "001")->id;
    QVERIFY(setAbsent(bank.db, exam.id, id, true));
    QVERIFY(examStudent(bank.db, exam.id, "001")->absent);
    QVERIFY(setAbsent(bank.db, exam.id, id, false));
    QVERIFY(!examStudent(bank.db, exam.id, "001")->absent);
    QVERIFY(setVersion(bank.db, exam.id, id, "B"));
    QCOMPARE(examStudent(bank.db, exam.id, "001")->version, QString("B"));
    // The exam has versions A and B only. The refused C must leave the B set before in place, as
    // the next check shows.
    const Status noSuch = setVersion(bank.db, exam.id, id, "C");
    QVERIFY(noSuch.failure().is(ExamRefusal::Invalid));
    QCOMPARE(examStudent(bank.db, exam.id, "001")->version, QString("B"));
    QVERIFY(setAbsent(bank.db, exam.id, id + 100, true).failure().is(ExamRefusal::NotFound));
}

void TestExamStore::resultsStoredOnce() {
    ExamBank bank;
    const Exam exam = bank.exam();
    valueOf(importRoster(bank.db, exam.id, {{"001", "张三", "一班"}}));
    const qint64 id = examStudent(bank.db, exam.id, "001")->id;
    // A fixed time, so the stored time of change can be compared exactly further down.
    const QDateTime first = QDateTime(QDate(2026, 6, 18), QTime(10, 0));
    // Each entry holds question number, response, score and source. Question 6 has a score but no
    // response.
    const QVector<QuestionResult> read{
        {1, "A", 3.0, kFromSheet}, {3, "AC", 4.0, kFromSheet}, {6, "", 7.5, kFromSheet}};
    // writeResults returns how many results it really stored or changed, so the calls below can
    // tell a rewrite from a repeat.
    QCOMPARE(valueOf(writeResults(bank.db, exam.id, id, read, "读卡", first)), 3);
    // The same reading again changes nothing, not even who or when.
    QCOMPARE(valueOf(writeResults(bank.db, exam.id, id, read, "别人", first.addDays(1))), 0);
    QCOMPARE(bank.db.CountRecords("作答"), 3);
    // A correction by hand replaces it; a later reading from a sheet does not.
    QCOMPARE(valueOf(writeResults(bank.db, exam.id, id, {{1, "B", 0.0, kByHand}}, "老师",
                                  first.addSecs(60))),
             1);
    // Question 1 now differs from the reading but was set by hand, and questions 3 and 6 are equal
    // to it, so the count is 0.
    QCOMPARE(valueOf(writeResults(bank.db, exam.id, id, read, "读卡", first.addSecs(120))), 0);
    const QVector<QuestionResult> stored = resultsOf(bank.db, exam.id, id);
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.at(0).response, QString("B"));
    QCOMPARE(stored.at(0).score.toDouble(), 0.0);
    QCOMPARE(stored.at(0).source, kByHand);
    QCOMPARE(stored.at(0).changedBy, QString("老师"));
    // 10:00:00 plus the 60 seconds of the correction; the reading offered at 120 seconds left no
    // trace.
    QCOMPARE(stored.at(0).changedAt, QString("2026-06-18 10:01:00"));
    QCOMPARE(stored.at(2).number, 6);
    QCOMPARE(stored.at(2).score.toDouble(), 7.5); // half points kept on both engines
    QCOMPARE(stored.at(2).response, QString());
    QCOMPARE(stored.at(2).changedBy, QString("读卡"));
    // An unscored result is null, not 0.
    valueOf(writeResults(bank.db, exam.id, id, {{5, "", {}, kImported}}, "导入"));
    // Results come back in order of question number, now 1, 3, 5 and 6, so question 5 is at index
    // 2.
    QVERIFY(resultsOf(bank.db, exam.id, id).at(2).score.isNull());
    // Refusals write nothing.
    QVERIFY(!writeResults(bank.db, exam.id, id, {{0, "", 1.0, kByHand}}, "老师"));
    // Question number and source are acceptable here, which leaves the negative score as the
    // reason for refusal.
    QVERIFY(!writeResults(bank.db, exam.id, id, {{2, "", -1.0, kByHand}}, "老师"));
    // The source has to be a known one; free text is refused even with a valid score.
    QVERIFY(!writeResults(bank.db, exam.id, id, {{2, "", 1.0, "猜的"}}, "老师"));
    QVERIFY(writeResults(bank.db, exam.id, id + 100, {{2, "", 1.0, kByHand}}, "老师")
                .failure()
                .is(ExamRefusal::NotFound));
    // Three results from the first reading plus question 5. The correction replaced a record
    // instead of adding one.
    QCOMPARE(bank.db.CountRecords("作答"), 4);
}

QTEST_MAIN(TestExamStore)
#include "tst_examstore.moc"
