/*
 * Checks how marks left open for a person are listed, typed into and settled. The tests put pages
 * and marks straight into a fresh bank, so no sheet image has to be recognised. openMarks gives
 * the marks without a result, typedValue builds up the entry key by key, and settleMark writes the
 * outcome to the student's results and closes the mark. Order matters in that chain: a mark
 * without a student needs its exam number settled before its answers can be scored.
 */
#include "exam/answerkey.h"
#include "exam/markreview.h"
#include "examfixture.h"

#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

class TestMarkReview : public QObject {
    Q_OBJECT
private slots:
    void openMarksListed();
    void keysTyped_data();
    void keysTyped();
    void answersSettled_data();
    void answersSettled();
    void examNumberVersionAndAbsence();
    void settledOnce();
};

namespace {

// An exam on 期中 with three students; student 2 sat version B.
struct ReviewBank : ExamBank {
    // Members are initialised in the order declared, and both the roster and the key take the
    // sitting, so it has to stay first.
    Exam sitting = exam();
    QVector<qint64> students = roster(sitting, 3);
    AnswerKey key = valueOf(AnswerKey::read(db, sitting));

    ReviewBank() { QVERIFY(setVersion(db, sitting.id, students.at(1), "B")); }

    // Looks among the open marks alone. For a settled or unknown id it returns a default OpenMark,
    // so a test that needs the mark after settling must keep its own copy.
    OpenMark only(qint64 id) const {
        for (const OpenMark& m : openMarks(db, sitting.id))
            if (m.id == id)
                return m;
        return {};
    }
};

} // namespace

void TestMarkReview::openMarksListed() {
    ReviewBank bank;
    const qint64 page = bank.addPage(bank.sitting, bank.students.at(1));
    // Student 0 stands for a page whose owner is not known yet.
    const qint64 unknown = bank.addPage(bank.sitting, 0);
    // Question 3 goes in before question 1, so the order checked below cannot come from the order
    // of insertion.
    bank.addMark(bank.sitting, bank.students.at(1), page, 3, kMarkAnswer, "A?");
    bank.addMark(bank.sitting, bank.students.at(1), page, 1, kMarkAnswer, "");
    bank.addMark(bank.sitting, 0, unknown, 0, kMarkExamNumber, "00?", "20,30,40,60");
    const qint64 settled =
        bank.addMark(bank.sitting, bank.students.at(0), page, 2, kMarkAnswer, "");
    // A result in 结果 closes a mark, so of the four added here three are listed.
    bank.db.ExeSql("UPDATE \"阅卷标记\" SET \"结果\" = 'C' WHERE \"ID\" = ?", {settled});
    const QVector<OpenMark> marks = openMarks(bank.db, bank.sitting.id);
    QCOMPARE(marks.size(), 3);
    QCOMPARE(marks.at(0).item, kMarkExamNumber); // the unknown student first
    QCOMPARE(marks.at(0).examNumber, QString());
    // The stored text is x, y, width and height, the same order QRectF takes.
    QCOMPARE(marks.at(0).area, QRectF(20, 30, 40, 60));
    QCOMPARE(marks.at(1).question, 1);
    QCOMPARE(marks.at(2).question, 3);
    QCOMPARE(marks.at(2).examNumber, QString("002"));
    QCOMPARE(marks.at(2).name, QString("学生2"));
    QCOMPARE(marks.at(2).proposal, QString("A?"));
    const std::optional<SheetImage> image = sheetImage(bank.db, page);
    QVERIFY(image);
    QCOMPARE(image->width, 840);
    // 840 pixels at 4 per millimetre make 210 mm, the width of an A4 page.
    QCOMPARE(pixelsPerMm(*image), 4.0);
    QVERIFY(!QImage::fromData(image->jpeg).isNull());
    QVERIFY(!sheetImage(bank.db, page + 100));
    // One part that is not a number voids the whole area; it is not read as 0.
    QCOMPARE(markArea("1,2,x,4"), QRectF());
}

void TestMarkReview::keysTyped_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed"); // "-" after a key that means nothing
    // The value goes from C to AC: letters are upper-cased and kept in option order, not typing
    // order.
    QTest::newRow("choice letters in order") << kMarkAnswer << 1 << "ca"
                                             << "AC";
    // The steps are A, AC, C, as a letter already in the value is taken out again.
    QTest::newRow("choice letter again removes it") << kMarkAnswer << 3 << "ACA"
                                                    << "C";
    QTest::newRow("letter past options") << kMarkAnswer << 1 << "E"
                                         << "-";
    QTest::newRow("backspace") << kMarkAnswer << 3 << "AB\b"
                               << "A";
    QTest::newRow("true-false") << kMarkAnswer << 4 << "t"
                                << "对";
    // The second key replaces the first, since a true-false answer holds one value. Version
    // letters below behave alike: a then b leaves B.
    QTest::newRow("true-false then F") << kMarkAnswer << 4 << "TF"
                                       << "错";
    QTest::newRow("true-false digit") << kMarkAnswer << 4 << "1"
                                      << "-";
    QTest::newRow("score") << kMarkAnswer << 6 << "7.5"
                           << "7.5";
    // The first three keys give 7.5; the fourth is refused because a score has one decimal point.
    QTest::newRow("score, a second point") << kMarkAnswer << 6 << "7.5."
                                           << "-";
    QTest::newRow("score, a letter") << kMarkAnswer << 6 << "A"
                                     << "-";
    // The leading zeros must survive, so the number is handled as text.
    QTest::newRow("exam number") << kMarkExamNumber << 0 << "0012"
                                 << "0012";
    QTest::newRow("exam number letter") << kMarkExamNumber << 0 << "A"
                                        << "-";
    QTest::newRow("version") << kMarkVersion << 0 << "ab"
                             << "B";
    QTest::newRow("absent") << kMarkAbsent << 0 << "1"
                            << "1";
    QTest::newRow("absent other digit") << kMarkAbsent << 0 << "2"
                                        << "-";
    QTest::newRow("missing page") << kMarkMissingPage << 0 << "A"
                                  << "-";
}

void TestMarkReview::keysTyped() {
    QFETCH(QString, item);
    QFETCH(int, question);
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    ReviewBank bank;
    // typedValue gets a mark that is in no table; these rows depend on its item and question
    // alone.
    OpenMark mark;
    mark.item = item;
    mark.question = question;
    QString value;
    for (const QChar key : keys) {
        // Each call returns the whole new value, not the added character, and the next key works
        // on that. An empty optional means the key is refused, which ends the row.
        const std::optional<QString> next = typedValue(bank.key, mark, value, key);
        if (!next) {
            value = "-";
            break;
        }
        value = *next;
    }
    QCOMPARE(value, typed);
}

// An empty value accepts the proposal as it stands. Question 1 has a different right letter per
// version: A earns 3 in version A, B earns 3 in version B.
void TestMarkReview::answersSettled_data() {
    QTest::addColumn<int>("student"); // index into the roster; 1 sat version B
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("proposal");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("response"); // "!" for a refusal
    QTest::addColumn<double>("score");
    QTest::newRow("choice typed") << 0 << 1 << "A?"
                                  << "a"
                                  << "A" << 3.0;
    QTest::newRow("choice in B") << 1 << 1 << "A?"
                                 << "B"
                                 << "B" << 3.0;
    // Accepting A in version B is valid but wrong, so it is stored with 0 rather than refused.
    QTest::newRow("proposal taken") << 1 << 1 << "A"
                                    << ""
                                    << "A" << 0.0;
    QTest::newRow("multi part in B") << 1 << 3 << "?"
                                     << "D"
                                     << "D" << 2.0;
    // An empty proposal is a definite blank answer and can be accepted, while the question mark in
    // the next row's A? makes it uncertain and demands a typed value.
    QTest::newRow("blank proposal") << 0 << 3 << ""
                                    << ""
                                    << "" << 0.0;
    QTest::newRow("uncertain proposal") << 0 << 3 << "A?"
                                        << ""
                                        << "!" << 0.0;
    QTest::newRow("true-false") << 0 << 4 << "?"
                                << "对"
                                << "对" << 2.0;
    // For a question scored by hand the typed value becomes the score and the response stays
    // empty.
    QTest::newRow("score") << 0 << 6 << "?"
                           << "7.5"
                           << "" << 7.5;
    QTest::newRow("score above full") << 0 << 6 << "?"
                                      << "11"
                                      << "!" << 0.0;
    QTest::newRow("no such question") << 0 << 9 << "?"
                                      << "A"
                                      << "!" << 0.0;
}

void TestMarkReview::answersSettled() {
    QFETCH(int, student);
    QFETCH(int, question);
    QFETCH(QString, proposal);
    QFETCH(QString, value);
    QFETCH(QString, response);
    QFETCH(double, score);
    ReviewBank bank;
    const qint64 id = bank.students.at(student);
    const qint64 page = bank.addPage(bank.sitting, id);
    const qint64 markId = bank.addMark(bank.sitting, id, page, question, kMarkAnswer, proposal);
    // A fixed time is passed in so that the stored 处理时间 can be compared exactly.
    const QDateTime when(QDate(2026, 6, 20), QTime(9, 30));
    const Status settled =
        settleMark(bank.db, bank.sitting, bank.key, bank.only(markId), value, "老师", when);
    const QVector<QuestionResult> results = resultsOf(bank.db, bank.sitting.id, id);
    // A refusal must leave no trace: no result is written and the mark stays open. Empty text
    // could not signal it, because blank answers and typed scores expect an empty response.
    if (response == "!") {
        QVERIFY(!settled);
        QVERIFY(results.isEmpty());
        QCOMPARE(openMarks(bank.db, bank.sitting.id).size(), 1);
        return;
    }
    QVERIFY2(settled, qPrintable(settled.message()));
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).number, question);
    QCOMPARE(results.at(0).response, response);
    QCOMPARE(results.at(0).score.toDouble(), score);
    QCOMPARE(results.at(0).source, kByHand);
    QCOMPARE(results.at(0).changedBy, QString("老师"));
    const Recordset mark = bank.db.OpenRecordset(
        "SELECT \"结果\", \"处理人\", \"处理时间\" FROM \"阅卷标记\" WHERE \"ID\" = ?", {markId});
    // The mark keeps what was decided. For the score row the response is empty and the score 7.5,
    // so 7.5 is expected; for the blank row the score is 0, so the empty response is.
    QCOMPARE(mark.value(0, 0).toString(), response.isEmpty() && score > 0 ? value : response);
    QCOMPARE(mark.value(0, 1).toString(), QString("老师"));
    QCOMPARE(mark.value(0, 2).toString(), QString("2026-06-20 09:30:00"));
    QVERIFY(openMarks(bank.db, bank.sitting.id).isEmpty());
}

void TestMarkReview::examNumberVersionAndAbsence() {
    ReviewBank bank;
    const qint64 third = bank.students.at(2);
    const qint64 page = bank.addPage(bank.sitting, 0);
    const qint64 number = bank.addMark(bank.sitting, 0, page, 0, kMarkExamNumber, "00?");
    const qint64 answer = bank.addMark(bank.sitting, 0, page, 1, kMarkAnswer, "B");
    // An answer waits for its student.
    QVERIFY(!settleMark(bank.db, bank.sitting, bank.key, bank.only(answer), "", "老师"));
    // The roster of three ends at 003, so 009 belongs to nobody.
    QVERIFY(!settleMark(bank.db, bank.sitting, bank.key, bank.only(number), "009", "老师"));
    QVERIFY(settleMark(bank.db, bank.sitting, bank.key, bank.only(number), "003", "老师"));
    // Settling the number gives the page its student, and the answer mark from the same page
    // follows, which is what lets the answer be settled next.
    QCOMPARE(bank.db.LookupFirstValue("SELECT \"学生\" FROM \"答题卡页\" WHERE \"ID\" = ?", {page})
                 .toLongLong(),
             third);
    QCOMPARE(bank.only(answer).examNumber, QString("003"));
    QVERIFY(settleMark(bank.db, bank.sitting, bank.key, bank.only(answer), "", "老师"));
    QCOMPARE(resultsOf(bank.db, bank.sitting.id, third).at(0).score.toDouble(), 0.0); // A's key
    // Its version read as B: the objective results are scored again in B.
    const qint64 version = bank.addMark(bank.sitting, third, page, 0, kMarkVersion, "?");
    QVERIFY(!settleMark(bank.db, bank.sitting, bank.key, bank.only(version), "C", "老师"));
    QVERIFY(settleMark(bank.db, bank.sitting, bank.key, bank.only(version), "B", "老师"));
    QCOMPARE(examStudent(bank.db, bank.sitting.id, "003")->version, QString("B"));
    // The response is still B. Only the version changed, taking question 1 from 0 to 3.
    QCOMPARE(resultsOf(bank.db, bank.sitting.id, third).at(0).score.toDouble(), 3.0);
    const qint64 absent = bank.addMark(bank.sitting, third, page, 0, kMarkAbsent, "1");
    QVERIFY(settleMark(bank.db, bank.sitting, bank.key, bank.only(absent), "", "老师"));
    QVERIFY(examStudent(bank.db, bank.sitting.id, "003")->absent);
}

void TestMarkReview::settledOnce() {
    ReviewBank bank;
    const qint64 id = bank.students.at(0);
    const qint64 page = bank.addPage(bank.sitting, id);
    const qint64 markId = bank.addMark(bank.sitting, id, page, 1, kMarkAnswer, "?");
    // Kept as a copy, since only() no longer finds the mark once it is settled.
    const OpenMark mark = bank.only(markId);
    QVERIFY(settleMark(bank.db, bank.sitting, bank.key, mark, "A", "甲"));
    // Another copy of the window still shows it: refused, naming who settled it.
    const Status again = settleMark(bank.db, bank.sitting, bank.key, mark, "B", "乙");
    QVERIFY(!again);
    QVERIFY(again.message().contains("甲"));
    QCOMPARE(resultsOf(bank.db, bank.sitting.id, id).at(0).response, QString("A"));
}

QTEST_MAIN(TestMarkReview)
#include "tst_markreview.moc"
