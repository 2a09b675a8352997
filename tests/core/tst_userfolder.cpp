/*
 * Checks which folder takes the files the program writes: its own when that is a writable working
 * folder, the XDG data folder when it is installed or its own is read-only. Each test builds a
 * TestEnvironment and an InstalledLayout before it calls UserFolder(), which names the folder and,
 * for an installed program, also puts the shipped files there. The app folder and the environment
 * variables belong to the whole process, so the order in which a test sets them matters.
 */
#include "bank/docfolder.h"
#include "core/settings.h"
#include "support/files.h"
#include "support/installedlayout.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// Creates the parent folders first, since the user folder may not exist yet. QVERIFY returns only
// from this helper: a failed write marks the test as failed, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(WriteFileBytes(path, bytes));
}

const QString kTemplate = InstalledLayout::kTemplate;
const QString kDemoDoc = InstalledLayout::kDemoDoc;

} // namespace

class TestUserFolder : public QObject {
    Q_OBJECT
private slots:
    void workingFolderKeepsEverythingBesideTheProgram();
    void installedProgramWritesIntoXdgFolder();
    void shippedFilesAreCopiedOnFirstStart();
    void usersOwnFilesWin();
    void xdgDefaultIsLocalShare();
    void readOnlyProgramFolderUsesXdgFolder();
};

void TestUserFolder::workingFolderKeepsEverythingBesideTheProgram() {
    TestEnvironment env;
    InstalledLayout elsewhere; // its XDG folder must stay untouched
    QTemporaryDir working;
    const QString program = working.path() + QLatin1Char('/');
    // Set after the InstalledLayout is built, so that this folder is the app folder in force for
    // the checks.
    setAppFolder(program);
    QCOMPARE(UserFolder(), program);
    QCOMPARE(docFolder(), program + "doc/");
    QVERIFY(WriteIniValue("DataBaseFilePath", "/x/Data.mdb"));
    QVERIFY(QFile::exists(program + "UserDefault.ini"));
    QVERIFY(!QFile::exists(elsewhere.user()));
    QVERIFY(!QFile::exists(program + kTemplate));
}

void TestUserFolder::installedProgramWritesIntoXdgFolder() {
    TestEnvironment env;
    InstalledLayout installed;
    QCOMPARE(SharedFolder(), installed.shared());
    QCOMPARE(UserFolder(), installed.user());
    QCOMPARE(docFolder(), installed.user() + "doc/");
    QVERIFY(WriteIniValue("DataBaseFilePath", "/x/Data.mdb"));
    QVERIFY(QFile::exists(installed.user() + "UserDefault.ini"));
    QVERIFY(!QFile::exists(AppFolder() + "UserDefault.ini"));

    // A bank "beside the program" is the one in the user folder.
    writeFile(installed.user() + "Data.mdb", "bank");
    // The setting written above names /x/Data.mdb, yet the path found is the bank in the user
    // folder.
    QCOMPARE(ResolveDatabasePath().path, installed.user() + "Data.mdb");
}

void TestUserFolder::shippedFilesAreCopiedOnFirstStart() {
    TestEnvironment env;
    InstalledLayout installed;
    UserFolder();
    QCOMPARE(ReadFileBytes(installed.user() + kTemplate), QByteArray("shipped template"));
    QCOMPARE(ReadFileBytes(installed.user() + kDemoDoc), QByteArray("shipped demo"));
    QCOMPARE(ReadFileBytes(installed.shared() + kTemplate), QByteArray("shipped template"));
}

void TestUserFolder::usersOwnFilesWin() {
    TestEnvironment env;
    InstalledLayout installed;
    writeFile(installed.user() + kTemplate, "own template");
    writeFile(installed.user() + "doc/own.docx", "own document");
    // Both files are in place before this call, because it goes by what already exists: the
    // template as a single file, doc/ as a whole folder.
    UserFolder();
    QCOMPARE(ReadFileBytes(installed.user() + kTemplate), QByteArray("own template"));
    // doc/ is the user's since it exists: a demo document deleted there stays deleted.
    QVERIFY(!QFile::exists(installed.user() + kDemoDoc));
    QCOMPARE(ReadFileBytes(installed.user() + "doc/own.docx"), QByteArray("own document"));

    // A template deleted later comes back at the next start.
    QVERIFY(QFile::remove(installed.user() + kTemplate));
    // The detour through xdg2 stands for a restart within one process: UserFolder() is asked for
    // another folder, then for the first one again, after which the template must be back.
    qputenv("XDG_DATA_HOME", QFile::encodeName(installed.root() + "xdg2"));
    UserFolder();
    qputenv("XDG_DATA_HOME", QFile::encodeName(installed.root() + "xdg"));
    UserFolder();
    QCOMPARE(ReadFileBytes(installed.user() + kTemplate), QByteArray("shipped template"));
}

void TestUserFolder::xdgDefaultIsLocalShare() {
    TestEnvironment env;
    InstalledLayout installed;
    const QByteArray savedHome = qgetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(installed.root() + "home"));
    const QString folder = UserFolder();
    // Put back before the comparisons: a failing QCOMPARE returns at once and would leave HOME
    // changed for the tests that follow.
    qputenv("HOME", savedHome);
    QCOMPARE(folder, installed.root() + "home/.local/share/juanzi/");
    QVERIFY(QFile::exists(folder + kTemplate));
}

// The writability test itself, on a read-only file system (which refuses root as well):
// mounting one needs root, so the test skips elsewhere.
void TestUserFolder::readOnlyProgramFolderUsesXdgFolder() {
    TestEnvironment env;
    InstalledLayout installed;
    QTemporaryDir program;
    const QByteArray where = QFile::encodeName(program.path());
    if (::mount("tmpfs", where.constData(), "tmpfs", MS_RDONLY, "size=64k") != 0)
        QSKIP(qPrintable(QStringLiteral("mounting a read-only tmpfs needs root: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    setAppFolder(program.path());
    // Both paths are taken while the mount is in place but compared after it is gone, since a
    // failing QCOMPARE would return and leave the folder mounted.
    const QString user = UserFolder();
    const QString shared = SharedFolder();
    ::umount2(where.constData(), MNT_DETACH);
    QCOMPARE(user, installed.user());
    QCOMPARE(shared, QStringLiteral("/usr/share/juanzi/"));
}

QTEST_GUILESS_MAIN(TestUserFolder)
#include "tst_userfolder.moc"
