#include "bank/docfolder.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "exchange/importcommit.h"
#include "support/files.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// What a killed import leaves in doc/: its list naming two documents, each present under its
// temporary name and linked under its own.
QString leaveKilledImport(const QString& token) {
    const QString doc = docFolder();
    QDir().mkpath(doc);
    QByteArray list;
    for (int n = 1; n <= 2; ++n) {
        const QString temporary = token + QStringLiteral("-%1.docx").arg(n);
        const QString named =
            n == 1 ? QStringLiteral("第一题.docx") : QStringLiteral("第二题.docx");
        list += "T\t" + temporary.toUtf8() + "\nN\t" + temporary.toUtf8() + '\t' + named.toUtf8() +
                '\n';
        // The named one a hard link of the temporary one, as the import makes it.
        if (!WriteFileBytes(doc + temporary, "docx") ||
            ::link(QFile::encodeName(doc + temporary).constData(),
                   QFile::encodeName(doc + named).constData()) != 0)
            return {};
    }
    const QString listPath = doc + token + QStringLiteral(".list");
    return WriteFileBytes(listPath, list) ? listPath : QString();
}

QStringList docFiles() {
    QStringList files = QDir(docFolder()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    return files;
}

} // namespace

class TestImportSweep : public QObject {
    Q_OBJECT
private slots:
    // A document the bank's questions name stays, even when the list never got its commit
    // mark (killed between the commit and the mark); the others and the list go.
    void keepsWhatTheBankNames() {
        TestEnvironment env;
        env.createDatabase();
        QVERIFY(!leaveKilledImport(QStringLiteral("导入中-999999-1")).isEmpty());
        CurrentDb().ExeSql(QStringLiteral("INSERT INTO \"计算题\" (\"题目\", \"公式文档名\") "
                                          "VALUES (?, ?)"),
                           {QStringLiteral("题"), QStringLiteral("第一题.docx")});
        sweepAbandonedImports(CurrentDb());
        QCOMPARE(docFiles(), QStringList{QStringLiteral("第一题.docx")});
    }

    // A list its import still holds locked belongs to an import under way: nothing is touched.
    void leavesAnImportUnderWay() {
        TestEnvironment env;
        env.createDatabase();
        const QString list = leaveKilledImport(QStringLiteral("导入中-999999-2"));
        QVERIFY(!list.isEmpty());
        const int fd = ::open(QFile::encodeName(list).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX) == 0);
        const QStringList before = docFiles();
        sweepAbandonedImports(CurrentDb());
        ::close(fd);
        QCOMPARE(docFiles(), before);
        sweepAbandonedImports(CurrentDb());
        QCOMPARE(docFiles(), QStringList{});
    }
};

QTEST_MAIN(TestImportSweep)
#include "tst_importsweep.moc"
