#include "core/currentdb.h"
#include "support/testenv.h"
#include "support/resultvalue.h"

#include <QProcess>
#include <QTest>
#include <memory>
#include <vector>

using namespace juanzi;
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

} // namespace

class TestWriterQueue : public QObject {
    Q_OBJECT

private slots:
    // Several copies writing at once, each for longer than any one waits for another
    // program: they take turns, and every write arrives.
    void ownWritersTakeTurns() {
        test::TestEnvironment env;
        const QString location = env.createDatabase();
        constexpr int kWriters = 6;
        std::vector<std::unique_ptr<QProcess>> writers;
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
    }
};

QTEST_GUILESS_MAIN(TestWriterQueue)
#include "tst_writerqueue.moc"
