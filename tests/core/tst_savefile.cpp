#include "core/savefile.h"
#include "support/files.h"
#include "support/fulldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/file.h>

using namespace juanzi;
using namespace juanzi::test;

class TestSaveFile : public QObject {
    Q_OBJECT
private slots:
    void replacesWholeKeepingPermissionsAndLinks();
    void fullDiskKeepsOldFileAndSaysSo_data();
    void fullDiskKeepsOldFileAndSaysSo();
    void missingFolderIsReported();
    void killedWritersFileIsRemovedByTheNext();
};

void TestSaveFile::replacesWholeKeepingPermissionsAndLinks() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    QVERIFY(saveFileWhole(path, "first").ok());
    QCOMPARE(ReadFileBytes(path), QByteArray("first"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(saveFileWhole(path, "second").ok());
    QCOMPARE(ReadFileBytes(path), QByteArray("second"));
    QCOMPARE(QFile::permissions(path) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

    const QString link = dir.filePath(QStringLiteral("link.ini"));
    QVERIFY(QFile::link(path, link));
    QVERIFY(saveFileWhole(link, "through the link").ok());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadFileBytes(path), QByteArray("through the link"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestSaveFile::fullDiskKeepsOldFileAndSaysSo_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("a few bytes") << 10;
    QTest::newRow("more than a page") << 100000;
}

void TestSaveFile::fullDiskKeepsOldFileAndSaysSo() {
    QFETCH(int, size);
    FullDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString path = disk.folder() + QStringLiteral("temp.docx");
    QVERIFY(WriteFileBytes(path, "old document"));
    disk.fill();
    const Status saved = saveFileWhole(path, QByteArray(size, 'n'));
    QVERIFY(!saved);
    const QString& error = saved.message();
    QVERIFY(error.contains(QStringLiteral("磁盘已满")));
    QVERIFY(error.contains(path));
    QCOMPARE(ReadFileBytes(path), QByteArray("old document"));
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral(".filler"), QStringLiteral("temp.docx")}));
    disk.release();
    QVERIFY(saveFileWhole(path, QByteArray(size, 'n')).ok());
    QCOMPARE(ReadFileBytes(path), QByteArray(size, 'n'));
}

void TestSaveFile::missingFolderIsReported() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/x.docx"));
    const Status saved = saveFileWhole(path, "x");
    QVERIFY(!saved);
    QVERIFY(saved.message().contains(path));
    QVERIFY(!QFile::exists(path));
}

// A writer killed mid-write leaves its hidden file beside the target; the next save of that
// target removes it, but not the file of a writer still at work.
void TestSaveFile::killedWritersFileIsRemovedByTheNext() {
    QTemporaryDir dir;
    const QString target = dir.filePath("试卷.docx");
    QVERIFY(test::WriteFileBytes(dir.filePath(".试卷.docx.juanzi-Killed"), "half"));
    QFile working(dir.filePath(".试卷.docx.juanzi-Living"));
    QVERIFY(working.open(QIODevice::WriteOnly) && ::flock(working.handle(), LOCK_EX) == 0);
    QVERIFY(test::WriteFileBytes(dir.filePath(".其他.docx.juanzi-Killed"), "other target"));
    QVERIFY(saveFileWhole(target, "whole"));
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QCOMPARE(files,
             (QStringList{".其他.docx.juanzi-Killed", ".试卷.docx.juanzi-Living", "试卷.docx"}));
}

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
