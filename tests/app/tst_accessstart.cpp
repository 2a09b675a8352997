/*
 * Tests the conversion of an Access question bank found at program start, from recognising the
 * file to logging in on the converted bank. The tests that go through the start copy a legacy
 * fixture to Data.mdb in the program folder of their own TestEnvironment, queue the answer to the
 * question, and then call logIn or openedCurrentDb. They judge by the boxes shown, by how often
 * the program was ended and by the bytes left on disk. Smaller tests call single steps directly:
 * the header check, keeping the original aside, the migration request and the summary text.
 */
#include "bank/docfolder.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "gui/app/startup.h"
#include "gui/common/accessconversion.h"
#include "gui/common/opendatabase.h"
#include "gui/users/frmlogin.h"
#include "import/accessfile.h"
#include "import/jetoriginal.h"
#include "import/programmigration.h"
#include "support/fakeoffice.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace juanzi;

namespace {

// The tables of a bank. The summary of a conversion must report each of them, and the refusal of a
// file that is no bank must name each as lacking.
const QStringList kTables = {QStringLiteral("课程"),   QStringLiteral("选择题"),
                             QStringLiteral("填空题"), QStringLiteral("简答题"),
                             QStringLiteral("设计题"), QStringLiteral("计算题"),
                             QStringLiteral("试卷"),   QStringLiteral("tblUser")};

// LEGACY_FIXTURES has to be a string literal given by the build, since it is joined with "/" at
// compile time.
QString fixture(const QString& name) {
    return QStringLiteral(LEGACY_FIXTURES "/") + name;
}

// A file that cannot be opened gives empty bytes, so comparing it with a fixture's contents fails
// the check.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly empties a file that is already there. The folder must exist, as it is not
// created here.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The program folder's Data.mdb made a copy of a legacy fixture; returns its path.
QString placeAccessBank(const test::TestEnvironment& env, const QString& fixtureName) {
    // The name is joined on without a slash, so env.folder() has to end in one.
    const QString path = env.folder() + QStringLiteral("Data.mdb");
    QFile::copy(fixture(fixtureName), path);
    return path;
}

// Logs in on the login window the program starts with; true when the main window came.
bool logIn(const QString& name, const QString& password) {
    // The question about an Access bank comes up during this call, so its answer must be queued
    // before logIn is called. The QPointer turns null if the window is deleted on the way.
    QPointer<frmLogin> login = startUp(nullptr);
    login->findChild<QLineEdit*>(QStringLiteral("TxtUser"))->setText(name);
    login->findChild<QLineEdit*>(QStringLiteral("txtPws"))->setText(password);
    // The spy must exist before the click, or an attempt that ends inside click() would be missed.
    // Waiting is only for the case that nothing has come yet: wait() looks for a further signal
    // and would otherwise sit out its whole time.
    QSignalSpy done(login.data(), &frmLogin::attemptFinished);
    login->findChild<QPushButton*>(QStringLiteral("IsBOK"))->click();
    if (done.count() == 0)
        done.wait();
    // Copied before the windows are closed and the login window is deleted, so the result is the
    // one the attempt left.
    const bool ok = LoginOk;
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    // Deleting null does nothing, so this also holds when closing has already deleted the window.
    // The next line carries out pending deleteLater() calls at once, so those windows are gone
    // before the caller's TestEnvironment is.
    delete login.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
}

} // namespace

// Whether the start went on is read from env.programEnds(): 0 after a conversion, 1 after No or
// after a file that is refused.
class TestAccessStart : public QObject {
    Q_OBJECT
private slots:
    void recognisesAccessFiles_data();
    void recognisesAccessFiles();
    void originalKeptAsideUnderFreeName_data();
    void originalKeptAsideUnderFreeName();
    void requestTakesOldDocumentsAndTemplate_data();
    void requestTakesOldDocumentsAndTemplate();
    void summaryNamesDocumentsNotConverted();
    void summaryNamesMissingDocuments();
    void yesConvertsAndLoginWorks_data();
    void yesConvertsAndLoginWorks();
    void endsLeavingOriginal_data();
    void endsLeavingOriginal();
    void cancelledDocumentsStayOld();
    void serverLocationNeverAsked();
};

void TestAccessStart::recognisesAccessFiles_data() {
    QTest::addColumn<QString>("fixtureName"); // empty: a file of `bytes`
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("access");
    // The length is given because the bytes contain zeros, at which the constructor would
    // otherwise stop: 4 bytes, 15 letters and a final zero make 20.
    const QByteArray jet("\0\1\0\0Standard Jet DB\0", 20);
    QTest::newRow("Jet 4 bank") << "Data.mdb" << QByteArray() << true;
    // Recognising looks at the file format only. That this file holds no bank is found later, in
    // endsLeavingOriginal.
    QTest::newRow("Jet 4, no bank") << "travel.mdb" << QByteArray() << true;
    QTest::newRow("ACE header") << "" << QByteArray("\0\1\0\0Standard ACE DB", 19) << true;
    // 15 of the 20 bytes leave the name cut off at "Standard Je".
    QTest::newRow("header cut short") << "" << jet.left(15) << false;
    QTest::newRow("other start") << "" << QByteArray("SQLite format 3\0Standard Jet DB") << false;
    QTest::newRow("empty file") << "" << QByteArray() << false;
    QTest::newRow("missing file") << "missing" << QByteArray() << false;
}

void TestAccessStart::recognisesAccessFiles() {
    QFETCH(QString, fixtureName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, access);
    test::TestEnvironment env;
    QString path = fixture(fixtureName);
    // Rows without a fixture name write their own bytes to a Data.mdb; the others are checked
    // where the fixture lies, or where it would lie for "missing".
    if (fixtureName.isEmpty()) {
        path = env.folder() + QStringLiteral("Data.mdb");
        writeFile(path, bytes);
    }
    QCOMPARE(isAccessFile(path), access);
}

void TestAccessStart::originalKeptAsideUnderFreeName_data() {
    QTest::addColumn<QStringList>("taken"); // suffixes of files already there
    QTest::addColumn<QString>("keptSuffix");
    QTest::newRow("free") << QStringList{} << ".jet";
    QTest::newRow(".jet taken") << QStringList{".jet"} << ".1.jet";
    // The number goes up until a name is free: .jet, then .1.jet, then .2.jet.
    QTest::newRow(".jet and .1.jet taken") << QStringList{".jet", ".1.jet"} << ".2.jet";
}

void TestAccessStart::originalKeptAsideUnderFreeName() {
    QFETCH(QStringList, taken);
    QFETCH(QString, keptSuffix);
    test::TestEnvironment env;
    const QString path = placeAccessBank(env, QStringLiteral("Data.mdb"));
    // Each file holds its own suffix as its contents, so a file written over or exchanged with
    // another shows in the comparison below.
    for (const QString& suffix : taken)
        writeFile(path + suffix, suffix.toUtf8());

    const Result<QString> kept = keepOriginalAside(path);
    QVERIFY2(kept, qPrintable(kept.message()));
    QCOMPARE(*kept, path + keptSuffix);
    // The original is moved, not copied, because the converted bank takes over the name Data.mdb.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(bytesOf(*kept), bytesOf(fixture(QStringLiteral("Data.mdb"))));
    for (const QString& suffix : taken)
        QCOMPARE(bytesOf(path + suffix), suffix.toUtf8()); // never written over

    // The way back undoes the move completely: the same bytes at the old name and nothing left at
    // the kept one.
    QVERIFY(putOriginalBack(*kept, path).ok());
    QCOMPARE(bytesOf(path), bytesOf(fixture(QStringLiteral("Data.mdb"))));
    QVERIFY(!QFile::exists(*kept));
}

void TestAccessStart::requestTakesOldDocumentsAndTemplate_data() {
    QTest::addColumn<QStringList>("files"); // in the program folder
    QTest::addColumn<bool>("takesDocs");
    QTest::addColumn<bool>("takesTemplate");
    QTest::newRow("nothing old") << QStringList{"doc/a.docx"} << false << false;
    // One .doc among newer documents is enough, and its ending counts in capitals too.
    QTest::newRow("old documents") << QStringList{"doc/a.docx", "doc/b.DOC"} << true << false;
    QTest::newRow("old template") << QStringList{"试卷模板.doc"} << false << true;
    // A .docx template beside the old one means there is nothing left to convert, so the .doc is
    // passed over.
    QTest::newRow("template already new")
        << QStringList{"试卷模板.doc", "试卷模板.docx"} << false << false;
}

void TestAccessStart::requestTakesOldDocumentsAndTemplate() {
    QFETCH(QStringList, files);
    QFETCH(bool, takesDocs);
    QFETCH(bool, takesTemplate);
    test::TestEnvironment env;
    QVERIFY(QDir(env.folder()).mkpath(QStringLiteral("doc")));
    // The contents are a bare x, so the request can only go by the file names. The doc folder was
    // made above because writeFile does not make folders.
    for (const QString& file : files)
        writeFile(env.folder() + file, "x");

    // Neither path exists: both are handed on as given, while the document folder and the template
    // are looked up in the program folder.
    const AccessMigrationRequest request =
        programMigrationRequest(QStringLiteral("/old/Data.mdb.jet"), QStringLiteral("/new"));
    QCOMPARE(request.mdbPath, QStringLiteral("/old/Data.mdb.jet"));
    QCOMPARE(request.target, QStringLiteral("/new"));
    // Canonical paths are compared so that a final slash or a symbolic link makes no difference.
    QCOMPARE(QDir(request.docDir).canonicalPath(), QDir(env.folder() + "doc").canonicalPath());
    QCOMPARE(QDir(request.programDir).canonicalPath(), QDir(env.folder()).canonicalPath());
    QCOMPARE(request.oldDocFolder, takesDocs ? request.docDir : QString());
    QCOMPARE(request.oldTemplate,
             takesTemplate ? QDir(request.programDir).filePath("试卷模板.doc") : QString());
}

// Without LibreOffice every document fails alike: each is named, the package said once.
void TestAccessStart::summaryNamesDocumentsNotConverted() {
    AccessMigration outcome;
    // The numbers are rows read and rows written, in that order, as the summary line checked below
    // shows.
    outcome.bank = ImportedTables{{QStringLiteral("课程"), 3, 3}};
    outcome.documents.renamed.insert(QStringLiteral("a.doc"), QStringLiteral("a.docx"));
    // Two documents share one reason and the third has its own. All three are counted and named,
    // but the shared reason may appear once only, while 文件已损坏 stands right behind d.doc.
    outcome.documents.problems = {{QStringLiteral("b.doc"), officeMissingMessage()},
                                  {QStringLiteral("c.doc"), officeMissingMessage()},
                                  {QStringLiteral("d.doc"), QStringLiteral("文件已损坏")}};
    const QString summary = migrationSummary(outcome);
    QVERIFY2(summary.contains(QStringLiteral("课程:读出 3 行,写入 3 行")), qPrintable(summary));
    QVERIFY(summary.contains(QStringLiteral("已转换的文档 1 个")));
    QVERIFY(summary.contains(QStringLiteral("未能转换的文档 3 个")));
    QVERIFY(summary.contains(QStringLiteral("b.doc")) && summary.contains(QStringLiteral("c.doc")));
    QVERIFY(summary.contains(QStringLiteral("d.doc:文件已损坏")));
    QCOMPARE(summary.count(officeMissingMessage()), 1);
}

// Documents the bank names but doc/ lacks: counted, the first ten named.
void TestAccessStart::summaryNamesMissingDocuments() {
    AccessMigration outcome;
    for (int i = 1; i <= 12; ++i)
        outcome.missingDocuments << QStringLiteral("题%1.doc").arg(i);
    const QString summary = migrationSummary(outcome);
    QVERIFY2(summary.contains(QStringLiteral("文档文件夹中没有的文档 12 个")), qPrintable(summary));
    // The tenth name is the last one listed, on an indented line of its own. Of 12 documents that
    // leaves 12 - 10 = 2 for the closing 另有 2 个.
    QVERIFY(summary.contains(QStringLiteral("\n  题10.doc")) &&
            !summary.contains(QStringLiteral("题11.doc")));
    QVERIFY(summary.contains(QStringLiteral("另有 2 个")));
}

void TestAccessStart::yesConvertsAndLoginWorks_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("jetTaken"); // a Data.mdb.jet is already there
    QTest::newRow("admin") << "admin"
                           << "admin" << false;
    // A second account shows that more than the administrator came over, and the taken name sends
    // the original to Data.mdb.1.jet.
    QTest::newRow("teacher, .jet taken") << "张老师"
                                         << "123456" << true;
}

void TestAccessStart::yesConvertsAndLoginWorks() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, jetTaken);
    test::TestEnvironment env;
    const QString path = placeAccessBank(env, QStringLiteral("Data.mdb"));
    if (jetTaken)
        writeFile(path + ".jet", "earlier");
    const QString keptAs = path + (jetTaken ? ".1.jet" : ".jet");
    env.messages().queueAnswer(AnswerYes);

    QVERIFY(logIn(user, password));
    QCOMPARE(env.programEnds(), 0);
    const QVector<test::ShownBox>& boxes = env.messages().boxes;
    // Stops the test before boxes[1] is read if a box is lacking. The first is the question, the
    // second the summary.
    QCOMPARE(boxes.size(), 2);
    QVERIFY(boxes[0].prompt.startsWith(QStringLiteral("发现 Access 格式的题库 %1, 是否转换?")
                                           .arg(QDir::toNativeSeparators(path))));
    // The question already tells where the original will be kept, so the free name, .1.jet
    // included, must be found before anything is moved.
    QVERIFY(boxes[0].prompt.contains(keptAs));
    QCOMPARE(boxes[0].style, int(MsgYesNoAsk));
    QCOMPARE(boxes[1].style, int(MsgInformation));
    QVERIFY(boxes[1].prompt.contains(keptAs));
    for (const QString& table : kTables)
        QVERIFY2(boxes[1].prompt.contains(table + QStringLiteral(":读出")), qPrintable(table));
    QCOMPARE(bytesOf(keptAs), bytesOf(fixture(QStringLiteral("Data.mdb"))));
    if (jetTaken)
        QCOMPARE(bytesOf(path + ".jet"), QByteArray("earlier"));
    // The same path now holds the converted bank, while the untouched original lies under keptAs.
    QVERIFY(!isAccessFile(path));
    QCOMPARE(CurrentDb().CountRecords(QStringLiteral("tblUser")), 2);
}

void TestAccessStart::endsLeavingOriginal_data() {
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << "Data.mdb" << int(AnswerNo);
    // An Access file without the bank's tables: it passes the header check, the question is asked,
    // and only after Yes is it refused.
    QTest::newRow("Yes on a file that is no bank") << "travel.mdb" << int(AnswerYes);
}

// The program ends and the original lies at its name as it was, no copy beside it. A refused
// file is said after the question, naming the tables it lacks.
void TestAccessStart::endsLeavingOriginal() {
    QFETCH(QString, fixtureName);
    QFETCH(int, answer);
    test::TestEnvironment env;
    const QString path = placeAccessBank(env, fixtureName);
    env.messages().queueAnswer(answer);

    // Opened directly and not through logIn, since the start ends before there is a login window
    // to use.
    QVERIFY(!openedCurrentDb().isOpen());
    QCOMPARE(env.programEnds(), 1);
    const QVector<test::ShownBox>& boxes = env.messages().boxes;
    // No shows the question alone; Yes adds the box with the refusal.
    QCOMPARE(boxes.size(), answer == AnswerYes ? 2 : 1);
    QCOMPARE(boxes[0].style, int(MsgYesNoAsk));
    if (answer == AnswerYes) {
        QCOMPARE(boxes[1].style, int(MsgOkOnly));
        for (const QString& table : kTables)
            QVERIFY2(boxes[1].prompt.contains(table), qPrintable(boxes[1].prompt));
    }
    QCOMPARE(bytesOf(path), bytesOf(fixture(fixtureName)));
    // No kept copy may remain, whether the file was never moved or was moved and put back.
    QCOMPARE(QDir(env.folder()).entryList({QStringLiteral("*.jet")}, QDir::Files), QStringList{});
}

// Cancelling the documents' conversion behind its dialog still converts the bank; the .doc
// stays as it is in doc/, to be converted when a paper uses it, and the summary says so.
void TestAccessStart::cancelledDocumentsStayOld() {
    test::TestEnvironment env;
    const QString path = placeAccessBank(env, QStringLiteral("Data.mdb"));
    QVERIFY(QDir().mkpath(docFolder()));
    const QByteArray old = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, 'x');
    writeFile(docFolder() + QStringLiteral("旧题.doc"), old);
    // Stands in for the office program on the path. It has to be still running when Cancel is
    // clicked, which the timer below checks with running().
    test::FakeOffice office("wait");
    office.putOnPath();
    QString label;
    // logIn does not return while the conversion goes on, so the dialog is watched from a timer
    // that fires inside its event loop. The timer is declared after office and label, which its
    // function uses by reference, and so is destroyed before them.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        // The dialog belongs to the bank's progress dialog, above it.
        QWidget* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QStringLiteral("dlgSlowWork"))
                dialog = w;
        // A filled label marks that Cancel has been clicked, so it happens once. Waiting for the
        // office process makes sure that a conversion under way is cancelled, not one about to
        // start.
        if (!label.isEmpty() || !dialog || !office.running())
            return;
        // Read before the click, because the dialog may be gone afterwards.
        label = dialog->findChild<QLabel*>(QStringLiteral("lblSlowWork"))->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                          Qt::LeftButton);
    });
    watch.start(10);
    env.messages().queueAnswer(AnswerYes);

    QVERIFY(logIn(QStringLiteral("admin"), QStringLiteral("admin")));
    // An empty label would mean that the dialog never came and nothing was cancelled.
    QVERIFY2(label.contains(QStringLiteral(".doc")), qPrintable(label));
    // The process may need a moment to end after Cancel, so the check is repeated for a while
    // before it fails.
    QTRY_VERIFY(office.allGone());
    const QVector<test::ShownBox>& boxes = env.messages().boxes;
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes[1].prompt.contains(QStringLiteral("转换已取消,1 个 .doc 文档保持原样")),
             qPrintable(boxes[1].prompt));
    QVERIFY(!isAccessFile(path));
    QCOMPARE(bytesOf(docFolder() + QStringLiteral("旧题.doc")), old);
    // No half-made .docx may stay, or it would pass for the converted document.
    QVERIFY(!QFile::exists(docFolder() + QStringLiteral("旧题.docx")));
}

void TestAccessStart::serverLocationNeverAsked() {
    test::TestEnvironment env;
    // A folder that looks like a server address holds an Access file at that relative path.
    QVERIFY(QDir(env.folder()).mkpath(QStringLiteral("postgresql:/host")));
    // Taken as a file name this is a relative path in which the double slash counts as one. That
    // is why the folder above is postgresql:/host, and why the current folder must be env.folder()
    // for the file to be found.
    const QString location = QStringLiteral("postgresql://host/Data.mdb");
    QVERIFY(QFile::copy(fixture(QStringLiteral("Data.mdb")),
                        env.folder() + QStringLiteral("postgresql:/host/Data.mdb")));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(env.folder()));
    // Both results are kept and the current folder is put back before anything is checked: a
    // failing QVERIFY leaves the function at once, and the folder holds for the whole process.
    const bool access = isAccessFile(location);
    const bool goesOn = convertAccessBankAtStart(location);
    QDir::setCurrent(before);
    QVERIFY(!access);
    // True lets the start go on with the location as it is, without a question.
    QVERIFY(goesOn);
    QCOMPARE(env.messages().boxes.size(), 0);
}

QTEST_MAIN(TestAccessStart)
#include "tst_accessstart.moc"
