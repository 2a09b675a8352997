#pragma once
#include "core/copybank.h"
#include "core/result.h"

#include <QMap>

namespace juanzi {

// The rows of one table read from the Access file and written into the new bank.
struct ImportedTable {
    QString table;
    qint64 read = 0;
    qint64 written = 0;
};

// Each table importAccessBank imported, in import order.
using ImportedTables = QVector<ImportedTable>;

// Old document name → the name of its converted document.
using DocumentRenames = QMap<QString, QString>;

// Fails, saying why, when the Access file cannot be imported (not an Access file, or lacking
// a table or column, named). Reads only the file's catalogue.
Status checkAccessBank(const QString& mdbPath);

// Imports the bank of an Access file (Jet 3 or Jet 4) into a new bank at `target`: every row
// of the version-1 tables with its ID; 试卷 and tblUser, which have no ID there, get new IDs in
// file order; the tables and columns added since (多选题, 判断题, 选择题.E and F …) stay
// empty. Passwords are stored hashed (a null stays null), and document names found in
// `renames` (ignoring ASCII letter case, as Windows does) are replaced by their new names.
// A file lacking a table or column is refused naming them; nothing is created then. All or
// nothing: on any failure or a stop the new target is removed again. The file is only read.
// `documents` (may be null) gets the document names the imported rows hold, renamed, once each.
Result<ImportedTables> importAccessBank(const QString& mdbPath, const QString& target,
                                        const DocumentRenames& renames = {},
                                        const CopyProgress& progress = {},
                                        QStringList* documents = nullptr);

} // namespace juanzi
