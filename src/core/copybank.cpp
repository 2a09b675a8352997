#include "copybank.h"

#include "bankwriter.h"
#include "currentdb.h"
#include "engine.h"
#include "knowledgelinks.h"
#include "schema.h"

namespace juanzi {

namespace {

// Rows read per statement; fewer of a table holding bytes, whose rows may each hold a
// picture of several megabytes.
constexpr int kBatchRows = 500;
constexpr int kBinaryBatchRows = 4;

int batchRowsOf(const SchemaTable& table) {
    for (const SchemaColumn& column : table.columns)
        if (column.kind == ColumnKind::Binary)
            return kBinaryBatchRows;
    return kBatchRows;
}

// Holds the source's snapshot transaction until the copy ends.
class Snapshot {
public:
    explicit Snapshot(const clsCurrentDb& db) : db_(db.database()) {
        if (const Status began = db.engine().beginSnapshot(db_); !began)
            throw DbError(began.message());
    }
    ~Snapshot() { db_.rollback(); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    QSqlDatabase db_;
};

QString keyNameOf(const SchemaTable& table) {
    for (const SchemaColumn& column : table.columns)
        if (column.kind == ColumnKind::Key)
            return column.name;
    return {};
}

// A table another program made may hold rows without an ID, which no copy could keep.
void refuseRowsWithoutKey(const clsCurrentDb& source, const SchemaTable& table) {
    if (source
            .OpenRecordset(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1")
                               .arg(quotedName(table.name), quotedName(keyNameOf(table))))
            .isEmpty())
        return;
    throw DbError(QStringLiteral("表 %1 中有 ID 为空的行,无法照原样复制。请先在原题库中删除"
                                 "或补全这些行。")
                      .arg(table.name));
}

// Hands the table's rows to the writer a batch at a time, in the order of their IDs. A
// column the source lacks (it was made by an earlier version) arrives empty.
void copyTable(const clsCurrentDb& source, const SchemaTable& table, const QStringList& present,
               BankWriter& writer) {
    const QString keyName = quotedName(keyNameOf(table));
    const int key = table.columnNames().indexOf(keyNameOf(table));
    QStringList columns;
    for (const QString& name : table.columnNames())
        columns << (present.contains(name) ? quotedName(name) : QStringLiteral("NULL"));
    const QString select = QStringLiteral("SELECT %1 FROM %2")
                               .arg(columns.join(QStringLiteral(", ")), quotedName(table.name));
    const QString order = QStringLiteral(" ORDER BY %1 LIMIT ?").arg(keyName);
    const QString after = QStringLiteral(" WHERE %1 > ?").arg(keyName);
    const int rows = batchRowsOf(table);
    QVariant lastKey;
    for (;;) {
        Recordset batch = lastKey.isNull()
                              ? source.OpenRecordset(select + order, {rows})
                              : source.OpenRecordset(select + after + order, {lastKey, rows});
        const int count = batch.RecordCount();
        if (count == 0)
            break;
        lastKey = batch.value(count - 1, key);
        writer.write(table, batch.takeValues());
    }
}

// The tables whose rows are copied, each with the columns the source holds: those it holds
// of the tables with IDs. The schema version is the new bank's own.
QVector<QPair<const SchemaTable*, QStringList>> copiedTables(const clsCurrentDb& source) {
    QVector<QPair<const SchemaTable*, QStringList>> copied;
    for (const SchemaTable& table : schemaTables()) {
        const QStringList present = presentColumns(source, table);
        if (!keyNameOf(table).isEmpty() && !present.isEmpty())
            copied.push_back({&table, present});
    }
    return copied;
}

} // namespace

qint64 BankCopy::rowsOf(const QString& table) const {
    for (const CopiedTable& t : tables)
        if (t.table == table)
            return t.rows;
    return 0;
}

Result<BankCopy> copyBank(const QString& from, const QString& to, const CopyProgress& progress) {
    auto opened = clsCurrentDb::openAsIs(from);
    if (!opened)
        return opened.failure();
    const auto source = std::move(*opened);
    try {
        const Snapshot snapshot(*source);
        const auto tables = copiedTables(*source);
        return fillNewBank(to, QStringLiteral("复制"), progress, [&](BankWriter& writer) {
            qint64 total = 0;
            for (const auto& [table, present] : tables) {
                refuseRowsWithoutKey(*source, *table);
                total += source->CountRecords(table->name);
            }
            writer.setTotal(total);
            bool tree = false;
            for (const auto& [table, present] : tables) {
                copyTable(*source, *table, present, writer);
                writer.finish(*table);
                tree = tree || table->name == QStringLiteral("知识点");
            }
            // A bank older than the knowledge tree gets one, as its upgrade would make.
            if (!tree)
                linkKnowledgeTexts(writer.target(), LinkMode::CreateMissing);
        });
    } catch (const DbError& e) {
        return fail(QStringLiteral("无法读取%1: %2")
                        .arg(source->engine().describedLocation(from), e.text()));
    }
}

} // namespace juanzi
