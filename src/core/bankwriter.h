#pragma once
#include "copybank.h"

#include <QVariantList>

namespace juanzi {

class clsCurrentDb;
struct SchemaTable;

// Adds rows to the table: the values of `columns`, row after row, many rows per INSERT
// (a statement per row would dominate a large write, on a server most of all).
void insertRows(clsCurrentDb& db, const QString& table, const QStringList& columns,
                const QVariantList& values);

// Writes rows into the tables of a new bank as they are, IDs included, and tells the
// progress callback how far it got.
class BankWriter {
public:
    BankWriter(clsCurrentDb& target, const CopyProgress& progress)
        : target_(target), progress_(progress) {}

    // The rows to write in all; tells the progress that none is written yet.
    void setTotal(qint64 rows);
    // Appends rows to the table: the values of table.columnNames() in that order, row after
    // row, through the engine's bulk load where it has one. Throws DbError naming the IDs of
    // the rows the target refused.
    void write(const SchemaTable& table, const QVariantList& values);
    // After a table's last rows: IDs given later follow the highest one written.
    void finish(const SchemaTable& table);

    const QVector<CopiedTable>& tables() const { return tables_; }
    // The bank written into, for what follows the rows inside the same transaction.
    clsCurrentDb& target() const { return target_; }

private:
    void report();

    clsCurrentDb& target_;
    const CopyProgress& progress_;
    QVector<CopiedTable> tables_;
    qint64 tableRows_ = 0;
    qint64 total_ = 0;
    qint64 done_ = 0;
};

// Creates a new bank at `to` (refused when it exists) and fills it through `fill`, the tables
// and their rows in one write transaction on it. All or nothing: when `fill` throws DbError
// or the progress asks to stop, the new bank is removed again, and the failure says so; a
// program killed halfway leaves no bank at `to` either (a file is made under a temporary name
// and takes its own at the end). `action` names the work in messages ("复制").
Result<BankCopy> fillNewBank(const QString& to, const QString& action, const CopyProgress& progress,
                             const std::function<void(BankWriter&)>& fill);

} // namespace juanzi
