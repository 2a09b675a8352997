#include "bankfixture.h"
#include "compose/papercontent.h"
#include "compose/paperinfo.h"
#include "core/questiontypes.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QProcess>
#include <QSet>
#include <QtTest>
#include <memory>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kPaper = QStringLiteral("期中");

// A bank with groups of 选择题 told apart by course and difficulty; "gone" names a
// question that is in no table.
struct ContentFixture {
    TestEnvironment env;
    QString path;
    QMap<QString, QVector<qint64>> groups;

    ContentFixture() {
        path = env.createDatabase();
        clsCurrentDb& db = CurrentDb();
        groups["数学一般"] = addQuestions(db, kChoice, "数学", 4);
        groups["数学困难"] = addQuestions(db, kChoice, "数学", 2, "困难");
        groups["语文一般"] = addQuestions(db, kChoice, "语文", 2);
        groups["无课程"] = {addQuestion(db, kChoice, {{"题目", "无课程一"}, {"难易度", "一般"}}),
                            addQuestion(db, kChoice, {{"题目", "无课程二"}, {"难易度", "一般"}})};
        groups["填空"] = addQuestions(db, kFillIn, "数学", 2);
        groups["多选"] = addQuestions(db, kMultiChoice, "数学", 1);
        groups["判断"] = addQuestions(db, kTrueFalse, "数学", 2);
        groups["gone"] = {9999};
    }
    clsCurrentDb& db() const { return CurrentDb(); }
    void addRow(const QString& type, qint64 id, int score, const QVariant& course = "数学") const {
        addPaperRow(db(), kPaper, type, id, score, course);
    }
    PaperContent content() const { return readPaperContent(db(), kPaper); }
    // Gives the row (in document order) the order its options are printed in.
    void setOptionOrder(int index, const QVariant& order) const {
        db().ExeSql("UPDATE \"试卷\" SET \"选项顺序\" = ? WHERE \"ID\" = ?",
                    {order, content().rows[index].rowId});
    }
    // The paper's rows in document order: "type|question|score|course".
    QStringList rows() const {
        QStringList list;
        for (const PaperContentRow& r : content().rows)
            list << QStringList{r.type, r.questionId.toString(), r.score.toString(),
                                r.rowCourse.toString()}
                        .join('|');
        return list;
    }
};

// What a change came to: "done" when it was written, else its refusal ("failed": the
// database refused).
QString outcome(const Status& change) {
    if (change)
        return "done";
    const Failure& f = change.failure();
    return f.is(ContentRefusal::Stale)              ? "stale"
           : f.is(ContentRefusal::NothingToReplace) ? "nothing to replace"
           : f.is(ContentRefusal::Invalid)          ? "invalid"
                                                    : "failed";
}

QVector<qint64> questionIds(const PaperContent& content) {
    QVector<qint64> ids;
    for (const PaperContentRow& r : content.rows)
        ids << r.questionId.toLongLong();
    return ids;
}

} // namespace

class TestPaperContent : public QObject {
    Q_OBJECT
private slots:
    void readsInDocumentOrder();
    void replaceKeepsTypeAndCourse_data();
    void replaceKeepsTypeAndCourse();
    void replacedOrderFitsTheNewQuestion_data();
    void replacedOrderFitsTheNewQuestion();
    void replacePrefersQuestionsOfNoOtherVersion_data();
    void replacePrefersQuestionsOfNoOtherVersion();
    void nothingToReplace_data();
    void nothingToReplace();
    void move_data();
    void move();
    void score_data();
    void score();
    void removeRows();
    void changedElsewhere_data();
    void changedElsewhere();
    void twoCopiesReplaceAtOnce();
};

// Sections in document order, rows of a section in the order written; a gone question and a
// row of an unknown type as the documents treat them.
void TestPaperContent::readsInDocumentOrder() {
    ContentFixture f;
    const auto& g = f.groups;
    f.addRow(kFillIn, g["填空"][0], 4);
    f.addRow(kTrueFalse, g["判断"][0], 1);
    f.addRow(kChoice, g["数学困难"][1], 2);
    f.addRow("论述题", 1, 50);
    f.addRow(kChoice, g["gone"][0], 2);
    f.addRow(kMultiChoice, g["多选"][0], 5);
    f.addRow(kChoice, g["数学困难"][0], 3);
    const PaperContent c = f.content();
    QCOMPARE(f.rows(),
             QStringList({QString("选择题|%1|2|数学").arg(g["数学困难"][1]), "选择题|9999|2|数学",
                          QString("选择题|%1|3|数学").arg(g["数学困难"][0]),
                          QString("多选题|%1|5|数学").arg(g["多选"][0]),
                          QString("判断题|%1|1|数学").arg(g["判断"][0]),
                          QString("填空题|%1|4|数学").arg(g["填空"][0])}));
    QCOMPARE(c.rows[0].text, QString("选择题 数学 2"));
    QCOMPARE(c.rows[0].difficulty, QString("困难"));
    QCOMPARE(c.rows[0].course, QString("数学"));
    QVERIFY(!c.rows[1].questionExists);
    QCOMPARE(c.rows[1].text, QString("(该题已从题库删除)"));
    QCOMPARE(c.rows[1].difficulty, QString());
    QCOMPARE(c.rows[3].text, QString("多选题 数学 1"));
    QCOMPARE(c.totalScore(), qint64(17));
    QVERIFY(readPaperContent(f.db(), "期末").rows.isEmpty());
}

void TestPaperContent::replaceKeepsTypeAndCourse_data() {
    QTest::addColumn<QString>("held"); // group whose first questions the paper holds
    QTest::addColumn<int>("heldCount");
    QTest::addColumn<QVariant>("rowCourse");
    QTest::addColumn<QStringList>("allowed"); // groups a replacement may come from
    // Three of the four questions are held, so there is exactly one candidate per round: the
    // question just dropped becomes the candidate of the next.
    QTest::newRow("same course and difficulty")
        << "数学一般" << 3 << QVariant("数学") << QStringList{"数学一般"};
    QTest::newRow("hand-picked: the question's course")
        << "数学困难" << 1 << QVariant() << QStringList{"数学困难"};
    // The first round may draw from six questions. After that the row holds an existing question
    // again, and its difficulty limits the later draws.
    QTest::newRow("question gone: the row's course, any difficulty")
        << "gone" << 1 << QVariant("数学") << QStringList{"数学一般", "数学困难"};
    QTest::newRow("question without a course")
        << "无课程" << 1 << QVariant() << QStringList{"无课程"};
}

// Replaced again and again, the row never gets a question the paper holds nor one of
// another course, difficulty or type; its score, course and option order stay.
void TestPaperContent::replaceKeepsTypeAndCourse() {
    QFETCH(QString, held);
    QFETCH(int, heldCount);
    QFETCH(QVariant, rowCourse);
    QFETCH(QStringList, allowed);
    ContentFixture f;
    for (int i = 0; i < heldCount; ++i)
        f.addRow(kChoice, f.groups[held][i], 3 + i, rowCourse);
    f.addRow(kFillIn, f.groups["填空"][0], 9);
    f.setOptionOrder(0, "DCBA");
    QSet<qint64> allowedIds;
    for (const QString& group : allowed)
        for (qint64 id : f.groups[group])
            allowedIds.insert(id);
    for (int round = 0; round < 12; ++round) {
        const PaperContent before = f.content();
        const Status r = replacePaperQuestion(f.db(), before, 0);
        QCOMPARE(outcome(r), QString("done"));
        const PaperContent after = f.content();
        const QVector<qint64> ids = questionIds(after);
        QVERIFY2(allowedIds.contains(ids[0]), qPrintable(QString::number(ids[0])));
        QVERIFY(ids[0] != questionIds(before)[0]);
        const QVector<qint64> choiceIds = ids.mid(0, heldCount);
        QCOMPARE(QSet<qint64>(choiceIds.begin(), choiceIds.end()).size(), heldCount);
        QCOMPARE(after.rows[0].score, QVariant(3));
        QCOMPARE(after.rows[0].rowCourse.isNull(), rowCourse.isNull());
        QCOMPARE(after.rows[0].rowCourse.toString(), rowCourse.toString());
        QCOMPARE(after.rows[0].rowId, before.rows[0].rowId);
        QCOMPARE(after.rows[0].optionOrder, QVariant("DCBA"));
        QCOMPARE(after.rows.size(), before.rows.size()); // other rows untouched
        for (int i = 1; i < after.rows.size(); ++i)
            QCOMPARE(after.rows[i].questionId, before.rows[i].questionId);
    }
}

// A shuffled 多选题 keeps its order when the new question has as many options, and gets an
// order of the new question's options otherwise; an unshuffled one stays unshuffled.
void TestPaperContent::replacedOrderFitsTheNewQuestion_data() {
    QTest::addColumn<int>("options");     // of the question put in
    QTest::addColumn<QVariant>("order");  // of the row before
    QTest::addColumn<QString>("letters"); // sorted letters of the order after; empty: none
    QTest::newRow("as many options") << 5 << QVariant("EDCBA") << "ABCDE";
    QTest::newRow("fewer options") << 3 << QVariant("EDCBA") << "ABC";
    QTest::newRow("more options") << 6 << QVariant("EDCBA") << "ABCDEF";
    QTest::newRow("not shuffled") << 3 << QVariant() << "";
}

void TestPaperContent::replacedOrderFitsTheNewQuestion() {
    QFETCH(int, options);
    QFETCH(QVariant, order);
    QFETCH(QString, letters);
    ContentFixture f;
    const auto question = [&](int count) {
        QVariantMap values{{"题目", "多选"}, {"课程", "数学"}, {"难易度", "困难"}, {"答案", "AB"}};
        for (int i = 0; i < count; ++i)
            values.insert(QString(QChar('A' + i)), QString("选项%1").arg(i));
        return addQuestion(f.db(), kMultiChoice, values);
    };
    f.addRow(kMultiChoice, question(5), 4);
    const qint64 other = question(options);
    f.setOptionOrder(0, order);
    QCOMPARE(outcome(replacePaperQuestion(f.db(), f.content(), 0)), QString("done"));
    const PaperContentRow after = f.content().rows[0];
    QCOMPARE(after.questionId.toLongLong(), other);
    QString sorted = after.optionOrder.toString();
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, letters);
    if (order.toString().size() == options)
        QCOMPARE(after.optionOrder, order);
}

// 换一题 in one version of a paper takes a question none of its other versions holds while
// there is one; else one they hold, and says which versions share it.
void TestPaperContent::replacePrefersQuestionsOfNoOtherVersion_data() {
    QTest::addColumn<int>("heldByB"); // of the four 数学一般 questions, after the one A holds
    QTest::addColumn<bool>("shared");
    QTest::newRow("one question in no version") << 2 << false;
    QTest::newRow("every other one in B卷") << 3 << true;
}

void TestPaperContent::replacePrefersQuestionsOfNoOtherVersion() {
    QFETCH(int, heldByB);
    QFETCH(bool, shared);
    ContentFixture f;
    const QVector<qint64> ids = f.groups["数学一般"];
    for (const char* version : {"A", "B", "C"}) {
        PaperInfo info;
        info.name = QString("期末") + version + "卷";
        info.createdAt = QDateTime::currentDateTime();
        info.version = version;
        addPaperInfo(f.db(), info);
    }
    addPaperRow(f.db(), "期末A卷", kChoice, ids[0], 2, "数学");
    for (int i = 1; i <= heldByB; ++i)
        addPaperRow(f.db(), "期末B卷", kChoice, ids[i], 2, "数学");
    addPaperRow(f.db(), "期末C卷", kFillIn, f.groups["填空"][0], 2, "数学");
    addPaperRow(f.db(), "期末D卷", kChoice, ids[3], 2, "数学"); // no record: no version of it
    QCOMPARE(otherVersions(f.db(), "期末A卷"), (QStringList{"期末B卷", "期末C卷"}));
    QVERIFY(otherVersions(f.db(), kPaper).isEmpty());
    QStringList sharedWith;
    const PaperContent before = readPaperContent(f.db(), "期末A卷");
    QCOMPARE(outcome(replacePaperQuestion(f.db(), before, 0, &sharedWith)), QString("done"));
    const qint64 now = readPaperContent(f.db(), "期末A卷").rows[0].questionId.toLongLong();
    if (!shared) {
        QCOMPARE(now, ids[3]);
        QVERIFY(sharedWith.isEmpty());
        return;
    }
    QVERIFY(ids.mid(1, 3).contains(now));
    QCOMPARE(sharedWith, QStringList{"期末B卷"}); // C卷 holds no 选择题
}

void TestPaperContent::nothingToReplace_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<QVariant>("rowCourse");
    QTest::addColumn<QString>("message");
    QTest::newRow("every one in the paper")
        << "数学一般" << QVariant("数学")
        << "没有可换的题目:课程\"数学\"、难易度\"一般\"的选择题已全部在本试卷中。"
           "请先在题库中添加这类题目。";
    // The course can come from the row or from the question. Here the row has none and the
    // question is gone, so there is nothing to search by.
    QTest::newRow("gone, course unknown")
        << "gone" << QVariant()
        << "无法换题:该题已从题库删除,试卷也没有记下它的课程。请删除该题,再用手动组卷添加。";
}

void TestPaperContent::nothingToReplace() {
    QFETCH(QString, held);
    QFETCH(QVariant, rowCourse);
    QFETCH(QString, message);
    ContentFixture f;
    for (qint64 id : f.groups[held])
        f.addRow(kChoice, id, 2, rowCourse);
    const QStringList before = f.rows();
    const Status r = replacePaperQuestion(f.db(), f.content(), 0);
    QCOMPARE(outcome(r), QString("nothing to replace"));
    QCOMPARE(r.message(), message);
    QCOMPARE(f.rows(), before);
}

void TestPaperContent::move_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("order"); // question:score of the rows after the move
    QTest::addColumn<QString>("refusal");
    // The paper: 选择题 a:1 b:2 c:3, then 填空题 d:4.
    QTest::newRow("up") << 1 << -1 << "b:2 a:1 c:3 d:4"
                        << "";
    QTest::newRow("down") << 1 << 1 << "a:1 c:3 b:2 d:4"
                          << "";
    QTest::newRow("first up") << 0 << -1 << "a:1 b:2 c:3 d:4"
                              << "该题已是本题型的第一题,不能再上移。";
    QTest::newRow("last of its type down") << 2 << 1 << "a:1 b:2 c:3 d:4"
                                           << "该题已是本题型的最后一题,不能再下移。";
    // Index 3 has a row above it, but that row belongs to 选择题. The limit is the section, not the
    // whole paper.
    QTest::newRow("first of its type up") << 3 << -1 << "a:1 b:2 c:3 d:4"
                                          << "该题已是本题型的第一题,不能再上移。";
}

// A move swaps the two questions (each with its score, course and option order) within
// the section.
void TestPaperContent::move() {
    QFETCH(int, index);
    QFETCH(int, step);
    QFETCH(QString, order);
    QFETCH(QString, refusal);
    ContentFixture f;
    const auto& g = f.groups;
    const QMap<qint64, QString> letters{
        {g["数学一般"][0], "a"}, {g["数学一般"][1], "b"}, {g["语文一般"][0], "c"}};
    f.addRow(kChoice, g["数学一般"][0], 1);
    f.addRow(kChoice, g["数学一般"][1], 2);
    f.addRow(kChoice, g["语文一般"][0], 3, "语文");
    f.addRow(kFillIn, g["填空"][0], 4);
    const QMap<QString, QString> optionOrders{{"a", "CADB"}, {"c", "DCBA"}}; // b: none
    f.setOptionOrder(0, "CADB");
    f.setOptionOrder(2, "DCBA");
    const Status r = movePaperRow(f.db(), f.content(), index, step);
    QCOMPARE(r.message(), refusal);
    QCOMPARE(outcome(r), QString(refusal.isEmpty() ? "done" : "invalid"));
    QStringList seen;
    for (const PaperContentRow& row : f.content().rows) {
        const QString letter =
            row.type == kFillIn ? "d" : letters.value(row.questionId.toLongLong());
        seen << letter + ":" + row.score.toString();
        QCOMPARE(row.rowCourse.toString(), row.course); // the course travels with its question
        QCOMPARE(row.optionOrder.toString(), optionOrders.value(letter)); // and so does the order
    }
    QCOMPARE(seen.join(' '), order);
}

void TestPaperContent::score_data() {
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("7") << 7 << true;
    QTest::newRow("largest") << 32767 << true;
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("negative") << -2 << false;
    QTest::newRow("too large") << 32768 << false;
}

void TestPaperContent::score() {
    QFETCH(int, score);
    QFETCH(bool, accepted);
    ContentFixture f;
    f.addRow(kChoice, f.groups["数学一般"][0], 2);
    f.addRow(kChoice, f.groups["数学一般"][1], 2);
    const Status r = setPaperRowScore(f.db(), f.content(), 1, score);
    QCOMPARE(outcome(r), QString(accepted ? "done" : "invalid"));
    QCOMPARE(r.message().isEmpty(), accepted);
    const PaperContent c = f.content();
    QCOMPARE(c.rows[0].score, QVariant(2));
    QCOMPARE(c.rows[1].score, QVariant(accepted ? score : 2));
}

// Removing takes one row; removing the last one leaves no paper of that name.
void TestPaperContent::removeRows() {
    ContentFixture f;
    const auto& g = f.groups;
    f.addRow(kChoice, g["数学一般"][0], 1);
    f.addRow(kChoice, g["数学一般"][1], 2);
    addPaperRow(f.db(), "期末", kChoice, g["数学一般"][1], 2);
    QCOMPARE(outcome(removePaperRow(f.db(), f.content(), 0)), QString("done"));
    QCOMPARE(f.rows(), QStringList{QString("选择题|%1|2|数学").arg(g["数学一般"][1])});
    QCOMPARE(outcome(removePaperRow(f.db(), f.content(), 0)), QString("done"));
    QVERIFY(!paperExists(f.db(), kPaper));
    QCOMPARE(paperRows(f.db(), "期末"), 1);
    QCOMPARE(outcome(removePaperRow(f.db(), f.content(), 0)), QString("invalid"));
}

void TestPaperContent::changedElsewhere_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>(
        "otherCopy"); // SQL run by another connection after the paper is shown
    QTest::addColumn<bool>("stale");
    // The two rows have scores 1 and 2 and the operations are called on the first, so this
    // statement changes the other one. The paper counts as changed even when the row being edited
    // is intact.
    const QString score = "UPDATE \"试卷\" SET \"题目分值\" = 8 WHERE \"题目分值\" = 2";
    const QString remove = "DELETE FROM \"试卷\" WHERE \"题目分值\" = 2";
    const QString add = "INSERT INTO \"试卷\" (\"试卷名称\", \"题目类型\", \"题目编号\") "
                        "VALUES ('期中', '选择题', 9999)";
    // This touches the question table and leaves the rows of the paper alone, so the operation
    // still goes through.
    const QString text = "UPDATE \"选择题\" SET \"题目\" = '改过'";
    const QString optionOrder = "UPDATE \"试卷\" SET \"选项顺序\" = 'BADC'";
    for (const char* op : {"remove", "replace", "move", "score"}) {
        QTest::addRow("%s, score changed", op) << op << score << true;
        QTest::addRow("%s, row removed", op) << op << remove << true;
        QTest::addRow("%s, row added", op) << op << add << true;
        QTest::addRow("%s, option order changed", op) << op << optionOrder << true;
        QTest::addRow("%s, question text edited", op) << op << text << false;
    }
}

// Another copy changed the paper after it was shown: nothing is written, the user is told.
void TestPaperContent::changedElsewhere() {
    QFETCH(QString, operation);
    QFETCH(QString, otherCopy);
    QFETCH(bool, stale);
    ContentFixture f;
    f.addRow(kChoice, f.groups["数学一般"][0], 1);
    f.addRow(kChoice, f.groups["数学一般"][1], 2);
    const PaperContent shown = f.content();
    auto other = valueOf(clsCurrentDb::open(f.path));
    QVERIFY(other);
    other->ExeSql(otherCopy);
    const QStringList left = f.rows();
    Status r;
    if (operation == "remove")
        r = removePaperRow(f.db(), shown, 0);
    else if (operation == "replace")
        r = replacePaperQuestion(f.db(), shown, 0);
    else if (operation == "move")
        r = movePaperRow(f.db(), shown, 0, 1);
    else
        r = setPaperRowScore(f.db(), shown, 0, 5);
    QCOMPARE(outcome(r), QString(stale ? "stale" : "done"));
    if (stale) {
        QCOMPARE(r.message(),
                 QString("该试卷已在别处被修改(另一个窗口或另一台电脑),本次操作没有保存。"
                         "已重新读取试卷内容,请查看后再操作。"));
        QCOMPARE(f.rows(), left);
    } else {
        QVERIFY(f.rows() != left);
    }
}

// Two copies showing one paper each replace a different row at the same moment, with a
// single question left to draw: one is written, the other is told the paper changed, and
// no question stands twice in the paper.
void TestPaperContent::twoCopiesReplaceAtOnce() {
    ContentFixture f;
    const auto& g = f.groups;
    f.addRow(kChoice, g["数学困难"][0], 2);
    f.addRow(kChoice, g["数学困难"][1], 2);
    addQuestions(f.db(), kChoice, "数学", 1, "困难");
    closeCurrentDb();

    auto start = [&](int index) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(QCoreApplication::applicationDirPath() + "/compose_helper");
        p->setArguments({f.path, kPaper, "--replace", QString::number(index)});
        p->start();
        return p;
    };
    auto a = start(0);
    auto b = start(1);
    for (QProcess* p : {a.get(), b.get()}) {
        QVERIFY(p->waitForReadyRead(20000));
        QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
    }
    a->write("go\n");
    b->write("go\n");
    QVERIFY(a->waitForBytesWritten(5000) && b->waitForBytesWritten(5000));
    QVERIFY(a->waitForFinished(30000) && b->waitForFinished(30000));
    QStringList outcomes{QString::fromUtf8(a->readAll()).trimmed(),
                         QString::fromUtf8(b->readAll()).trimmed()};
    outcomes.sort();
    QCOMPARE(outcomes, QStringList({"done", "stale"}));

    auto db = valueOf(clsCurrentDb::open(f.path));
    QVERIFY(db);
    const QVector<qint64> ids = questionIds(readPaperContent(*db, kPaper));
    QCOMPARE(ids.size(), 2);
    QVERIFY(ids[0] != ids[1]);
}

QTEST_GUILESS_MAIN(TestPaperContent)
#include "tst_papercontent.moc"
