// The questions' documents in doc/: which names count as there, and copies taken in under
// a free name without ever writing over a file.
#include "bank/docfolder.h"
#include "core/settings.h"
#include "support/files.h"
#include "support/fulldisk.h"
#include "support/testenv.h"

#include <QDir>
#include <QtTest>

using namespace juanzi;

class TestDocFolder : public QObject {
    Q_OBJECT
private slots:
    void freeNameCountsUp_data() {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{"b.docx"} << "a.docx"
                              << "a.docx";
        QTest::newRow("taken") << QStringList{"a.docx"} << "a.docx"
                               << "a(2).docx";
        // Counting starts at 2 and goes on past names in use: a(2).docx is taken, so 3 is the
        // first free number.
        QTest::newRow("two taken") << QStringList{"a.docx", "a(2).docx"} << "a.docx"
                                   << "a(3).docx";
        QTest::newRow("no suffix") << QStringList{"说明"} << "说明"
                                   << "说明(2)";
        // Only the last dot starts the suffix. The number goes after "v1.2", not after "v1".
        QTest::newRow("dots") << QStringList{"v1.2.docx"} << "v1.2.docx"
                              << "v1.2(2).docx";
    }
    void freeNameCountsUp() {
        QFETCH(QStringList, taken);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString& t : taken)
            QVERIFY(test::WriteFileBytes(dir.filePath(t), "x"));
        // The result is a bare name, without the folder it was checked against.
        QCOMPARE(freeFileName(dir.path(), name), expected);
    }

    void onlyBareNamesOfFilesCount() {
        test::TestEnvironment env;
        QVERIFY(QDir().mkpath(docFolder()));
        QVERIFY(test::WriteFileBytes(docFolder() + "题.docx", "x"));
        // This file exists, so its full path is refused below for being a path, not because
        // nothing is there.
        QVERIFY(test::WriteFileBytes(env.folder() + "外面.docx", "x"));
        QVERIFY(QDir().mkpath(docFolder() + "子"));
        QVERIFY(isDocInFolder("题.docx"));
        QVERIFY(!isDocInFolder("没有.docx"));
        QVERIFY(!isDocInFolder("../外面.docx"));
        QVERIFY(!isDocInFolder(env.folder() + "外面.docx"));
        QVERIFY(!isDocInFolder("子")); // a folder is no document
        QVERIFY(!isDocInFolder(""));
        // A name that is not accepted gives an empty path, so one leading out of doc/ is never
        // resolved.
        QCOMPARE(docPath("../外面.docx"), QString());
    }

    void copyTakesFreeNameAndKeepsExistingFile() {
        test::TestEnvironment env;
        QVERIFY(QDir().mkpath(docFolder()));
        // The contents differ, "old" here and "new" in the source, so the checks below can tell
        // which file ended up under which name.
        QVERIFY(test::WriteFileBytes(docFolder() + "图.docx", "old"));
        const QString source = env.folder() + "图.docx";
        QVERIFY(test::WriteFileBytes(source, "new"));
        const Result<QString> copy = copyIntoDocFolder(source);
        QVERIFY2(copy, qPrintable(copy.message()));
        // The caller gets the bare name under which the copy was stored, here not the name of the
        // source.
        QCOMPARE(*copy, QString("图(2).docx"));
        QCOMPARE(test::ReadFileBytes(docFolder() + "图(2).docx"), QByteArray("new"));
        QCOMPARE(test::ReadFileBytes(docFolder() + "图.docx"), QByteArray("old"));
        // A file already in doc/ is taken as it is.
        const Result<QString> inside = copyIntoDocFolder(docFolder() + "图.docx");
        QVERIFY(inside);
        QCOMPARE(*inside, QString("图.docx"));
        // Still two files: taking in a document that is already in doc/ made no third one.
        QCOMPARE(QDir(docFolder()).entryList(QDir::Files).size(), 2);
    }

    void copyCreatesDocFolderAndReportsUnreadableSource() {
        test::TestEnvironment env;
        // A failed copy gives a result that tests false, with a message that names the file.
        const Result<QString> missing = copyIntoDocFolder(env.folder() + "没有.docx");
        QVERIFY(!missing);
        QVERIFY2(missing.message().contains("没有.docx"), qPrintable(missing.message()));
        QVERIFY(test::WriteFileBytes(env.folder() + "a.docx", "a"));
        // The test makes no doc/ itself, so the copy cannot rely on the folder being there.
        const Result<QString> copied = copyIntoDocFolder(env.folder() + "a.docx");
        QVERIFY(copied);
        QCOMPARE(*copied, QString("a.docx"));
        QVERIFY(QFileInfo(docFolder() + "a.docx").isFile());
    }

    void copyOnFullDiskLeavesNothing() {
        test::FullDisk disk;
        // Where the small disk cannot be mounted the test is skipped with the reason, not failed.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        test::TestEnvironment env;
        // docFolder() follows the app folder, so doc/ now lies on the small disk.
        setAppFolder(disk.folder());
        const QString source = env.folder() + "大.docx";
        QVERIFY(test::WriteFileBytes(source, QByteArray(qsizetype(64) * 1024, 'x')));
        QVERIFY(QDir().mkpath(docFolder()));
        // Filled only after doc/ has been made, since creating a folder can need space too.
        disk.fill();
        const Result<QString> copy = copyIntoDocFolder(source);
        QVERIFY(!copy);
        QVERIFY2(copy.message().contains("磁盘已满"), qPrintable(copy.message()));
        // No file at all may be left: a copy broken off halfway would look like a document and
        // keep its name taken.
        QCOMPARE(QDir(docFolder()).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDocFolder)
#include "tst_docfolder.moc"
