#include "core/settings.h"
#include "support/testenv.h"

#include <QFile>
#include <QTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void appFolderEndsInOneSlash();
    void readsMissingAsEmptyOrDefault_data();
    void readsMissingAsEmptyOrDefault();
    void writeCreatesFileAndSectionKeepingOtherLines();
    void longValueReadsBackWhole();
    void dataMdbBesideProgramWins();
    void rememberedPathIsUsed();
    void stalePathOffersExampleAndStoresTrimmedAnswer();
    void cancelEndsProgramAndWritesNothing();
    void pathNamingNoFileAsksAgainWithThatPath();
};

void TestSettings::appFolderEndsInOneSlash() {
    TestEnvironment env;
    SetAppFolder(QStringLiteral("/tmp/x/"));
    QCOMPARE(AppFolder(), QStringLiteral("/tmp/x/"));
    SetAppFolder(QStringLiteral("/tmp/x"));
    QCOMPARE(AppFolder(), QStringLiteral("/tmp/x/"));
    SetAppFolder(QStringLiteral("/"));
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
    QTest::newRow("empty value gives default")
        << QByteArray("[UserDefault]\nUserName=\n") << "admin"
        << "admin";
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
    if (!content.isEmpty())
        writeFile(ini, content);
    QCOMPARE(ReadIniValue("UserName", defaultValue), expected);
    QCOMPARE(QFile::exists(ini), !content.isEmpty()); // reading never creates the file
}

void TestSettings::writeCreatesFileAndSectionKeepingOtherLines() {
    TestEnvironment env;
    const QString ini = env.folder() + "UserDefault.ini";
    WriteIniValue("UserName", "王老师");
    QCOMPARE(readFile(ini), QByteArray("[UserDefault]\nUserName=王老师\n"));

    writeFile(ini, "; comment\n[Other]\nA=1\n\n[UserDefault]\nUserName=x\n\n[Last]\nB=2\n");
    WriteIniValue("UserName", "y");
    WriteIniValue("SqlUser", "");
    QCOMPARE(readFile(ini), QByteArray("; comment\n[Other]\nA=1\n\n[UserDefault]\nUserName=y\n"
                                       "SqlUser=\n\n[Last]\nB=2\n"));
    QCOMPARE(ReadIniValue("UserName"), QStringLiteral("y"));
}

void TestSettings::longValueReadsBackWhole() {
    TestEnvironment env;
    const QString path = "/srv/共享/" + QString(300, QLatin1Char('d')) + "/Data.mdb";
    WriteIniValue("DataBaseFilePath", path);
    QCOMPARE(ReadIniValue("DataBaseFilePath"), path);
}

void TestSettings::dataMdbBesideProgramWins() {
    TestEnvironment env;
    const QString beside = env.createDatabase();
    const QString other = env.folder() + "other.mdb";
    writeFile(other, "x");
    WriteIniValue("DataBaseFilePath", other);
    QCOMPARE(ResolveDatabasePath(), beside);
    QCOMPARE(ReadIniValue("DataBaseFilePath"), other);
    QVERIFY(env.messages().inputBoxes.isEmpty());
}

void TestSettings::rememberedPathIsUsed() {
    TestEnvironment env;
    const QString other = env.folder() + "remote.mdb";
    writeFile(other, "x");
    WriteIniValue("DataBaseFilePath", other);
    QCOMPARE(ResolveDatabasePath(), other);
    QVERIFY(env.messages().inputBoxes.isEmpty());
}

void TestSettings::stalePathOffersExampleAndStoresTrimmedAnswer() {
    TestEnvironment env;
    WriteIniValue("DataBaseFilePath", env.folder() + "removed.mdb");
    const QString real = env.folder() + "real.mdb";
    writeFile(real, "x");
    env.messages().queueInput("  " + real + "  ");
    QCOMPARE(ResolveDatabasePath(), real);
    QCOMPARE(env.messages().offeredTexts, QStringList{ExampleDatabasePath()});
    QCOMPARE(env.messages().inputBoxes.first().prompt,
             QStringLiteral("程序同一目录下没有对应数据库,请输入数据位置!"));
    QCOMPARE(env.messages().inputBoxes.first().caption, QStringLiteral("卷子组卷-卷子组卷"));
    QCOMPARE(ReadIniValue("DataBaseFilePath"), real);
    QCOMPARE(env.programEnds(), 0);
}

void TestSettings::cancelEndsProgramAndWritesNothing() {
    TestEnvironment env;
    env.messages().queueInput(std::nullopt);
    QCOMPARE(ResolveDatabasePath(), QString());
    QCOMPARE(env.programEnds(), 1);
    QVERIFY(!QFile::exists(env.folder() + "UserDefault.ini"));

    env.messages().queueInput(QStringLiteral("   "));
    ResolveDatabasePath();
    QCOMPARE(env.programEnds(), 2);
}

void TestSettings::pathNamingNoFileAsksAgainWithThatPath() {
    TestEnvironment env;
    const QString real = env.folder() + "real.mdb";
    writeFile(real, "x");
    env.messages().queueInput(env.folder() + "nope.mdb");
    env.messages().queueInput(env.folder()); // a folder is not a database file
    env.messages().queueInput(real);
    QCOMPARE(ResolveDatabasePath(), real);
    QCOMPARE(env.messages().offeredTexts,
             (QStringList{ExampleDatabasePath(), env.folder() + "nope.mdb", env.folder()}));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
