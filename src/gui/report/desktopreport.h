#pragma once
#include "report/wordreport.h"

class QProgressBar;

namespace juanzi {

// Opens a file with the desktop's default program; false when none took it.
bool OpenWithDesktop(const QString& path);

// Hooks for MakeWordReport from a window: the progress bar `pB` (may be null) shows the
// progress, and the written document is opened with the desktop's default program.
ReportHooks WindowReportHooks(QProgressBar* pB);

} // namespace juanzi
