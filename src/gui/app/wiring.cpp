#include "core/currentdb.h"
#include "core/globals.h"
#include "frmmain.h"
#include "gui/bank/dlgpictures.h"
#include "gui/bank/frmknowledge.h"
#include "gui/bank/recordeditors.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"
#include "gui/compose/frmexam.h"
#include "gui/compose/frmhand.h"
#include "gui/compose/frmpapercontent.h"
#include "gui/compose/frmtwowayplan.h"
#include "gui/exam/frmanalysis.h"
#include "gui/exam/frmexams.h"
#include "gui/exam/frmmarkreview.h"
#include "gui/exam/frmregrade.h"
#include "gui/exam/frmscores.h"
#include "gui/exchange/frmexport.h"
#include "gui/exchange/frmimport.h"
#include "gui/report/desktopreport.h"
#include "gui/users/frmuser.h"
#include "startup.h"

namespace juanzi {

void wireMainWindow(frmMain& main) {
    // The "试题录入" menu: one record editor per table.
    const std::pair<const char*, const char*> editors[] = {
        {"mnuStep", "frm课程"},        {"menLoadXZ", "frm选择题"},
        {"menLoadMulti", "frm多选题"}, {"menLoadTrueFalse", "frm判断题"},
        {"menLoadTK", "frm填空题"},    {"menLoadJS", "frm计算题"},
        {"menLoadJD", "frm简答题"},    {"menLoadDesign", "frm设计题"},
    };
    for (const auto& [menu, window] : editors) {
        const QString name = QString::fromUtf8(window);
        main.setWindowOpener(QString::fromLatin1(menu),
                             [&main, name] { return createRecordEditor(name, &main); });
    }
    // Importing writes questions, so it is refused at level 3; exporting only reads them.
    main.setWindowOpener(QStringLiteral("mnuImport"), [&main]() -> QWidget* {
        if (!rightsHeldNow(kEditorLevel))
            return nullptr;
        return new frmImport(&main);
    });
    main.setWindowOpener(QStringLiteral("mnuExport"), [&main] { return new frmExport(&main); });
    // The bank's pictures: adding and removing them changes the bank, as editing does.
    main.setWindowOpener(QStringLiteral("mnuPictures"), [&main]() -> QWidget* {
        if (!rightsHeldNow(kEditorLevel))
            return nullptr;
        return new dlgPictures(&main);
    });

    // The knowledge trees: every change there reaches the questions, so only an
    // administrator opens the window.
    main.setWindowOpener(QStringLiteral("mnuKnowledge"), [&main]() -> QWidget* {
        if (!rightsHeldNow(kEditorLevel))
            return nullptr;
        return new frmKnowledge(&main);
    });

    // The paper windows tell the main window when papers were written or deleted.
    main.setWindowOpener(QStringLiteral("mnuNew"), [&main] {
        auto* window = new frmExam(&main);
        QObject::connect(window, &frmExam::papersChanged, &main, &frmMain::ListViewLoadData);
        return window;
    });
    // Composing by hand is the whole window: refused before any input is typed.
    main.setWindowOpener(QStringLiteral("mnuHandMake"), [&main]() -> QWidget* {
        if (!rightsHeldNow(kEditorLevel))
            return nullptr;
        auto* window = new frmHand(&main);
        QObject::connect(window, &frmHand::papersChanged, &main, &frmMain::ListViewLoadData);
        return window;
    });
    // Papers composed to a two-way table.
    main.setWindowOpener(QStringLiteral("mnuTwoWayPlan"), [&main]() -> QWidget* {
        auto* window = new frmTwoWayPlan(&main);
        QObject::connect(window, &frmTwoWayPlan::papersChanged, &main, &frmMain::ListViewLoadData);
        return window;
    });
    main.setWindowOpener(QStringLiteral("mnuContent"), [&main] {
        auto* window = new frmPaperContent(SelectedPaperName, &main);
        QObject::connect(window, &frmPaperContent::papersChanged, &main,
                         &frmMain::ListViewLoadData);
        return window;
    });

    auto modeOf = [](bool answerMode) {
        return answerMode ? ReportMode::Answers : ReportMode::Paper;
    };
    main.setDocumentWriter([&main, modeOf](const QString& paper, bool answerMode) {
        ReportHooks hooks = windowReportHooks(main.progressBar());
        if (applyRememberedLayout(hooks, paper, modeOf(answerMode)))
            (void)runWordReport(CurrentDb(), paper, modeOf(answerMode), hooks); // told there
    });
    main.setTeacherWriter([&main](const QString& paper) {
        ReportHooks hooks = windowReportHooks(main.progressBar());
        if (applyRememberedLayout(hooks, paper, ReportMode::Teacher))
            (void)runWordReport(CurrentDb(), paper, ReportMode::Teacher, hooks); // told there
    });
    main.setPdfExport({[&main, modeOf](const QString& paper, bool answerMode) {
                           return choosePdfPath(&main, paper, modeOf(answerMode));
                       },
                       [&main, modeOf](const QString& paper, bool answerMode, const QString& pdf) {
                           ReportHooks hooks = windowReportHooks(main.progressBar());
                           hooks.layout = readPaperLayout();
                           (void)runPdfReport(CurrentDb(), paper, modeOf(answerMode), pdf,
                                              hooks); // told there
                       }});
    main.setUserWindowOpener(showUserWindow);

    // Exams: each window tests the user's level before it writes.
    main.setWindowOpener(QStringLiteral("mnuExams"), [&main] { return new frmExams(&main); });
    main.setWindowOpener(QStringLiteral("mnuMarkReview"),
                         [&main] { return new frmMarkReview(&main); });
    // 成绩录入 and 试卷分析: an exam's scores typed in; its figures and report.
    main.setWindowOpener(QStringLiteral("mnuScoreEntry"), [&main] { return new frmScores(&main); });
    main.setWindowOpener(QStringLiteral("mnuAnalysis"), [&main] { return new frmAnalysis(&main); });
    // Re-grading rewrites the questions' 难易度 across the bank.
    main.setWindowOpener(QStringLiteral("mnuRegrade"), [&main]() -> QWidget* {
        if (!rightsHeldNow(kEditorLevel))
            return nullptr;
        return new frmRegrade(&main);
    });
}

} // namespace juanzi
