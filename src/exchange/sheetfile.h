#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "core/result.h"

namespace juanzi {

// One sheet of a spreadsheet as cell texts. Each row holds its cells up to its last nonempty
// one (a blank row is empty); blank rows at the end are left out. A cell shows its value as
// the spreadsheet shows it in general format: whole numbers without a decimal point
// ("12"), booleans as TRUE / FALSE.
struct Sheet {
    QString name; // the sheet's name; for a CSV file the file's base name
    QVector<QStringList> rows;
};

// Reads a .xlsx or .csv file, told apart by its content (a zip package is .xlsx) and then by
// its extension. `sheetName` chooses a sheet of a .xlsx file; empty for the first one.
// Each reader gives the sheet, or the failure saying, naming the file, why it could not be
// read.
Result<Sheet> readSheetFile(const QString& path, const QString& sheetName = {});

// A .xlsx package held in `bytes`; `label` names it in messages.
Result<Sheet> readXlsx(const QByteArray& bytes, const QString& label,
                       const QString& sheetName = {});

// Takes a row of a sheet as it is read: its index (the first row is 0) and its cells up to
// its last nonempty one. Rows without a value are not given.
using SheetRowSink = std::function<void(int row, QStringList cells)>;
// The rows of a .xlsx sheet handed on one at a time, as readXlsx reads them, so that the
// reader of a large sheet need not hold it whole; gives the sheet's name.
Result<QString> readXlsxRows(const QByteArray& bytes, const QString& label,
                             const QString& sheetName, const SheetRowSink& take);

// CSV text in UTF-8 (with or without a byte order mark) or else GB18030 / GBK, with quoted
// fields as spreadsheet programs write them; `label` names the file in messages.
Result<Sheet> readCsv(const QByteArray& bytes, const QString& label);

} // namespace juanzi
