#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <xlsxwriter.h>

#include "core/result.h"

namespace juanzi {

// A .xlsx package built with libxlsxwriter in a temporary folder, as bytes. `fill` adds the
// sheets to the workbook and returns empty text, or the Chinese reason it stopped, which
// is then the failure's text.
Result<QByteArray> buildXlsx(const std::function<QString(lxw_workbook*)>& fill);

// Writes a text cell, nothing for empty text: a number-looking text or a formula-looking
// one stays text.
lxw_error writeTextCell(lxw_worksheet* sheet, int row, int column, const QString& text,
                        lxw_format* format = nullptr);

// Adds a sheet of text cells in the import layout's look: the first row, the header, bold
// and kept in view; the 题目 and 答案 columns wide. Empty text, or the Chinese reason naming
// the row and column where it failed.
QString addLayoutSheet(lxw_workbook* book, const QString& name, const QVector<QStringList>& rows);

// libxlsxwriter's error in Chinese where a user can act on it.
QString xlsxErrorText(lxw_error error);

} // namespace juanzi
