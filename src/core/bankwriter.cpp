/*
 * Fills a new bank table by table inside one write transaction and counts the rows as they go in.
 * fillNewBank opens the target, creates the tables and hands a BankWriter to `fill`, which calls
 * write for a table's batches and finish after the last of them, before the next table starts. The
 * running row count belongs to the table in progress, so batches of two tables must not be mixed.
 * A progress callback that asks to stop ends the work by an exception, which passes through the
 * transaction and rolls it back.
 */
#include "bankwriter.h"

#include "currentdb.h"
#include "databasefile.h"
#include "engine.h"
#include "schema.h"

#include <QSqlDatabase>

namespace juanzi {

namespace {

// Values bound per INSERT statement: several rows per INSERT save round trips to a server,
// while binding costs more than linearly in the values of one statement (100,000
// questions: about 6 s at 400 values, 30 s at 4,500).
constexpr int kValuesPerInsert = 400;

// Raised when the progress callback asks the work to stop.
struct WritingStopped {};

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted << quotedName(name);
    return quoted.join(QStringLiteral(", "));
}

int keyColumnOf(const SchemaTable& table) {
    for (int i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].kind == ColumnKind::Key)
            return i;
    return -1;
}

} // namespace

void BankWriter::setTotal(qint64 rows) {
    total_ = rows;
    report();
}

// `columns` must not be empty, since its size is the divisor, and `values` must hold whole rows.
void insertRows(clsCurrentDb& db, const QString& table, const QStringList& columns,
                const QVariantList& values) {
    const int width = columns.size();
    const int count = int(values.size() / width);
    // With 7 columns, 400 / 7 gives 57 rows (399 values) per statement, so 100 rows go out as 57
    // and 43. A table wider than 400 columns still gets one row per statement.
    const int perInsert = qMax(1, kValuesPerInsert / width);
    const QString row = QLatin1Char('(') +
                        QStringList(width, QStringLiteral("?")).join(QStringLiteral(", ")) +
                        QLatin1Char(')');
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quotedName(table), quotedList(columns));
    for (int first = 0; first < count; first += perInsert) {
        const int rows = qMin(perInsert, count - first);
        db.ExeSql(insert + QStringList(rows, row).join(QStringLiteral(", ")),
                  values.mid(qsizetype(first) * width, qsizetype(rows) * width));
    }
}

void BankWriter::write(const SchemaTable& table, const QVariantList& values) {
    const int width = table.columns.size();
    const int count = int(values.size() / width);
    if (count == 0)
        return;
    try {
        const Engine& engine = target_.engine();
        if (!engine.copiesRows()) {
            insertRows(target_, table.name, table.columnNames(), values);
        } else {
            QSqlDatabase db = target_.database();
            if (const Status copied = engine.copyRows(db, table.name, table.columnNames(), values);
                !copied)
                throw DbError(copied.message());
        }
    } catch (const DbError& e) {
        // The range names the first and last row of the whole batch, not the refused row alone; it
        // reads as a range because copyTable delivers rows in key order.
        const int key = keyColumnOf(table);
        // Only the reason's first line: the engine goes on quoting the rows' values.
        throw DbError(QStringLiteral("表 %1 中 ID 从 %2 到 %3 的行无法写入: %4")
                          .arg(table.name, values.at(key).toString(),
                               values.at(qsizetype(count - 1) * width + key).toString(),
                               e.text().section(QLatin1Char('\n'), 0, 0)));
    }
    // Counted only once the whole batch is in. report() may still stop the work after the very
    // last batch, as the commit comes later.
    tableRows_ += count;
    done_ += count;
    report();
}

void BankWriter::finish(const SchemaTable& table) {
    const QString keyName = table.columns[keyColumnOf(table)].name;
    const QString counter = target_.engine().keyCounterPastHighest(table.name, keyName);
    if (!counter.isEmpty())
        target_.OpenRecordset(counter, {quotedName(table.name), keyName});
    // The exchange also sets the count back to 0 for the next table.
    tables_.push_back({table.name, std::exchange(tableRows_, 0)});
}

void BankWriter::report() {
    if (progress_ && !progress_(done_, total_))
        throw WritingStopped();
}

Result<BankCopy> fillNewBank(const QString& to, const QString& action, const CopyProgress& progress,
                             const std::function<void(BankWriter&)>& fill) {
    auto opened = openBankToFill(to);
    if (!opened)
        return opened.failure();
    auto target = std::move(*opened);
    // Worded before the target is moved away below, while its engine can still be asked.
    const QString where = target->engine().describedLocation(to);
    Failure failure;
    try {
        BankWriter writer(*target, progress);
        target->inWriteTransaction([&] {
            createSchema(*target);
            fill(writer);
        });
        // The transaction has committed by now, so a complete bank is put in place. The connection
        // is handed over with it, which is why a failure returns here instead of going on to
        // discardUnfilledBank.
        if (const Status placed = placeFilledBank(std::move(target), to); !placed)
            return fail(QStringLiteral("%1失败: %2").arg(action, placed.message()));
        return BankCopy{writer.tables()};
    } catch (const DbError& e) {
        failure =
            fail(QStringLiteral("%1失败,%2 没有留下任何内容: %3").arg(action, where, e.text()));
    } catch (const WritingStopped&) {
        failure = fail(QStringLiteral("%1已取消,%2 没有留下任何内容。").arg(action, where));
    }
    discardUnfilledBank(std::move(target));
    return failure;
}

} // namespace juanzi
