/*
 * Runs the compose_helper program as separate processes against one question bank to check what
 * happens when paper writes collide or die midway. The test fills the bank, closes its own
 * connection, starts the helpers and steers them by the lines they print and a "go" written to
 * their input. Once they have ended it opens the bank again and counts the rows left under each
 * paper name. The helper executable has to sit in the same directory as the test program.
 */
#include "bankfixture.h"
#include "compose/blueprint.h"
#include "core/questiontypes.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QProcess>
#include <QtTest>
#include <memory>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// Returns without waiting for the launch, so a helper that cannot start shows up only when a later
// wait fails. The caller owns the process, and destroying a QProcess that still runs kills it.
std::unique_ptr<QProcess> startHelper(const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->setProgram(QCoreApplication::applicationDirPath() + "/compose_helper");
    p->setArguments(args);
    p->start();
    return p;
}

// Output may arrive in pieces, so it is gathered before being split into lines. The 20 seconds
// apply to each wait, not to the whole call. What is read here is gone for later readAll calls.
bool waitForLine(QProcess& p, const QString& line) {
    QString seen;
    while (p.waitForReadyRead(20000)) {
        seen += QString::fromUtf8(p.readAll());
        if (seen.split('\n').contains(line))
            return true;
    }
    return false;
}

} // namespace

class TestComposeProcesses : public QObject {
    Q_OBJECT
private slots:
    void twoWritersOneName_data();
    void twoWritersOneName();
    void killedWriterLeavesNothing();
};

void TestComposeProcesses::twoWritersOneName_data() {
    QTest::addColumn<int>("versions");
    QTest::addColumn<int>("count"); // questions per type and version
    QTest::newRow("one paper") << 1 << 20;
    QTest::newRow("versions") << 3 << 10;
}

// Two copies compose the same new name at once: one paper (or one set of versions) with
// exactly the requested rows; the other copy is told the name is taken, never the engine's
// lock message.
void TestComposeProcesses::twoWritersOneName() {
    QFETCH(int, versions);
    QFETCH(int, count);
    TestEnvironment env;
    const QString path = env.createDatabase();
    addQuestions(CurrentDb(), kChoice, "数学", 30);
    addQuestions(CurrentDb(), kCalculation, "数学", 30);
    closeCurrentDb();

    const QStringList args{path,
                           "期中",
                           "数学",
                           QString::number(count),
                           "--wait-for-go",
                           "--pause-after",
                           QString::number(count),
                           "300",
                           "--versions",
                           QString::number(versions)};
    const QStringList names = versionNames("期中", versions);
    auto a = startHelper(args);
    auto b = startHelper(args);
    QVERIFY(waitForLine(*a, "ready"));
    QVERIFY(waitForLine(*b, "ready"));
    a->write("go\n");
    b->write("go\n");
    QVERIFY(a->waitForBytesWritten(5000) && b->waitForBytesWritten(5000)); // both go at once
    QVERIFY(a->waitForFinished(30000));
    QVERIFY(b->waitForFinished(30000));
    // The "ready" line was already consumed by waitForLine, which leaves just the outcome text.
    const QString outA = QString::fromUtf8(a->readAll()).trimmed();
    const QString outB = QString::fromUtf8(b->readAll()).trimmed();
    const QString composed = composedText(names.join("、"));
    const QString refused = nameInUseText();
    // Either copy may win the race, so both lists are sorted before they are compared.
    QStringList outcomes{outA, outB};
    outcomes.sort();
    QStringList expected{composed, refused};
    expected.sort();
    QCOMPARE(outcomes, expected);
    // One copy exits with 0 and the other with 1, whichever won.
    QCOMPARE(a->exitCode() + b->exitCode(), 1);

    const QString error;
    auto db = valueOf(clsCurrentDb::open(path));
    QVERIFY(db);
    for (const QString& name : names) {
        // Each version holds count questions of both types: with 3 versions of 10, each of the
        // three names has 20 rows.
        QCOMPARE(paperRows(*db, name), 2 * count);
        QCOMPARE(readPaperSettings(*db, name).counts.value(kChoice), count);
    }
}

// A copy killed while it writes a large paper leaves none of its rows.
void TestComposeProcesses::killedWriterLeavesNothing() {
    TestEnvironment env;
    const QString path = env.createDatabase();
    addQuestions(CurrentDb(), kChoice, "数学", 3000);
    addQuestions(CurrentDb(), kCalculation, "数学", 3000);
    closeCurrentDb();

    auto p = startHelper({path, "大卷", "数学", "3000", "--hang-after", "3000"});
    QVERIFY(waitForLine(*p, "hanging"));
    p->kill();
    // The bank is opened again only after the killed process has really ended.
    QVERIFY(p->waitForFinished(10000));

    auto db = valueOf(clsCurrentDb::open(path));
    QVERIFY(db);
    QCOMPARE(paperRows(*db, "大卷"), 0);
    if (!onServer()) // the file's own check; a server checks its data itself
        QCOMPARE(db->LookupFirstValue("PRAGMA integrity_check"), QString("ok"));
    // The name is free again.
    const auto r = composeRandomPaper(*db, {"大卷", "数学", {{kChoice, {10, 1}}}});
    QCOMPARE(endOf(r), ComposeEnd::Composed);
    QCOMPARE(paperRows(*db, "大卷"), 10);
}

QTEST_GUILESS_MAIN(TestComposeProcesses)
#include "tst_composeprocesses.moc"
