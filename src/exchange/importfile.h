#pragma once
#include "core/result.h"
#include "exchangequestion.h"

#include <QString>

namespace juanzi {

// The questions of a file in any import format, told apart by its content and then by its
// extension: a .xlsx or .csv sheet in the import layout, a Word .docx 题库, GIFT, Aiken or
// Moodle XML. A file that cannot be read (missing, unreadable, not one of the formats)
// fails, naming the file and the reason. `sheetName` chooses the sheet of a .xlsx workbook
// (empty: the first); other formats have one and ignore it.
Result<ExchangeRead> readQuestionFile(const QString& path, const QString& sheetName = {});

} // namespace juanzi
