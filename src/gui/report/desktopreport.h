#pragma once
#include "report/wordreport.h"

class QProgressBar;
class QWidget;

namespace juanzi {

// Opens a file with the desktop's default program; false when none took it.
bool openWithDesktop(const QString& path);

// Hooks for MakeWordReport from a window: the progress bar `pB` (may be null) shows the
// progress, the slow steps run behind a cancellable dialog over the bar's window, and the
// written document is opened with the desktop's default program.
ReportHooks windowReportHooks(QProgressBar* pB);

// The box of an unexpected file error of the lock test: OK, no icon, captioned "Error".
void showLockTestError(const QString& error);

// MakeWordReport from a window, showing what the run has to tell: a lock test error first,
// then the locked message (information icon), the failure (the plain error box) or that no
// program opened the written document (information icon); a cancelled run tells nothing.
// Gives back what MakeWordReport gave, already told.
Result<ReportRun> runWordReport(const clsCurrentDb& db, const QString& PaperName, ReportMode mode,
                                const ReportHooks& hooks);
// MakePdfReport from a window, showing what the run has to tell as runWordReport does.
Result<ReportRun> runPdfReport(const clsCurrentDb& db, const QString& PaperName, ReportMode mode,
                               const QString& pdfPath, const ReportHooks& hooks);

// Asks "文件 … 已存在，是否替换？" when `path` exists; true when it does not or on Yes.
bool mayReplace(const QString& path);

// Gives `hooks` the remembered layout and, when papers are saved by name, the file in the
// chosen folder the document goes to. False when nothing is to be written: the folder is
// gone (told) or the user keeps the existing file.
bool applyRememberedLayout(ReportHooks& hooks, const QString& PaperName, ReportMode mode);

// The file first offered for the PDF of the paper (or its answers): its name in the
// save-by-name folder, else in the folder of the last PDF, else in the home folder.
QString offeredPdfPath(const QString& PaperName, ReportMode mode);
// Asks where the PDF goes, offering offeredPdfPath; remembers the folder chosen. Empty when
// the user cancels or keeps an existing file.
QString choosePdfPath(QWidget* parent, const QString& PaperName, ReportMode mode);

} // namespace juanzi
