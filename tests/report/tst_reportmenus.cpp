/*
 * Drives the main window's menu commands that make a paper, its answers or a PDF, and checks the
 * files written, the prompts shown and the paths opened. Most tests build a MenuFixture, write
 * settings, queue answers or set a file chooser, and then trigger an action by its object name.
 * The command runs inside that call, so whatever has to happen during it, such as pressing Cancel,
 * is set up beforehand on a timer. Opened files arrive at the test object through a URL handler
 * instead of starting a program.
 */
#include "reportfixture.h"

#include "core/questiontypes.h"
#include "core/settings.h"
#include "gui/app/frmmain.h"
#include "gui/app/startup.h"
#include "gui/common/filechooser.h"
#include "gui/report/desktopreport.h"
#include "gui/report/dlgpaperlayout.h"
#include "office/pdfexport.h"
#include "support/fakeoffice.h"
#include "support/files.h"
#include "support/pdftools.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kPaper = QStringLiteral("期中考试");

// The item is the action's object name in UTF-8, since some names are Chinese, and doubles as the
// failure text. QVERIFY2 returns from this helper alone: a missing action marks the test failed,
// but the caller's next lines still run.
void trigger(frmMain& main, const char* item) {
    QAction* action = main.findChild<QAction*>(QString::fromUtf8(item));
    QVERIFY2(action, item);
    action->trigger();
}

// Takes the first row of the list, so the fixture's paper has to stand at the top; the comparison
// catches another paper there before a command runs on it.
void selectPaper(frmMain& main) {
    main.list()->setCurrentIndex(main.list()->model()->index(0, 0));
    QCOMPARE(main.selectedPaper(), kPaper);
}

// All other settings keep their defaults. Callers set up their fixture or environment first and
// write the layout afterwards, before the command that reads it.
void rememberSaveByName(const QString& folder) {
    PaperLayout layout;
    layout.saveByName = true;
    layout.saveFolder = folder;
    QVERIFY(writePaperLayout(layout));
}

// A paper of two questions in a program folder with the template, and the main window wired
// as the program wires it.
struct MenuFixture {
    // One question is used in two rows worth 2 and 3, which is where the full marks of 5 in
    // rememberedLayoutWritten come from. The rows go in before the window is built, because
    // selectPaper then expects to find the paper.
    MenuFixture() {
        const int id = f.addQuestion(kFillIn, {{"题目", "F"}});
        f.addRow(kPaper, kFillIn, id, 2);
        f.addRow(kPaper, kFillIn, id, 3);
        main = std::make_unique<frmMain>();
        wireMainWindow(*main);
        main->show();
        selectPaper(*main);
    }
    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the window is gone before the fixture it was built on.
    ReportFixture f;
    std::unique_ptr<frmMain> main;
};

// Watches for the slow-work dialog while a menu command runs (the command returns only when
// the dialog has closed). Once the dialog is up and `ready` holds, it asks the main window
// to paint, and when the paint came it notes how the window stands and presses Cancel.
class CancelWhenRunning : public QObject {
public:
    // Has to be constructed before the command is triggered. The 10 ms ticks are delivered by the
    // event loop that runs while the dialog is up. `ready` is called on later ticks, so what it
    // captures must outlive this object.
    CancelWhenRunning(frmMain& main, std::function<bool()> ready)
        : main_(main), ready_(std::move(ready)) {
        main_.installEventFilter(this);
        connect(&ticker_, &QTimer::timeout, this, &CancelWhenRunning::look);
        ticker_.start(10);
    }

    // The results, read after the command has returned. Each flag starts at the value that fails
    // the test, so a watch that never got as far as looking cannot pass for a good one.
    bool cancelled = false;
    bool menusEnabled = true;
    bool listEnabled = true;
    bool closed = true;
    QString label;

protected:
    // Counts paints of the main window itself, not of its child widgets, and returns false so that
    // the events go on to the window as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &main_ && event->type() == QEvent::Paint)
            ++paints_;
        return false;
    }

private:
    // Runs on each tick and returns early until its condition is met, so the work is spread over
    // several ticks: ask for a paint, wait for it, then look and cancel. `cancelled` stops a
    // second round.
    void look() {
        QWidget* dialog = QApplication::activeModalWidget();
        if (cancelled || !dialog || dialog->objectName() != QStringLiteral("dlgSlowWork") ||
            !ready_())
            return;
        // update() merely schedules a paint, so the count is kept and compared on later ticks.
        // With 3 paints so far, paintsAsked_ becomes 3 and the ticks return until paints_ reaches
        // 4.
        if (paintsAsked_ < 0) {
            paintsAsked_ = paints_;
            main_.update();
            return;
        }
        if (paints_ == paintsAsked_)
            return; // the window has not painted yet: look again
        // All of this is noted before Cancel is clicked, because the click ends the run and the
        // window is enabled again afterwards.
        menusEnabled = main_.menuBar()->isEnabled();
        listEnabled = main_.list()->isEnabled();
        // Tried in the middle of the run: close() gives false when the window refuses, and the
        // refusal leaves the busy message that the test looks for among the prompts.
        closed = main_.close();
        label = dialog->findChild<QLabel*>(QStringLiteral("lblSlowWork"))->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                          Qt::LeftButton);
        cancelled = true;
    }

    frmMain& main_;
    std::function<bool()> ready_;
    QTimer ticker_;
    int paints_ = 0;
    // -1 means no paint has been asked for yet; a real count is 0 or more.
    int paintsAsked_ = -1;
};

} // namespace

class TestReportMenus : public QObject {
    Q_OBJECT

public:
    // QDesktopServices calls the handler by its name through the meta-object system, so the method
    // must stay invokable, take a QUrl and match the string given in init().
    Q_INVOKABLE void openFile(const QUrl& url) { opened_ << url.toLocalFile(); }

private:
    QStringList opened_;

private slots:
    // QtTest calls this before every test function and every data row, so the opened paths of one
    // row do not show up in the next.
    void init() {
        opened_.clear();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openFile");
    }
    // Runs after a failed test too. The handler and the chooser outlast a single test, and the
    // choosers set below capture locals of their test by reference, so they must not be left in
    // place.
    void cleanup() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        setNewFileChooser(nullptr);
    }

    // `answer` replies to the replace question, which is asked just where `existing` is true. Rows
    // without an existing file carry AnswerYes because the test derives from it whether a file is
    // written.
    void saveByName_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("answer");
        QTest::newRow("paper") << "mnuMake" << kPaper + ".docx" << false << int(AnswerYes);
        QTest::newRow("answers") << "生成答案" << kPaper + "（答案）.docx" << false
                                 << int(AnswerYes);
        QTest::newRow("replaced") << "mnuMake" << kPaper + ".docx" << true << int(AnswerYes);
        QTest::newRow("kept") << "生成答案" << kPaper + "（答案）.docx" << true << int(AnswerNo);
    }

    // The document goes to the paper's name in the chosen folder; an existing file is
    // replaced only after asking, and No writes nothing.
    void saveByName() {
        QFETCH(QString, item);
        QFETCH(QString, file);
        QFETCH(bool, existing);
        QFETCH(int, answer);
        MenuFixture m;
        QTemporaryDir folder;
        rememberSaveByName(folder.path());
        const QString path = QDir(folder.path()).filePath(file);
        if (existing)
            QVERIFY(WriteFileBytes(path, "old"));
        auto& messages = m.f.env.messages();
        // The answers are used in order: the first for the confirmation, the second for the
        // replace question. Without an existing file the second is left over.
        messages.queueAnswer(AnswerYes); // 您确认要生成…
        messages.queueAnswer(answer);
        trigger(*m.main, item.toUtf8().constData());

        const QString replace = QStringLiteral("文件 %1 已存在，是否替换？").arg(path);
        // mid(1) drops the confirmation, leaving the replace question or nothing.
        QCOMPARE(messages.prompts().mid(1), existing ? QStringList{replace} : QStringList{});
        const bool written = answer == AnswerYes;
        // A .docx is a ZIP package, whose first bytes are "PK"; the old content "old" does not
        // start so.
        QCOMPARE(ReadFileBytes(path).startsWith("PK"), written);
        QCOMPARE(opened_, written ? QStringList{path} : QStringList{});
        QVERIFY(!QFile::exists(m.f.tempPath()));
        if (!written)
            QCOMPARE(ReadFileBytes(path), QByteArray("old"));
    }

    // A folder that has gone since it was chosen is told; nothing is written anywhere.
    void saveByNameFolderGone() {
        MenuFixture m;
        const QString gone = m.f.env.folder() + QStringLiteral("不在了");
        rememberSaveByName(gone);
        trigger(*m.main, "mnuMake");
        const QStringList prompts = m.f.env.messages().prompts();
        // The confirmation and then the message, which has to name both the missing folder and
        // 试卷版式, the title of the layout dialog.
        QCOMPARE(prompts.size(), 2);
        QVERIFY2(prompts.last().contains(gone) &&
                     prompts.last().contains(QStringLiteral("试卷版式")),
                 qPrintable(prompts.last()));
        QVERIFY(!QFile::exists(m.f.tempPath()));
        QVERIFY(opened_.isEmpty());
    }

    // Without saving by name the working temp.docx is written as always.
    void withoutSaveByNameTempDocx() {
        MenuFixture m;
        trigger(*m.main, "生成答案");
        QVERIFY(ReadFileBytes(m.f.tempPath()).startsWith("PK"));
        QCOMPARE(opened_, QStringList{m.f.tempPath()});
    }

    // The layout chosen in the dialog is the one the window writes.
    void rememberedLayoutWritten() {
        MenuFixture m;
        PaperLayout layout;
        layout.style = PaperStyle::Standard;
        layout.examMinutes = 45;
        QVERIFY(writePaperLayout(layout));
        trigger(*m.main, "mnuMake");
        const QStringList texts = m.f.texts();
        QVERIFY2(texts.contains(QStringLiteral("考试时间：45分钟　满分：5分")),
                 qPrintable(texts.join('|')));
        QVERIFY(!texts.contains(Stars()));
    }

    void pdfOffered_data() {
        QTest::addColumn<bool>("saveByName");
        QTest::addColumn<bool>("lastFolder");
        QTest::addColumn<QString>("offeredIn"); // "save", "last" or "home"
        QTest::newRow("home") << false << false << "home";
        QTest::newRow("last PDF folder") << false << true << "last";
        // Both folders are set here, so the row shows that the save-by-name folder goes before the
        // last PDF folder.
        QTest::newRow("save-by-name folder") << true << true << "save";
    }

    void pdfOffered() {
        QFETCH(bool, saveByName);
        QFETCH(bool, lastFolder);
        QFETCH(QString, offeredIn);
        // The offered path is asked for directly, so settings are enough and no window or database
        // is made.
        TestEnvironment env;
        QTemporaryDir save, last;
        if (saveByName)
            rememberSaveByName(save.path());
        if (lastFolder)
            QVERIFY(WriteIniValue(QStringLiteral("LastPdfFolder"), last.path()));
        const QString folder = offeredIn == "save"   ? save.path()
                               : offeredIn == "last" ? last.path()
                                                     : QDir::homePath();
        QCOMPARE(offeredPdfPath(kPaper, ReportMode::Answers),
                 QDir(folder).filePath(kPaper + QStringLiteral("（答案）.pdf")));
        QCOMPARE(offeredPdfPath(kPaper, ReportMode::Paper),
                 QDir(folder).filePath(kPaper + QStringLiteral(".pdf")));
    }

    // Without LibreOffice the message names the package; the chosen folder is remembered
    // for the next PDF; nothing is written and the window is usable again.
    void pdfWithoutOffice() {
        MenuFixture m;
        QTemporaryDir out, emptyPath;
        const QByteArray path = qgetenv("PATH");
        // An existing but empty folder as the whole PATH, so that no installed LibreOffice is
        // found through it.
        qputenv("PATH", emptyPath.path().toLocal8Bit());
        const QString pdf = out.path() + QStringLiteral("/卷");
        setNewFileChooser([&](QWidget*) { return pdf; });
        trigger(*m.main, "mnuPdf");
        // Put back before the first check: a failing QCOMPARE returns at once and would leave the
        // empty PATH to the tests that follow.
        qputenv("PATH", path);
        QCOMPARE(m.f.env.messages().prompts(), QStringList{pdfOfficeMissingMessage()});
        QVERIFY(pdfOfficeMissingMessage().contains(QStringLiteral("libreoffice")));
        QVERIFY(!QFile::exists(pdf + QStringLiteral(".pdf")));
        QVERIFY(opened_.isEmpty());
        // Remembered although no PDF came of it, unlike in pdfNotWritten, where the user turned
        // back and nothing is stored.
        QCOMPARE(ReadIniValue(QStringLiteral("LastPdfFolder")), out.path());
        QVERIFY(m.main->menuBar()->isEnabled());
        QVERIFY(m.main->list()->isEnabled());
        QVERIFY(m.main->findChild<QFrame*>(QStringLiteral("Picture1"))->isHidden());
    }

    // One click writes the PDF (".pdf" added to a name typed without it) and opens it; the
    // window keeps answering while LibreOffice runs, its commands disabled.
    void pdfFromTheWindow() {
        if (OfficeProgram().isEmpty() || !pdfToolsInstalled())
            QSKIP("LibreOffice (soffice) or poppler-utils is not installed");
        MenuFixture m;
        QTemporaryDir out;
        const QString pdf = out.path() + QStringLiteral("/卷.pdf");
        setNewFileChooser([&](QWidget*) { return out.path() + QStringLiteral("/卷"); });
        // While LibreOffice runs the bar is busy (maximum 0): the ticks seen then show that
        // the window answers, and how its menus stand.
        QTimer ticker;
        QVector<bool> menusWhileConverting;
        connect(&ticker, &QTimer::timeout, this, [&] {
            const QProgressBar* bar = m.main->progressBar();
            if (bar->isVisible() && bar->maximum() == 0)
                menusWhileConverting << m.main->menuBar()->isEnabled();
        });
        ticker.start(20);
        trigger(*m.main, "mnuPdf");
        ticker.stop();
        QCOMPARE(m.f.env.messages().prompts(), QStringList{});
        QCOMPARE(opened_, QStringList{pdf});
        QCOMPARE(pdfPageCount(pdf), 1);
        QVERIFY(pdfText(pdf).contains(kPaper));
        // Needed beside the next check, which an empty list would pass as well.
        QVERIFY(!menusWhileConverting.isEmpty());
        QVERIFY(!menusWhileConverting.contains(true));
        QVERIFY(m.main->menuBar()->isEnabled());
    }

    // While LibreOffice converts (the PDF, or an old question document), the window keeps
    // painting behind the dialog, its commands disabled and closing refused; Cancel kills
    // LibreOffice, tells nothing more and leaves the output as it was.
    void cancelledFromTheWindow_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("busy");
        QTest::addColumn<QString>("step");
        QTest::newRow("PDF") << "mnuPdf" << QStringLiteral("正在导出 PDF，请等它完成后再关闭。")
                             << QStringLiteral("PDF");
        QTest::newRow("old question document")
            << "mnuMake" << QStringLiteral("正在生成文档，请等它完成后再关闭。")
            << QStringLiteral(".doc");
    }
    void cancelledFromTheWindow() {
        QFETCH(QString, item);
        QFETCH(QString, busy);
        QFETCH(QString, step);
        const bool pdfRun = item == QStringLiteral("mnuPdf");
        MenuFixture m;
        // The argument is shell text. `wait` keeps the fake running until it is killed, so the
        // command cannot finish before Cancel is pressed.
        FakeOffice office("wait");
        office.putOnPath();
        QTemporaryDir out;
        const QString pdf = out.path() + QStringLiteral("/卷.pdf");
        setNewFileChooser([&](QWidget*) { return pdf; });
        auto& messages = m.f.env.messages();
        if (!pdfRun) {
            // The question added below names this file in 题目文档名, so making the paper has to start
            // the office. The PDF row needs no such question, as the export itself starts it.
            QVERIFY(WriteFileBytes(m.f.docFolder() + QStringLiteral("旧题.doc"),
                                   QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                                       QByteArray(512, 'x')));
            m.f.addRow(kPaper, kDesign,
                       m.f.addQuestion(kDesign, {{"题目", "设计"}, {"题目文档名", "旧题.doc"}}), 5);
            // An earlier document is put in place so that the test can tell an untouched temp.docx
            // from one that was emptied, replaced or deleted.
            QVERIFY(WriteFileBytes(m.f.tempPath(), "old"));
            messages.queueAnswer(AnswerYes); // 您确认要生成…
        }
        // Waiting for the fake to run makes sure that Cancel meets a live process; pressed
        // earlier, it would not show that the process is killed.
        CancelWhenRunning watch(*m.main, [&] { return office.running(); });
        trigger(*m.main, item.toUtf8().constData());

        QVERIFY(watch.cancelled);
        QVERIFY2(watch.label.contains(step), qPrintable(watch.label));
        QVERIFY(!watch.menusEnabled);
        QVERIFY(!watch.listEnabled);
        QVERIFY(!watch.closed);
        // The making command asks for confirmation first and the PDF command does not, hence the
        // different start. What remains is the refused close alone, so cancelling added no
        // message.
        QCOMPARE(messages.prompts().mid(pdfRun ? 0 : 1), QStringList{busy});
        // Killed processes may take a moment to disappear, so this polls instead of checking once.
        QTRY_VERIFY(office.allGone());
        QVERIFY(opened_.isEmpty());
        // Hidden files are listed too, so a partial or temporary file left beside the PDF fails
        // the test.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
        if (!pdfRun) {
            QCOMPARE(ReadFileBytes(m.f.tempPath()), QByteArray("old"));
            QVERIFY(!QFile::exists(m.f.docFolder() + QStringLiteral("旧题.docx")));
        }
        QVERIFY(m.main->menuBar()->isEnabled());
        QVERIFY(m.main->list()->isEnabled());
        QVERIFY(m.main->findChild<QFrame*>(QStringLiteral("Picture1"))->isHidden());
        QVERIFY(m.main->isVisible());
    }

    // A conversion that ends behind the dialog gives the PDF, which is opened.
    void pdfFinishedBehindTheDialog() {
        MenuFixture m;
        // printf turns each %% into % and \n into a line end, so the file holds "%PDF-1.4 fake",
        // then "%%EOF", as compared below. `kill $!` ends the script's background process so that
        // the script can finish.
        FakeOffice office("printf '%%PDF-1.4 fake\\n%%%%EOF\\n' > \"$OUT/document.pdf\"; kill $!");
        office.putOnPath();
        QTemporaryDir out;
        const QString pdf = out.path() + QStringLiteral("/卷.pdf");
        setNewFileChooser([&](QWidget*) { return pdf; });
        trigger(*m.main, "mnuPdf");
        QCOMPARE(m.f.env.messages().prompts(), QStringList{});
        QCOMPARE(ReadFileBytes(pdf), QByteArray("%PDF-1.4 fake\n%%EOF\n"));
        QCOMPARE(opened_, QStringList{pdf});
        QVERIFY(!QApplication::activeModalWidget());
    }

    void pdfNotWritten_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("chooser cancelled") << true;
        QTest::newRow("existing file kept") << false;
    }

    void pdfNotWritten() {
        QFETCH(bool, cancelled);
        MenuFixture m;
        QTemporaryDir out;
        const QString pdf = out.path() + QStringLiteral("/卷.pdf");
        QVERIFY(WriteFileBytes(pdf, "old"));
        // An empty name stands for a cancelled chooser; the other row returns the path of the file
        // that already exists.
        setNewFileChooser([&](QWidget*) { return cancelled ? QString() : pdf; });
        // Queued in both rows but used just where the replace question is asked; the prompts
        // compared below show which row asked.
        m.f.env.messages().queueAnswer(AnswerNo);
        trigger(*m.main, "mnuAnswerPdf");
        const QString replace = QStringLiteral("文件 %1 已存在，是否替换？").arg(pdf);
        QCOMPARE(m.f.env.messages().prompts(), cancelled ? QStringList{} : QStringList{replace});
        QCOMPARE(ReadFileBytes(pdf), QByteArray("old"));
        QVERIFY(ReadIniValue(QStringLiteral("LastPdfFolder")).isEmpty());
    }

    // While a PDF is written the menus and the list are disabled and closing is refused;
    // all comes back afterwards.
    void pdfRunBlocksASecondRun() {
        TestEnvironment env;
        env.createDatabase(true);
        frmMain main;
        main.show();
        main.list()->setCurrentIndex(main.list()->model()->index(0, 0));
        int runs = 0;
        bool closed = true;
        // Replaces the export with two functions: one gives the path without a dialog, the other
        // stands for the run. Everything inside the second therefore happens while the window
        // counts as busy, without LibreOffice.
        main.setPdfExport({[](const QString&, bool) { return QStringLiteral("/tmp/x.pdf"); },
                           [&](const QString&, bool answers, const QString&) {
                               // Counted before the checks, because a failing QVERIFY leaves the
                               // lambda early. The inner trigger must not come back here, so the
                               // count stays at 1.
                               ++runs;
                               QVERIFY(answers);
                               QVERIFY(!main.menuBar()->isEnabled());
                               QVERIFY(!main.list()->isEnabled());
                               trigger(main, "mnuPdf");
                               closed = main.close();
                           }});
        trigger(main, "mnuAnswerPdf");
        QCOMPARE(runs, 1);
        QVERIFY(!closed);
        // The one prompt belongs to the refused close; the second PDF command is dropped without a
        // message.
        QCOMPARE(env.messages().prompts(),
                 QStringList{QStringLiteral("正在导出 PDF，请等它完成后再关闭。")});
        QVERIFY(main.isVisible());
        QVERIFY(main.menuBar()->isEnabled());
        QVERIFY(main.list()->isEnabled());
    }

    // 试卷版式… opens the dialog over the main window.
    void layoutDialogOpens() {
        TestEnvironment env;
        env.createDatabase();
        frmMain main;
        main.show();
        trigger(main, "mnuLayout");
        // The command returns while the dialog is still open, so it can be found among the
        // window's children and is closed by hand at the end.
        auto* dialog = main.findChild<dlgPaperLayout*>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("试卷版式"));
        dialog->reject();
    }
};

// These tests show widgets and so need the QApplication that QTEST_MAIN creates. The .moc file is
// included after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestReportMenus)
#include "tst_reportmenus.moc"
