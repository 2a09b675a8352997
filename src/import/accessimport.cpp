#include "accessimport.h"

#include "accessfile.h"
#include "core/bankwriter.h"
#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/knowledgelinks.h"
#include "core/schema.h"
#include "users/password.h"

#include <QHash>

namespace juanzi {

namespace {

// Rows handed to the writer at a time, so that the progress moves within a large table.
constexpr int kRowsPerWrite = 500;

// Tables whose rows the old program kept without an ID: no row refers to them.
bool getsNewKeys(const SchemaTable& table) {
    return table.name == QStringLiteral("试卷") || table.name == QLatin1String("tblUser");
}

// The tables an Access bank holds: those of version 1.
QVector<const SchemaTable*> accessTables() {
    QVector<const SchemaTable*> tables;
    for (const SchemaTable& table : schemaTables())
        if (table.since == 1)
            tables << &table;
    return tables;
}

// One table as read, in the new bank's column order.
struct TableContent {
    const SchemaTable* table;
    QVector<QVariantList> rows;
    QStringList documents; // the document names of its rows, as imported
};

bool isDocumentColumn(const SchemaColumn& column) {
    return column.part == QuestionPart::QuestionDocument ||
           column.part == QuestionPart::AnswerDocument;
}

class AccessReader {
public:
    AccessReader(const AccessFile& file, const DocumentRenames& renames) : file_(file) {
        for (auto it = renames.cbegin(); it != renames.cend(); ++it)
            renames_.insert(asciiLowered(it.key()), it.value());
    }

    // What the file lacks of the version-1 tables and their columns, "table.column" for a
    // column.
    QStringList shortfall() const {
        QStringList missing;
        for (const SchemaTable* table : accessTables()) {
            const QString name = fileTableName(table->name);
            if (name.isEmpty()) {
                missing << table->name;
                continue;
            }
            const QStringList present = file_.columnNames(name);
            for (const SchemaColumn& column : table->columns)
                if (column.since == 1 && !present.contains(column.name, Qt::CaseInsensitive) &&
                    !(column.kind == ColumnKind::Key && getsNewKeys(*table)))
                    missing << table->name + QLatin1Char('.') + column.name;
        }
        return missing;
    }

    // The table's rows in the new bank's columns: those added after version 1 empty, and a
    // key counted in file order where the file has none.
    TableContent read(const SchemaTable& table) const {
        const QString name = fileTableName(table.name);
        const QStringList present = file_.columnNames(name);
        // Per column of the new bank: the file's column it comes from, or one of these.
        enum { Empty = -2, CountedKey = -1 };
        QStringList columns;
        QVector<int> source;
        for (const SchemaColumn& column : table.columns) {
            if (column.since > 1) {
                source << Empty;
            } else if (column.kind == ColumnKind::Key &&
                       !present.contains(column.name, Qt::CaseInsensitive)) {
                source << CountedKey;
            } else {
                source << int(columns.size());
                columns << column.name;
            }
        }
        TableContent content{&table, file_.readTable(name, columns), {}};
        qlonglong nextKey = 0;
        for (QVariantList& fileRow : content.rows) {
            QVariantList row;
            for (int i = 0; i < source.size(); ++i) {
                const QVariant value = source[i] == Empty        ? QVariant()
                                       : source[i] == CountedKey ? QVariant(++nextKey)
                                                                 : fileRow[source[i]];
                if (table.columns[i].kind == ColumnKind::Key && value.isNull())
                    throw DbError(QStringLiteral("表 %1 中有 ID 为空的行,无法照原样导入。请先在 "
                                                 "Access 中删除或补全这些行。")
                                      .arg(table.name));
                row << value;
            }
            adjust(table, row);
            for (int i = 0; i < row.size(); ++i)
                if (isDocumentColumn(table.columns[i]) && !row[i].toString().isEmpty())
                    content.documents << row[i].toString();
            fileRow = std::move(row);
        }
        return content;
    }

private:
    QString fileTableName(const QString& name) const {
        for (const QString& present : file_.tableNames())
            if (present.compare(name, Qt::CaseInsensitive) == 0)
                return present;
        return {};
    }

    // Passwords hashed, document names renamed.
    void adjust(const SchemaTable& table, QVariantList& row) const {
        for (int i = 0; i < table.columns.size(); ++i) {
            const SchemaColumn& column = table.columns[i];
            if (row[i].isNull())
                continue;
            if (table.name == QLatin1String("tblUser") && column.name == QLatin1String("Password"))
                row[i] = hashPassword(row[i].toString());
            else if (isDocumentColumn(column))
                row[i] = renames_.value(asciiLowered(row[i].toString()), row[i].toString());
        }
    }

    const AccessFile& file_;
    QHash<QString, QString> renames_;
};

void writeTable(const TableContent& content, BankWriter& writer) {
    QVariantList values;
    for (int i = 0; i < content.rows.size(); ++i) {
        values << content.rows[i];
        if ((i + 1) % kRowsPerWrite == 0)
            writer.write(*content.table, std::exchange(values, {}));
    }
    writer.write(*content.table, values);
    writer.finish(*content.table);
}

} // namespace

namespace {

// Why the reader's file cannot be imported: tables or columns it lacks; empty when none.
QString shortfallOf(const AccessReader& reader, const QString& mdbPath) {
    const QStringList missing = reader.shortfall();
    return missing.isEmpty()
               ? QString()
               : QStringLiteral("%1 不是原来程序的题库,无法导入: 缺少数据表或字段 %2。")
                     .arg(mdbPath, missing.join(QStringLiteral("、")));
}

} // namespace

Status checkAccessBank(const QString& mdbPath) {
    const auto file = AccessFile::open(mdbPath);
    if (!file)
        return file.failure();
    if (const QString shortfall = shortfallOf(AccessReader(**file, {}), mdbPath);
        !shortfall.isEmpty())
        return fail(shortfall);
    return {};
}

Result<ImportedTables> importAccessBank(const QString& mdbPath, const QString& target,
                                        const DocumentRenames& renames,
                                        const CopyProgress& progress, QStringList* documents) {
    const auto file = AccessFile::open(mdbPath);
    if (!file)
        return file.failure();
    const AccessReader reader(**file, renames);
    if (const QString shortfall = shortfallOf(reader, mdbPath); !shortfall.isEmpty())
        return fail(shortfall);
    QVector<TableContent> contents;
    qint64 total = 0;
    try {
        for (const SchemaTable* table : accessTables()) {
            contents << reader.read(*table);
            total += contents.last().rows.size();
        }
    } catch (const DbError& e) {
        return fail(QStringLiteral("无法读取 %1: %2").arg(mdbPath, e.text()));
    }
    const auto written =
        fillNewBank(target, QStringLiteral("导入"), progress, [&](BankWriter& writer) {
            writer.setTotal(total);
            for (const TableContent& content : contents)
                writeTable(content, writer);
            // The old bank's 知识点 texts make the courses' knowledge trees.
            linkKnowledgeTexts(writer.target(), LinkMode::CreateMissing);
        });
    if (!written)
        return written.failure();
    ImportedTables tables;
    for (const TableContent& content : contents) {
        if (documents)
            for (const QString& name : content.documents)
                if (!documents->contains(name))
                    *documents << name;
        tables.push_back(
            {content.table->name, content.rows.size(), written->rowsOf(content.table->name)});
    }
    return tables;
}

} // namespace juanzi
