/*
 * Checks that single values in UserDefault.ini can be read and rewritten without disturbing the
 * rest of the file, and that the database path is found from the program's folder, the remembered
 * setting or a question to the user. Each test builds a TestEnvironment first, and the tests that
 * need a settings file place it in the application folder, then compare its raw bytes after the
 * call. Answers must be queued before resolveDatabasePathAsking runs, since it takes them while it
 * works; the offered texts, the boxes and the count of program ends are read afterwards.
 * ResolveDatabasePath is the part below it that asks only through a callback and leaves boxes and
 * program end alone.
 */
#include "core/settings.h"
#include "gui/common/opendatabase.h"
#include "support/fulldisk.h"
#include "support/testenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {
// Opens without the Text flag, so "\r\n" and bytes that are not UTF-8 reach the disk as given; an
// existing file is replaced. A failed QVERIFY here is recorded but leaves only this helper, so the
// calling test runs on.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
// A missing file and an empty one both give an empty array. Tests that must tell them apart use
// QFile::exists.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data supplies the rows
// for the slot of the same name without the suffix, so the two must be renamed together.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void appFolderEndsInOneSlash();
    void readsMissingAsEmptyOrDefault_data();
    void readsMissingAsEmptyOrDefault();
    void writeCreatesFileAndSectionKeepingOtherLines();
    void longValueReadsBackWhole();
    void rewriteKeepsEveryOtherByte_data();
    void rewriteKeepsEveryOtherByte();
    void lineBreakOrNulIsRefused_data();
    void lineBreakOrNulIsRefused();
    void fullDiskKeepsSettingsFileAndSaysSo();
    void dataMdbBesideProgramWins();
    void rememberedPathIsUsed();
    void stalePathOffersExampleAndStoresTrimmedAnswer();
    void cancelEndsProgramAndWritesNothing();
    void pathNamingNoFileAsksAgainWithThatPath();
    void libraryAsksOnlyThroughThePrompt();
};

// The root is the edge case: "/" already ends in its slash and must become neither "//" nor empty.
void TestSettings::appFolderEndsInOneSlash() {
    TestEnvironment env;
    setAppFolder(QStringLiteral("/tmp/x/"));
    QCOMPARE(AppFolder(), QStringLiteral("/tmp/x/"));
    setAppFolder(QStringLiteral("/tmp/x"));
    QCOMPARE(AppFolder(), QStringLiteral("/tmp/x/"));
    setAppFolder(QStringLiteral("/"));
    QCOMPARE(AppFolder(), QStringLiteral("/"));
}

void TestSettings::readsMissingAsEmptyOrDefault_data() {
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no file") << QByteArray() << QString() << QString();
    QTest::newRow("no file, default") << QByteArray() << "admin"
                                      << "admin";
    QTest::newRow("other section") << QByteArray("[Other]\nUserName=bob\n") << "admin"
                                   << "admin";
    QTest::newRow("no key") << QByteArray("[UserDefault]\nX=1\n") << QString() << QString();
    // A key present with nothing after "=" counts as missing: the default "admin" wins over the
    // empty text.
    QTest::newRow("empty value gives default")
        << QByteArray("[UserDefault]\nUserName=\n") << "admin"
        << "admin";
    // Blanks before "=" and around the value are dropped, and "[userdefault]" matches although the
    // program writes "[UserDefault]".
    QTest::newRow("names ignore case, value trimmed")
        << QByteArray("[userdefault]\nusername =  张老师 \n") << "admin"
        << "张老师";
}

void TestSettings::readsMissingAsEmptyOrDefault() {
    QFETCH(QByteArray, content);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    TestEnvironment env;
    const QString ini = env.folder() + "UserDefault.ini";
    // An empty row leaves the file out altogether, which the existence check below relies on.
    if (!content.isEmpty())
        writeFile(ini, content);
    QCOMPARE(ReadIniValue("UserName", defaultValue), expected);
    QCOMPARE(QFile::exists(ini), !content.isEmpty()); // reading never creates the file
}

void TestSettings::writeCreatesFileAndSectionKeepingOtherLines() {
    TestEnvironment env;
    const QString ini = env.folder() + "UserDefault.ini";
    QVERIFY(WriteIniValue("UserName", "王老师"));
    QCOMPARE(readFile(ini), QByteArray("[UserDefault]\nUserName=王老师\n"));

    // The section under test sits between two others, so a key written into the wrong place or a
    // lost comment or blank line shows up in the comparison.
    writeFile(ini, "; comment\n[Other]\nA=1\n\n[UserDefault]\nUserName=x\n\n[Last]\nB=2\n");
    QVERIFY(WriteIniValue("UserName", "y"));
    // A new key goes after the section's last entry and before the blank line that separates it
    // from [Last]. An empty value is still written, as "SqlUser=".
    QVERIFY(WriteIniValue("SqlUser", ""));
    QCOMPARE(readFile(ini), QByteArray("; comment\n[Other]\nA=1\n\n[UserDefault]\nUserName=y\n"
                                       "SqlUser=\n\n[Last]\nB=2\n"));
    QCOMPARE(ReadIniValue("UserName"), QStringLiteral("y"));
}

// The path is 317 characters long, so a fixed buffer of 256 would cut it. It names no real file:
// storing a value does not depend on the path existing.
void TestSettings::longValueReadsBackWhole() {
    TestEnvironment env;
    const QString path = "/srv/共享/" + QString(300, QLatin1Char('d')) + "/Data.mdb";
    QVERIFY(WriteIniValue("DataBaseFilePath", path));
    QCOMPARE(ReadIniValue("DataBaseFilePath"), path);
}

void TestSettings::rewriteKeepsEveryOtherByte_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value"); // written as UserName
    QTest::addColumn<QByteArray>("after");
    // The hex escape "\xBF" ends only because "[" is not a hex digit; a letter from A to F or a
    // digit directly after it would be read as part of the escape.
    QTest::newRow("byte-order mark and CRLF kept")
        << QByteArray("\xEF\xBB\xBF[UserDefault]\r\nUserName=x\r\nDataBaseFilePath=/a\r\n") << "张"
        << QByteArray("\xEF\xBB\xBF[UserDefault]\r\nUserName=张\r\nDataBaseFilePath=/a\r\n");
    QTest::newRow("key added with the file's CRLF")
        << QByteArray("[UserDefault]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n") << "y"
        << QByteArray("[UserDefault]\r\nA=1\r\nUserName=y\r\n\r\n[Other]\r\nB=2\r\n");
    QTest::newRow("section added with the file's CRLF")
        << QByteArray("[Other]\r\nB=2\r\n") << "y"
        << QByteArray("[Other]\r\nB=2\r\n[UserDefault]\r\nUserName=y\r\n");
    // The replaced line keeps its "\r\n" although its neighbours end in "\n", so the line end is
    // taken from the line itself and not from the file as a whole.
    QTest::newRow("each line keeps its own end")
        << QByteArray("[UserDefault]\nUserName=x\r\nA=1\n") << "y"
        << QByteArray("[UserDefault]\nUserName=y\r\nA=1\n");
    // 0xFF never occurs in valid UTF-8, so decoding the whole file and encoding it again would
    // alter these lines.
    QTest::newRow("bytes that are not UTF-8 kept")
        << QByteArray("; \xD6\xD0\xCE\xC4\n[UserDefault]\nPath=\xB9\xB2\xCF\xED\xFF\nUserName=x\n")
        << "y"
        << QByteArray("; \xD6\xD0\xCE\xC4\n[UserDefault]\nPath=\xB9\xB2\xCF\xED\xFF\nUserName=y\n");
    // Replacing keeps the missing line end; adding a key, in the next row, first completes "A=1"
    // with "\r\n" and then ends the new line too.
    QTest::newRow("last line without an end, replaced")
        << QByteArray("[UserDefault]\r\nUserName=x") << "y"
        << QByteArray("[UserDefault]\r\nUserName=y");
    QTest::newRow("last line without an end, key added")
        << QByteArray("[UserDefault]\r\nA=1") << "y"
        << QByteArray("[UserDefault]\r\nA=1\r\nUserName=y\r\n");
    // With no line to copy an end from, "\n" is used, and the section starts after the mark.
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << "y"
                                           << QByteArray("\xEF\xBB\xBF[UserDefault]\nUserName=y\n");
}

void TestSettings::rewriteKeepsEveryOtherByte() {
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TestEnvironment env;
    const QString ini = env.folder() + "UserDefault.ini";
    writeFile(ini, before);
    QVERIFY(WriteIniValue("UserName", value));
    QCOMPARE(readFile(ini), after);
    // In the rows with a byte-order mark this also proves that a section header directly behind
    // the mark is recognised.
    QCOMPARE(ReadIniValue("UserName"), value);
}

void TestSettings::lineBreakOrNulIsRefused_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Written as it stands, this value would become two lines, and the second would set the
    // database path.
    QTest::newRow("line feed adding a line") << "UserName"
                                             << "x\nDataBaseFilePath=/tmp/evil.mdb";
    QTest::newRow("carriage return") << "UserName"
                                     << "x\rDataBaseFilePath=/tmp/evil.mdb";
    // The NUL is joined on as a QChar because a plain literal would end at it, leaving just "x".
    QTest::newRow("NUL") << "UserName" << QString("x") + QChar(0) + "y";
    QTest::newRow("line break in the key") << "User\nName"
                                           << "x";
}

void TestSettings::lineBreakOrNulIsRefused() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    TestEnvironment env;
    const QString ini = env.folder() + "UserDefault.ini";
    const QByteArray before("[UserDefault]\nUserName=old\n");
    writeFile(ini, before);
    const Status refused = WriteIniValue(key, value);
    QVERIFY(!refused);
    QVERIFY(refused.message().contains(ini));
    QCOMPARE(readFile(ini), before);
    // The file never held this key, so a result here would mean that part of the refused text had
    // become a setting.
    QCOMPARE(ReadIniValue("DataBaseFilePath"), QString());
}

// Both writes of the settings file on a full disk: the old file stays whole and the
// failure names it; the path typed at the prompt still serves this run.
void TestSettings::fullDiskKeepsSettingsFileAndSaysSo() {
    TestEnvironment env;
    FullDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    // The database file lies outside the disk to be filled, so only the settings write can fail.
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath("real.mdb");
    writeFile(real, "x");
    setAppFolder(disk.folder());
    const QString ini = disk.folder() + "UserDefault.ini";
    // The remembered path must name no file; otherwise it would be used at once and the question
    // never reached.
    const QByteArray before("[UserDefault]\nDataBaseFilePath=/gone/Data.mdb\nUserName=admin\n");
    writeFile(ini, before);
    disk.fill();

    const Status refused = WriteIniValue("UserName", "王老师");
    QVERIFY(!refused);
    const QString& error = refused.message();
    QVERIFY(error.contains("磁盘已满"));
    QVERIFY(error.contains(ini));
    QCOMPARE(readFile(ini), before);

    env.messages().queueInput(real);
    QCOMPARE(resolveDatabasePathAsking(), real);
    // The failed store of the typed path gives the same text as the failed write of UserName
    // above, shown in one box, and the program goes on.
    QCOMPARE(env.messages().prompts(), QStringList{error});
    QCOMPARE(env.messages().boxes.first().style, int(MsgOkOnly));
    QCOMPARE(readFile(ini), before);
    QCOMPARE(env.programEnds(), 0);
}

void TestSettings::dataMdbBesideProgramWins() {
    TestEnvironment env;
    const QString beside = env.createDatabase();
    const QString other = env.folder() + "other.mdb";
    // Both candidates exist, so the result shows precedence and not a fallback. The remembered
    // path also stays in the settings unchanged.
    writeFile(other, "x");
    QVERIFY(WriteIniValue("DataBaseFilePath", other));
    QCOMPARE(resolveDatabasePathAsking(), beside);
    QCOMPARE(ReadIniValue("DataBaseFilePath"), other);
    QVERIFY(env.messages().inputBoxes.isEmpty());
}

void TestSettings::rememberedPathIsUsed() {
    TestEnvironment env;
    const QString other = env.folder() + "remote.mdb";
    writeFile(other, "x");
    QVERIFY(WriteIniValue("DataBaseFilePath", other));
    QCOMPARE(resolveDatabasePathAsking(), other);
    QVERIFY(env.messages().inputBoxes.isEmpty());
}

void TestSettings::stalePathOffersExampleAndStoresTrimmedAnswer() {
    TestEnvironment env;
    QVERIFY(WriteIniValue("DataBaseFilePath", env.folder() + "removed.mdb"));
    const QString real = env.folder() + "real.mdb";
    writeFile(real, "x");
    // The blanks are removed before the file is looked for and before the path is stored. The text
    // offered is the example, not the stale path.
    env.messages().queueInput("  " + real + "  ");
    QCOMPARE(resolveDatabasePathAsking(), real);
    QCOMPARE(env.messages().offeredTexts, QStringList{exampleDatabasePath()});
    QCOMPARE(env.messages().inputBoxes.first().prompt,
             QStringLiteral("程序同一目录下没有对应数据库,请输入数据位置!"));
    QCOMPARE(env.messages().inputBoxes.first().caption, QStringLiteral("卷子组卷-卷子组卷"));
    QCOMPARE(ReadIniValue("DataBaseFilePath"), real);
    QCOMPARE(env.programEnds(), 0);
}

void TestSettings::cancelEndsProgramAndWritesNothing() {
    TestEnvironment env;
    env.messages().queueInput(std::nullopt);
    QCOMPARE(resolveDatabasePathAsking(), QString());
    QCOMPARE(env.programEnds(), 1);
    QVERIFY(!QFile::exists(env.folder() + "UserDefault.ini"));

    // An answer of blanks only counts as Cancel. The count of program ends runs on within one
    // environment, hence 2 after this second call.
    env.messages().queueInput(QStringLiteral("   "));
    resolveDatabasePathAsking();
    QCOMPARE(env.programEnds(), 2);
}

void TestSettings::pathNamingNoFileAsksAgainWithThatPath() {
    TestEnvironment env;
    const QString real = env.folder() + "real.mdb";
    writeFile(real, "x");
    env.messages().queueInput(env.folder() + "nope.mdb");
    env.messages().queueInput(env.folder()); // a folder is not a database file
    env.messages().queueInput(real);
    QCOMPARE(resolveDatabasePathAsking(), real);
    // Each rejected answer is offered back in the next question: the example first, then
    // "nope.mdb", then the folder. The extra parentheses keep the macro from splitting the list at
    // its commas.
    QCOMPARE(env.messages().offeredTexts,
             (QStringList{exampleDatabasePath(), env.folder() + "nope.mdb", env.folder()}));
}

// Without a prompt nothing is asked; an empty answer gives no path. Neither shows a box nor
// ends the program: that is the window's part.
void TestSettings::libraryAsksOnlyThroughThePrompt() {
    TestEnvironment env;
    QCOMPARE(ResolveDatabasePath().path, QString());
    const QString real = env.folder() + "real.mdb";
    writeFile(real, "x");
    QStringList offered;
    // One answer is used up per question. If the empty one led to a second question within the
    // same call, that call would already return the real path and the check below would fail.
    QStringList answers{"", real};
    const auto ask = [&](const QString& text) -> std::optional<QString> {
        offered << text;
        return answers.takeFirst();
    };
    QCOMPARE(ResolveDatabasePath(ask).path, QString());
    const DatabaseLocation location = ResolveDatabasePath(ask);
    QCOMPARE(location.path, real);
    QCOMPARE(location.rememberError, QString());
    // The second call offers the example again, so nothing is carried over from the unanswered
    // first one.
    QCOMPARE(offered, (QStringList{exampleDatabasePath(), exampleDatabasePath()}));
    QVERIFY(env.messages().boxes.isEmpty() && env.messages().inputBoxes.isEmpty());
    QCOMPARE(env.programEnds(), 0);
}

// Creates a QCoreApplication only, so the tests run without a display; a test that opened a real
// widget would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
