/*
 * Drives the export window against a small bank: sets its combo boxes, reads the count label, and
 * clicks the export button with a scripted file chooser. Each test builds its own ExportFixture,
 * which sets up the database before the window that reads it. What was exported is judged by
 * reading the file back with the import reader, and what the user was told by the messages the
 * test environment records.
 */
#include "compose/bankfixture.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "exchange/importfile.h"
#include "gui/common/filechooser.h"
#include "gui/exchange/frmexport.h"
#include "support/files.h"
#include "support/fulldisk.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kPaper = QStringLiteral("期中");

// Three 选择题 and two 填空题 of 数学, one 选择题 of 物理; the paper 期中 holds the first
// 选择题 and the first 填空题 of 数学. A window on it, the file chooser answering from
// `answers`.
struct ExportFixture {
    // Declared first, so that it is set up before the other members and torn down after them.
    TestEnvironment env;
    QStringList answers;
    QPointer<frmExport> w;

    ExportFixture() {
        env.createDatabase();
        clsCurrentDb& db = CurrentDb();
        for (const char* course : {"数学", "物理"})
            addCourse(db, QString::fromUtf8(course));
        const QVector<qint64> choice = addQuestions(db, kChoice, QStringLiteral("数学"), 3);
        const QVector<qint64> fillIn = addQuestions(db, kFillIn, QStringLiteral("数学"), 2);
        addQuestions(db, kChoice, QStringLiteral("物理"), 1);
        // No WHERE here or in the next update: all questions of the type, those of 物理 included,
        // get the same contents, so that they are complete enough to be read back.
        db.ExeSql(
            QStringLiteral("UPDATE \"选择题\" SET \"A\" = ?, \"B\" = ?, \"C\" = ?, \"D\" = ?, "
                           "\"答案\" = ?"),
            {"1", "2", "3", "4", "C"});
        db.ExeSql(QStringLiteral("UPDATE \"填空题\" SET \"实际应填空数\" = ?, \"K1\" = ?"),
                  {"1", "空"});
        addPaperRow(db, kPaper, kChoice, choice[0], 2, QStringLiteral("数学"));
        addPaperRow(db, kPaper, kFillIn, fillIn[0], 2, QStringLiteral("数学"));
        CurrentUserLevel = QStringLiteral("3");
        // Each time the window asks for a file it uses up one entry of `answers`, so a test must
        // queue as many paths as there will be questions for one.
        setNewFileChooser([this](QWidget*) { return answers.takeFirst(); });
        w = new frmExport;
        w->show();
    }
    // The chooser captures this fixture and must be taken back before the fixture is gone.
    ~ExportFixture() {
        delete w;
        setNewFileChooser(nullptr);
    }

    QComboBox* combo(const char* name) const { return namedChild<QComboBox>(w, name); }
    // Selecting an entry makes the window count again at once, so count() can be checked straight
    // after.
    void choose(const char* name, const QString& text) const {
        QComboBox* c = combo(name);
        const int index = c->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        c->setCurrentIndex(index);
    }
    QString count() const { return namedChild<QLabel>(w, "lblCount")->text(); }
    // The path is queued before the click, because the chooser is asked during it.
    void exportTo(const QString& path) {
        answers << path;
        namedChild<QPushButton>(w, "cmdExport")->click();
    }
};

} // namespace

class TestFrmExport : public QObject {
    Q_OBJECT
private slots:
    void countFollowsTheChoices();
    void exportReadsBack_data();
    void exportReadsBack();
    void newTypesExport();
    void existingFileAndSuffix();
    void writeFailureIsShown();
};

void TestFrmExport::countFollowsTheChoices() {
    ExportFixture f;
    QCOMPARE(f.combo("cboFormat")->count(), 5);
    // Three 选择题 and two 填空题 of 数学 and one 选择题 of 物理 make six.
    QCOMPARE(f.count(), QStringLiteral("将导出6题"));
    f.choose("cboCourse", QStringLiteral("数学"));
    QCOMPARE(f.count(), QStringLiteral("将导出5题"));
    f.choose("cboType", kChoice);
    QCOMPARE(f.count(), QStringLiteral("将导出3题"));
    // A paper combines with the other choices.
    f.choose("cboPaper", kPaper);
    // Of the three 选择题 of 数学 the paper holds one; with all types below it is two, and with 物理
    // none, since the paper has only questions of 数学.
    QCOMPARE(f.count(), QStringLiteral("将导出1题"));
    f.choose("cboType", QStringLiteral("全部题型"));
    QCOMPARE(f.count(), QStringLiteral("将导出2题"));
    f.choose("cboCourse", QStringLiteral("物理"));
    QCOMPARE(f.count(), QStringLiteral("将导出0题"));
    QVERIFY(!namedChild<QPushButton>(f.w, "cmdExport")->isEnabled());
    f.choose("cboPaper", QStringLiteral("不限"));
    f.choose("cboFormat", QStringLiteral("Aiken (.txt)"));
    // The type is still "all" here, and with Aiken the label adds a remark about 选择题 after the
    // count, so only its start is compared.
    QVERIFY2(f.count().startsWith(QStringLiteral("将导出1题")) && f.count().contains("选择题"),
             qPrintable(f.count()));
    QVERIFY(f.env.messages().boxes.isEmpty());
}

void TestFrmExport::exportReadsBack_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("written"); // of the five questions of 数学
    QTest::newRow("xlsx") << "Excel 工作簿 (.xlsx)"
                          << "xlsx" << 5;
    QTest::newRow("csv") << "CSV (.csv)"
                         << "csv" << 5;
    QTest::newRow("gift") << "GIFT (.gift)"
                          << "gift" << 5;
    QTest::newRow("moodle") << "Moodle XML (.xml)"
                            << "xml" << 5;
    QTest::newRow("aiken") << "Aiken (.txt)"
                           << "txt" << 3;
}

void TestFrmExport::exportReadsBack() {
    QFETCH(QString, format);
    QFETCH(QString, suffix);
    QFETCH(int, written);
    ExportFixture f;
    f.choose("cboFormat", format);
    f.choose("cboCourse", QStringLiteral("数学"));
    const QString path = f.env.folder() + "导出." + suffix;
    f.exportTo(path);
    const QStringList prompts = f.env.messages().prompts();
    QCOMPARE(prompts.size(), 1);
    // Only the start is compared, since notes on questions left out may follow it.
    QVERIFY2(prompts[0].startsWith(QStringLiteral("已导出%1题到 %2").arg(written).arg(path)),
             qPrintable(prompts[0]));
    // Aiken names each 填空题 it left out.
    QCOMPARE(prompts[0].count(QStringLiteral("未导出")), 5 - written);

    const Result<ExchangeRead> read = readQuestionFile(path);
    QVERIFY2(read, qPrintable(read.message()));
    QStringList stems;
    for (const ExchangeQuestion& q : read->questions)
        stems << q.type + ' ' + q.stem;
    QStringList expected;
    // The stems repeat type and course, as in "选择题 数学 1", so the type stands twice once q.type is
    // put in front. The order is 选择题 first, then 填空题, each by number.
    for (int i = 1; i <= 3; ++i)
        expected << QStringLiteral("选择题 选择题 数学 %1").arg(i);
    if (written == 5)
        expected << "填空题 填空题 数学 1"
                 << "填空题 填空题 数学 2";
    QCOMPARE(stems, expected);
}

// The type list offers all seven types; a 多选题 and a 判断题 go out with their answers.
void TestFrmExport::newTypesExport() {
    ExportFixture f;
    clsCurrentDb& db = CurrentDb();
    // Added after the window was opened: the count further down must come from the bank as it is
    // now.
    addQuestion(
        db, kMultiChoice,
        {{"题目", "质数有"}, {"A", "2"}, {"B", "4"}, {"C", "5"}, {"答案", "AC"}, {"课程", "化学"}});
    addQuestion(db, kTrueFalse, {{"题目", "水是酸"}, {"答案", "错"}, {"课程", "化学"}});
    QStringList offered;
    for (int i = 0; i < f.combo("cboType")->count(); ++i)
        offered << f.combo("cboType")->itemText(i);
    // The order of the list is checked too: "all" first, then the types as questionTypes() gives
    // them.
    QCOMPARE(offered, QStringList{QStringLiteral("全部题型")} + questionTypes());
    f.choose("cboFormat", QStringLiteral("Moodle XML (.xml)"));
    f.choose("cboCourse", QStringLiteral("全部课程"));
    f.choose("cboType", kMultiChoice);
    QCOMPARE(f.count(), QStringLiteral("将导出1题"));
    f.choose("cboType", QStringLiteral("全部题型"));
    const QString path = f.env.folder() + "新题型.xml";
    f.exportTo(path);
    const Result<ExchangeRead> file = readQuestionFile(path);
    QVERIFY2(file, qPrintable(file.message()));
    QStringList read;
    // The fixture's six questions are in the file as well and are passed over.
    for (const ExchangeQuestion& q : file->questions)
        if (q.type == kMultiChoice || q.type == kTrueFalse)
            read << q.type + ' ' + q.stem + ' ' + q.answer;
    QCOMPARE(read, (QStringList{"多选题 质数有 AC", "判断题 水是酸 错"}));
}

void TestFrmExport::existingFileAndSuffix() {
    ExportFixture f;
    const QString taken = f.env.folder() + "taken.xlsx";
    QVERIFY(WriteFileBytes(taken, "keep me"));
    // Refused once, then replaced; a name without the format's suffix gets it.
    f.answers << taken;
    f.env.messages().queueAnswer(AnswerNo);
    f.env.messages().queueAnswer(AnswerYes);
    // With the path queued above there are two answers: the chooser is asked again after the No,
    // gets the same path, and this time the Yes lets it be replaced.
    f.exportTo(taken);
    // An .xlsx file is a ZIP package and so begins with "PK"; the old text did not.
    QVERIFY(ReadFileBytes(taken).startsWith("PK"));
    QStringList prompts = f.env.messages().prompts();
    // Two questions about the existing file and one report of success.
    QCOMPARE(prompts.size(), 3);
    QVERIFY2(prompts[0].contains("已经存在"), qPrintable(prompts[0]));
    QVERIFY2(prompts[2].startsWith(QStringLiteral("已导出6题到 ") + taken), qPrintable(prompts[2]));

    f.env.messages().clear();
    // No format was chosen, so the suffix added is that of the preset one, .xlsx.
    f.exportTo(f.env.folder() + "全部");
    QVERIFY(QFile::exists(f.env.folder() + "全部.xlsx"));
    f.env.messages().clear();
    f.exportTo(QString()); // cancelled: nothing said, nothing written
    QVERIFY(f.env.messages().boxes.isEmpty());
}

void TestFrmExport::writeFailureIsShown() {
    ExportFixture f;
    FullDisk disk;
    // Where no such disk can be set up the test is skipped rather than failed.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    disk.fill();
    const QString path = disk.folder() + "导出.xlsx";
    f.exportTo(path);
    const QStringList prompts = f.env.messages().prompts();
    QCOMPARE(prompts.size(), 1);
    QVERIFY2(prompts[0].contains("磁盘已满") && prompts[0].contains("导出.xlsx"),
             qPrintable(prompts[0]));
    // A failed export must not leave half a file under the chosen name.
    QVERIFY(!QFile::exists(path));
}

// The window needs a QApplication, which QTEST_MAIN creates once Qt Widgets is in use.
QTEST_MAIN(TestFrmExport)
#include "tst_frmexport.moc"
