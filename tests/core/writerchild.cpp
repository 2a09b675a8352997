// A second copy of the program writing the bank: adds one course inside a write transaction
// that it holds for a while, as a large paper's composition would.
//   writerchild LOCATION HOLD_MS [ACTIVITY]
// Prints "holding" once the write lock is held; exits 0 when the write committed, else 1
// with the reason on standard error.
#include "core/currentdb.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

using namespace juanzi;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    QTextStream err(stderr);
    auto db = clsCurrentDb::open(args.at(1));
    if (!db) {
        err << db.message() << Qt::endl;
        return 1;
    }
    const Status written = dbStatus([&] {
        (*db)->inWriteTransaction(
            [&] {
                (*db)->insertRow(
                    QStringLiteral("课程"), {QStringLiteral("课程名称")},
                    {QStringLiteral("课程%1").arg(QCoreApplication::applicationPid())});
                QTextStream(stdout) << "holding" << Qt::endl;
                QThread::msleep(args.at(2).toULong());
            },
            args.value(3, QStringLiteral("正在写入题库")));
    });
    if (!written) {
        err << written.message() << Qt::endl;
        return 1;
    }
    return 0;
}
