#pragma once
#include "core/result.h"
#include "exchangequestion.h"
#include "sheetfile.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>

namespace juanzi {

// The questions of a sheet in the import layout (importColumns()): the first row is the
// header (or the second, below a title alone in the first), matched by name in any order
// (blanks around a name ignored; "正确答案" and "选项A"…"选项F" are read as 答案 and A…F);
// headers that are no column of the layout are named in `notes` as ignored; missing
// optional columns are allowed, a missing required one makes the sheet an error naming it.
// Blank rows are left out; each question's position is its row number in the sheet (the
// first row is row 1).
// Fields are taken as written, except that a type may be given by another name of
// kindTypes() and the answers of 判断题 and 多选题 are put in their stored forms
// (settleAnswer): the checks against the rules and the bank are previewImport's.
// Fails, saying why, for a sheet without its header row or a required column.
Result<ExchangeRead> readQuestionSheet(const Sheet& sheet);

// The rows of the import layout, header first, holding the questions: what an .xlsx or
// .csv export writes, and what readQuestionSheet reads back as the same questions.
QVector<QStringList> questionSheetRows(const QList<ExchangeQuestion>& questions);

// A .xlsx package of one sheet named `sheetName` holding the rows as text cells.
Result<QByteArray> xlsxOfRows(const QVector<QStringList>& rows, const QString& sheetName);

// The rows as CSV in UTF-8 with a byte order mark (so that Excel reads it as UTF-8), fields
// quoted where they need it, lines ending in CR LF.
QByteArray csvOfRows(const QVector<QStringList>& rows);

} // namespace juanzi
