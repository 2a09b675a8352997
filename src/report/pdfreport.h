#pragma once
#include "wordreport.h"

#include <QString>

namespace juanzi {

// Writes the paper (or its answers) as the PDF `pdfPath`: the document is built as
// MakeWordReport builds it, in a temporary folder, then converted through hooks.runSlow;
// the progress display stays up while LibreOffice runs. hooks.outputPath is not used;
// hooks.openDocument gets the PDF. Failures and what a run tells as MakeWordReport's; a
// cancelled conversion ends as Ended::Cancelled and leaves `pdfPath` as it was.
Result<ReportRun> MakePdfReport(const clsCurrentDb& db, const QString& PaperName, ReportMode mode,
                                const QString& pdfPath, const ReportHooks& hooks = {});

} // namespace juanzi
