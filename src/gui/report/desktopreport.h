#pragma once
#include "report/wordreport.h"

class QProgressBar;

namespace juanzi {

// Opens a file with the desktop's default program; false when none took it.
bool openWithDesktop(const QString& path);

// Hooks for MakeWordReport from a window: the progress bar `pB` (may be null) shows the
// progress, and the written document is opened with the desktop's default program.
ReportHooks windowReportHooks(QProgressBar* pB);

// The box of an unexpected file error of the lock test: OK, no icon, captioned "Error".
void showLockTestError(const QString& error);

// MakeWordReport from a window, showing what the run has to tell: a lock test error first,
// then the locked message (information icon), the failure (the plain error box) or that no
// program opened the written document (information icon).
ReportOutcome runWordReport(const clsCurrentDb& db, const QString& PaperName, ReportMode mode,
                            const ReportHooks& hooks);

} // namespace juanzi
