#include "copybank.h"

#include "currentdb.h"
#include "databasefile.h"
#include "engine.h"
#include "schema.h"

namespace juanzi {

namespace {

// Rows read per statement, and values bound per INSERT statement: several rows per INSERT
// save round trips to a server, while binding costs more than linearly in the values of
// one statement (100,000 questions: about 6 s at 400 values, 30 s at 4,500).
constexpr int kBatchRows = 500;
constexpr int kValuesPerInsert = 400;

// Raised when the progress callback asks the copy to stop.
struct CopyStopped {};

// Holds the source's snapshot transaction until the copy ends.
class Snapshot {
public:
    explicit Snapshot(const clsCurrentDb& db) : db_(db.database()) {
        QString error;
        if (!db.engine().beginSnapshot(db_, &error))
            throw DbError(db.engine().describeFailure(error));
    }
    ~Snapshot() { db_.rollback(); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    QSqlDatabase db_;
};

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

class BankCopier {
public:
    BankCopier(const clsCurrentDb& source, const clsCurrentDb& target, const CopyProgress& progress)
        : source_(source), target_(target), progress_(progress) {}

    // Copies every table inside the target's write transaction.
    QVector<CopiedTable> run() {
        for (const SchemaTable& table : schemaTables()) {
            refuseRowsWithoutKey(table);
            total_ += source_.CountRecords(table.name);
        }
        report();
        QVector<CopiedTable> copied;
        target_.inWriteTransaction([&] {
            for (const SchemaTable& table : schemaTables())
                copied.push_back({table.name, copyTable(table)});
        });
        return copied;
    }

private:
    // A table another program made may hold rows without an ID, which no copy could keep.
    void refuseRowsWithoutKey(const SchemaTable& table) {
        const QString key = quotedName(table.columns[keyColumnOf(table)].name);
        if (source_
                .OpenRecordset(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1")
                                   .arg(quotedName(table.name), key))
                .isEmpty())
            return;
        throw DbError(QStringLiteral("表 %1 中有 ID 为空的行,无法照原样复制。请先在原题库中删除"
                                     "或补全这些行。")
                          .arg(table.name));
    }

    qint64 copyTable(const SchemaTable& table) {
        const int key = keyColumnOf(table);
        const QString keyName = table.columns[key].name;
        const QString select = QStringLiteral("SELECT %1 FROM %2")
                                   .arg(quotedList(table.columnNames()), quotedName(table.name));
        const QString order = QStringLiteral(" ORDER BY %1 LIMIT ?").arg(quotedName(keyName));
        const QString after = QStringLiteral(" WHERE %1 > ?").arg(quotedName(keyName));
        qint64 rows = 0;
        QVariant lastKey;
        for (;;) {
            Recordset batch = lastKey.isNull() ? source_.OpenRecordset(select + order, {kBatchRows})
                                               : source_.OpenRecordset(select + after + order,
                                                                       {lastKey, kBatchRows});
            const int count = batch.RecordCount();
            if (count == 0)
                break;
            const QVariant firstKey = batch.value(0, key);
            lastKey = batch.value(count - 1, key);
            try {
                insertRows(table, count, batch.takeValues());
            } catch (const DbError& e) {
                // Only the reason's first line: the engine goes on quoting the rows' values.
                throw DbError(QStringLiteral("表 %1 中 ID 从 %2 到 %3 的行无法写入: %4")
                                  .arg(table.name, firstKey.toString(), lastKey.toString(),
                                       e.text().section(QLatin1Char('\n'), 0, 0)));
            }
            rows += count;
            done_ += count;
            report();
        }
        const QString counter = target_.engine().keyCounterPastHighest(table.name, keyName);
        if (!counter.isEmpty())
            target_.OpenRecordset(counter, {quotedName(table.name), keyName});
        return rows;
    }

    void insertRows(const SchemaTable& table, int count, const QVariantList& values) {
        const int width = table.columns.size();
        const int perInsert = qMax(1, kValuesPerInsert / width);
        const QString row = QLatin1Char('(') +
                            QStringList(width, QStringLiteral("?")).join(QStringLiteral(", ")) +
                            QLatin1Char(')');
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                                   .arg(quotedName(table.name), quotedList(table.columnNames()));
        for (int first = 0; first < count; first += perInsert) {
            const int rows = qMin(perInsert, count - first);
            target_.ExeSql(insert + QStringList(rows, row).join(QStringLiteral(", ")),
                           values.mid(qsizetype(first) * width, qsizetype(rows) * width));
        }
    }

    void report() {
        if (progress_ && !progress_(done_, total_))
            throw CopyStopped();
    }

    const clsCurrentDb& source_;
    const clsCurrentDb& target_;
    const CopyProgress& progress_;
    qint64 total_ = 0;
    qint64 done_ = 0;
};

} // namespace

qint64 BankCopy::rowsOf(const QString& table) const {
    for (const CopiedTable& t : tables)
        if (t.table == table)
            return t.rows;
    return 0;
}

BankCopy copyBank(const QString& from, const QString& to, const CopyProgress& progress) {
    BankCopy outcome;
    auto source = clsCurrentDb::open(from, &outcome.error);
    if (!source)
        return outcome;
    try {
        const Snapshot snapshot(*source);
        auto target = createBank(to, &outcome.error);
        if (!target)
            return outcome;
        try {
            outcome.tables = BankCopier(*source, *target, progress).run();
            return outcome;
        } catch (const DbError& e) {
            outcome.error = QStringLiteral("复制失败,%1 没有留下任何内容: %2")
                                .arg(target->engine().describedLocation(to), e.text());
        } catch (const CopyStopped&) {
            outcome.error = QStringLiteral("复制已取消,%1 没有留下任何内容。")
                                .arg(target->engine().describedLocation(to));
        }
        discardNewBank(std::move(target));
    } catch (const DbError& e) {
        outcome.error = QStringLiteral("无法读取%1: %2")
                            .arg(source->engine().describedLocation(from), e.text());
    }
    return outcome;
}

} // namespace juanzi
