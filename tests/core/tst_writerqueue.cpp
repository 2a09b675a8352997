#include "core/currentdb.h"
#include "core/writerturn.h"
#include "support/dberrors.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace juanzi;
using juanzi::test::failureOf;
using juanzi::test::valueOf;

namespace {

// A copy of the program that writes the bank, holding its write for holdMs.
std::unique_ptr<QProcess> startWriter(const QString& location, int holdMs,
                                      const QStringList& more = {}) {
    auto child = std::make_unique<QProcess>();
    child->start(QStringLiteral(WRITERCHILD),
                 QStringList{location, QString::number(holdMs)} + more);
    return child;
}

// Shorter waits for one test; the program's own come back at its end.
class ShortWaits {
public:
    explicit ShortWaits(const LockWaits& waits) { setLockWaits(waits); }
    ~ShortWaits() { setLockWaits(LockWaits()); }
    ShortWaits(const ShortWaits&) = delete;
    ShortWaits& operator=(const ShortWaits&) = delete;
};

} // namespace

class TestWriterQueue : public QObject {
    Q_OBJECT

private slots:
    void holderIsWordedByWhatIsKnown_data() {
        QTest::addColumn<bool>("ours");
        QTest::addColumn<qint64>("process");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<QString>("words");
        QTest::newRow("ours, all known")
            << true << qint64(12) << ""
            << "正在组卷" << false << "另一个卷子程序（进程 12，正在组卷）";
        QTest::newRow("ours, on another computer")
            << true << qint64(12) << ""
            << "" << true << "另一台电脑上的卷子程序（进程 12）";
        QTest::newRow("ours, nothing known") << true << qint64(0) << ""
                                             << "" << false << "另一个卷子程序";
        QTest::newRow("another program") << false << qint64(7) << "sqlite3"
                                         << "" << false << "另一个程序（sqlite3，进程 7）";
        QTest::newRow("nothing known") << false << qint64(0) << ""
                                       << "" << false << "另一个程序";
    }
    void holderIsWordedByWhatIsKnown() {
        QFETCH(bool, ours);
        QFETCH(qint64, process);
        QFETCH(QString, program);
        QFETCH(QString, activity);
        QFETCH(bool, elsewhere);
        QFETCH(QString, words);
        QCOMPARE(holderWords({ours, process, program, activity, elsewhere}), words);
    }

    // Several copies writing at once, together for longer than a write waits for another
    // program (15 s against 10 s): they take turns, every write arrives, and the lock file
    // beside a bank file goes with the last one.
    void ownWritersTakeTurns() {
        test::TestEnvironment env;
        const QString location = env.createDatabase();
        constexpr int kWriters = 6;
        std::vector<std::unique_ptr<QProcess>> writers;
        writers.reserve(kWriters);
        for (int i = 0; i < kWriters; ++i)
            writers.push_back(startWriter(location, 2500));
        for (auto& writer : writers) {
            QVERIFY(writer->waitForFinished(120000));
            QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
                     writer->readAllStandardError().constData());
        }
        const auto db = valueOf(clsCurrentDb::open(location));
        QVERIFY(db);
        QCOMPARE(db->CountRecords(QStringLiteral("课程")), kWriters);
        QVERIFY(!QFile::exists(location + "-lock"));
    }
    // A wait that gives up names the run of ours that holds the bank and what it does, and
    // says how long it waited; a cancelled wait writes nothing either; once the holder has
    // died, the bank is free at once.
    void ownHolderIsNamed() {
        test::TestEnvironment env;
        const QString location = env.createDatabase();
        const auto holder = startWriter(location, 60000, {QStringLiteral("正在组卷")});
        QVERIFY(holder->waitForReadyRead(20000));
        const QString named =
            QStringLiteral("另一个卷子程序（进程 %1，正在组卷）").arg(holder->processId());
        const auto db = valueOf(clsCurrentDb::open(location));
        QVERIFY(db);
        const auto addCourse = [&] {
            db->inWriteTransaction([&] { db->insertRow("课程", {"课程名称"}, {"mine"}); });
        };
        const ShortWaits waits({300, 300});
        QString error = failureOf(addCourse);
        QVERIFY2(error.contains(named) && error.contains("等了") && error.contains("秒") &&
                     error.contains("没有写入"),
                 qPrintable(error));

        QStringList shown;
        setWriteWaitRunner([&](const QString& what, const SlowWork& work) {
            shown << what;
            CancelToken cancel;
            cancel.cancel(); // the user presses Cancel at once
            work(cancel);
        });
        error = failureOf(addCourse);
        setWriteWaitRunner({});
        QCOMPARE(shown, QStringList{QStringLiteral("正在等待%1写完题库…").arg(named)});
        QVERIFY2(error.contains("已取消") && error.contains(named), qPrintable(error));

        // Pressed while the wait goes on, it ends the wait then, not when the wait would.
        setLockWaits({60000, 300});
        QElapsedTimer clock;
        clock.start();
        setWriteWaitRunner([&](const QString&, const SlowWork& work) {
            CancelToken cancel;
            std::thread presser([&cancel] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                cancel.cancel();
            });
            work(cancel);
            presser.join();
        });
        error = failureOf(addCourse);
        setWriteWaitRunner({});
        QVERIFY2(error.contains("已取消"), qPrintable(error));
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));

        holder->kill(); // a crash mid-write: its lock goes with it
        QVERIFY(holder->waitForFinished(10000));
        setLockWaits({10000, 300});
        QVERIFY2(failureOf(addCourse).isEmpty(), qPrintable(failureOf(addCourse)));
        QCOMPARE(db->LookupFirstValue("SELECT \"课程名称\" FROM \"课程\""), QString("mine"));
    }

    // Another program (not ours) holding the bank: the short wait for others applies, and
    // the message says it is another program, by name where the system tells it.
    void otherProgramIsToldApart() {
        test::TestEnvironment env;
        const QString location = env.createDatabase();
        const ShortWaits waits({60000, 300});
        const auto db = valueOf(clsCurrentDb::open(location));
        QVERIFY(db);
        QProcess sqlite;
        std::unique_ptr<clsCurrentDb> stranger;
        if (test::onServer()) {
            stranger = valueOf(clsCurrentDb::open(location));
            QVERIFY(stranger);
            stranger->executeUnprepared("BEGIN");
            stranger->executeUnprepared("LOCK TABLE \"课程\" IN ACCESS EXCLUSIVE MODE");
            db->executeUnprepared("SET lock_timeout = '300ms'"); // the server's own wait
        } else {
            sqlite.start("sqlite3", {location});
            sqlite.write("BEGIN EXCLUSIVE;\n.print held\n");
            QVERIFY(sqlite.waitForReadyRead(10000));
        }
        QElapsedTimer clock;
        clock.start();
        const QString error = failureOf(
            [&] { db->inWriteTransaction([&] { db->insertRow("课程", {"课程名称"}, {"x"}); }); });
        QVERIFY2(clock.elapsed() < 30000, "waited as for our own runs");
        QVERIFY2(error.contains("另一个程序") && error.contains("长时间占用") &&
                     !error.contains("卷子程序"),
                 qPrintable(error));
        if (!test::onServer()) {
            QVERIFY2(error.contains(
                         QStringLiteral("另一个程序（sqlite3，进程 %1）").arg(sqlite.processId())),
                     qPrintable(error));
            sqlite.closeWriteChannel();
            QVERIFY(sqlite.waitForFinished(10000));
        }
    }
};

QTEST_GUILESS_MAIN(TestWriterQueue)
#include "tst_writerqueue.moc"
