/*
 * Drives the import window from file to bank. Most tests write a small file into the environment's
 * folder, preview it through the window and read the grid, labels and buttons; others go through
 * the browse and template buttons or the main menu. The order that matters is preview before
 * import: a preview fills the grid without touching the bank, a change of file or options throws
 * it away, and importing uses it up. ImportFixture gives each test a fresh database with one 选择题,
 * while messages to the user are recorded and answered by the test environment.
 */
#include "calcconvert.h"
#include "compose/bankfixture.h"
#include "core/globals.h"
#include "core/questiontypes.h"
#include "exchange/importlayout.h"
#include "exchange/importtemplate.h"
#include "exchange/sheetfile.h"
#include "gui/app/frmmain.h"
#include "gui/app/startup.h"
#include "gui/common/filechooser.h"
#include "gui/exchange/frmimport.h"
#include "gui/exchange/importpreviewmodel.h"
#include "support/files.h"
#include "support/testenv.h"
#include "wordfixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// The bank holds the course 数学 and its 选择题 "选择题 数学 1". Rows 2–5 of a sheet: a good
// 选择题, a 选择题 answered "E", a type the bank lacks, and a 填空题 of a course the bank does not
// have yet; an extra column the layout lacks.
const QByteArray kCsv = "题型,题目,A,B,C,D,答案,难易度,课程,K1,备注\n"
                        "选择题,1+1=?,1,2,3,4,B,容易,数学,,\n"
                        "选择题,2+2=?,1,2,3,4,E,容易,数学,,\n"
                        "判断题,地球是圆的,,,,,对,容易,地理,,\n"
                        "填空题,中国的首都是____。,,,,,,一般,地理,北京,x\n";

// Holds the environment and a shown window on it. The course and question are added before the
// window is built, so it opens on a bank that already has them. Tests count from that one 选择题:
// after importing one more, choiceCount() is 2.
struct ImportFixture {
    TestEnvironment env;
    QPointer<frmImport> w;

    ImportFixture() {
        env.createDatabase();
        addCourse(CurrentDb(), QStringLiteral("数学"));
        addQuestions(CurrentDb(), kChoice, QStringLiteral("数学"), 1);
        // Level 2 may import; the menu turns level 3 away.
        CurrentUserLevel = QStringLiteral("2");
        w = new frmImport;
        w->show();
    }
    // Runs before the members are destroyed, so the window goes while its database environment
    // still stands.
    ~ImportFixture() { delete w; }

    QString writeFile(const QString& name, const QByteArray& bytes) const {
        const QString path = env.folder() + name;
        // Stops the run at once: without its input file a test would fail later and seem to blame
        // the window.
        if (!WriteFileBytes(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    template <typename T> T* child(const char* name) const {
        return namedChild<T>(w, QString::fromLatin1(name));
    }
    // Goes the user's way, through the text field and the button. When the button's click returns,
    // the grid or a message is there to be checked, even if reading ran on a worker.
    void preview(const QString& path) const {
        child<QLineEdit>("txtFile")->setText(path);
        child<QPushButton>("cmdPreview")->click();
    }
    // Looked up afresh at each call, so a test does not hold on to a model across previews.
    QAbstractItemModel* model() const { return child<QTableView>("grdPreview")->model(); }
    QString cell(int row, int column) const {
        return model()->index(row, column).data().toString();
    }
    bool canImport() const { return child<QPushButton>("cmdImport")->isEnabled(); }
    int choiceCount() const { return CurrentDb().CountRecords(kChoice); }
};

} // namespace

class TestFrmImport : public QObject {
    Q_OBJECT
private slots:
    void previewShowsEveryRowAndItsProblems();
    void changingFileOrOptionsDropsPreview();
    void defaultsAndDuplicateChoiceReachThePreview();
    void importWritesAndShowsSummary();
    void unreadableFileIsRefused_data();
    void unreadableFileIsRefused();
    void browseFillsTheFile();
    void sheetChoosesTheWorkbooksSheet();
    void templateIsWritten();
    void menuRefusesImportAtLevelThree();
    void previewNamesTheColumnMapping();
    void oldWordFileIsReadBehindTheDialog();
};

void TestFrmImport::previewShowsEveryRowAndItsProblems() {
    ImportFixture f;
    // Without a preview there is nothing to import, so the button starts disabled.
    QVERIFY(!f.canImport());
    f.preview(f.writeFile("试题.csv", kCsv));
    QVERIFY2(f.env.messages().boxes.isEmpty(), qPrintable(f.env.messages().prompts().join('|')));
    // Refused rows are listed too; the header is not.
    QCOMPARE(f.model()->rowCount(), 4);
    QStringList shown;
    // Position is the row in the sheet, not in the grid: grid row 0 shows "2", because the header
    // takes row 1.
    for (int row = 0; row < 4; ++row)
        shown << QStringList{f.cell(row, ImportPreviewModel::Position),
                             f.cell(row, ImportPreviewModel::Type),
                             f.cell(row, ImportPreviewModel::Difficulty),
                             f.cell(row, ImportPreviewModel::Course),
                             f.cell(row, ImportPreviewModel::Stem)}
                     .join(' ');
    QCOMPARE(shown, (QStringList{"2 选择题 容易 数学 1+1=?", "3 选择题 容易 数学 2+2=?",
                                 "4 判断题 容易 地理 地球是圆的",
                                 "5 填空题 一般 地理 中国的首都是____。"}));
    // The skipped row says why and stands out; the new course is a warning only.
    const auto status = [&](int row) { return f.cell(row, ImportPreviewModel::Status); };
    QVERIFY2(status(0).isEmpty(), qPrintable(status(0)));
    // This question offers A to D, so the answer E fits none of them; the reason must name the
    // letter.
    QVERIFY2(status(1).startsWith("不导入：") && status(1).contains("E"), qPrintable(status(1)));
    QCOMPARE(status(2), QStringLiteral("课程“地理”将新建"));
    QVERIFY2(!status(3).startsWith("不导入"), qPrintable(status(3)));
    // Asks whether the cell sets a text colour of its own, not which one.
    const auto red = [&](int row) {
        return f.model()->index(row, ImportPreviewModel::Stem).data(Qt::ForegroundRole).isValid();
    };
    QVERIFY(!red(0) && red(1) && !red(2) && !red(3));
    // Four rows less the refused one leave three. 地理 is needed by two rows but named once.
    QCOMPARE(f.child<QLabel>("lblSummary")->text(),
             QStringLiteral("共4题，可导入3题；将新建课程：地理"));
    // No field matches the column 备注; it is ignored, but the user is told.
    QVERIFY2(f.child<QLabel>("lblNotes")->text().contains("备注"),
             qPrintable(f.child<QLabel>("lblNotes")->text()));
    QVERIFY(f.canImport());
    QCOMPARE(f.choiceCount(), 1); // a preview writes nothing
}

void TestFrmImport::changingFileOrOptionsDropsPreview() {
    ImportFixture f;
    const QString path = f.writeFile("试题.csv", kCsv);
    // One change for each input a preview depends on: file, default course, default difficulty and
    // the treatment of duplicates.
    const std::function<void()> changes[] = {
        [&] { f.child<QLineEdit>("txtFile")->setText(path + "x"); },
        [&] { f.child<QComboBox>("cboCourse")->setEditText(QStringLiteral("物理")); },
        [&] { f.child<QComboBox>("cboDifficulty")->setCurrentIndex(2); },
        [&] { f.child<QRadioButton>("optKeepDuplicates")->setChecked(true); },
    };
    for (const auto& change : changes) {
        // The path is set back each time, but course, difficulty and the other options stay as
        // earlier rounds left them. The count is four regardless, as refused rows are shown as
        // well.
        f.preview(path);
        QCOMPARE(f.model()->rowCount(), 4);
        change();
        // Grid, button and the window's own result must be cleared together; if one stayed behind,
        // a stale preview could still be seen or imported.
        QCOMPARE(f.model()->rowCount(), 0);
        QVERIFY(!f.canImport());
        QVERIFY(f.w->preview().questions.isEmpty());
    }
}

void TestFrmImport::defaultsAndDuplicateChoiceReachThePreview() {
    ImportFixture f;
    // No course and no difficulty in the file; the question is one of the bank's again.
    CurrentDb().inWriteTransaction([] {
        addQuestion(CurrentDb(), kChoice,
                    {{"题目", "三角形内角和"},
                     {"A", "90°"},
                     {"B", "180°"},
                     {"答案", "B"},
                     {"难易度", "一般"},
                     {"课程", "数学"}});
    });
    // The header has neither 课程 nor 难易度, so both can come only from the window's defaults.
    const QString path = f.writeFile("重复.csv", "题型,题目,A,B,答案\n"
                                                 "选择题,三角形内角和,90°,180°,B\n");
    f.child<QComboBox>("cboCourse")->setEditText(QStringLiteral("物理"));
    f.child<QComboBox>("cboDifficulty")->setCurrentText(QStringLiteral("困难"));
    f.preview(path);
    QCOMPARE(f.cell(0, ImportPreviewModel::Course), QStringLiteral("物理"));
    QCOMPARE(f.cell(0, ImportPreviewModel::Difficulty), QStringLiteral("困难"));
    // The bank's copy is 一般 in 数学 while this row became 困难 in 物理, and still it counts as a
    // duplicate: course and difficulty do not tell questions apart.
    QVERIFY2(f.cell(0, ImportPreviewModel::Status).startsWith("不导入："),
             qPrintable(f.cell(0, ImportPreviewModel::Status)));
    QVERIFY(!f.canImport()); // nothing to import

    f.child<QRadioButton>("optKeepDuplicates")->setChecked(true);
    // Switching the option dropped the preview, so a second one is needed before the row can be
    // judged again.
    f.child<QPushButton>("cmdPreview")->click();
    QVERIFY2(!f.cell(0, ImportPreviewModel::Status).startsWith("不导入"),
             qPrintable(f.cell(0, ImportPreviewModel::Status)));
    QVERIFY(f.canImport());
}

void TestFrmImport::importWritesAndShowsSummary() {
    ImportFixture f;
    f.preview(f.writeFile("试题.csv", kCsv));
    f.child<QPushButton>("cmdImport")->click();
    const QStringList prompts = f.env.messages().prompts();
    QCOMPARE(prompts.size(), 1);
    // One of each type: the second 选择题, answered E, was refused and must not be counted.
    QVERIFY2(prompts[0].contains(QStringLiteral("选择题：1 道")) &&
                 prompts[0].contains(QStringLiteral("判断题：1 道")) &&
                 prompts[0].contains(QStringLiteral("填空题：1 道")),
             qPrintable(prompts[0]));
    // The fixture's question and the one good row.
    QCOMPARE(f.choiceCount(), 2);
    QCOMPARE(CurrentDb().CountRecords(kTrueFalse), 1);
    QCOMPARE(CurrentDb().CountRecords(kFillIn), 1);
    QVERIFY(courseNames(CurrentDb()).contains(QStringLiteral("地理")));
    // The new course must be offered in the open window too. findText() gives -1 when it is
    // absent, and index 0 would not pass either.
    QVERIFY(f.child<QComboBox>("cboCourse")->findText(QStringLiteral("地理")) > 0);
    // The preview is gone: the same rows are not imported twice by a second click.
    QCOMPARE(f.model()->rowCount(), 0);
    QVERIFY(!f.canImport());
}

void TestFrmImport::unreadableFileIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: the file is not there
    QTest::newRow("missing") << "没有.csv" << QByteArray();
    // Starts like a ZIP package but goes on as plain text, so a look at the first bytes alone
    // would not find it out.
    QTest::newRow("not a package") << "坏.xlsx" << QByteArray("PK\x03\x04 broken");
}

void TestFrmImport::unreadableFileIsRefused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    ImportFixture f;
    // An empty array means that no file is written, so the path points to nothing.
    const QString path = bytes.isEmpty() ? f.env.folder() + name : f.writeFile(name, bytes);
    f.preview(path);
    const QStringList prompts = f.env.messages().prompts();
    // One message that names the file, and no rows left to import.
    QCOMPARE(prompts.size(), 1);
    QVERIFY2(prompts[0].contains(name), qPrintable(prompts[0]));
    QCOMPARE(f.model()->rowCount(), 0);
    QVERIFY(!f.canImport());

    f.env.messages().clear();
    // An empty path has its own message, as there is no file name to complain about.
    f.preview(QString());
    QCOMPARE(f.env.messages().prompts(), QStringList{QStringLiteral("请先选择要导入的文件。")});
}

void TestFrmImport::browseFillsTheFile() {
    ImportFixture f;
    // The empty second answer is what a cancelled dialog returns.
    QStringList answers{f.env.folder() + "题库.docx", QString()};
    setNewFileChooser([&](QWidget*) { return answers.takeFirst(); });
    // Declared after `answers`, so it runs first on leaving and takes back the chooser before the
    // list it refers to is gone.
    const auto restore = qScopeGuard([] { setNewFileChooser(nullptr); });
    f.child<QPushButton>("cmdBrowse")->click();
    QCOMPARE(f.child<QLineEdit>("txtFile")->text(), f.env.folder() + "题库.docx");
    f.child<QPushButton>("cmdBrowse")->click(); // cancelled: the file stays
    QCOMPARE(f.child<QLineEdit>("txtFile")->text(), f.env.folder() + "题库.docx");
}

void TestFrmImport::templateIsWritten() {
    ImportFixture f;
    const QString taken = f.writeFile("taken.xlsx", "keep me");
    // One click uses both answers: the No to replacing the first makes the window ask again, and
    // the second path gets the suffix .xlsx.
    QStringList answers{taken, f.env.folder() + "模板"};
    setNewFileChooser([&](QWidget*) { return answers.takeFirst(); });
    const auto restore = qScopeGuard([] { setNewFileChooser(nullptr); });
    f.env.messages().queueAnswer(AnswerNo); // an existing file is kept when the user says so
    f.child<QPushButton>("cmdTemplate")->click();
    QCOMPARE(ReadFileBytes(taken), QByteArray("keep me"));
    const QString written = f.env.folder() + "模板.xlsx";
    const Result<Sheet> sheet = readSheetFile(written);
    QVERIFY2(sheet.ok(), qPrintable(sheet.message()));
    // The written file is read back as a sheet, and its first row must be the header that the
    // import layout defines.
    QCOMPARE(sheet->rows.value(0), importHeader());
    const QStringList prompts = f.env.messages().prompts();
    // The question about the existing file, then the notice where the template was written.
    QCOMPARE(prompts.size(), 2);
    QVERIFY2(prompts[0].contains(taken) && prompts[0].contains("已经存在"), qPrintable(prompts[0]));
    QVERIFY2(prompts[1].contains(written), qPrintable(prompts[1]));
}

// The template's first sheet holds its examples, its second "说明" no questions.
void TestFrmImport::sheetChoosesTheWorkbooksSheet() {
    ImportFixture f;
    const QString workbook = f.env.folder() + kImportTemplateName;
    QVERIFY(writeImportTemplate(workbook).ok());
    f.preview(workbook);
    // The template has one example row for each question type, and with no sheet named the first
    // sheet is read.
    QCOMPARE(f.model()->rowCount(), questionTypes().size());
    f.child<QLineEdit>("txtSheet")->setText("说明");
    QCOMPARE(f.model()->rowCount(), 0); // another sheet drops the preview
    f.child<QPushButton>("cmdPreview")->click();
    const QStringList prompts = f.env.messages().prompts();
    // The first preview went through in silence, so the one message belongs to the sheet "说明" and
    // names it together with the column it lacks.
    QCOMPARE(prompts.size(), 1);
    QVERIFY2(prompts[0].contains("工作表“说明”缺少“题目”列"), qPrintable(prompts[0]));
    QCOMPARE(f.model()->rowCount(), 0);
}

void TestFrmImport::menuRefusesImportAtLevelThree() {
    TestEnvironment env;
    env.createDatabase();
    // The real main window with its menu wired up, since the check of the level is made there and
    // not in the import window.
    frmMain main;
    wireMainWindow(main);
    const QString templatePath = env.folder() + kImportTemplateName;
    setNewFileChooser([&](QWidget*) { return templatePath; });
    const auto restore = qScopeGuard([] { setNewFileChooser(nullptr); });
    const auto trigger = [&](const char* item) {
        namedChild<QAction>(&main, QString::fromLatin1(item))->trigger();
    };

    CurrentUserLevel = QStringLiteral("3");
    trigger("mnuImport");
    QCOMPARE(env.messages().prompts(), QStringList{QStringLiteral("权限不足,无法完成此动作!")});
    // openWindow() is used as a lookup: null means that no window was opened for the menu item.
    QVERIFY(!main.openWindow(QStringLiteral("mnuImport")));
    // Exporting and the template only read the bank: every level may.
    env.messages().clear();
    trigger("mnuExport");
    QVERIFY(main.openWindow(QStringLiteral("mnuExport")));
    trigger("mnuImportTemplate");
    QVERIFY(QFile::exists(templatePath));
    // Opening the export window says nothing; the one message is from the template.
    QCOMPARE(env.messages().prompts().size(), 1);

    env.messages().clear();
    CurrentUserLevel = QStringLiteral("2");
    trigger("mnuImport");
    QWidget* opened = main.openWindow(QStringLiteral("mnuImport"));
    QVERIFY(opened);
    QCOMPARE(opened->objectName(), QStringLiteral("frmImport"));
    QVERIFY(env.messages().boxes.isEmpty());
    main.close();
}

// A sheet of another bank's headers: the window says which column it took for which field.
void TestFrmImport::previewNamesTheColumnMapping() {
    ImportFixture f;
    // The sheet has no course column, so without this default the row would have no course.
    f.child<QComboBox>("cboCourse")->setEditText(QStringLiteral("数学"));
    // A title stands above the header, so the reader must find the column names in row 2. The
    // names are other words for the bank's fields, and 单选题 and 简单 are other words for a type and a
    // difficulty.
    f.preview(f.writeFile("其他题库.csv", "题库导出\n题目类型,题干,选项A,选项B,正确答案,难度,备注\n"
                                          "单选题,1+1=?,2,3,A,简单,无\n"));
    QVERIFY2(f.env.messages().boxes.isEmpty(), qPrintable(f.env.messages().prompts().join('|')));
    QCOMPARE(f.model()->rowCount(), 1);
    QCOMPARE(f.cell(0, ImportPreviewModel::Difficulty), QStringLiteral("容易"));
    auto* notes = f.child<QLabel>("lblNotes");
    // isVisibleTo() asks whether the label would show along with the window, whatever the state of
    // the window itself.
    QVERIFY(notes->isVisibleTo(f.w));
    // Columns A to F each found a field and are listed by letter, with the sheet's name before the
    // arrow and the bank's after it. G, 备注, found none and stands on the line of ignored columns.
    QCOMPARE(
        notes->text(),
        QStringLiteral("列的对应（第2行为列名）：A列“题目类型”→题型；B列“题干”→题目；C列“选项A”→A；"
                       "D列“选项B”→B；E列“正确答案”→答案；F列“难度”→难易度\n忽略的列：备注"));
    QVERIFY(f.canImport());
}

// A .doc goes through LibreOffice on a worker while the busy dialog stands; the preview
// then shows its questions.
void TestFrmImport::oldWordFileIsReadBehindTheDialog() {
    ImportFixture f;
    // The .doc is made on the spot: a generated .docx is converted by LibreOffice, then given to
    // the window, which has to convert it again to read it.
    const QString docx = f.writeFile(
        "复习题.docx", docxBytes(QStringList{"1．地球是圆的。", "A．正确 B．错误", "正确答案：A"}));
    QString skipped, failure;
    const QByteArray doc = convertedByLibreOffice(docx, "doc", "doc", &skipped, &failure);
    // Two outcomes are kept apart: a conversion that could not be tried skips the test, one that
    // went wrong fails it.
    if (!skipped.isEmpty())
        QSKIP(qPrintable(skipped));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    bool dialogShown = false;
    QTimer watch;
    // The click in preview() does not return until the file is read, so the dialog has to be
    // caught from inside. The timer can fire then only because events are still handled during the
    // wait; |= keeps a single sighting.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        dialogShown |= QApplication::activeModalWidget() &&
                       QApplication::activeModalWidget()->objectName() == "dlgSlowWork";
    });
    // Started before the preview and set to 10 ms, so that even a short-lived dialog is seen.
    watch.start(10);
    f.preview(f.writeFile("复习题.doc", doc));
    QVERIFY2(f.env.messages().boxes.isEmpty(), qPrintable(f.env.messages().prompts().join('|')));
    QVERIFY(dialogShown);
    QCOMPARE(f.model()->rowCount(), 1);
    // The options 正确 and 错误 make this a 判断题, though the text is laid out as a question with
    // options A and B.
    QCOMPARE(f.cell(0, ImportPreviewModel::Type), kTrueFalse);
}

QTEST_MAIN(TestFrmImport)
#include "tst_frmimport.moc"
