#pragma once
#include "core/cancel.h"
#include "core/result.h"
#include "exchangequestion.h"
#include "sheetquestions.h"

#include <QString>

namespace juanzi {

// The questions of a file in any import format, told apart by its content and then by its
// extension: a .xlsx or .csv sheet (readQuestionSheet), a Word .docx 题库, a plain-text
// 题库 (.txt in UTF-8, GB18030 or UTF-16), GIFT, Aiken or Moodle XML; an old .doc or .xls
// is converted by LibreOffice first. A file that cannot be read (missing, unreadable, not
// one of the formats) fails, naming the file and the reason. `sheetName` chooses the sheet
// of a .xlsx workbook (empty: the first) and `map` the fields of a sheet's columns; other
// formats ignore them. `cancel` (may be null) stops a conversion by LibreOffice.
Result<ExchangeRead> readQuestionFile(const QString& path, const QString& sheetName = {},
                                      const ColumnMap& map = {},
                                      const CancelToken* cancel = nullptr);

// Whether reading the file may take long enough to want a dialog: an old .doc or .xls
// that LibreOffice converts, or a file of more than a few megabytes.
bool isSlowToRead(const QString& path);

} // namespace juanzi
