/*
 * Ties a report run to the window that starts it: hooks carry progress and the finished document
 * out of the run, and message boxes tell its result. The hooks come from windowReportHooks, can be
 * completed by applyRememberedLayout with layout and output path, and then go to runWordReport or
 * runPdfReport. Both hand their result to showReportResult, which tells it and returns it
 * unchanged. A PDF gets its path from choosePdfPath, which stores the chosen folder in the
 * settings, where pdfFolder finds it for a later offer.
 */
#include "desktopreport.h"

#include "core/settings.h"
#include "gui/common/filechooser.h"
#include "gui/common/messageservice.h"
#include "gui/common/slowwork.h"
#include "report/pdfreport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QUrl>

namespace juanzi {

namespace {

// Settings key remembering the folder of the last PDF written.
const QString kPdfFolderKey = QStringLiteral("LastPdfFolder");

// The lock test error is told apart from the outcome, so it can come before a success as well as a
// failure. Callers must not show the returned result again.
Result<ReportRun> showReportResult(Result<ReportRun> result) {
    const QString lockTestError = lockTestErrorOf(result);
    if (!lockTestError.isEmpty())
        showLockTestError(lockTestError);
    if (result) {
        if (const QString warning = unusableDocumentsWarning(*result); !warning.isEmpty())
            ShowMsg(warning, MsgInformation);
        if (!result->notice.isEmpty())
            ShowMsg(result->notice, MsgInformation);
    } else if (result.failure().is(ReportRefusal::Locked)) {
        ShowMsg(result.message(), MsgInformation);
    } else {
        showErrorBox(result.message());
    }
    return result;
}

// Each remembered folder is tested on disk, since it may have been removed since it was stored. A
// missing one is passed over silently here, while applyRememberedLayout tells it and stops.
QString pdfFolder(const PaperLayout& layout) {
    if (layout.saveByName && QFileInfo(layout.saveFolder).isDir())
        return layout.saveFolder;
    const QString last = ReadIniValue(kPdfFolderKey);
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

} // namespace

bool openWithDesktop(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ReportHooks windowReportHooks(QProgressBar* pB) {
    ReportHooks hooks;
    // Each hook holds its own copy of this guarded pointer. It turns null when the bar is
    // destroyed, so a hook called later does nothing; a null `pB` takes the same path.
    QPointer<QProgressBar> bar(pB);
    hooks.showProgress = [bar](bool visible) {
        if (!bar)
            return;
        bar->setVisible(visible);
        if (visible)
            bar->repaint(); // the run does not return to the event loop until it is done
    };
    hooks.setProgressMaximum = [bar](int maximum) {
        if (bar)
            bar->setRange(0, maximum);
    };
    hooks.setProgressValue = [bar](int value) {
        if (!bar)
            return;
        // Read before setValue, or both percentages below would be equal. With a maximum of 200,
        // going from 3 to 4 moves from 1 to 2 percent and repaints; 4 to 5 stays at 2 and does
        // not.
        const int before = bar->value();
        bar->setValue(value);
        // Repaint at each visible step only: the run does not return to the event loop.
        if (bar->maximum() > 0 && before * 100 / bar->maximum() != value * 100 / bar->maximum())
            bar->repaint();
    };
    hooks.openDocument = openWithDesktop;
    hooks.runSlow = windowSlowRunner(pB ? pB->window() : nullptr);
    return hooks;
}

void showLockTestError(const QString& error) {
    messageService().messageBox(error, MsgOkOnly, QStringLiteral("Error"));
}

Result<ReportRun> runWordReport(const clsCurrentDb& db, const QString& PaperName, ReportMode mode,
                                const ReportHooks& hooks) {
    return showReportResult(MakeWordReport(db, PaperName, mode, hooks));
}

Result<ReportRun> runPdfReport(const clsCurrentDb& db, const QString& PaperName, ReportMode mode,
                               const QString& pdfPath, const ReportHooks& hooks) {
    return showReportResult(MakePdfReport(db, PaperName, mode, pdfPath, hooks));
}

bool mayReplace(const QString& path) {
    if (!QFileInfo::exists(path))
        return true;
    const QString question = QStringLiteral("文件 %1 已存在，是否替换？");
    return ShowMsg(question.arg(QDir::toNativeSeparators(path)), MsgYesNoAsk) == AnswerYes;
}

bool applyRememberedLayout(ReportHooks& hooks, const QString& PaperName, ReportMode mode) {
    const PaperLayout layout = readPaperLayout();
    // Set before the checks, so the layout is filled in even when false is returned. The output
    // path is set only at the end and is left as it was when saving by name is off.
    hooks.layout = layout;
    if (!layout.saveByName)
        return true;
    if (!QFileInfo(layout.saveFolder).isDir()) {
        const QString gone = QStringLiteral("保存试卷的文件夹 %1 已不存在，文档没有写出。"
                                            "请在“试卷版式…”中重新选择文件夹。");
        ShowMsg(gone.arg(QDir::toNativeSeparators(layout.saveFolder)), MsgInformation);
        return false;
    }
    const QString path =
        modeDocumentPath(layout.saveFolder, PaperName, mode, QStringLiteral(".docx"));
    if (!mayReplace(path))
        return false;
    hooks.outputPath = path;
    return true;
}

QString offeredPdfPath(const QString& PaperName, ReportMode mode) {
    return modeDocumentPath(pdfFolder(readPaperLayout()), PaperName, mode, QStringLiteral(".pdf"));
}

QString choosePdfPath(QWidget* parent, const QString& PaperName, ReportMode mode) {
    const QString offered = offeredPdfPath(PaperName, mode);
    const QString caption =
        mode == ReportMode::Answers ? QStringLiteral("导出答案 PDF") : QStringLiteral("导出 PDF");
    QString path = chooseNewFile(parent, caption, offered, QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return {};
    // Completed before mayReplace, so that the question is about the file really written: "a"
    // becomes "a.pdf", while "A.PDF" stays as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (!mayReplace(path))
        return {};
    // Only a convenience for the next export: a settings file that cannot be written is
    // not worth a box here.
    (void)WriteIniValue(kPdfFolderKey, QFileInfo(path).absolutePath());
    return path;
}

} // namespace juanzi
