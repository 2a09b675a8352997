#include "standardpaper.h"

#include "reportfailure.h"

namespace juanzi {

void writeStandardPaper(DocxDocument&, PaperReading&, const PaperLayout&, const PaperHeading&,
                        const ReportHooks&) {
    throw ReportFailure(QStringLiteral("标准版式尚未完成"));
}

void writeStandardAnswers(DocxDocument&, PaperReading&, const PaperHeading&, const ReportHooks&) {
    throw ReportFailure(QStringLiteral("标准版式尚未完成"));
}

} // namespace juanzi
