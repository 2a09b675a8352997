#pragma once
#include <QString>
#include <QVector>
#include <functional>

#include "result.h"

namespace juanzi {

// The rows copied into one table.
struct CopiedTable {
    QString table;
    qint64 rows = 0;
};

// What copyBank copied: the rows of each table.
struct BankCopy {
    QVector<CopiedTable> tables;

    // Rows copied into the table; 0 for a table not copied.
    qint64 rowsOf(const QString& table) const;
};

// Told the rows copied so far and the rows to copy in all; returns false to stop the copy.
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;

// Copies the whole bank at `from` (a file or a server's database) into a new bank of this
// version at `to`: every row of the tables with its ID, keys given later following the
// highest one. A source made by an earlier version gives what it has; what it lacks stays
// empty.
// A target that already exists as a file or holds the tables is refused. All or nothing:
// on any failure or a stop the new target is removed again. The source is read as one
// snapshot, a batch of rows at a time, and never written. A failure says why nothing was
// copied.
Result<BankCopy> copyBank(const QString& from, const QString& to,
                          const CopyProgress& progress = {});

} // namespace juanzi
