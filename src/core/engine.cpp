/*
 * Builds the SQL text that the database engines share and runs plain statements for them. Column
 * types and index expressions come in as callbacks or through the virtual columnType, so the
 * builders here settle only quoting, order and punctuation. Engine::forLocation chooses the engine
 * from the location's form alone, before any connection exists.
 */
#include "engine.h"
#include "schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace juanzi {

QString quotedName(const QString& identifier) {
    QString inner = identifier;
    // Doubling keeps an inner quote from ending the identifier early: a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString createIndexStatement(const SchemaTable& table, const SchemaIndex& index,
                             const std::function<QString(const SchemaColumn&)>& indexed) {
    QStringList parts;
    // The index's own column list drives the outer loop, because column order matters in an index;
    // a name the table lacks adds no part.
    for (const QString& column : index.columns)
        for (const SchemaColumn& c : table.columns)
            if (c.name == column)
                parts << indexed(c);
    // One arg call fills all four markers in a single pass, so a name that itself contains "%3"
    // stays as it is.
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quotedName(index.name),
             quotedName(table.name), parts.join(QStringLiteral(", ")));
}

QStringList createStatements(const QVector<SchemaTable>& tables,
                             const std::function<QString(const SchemaColumn&)>& columnType,
                             const std::function<QString(const SchemaColumn&)>& indexed) {
    QStringList statements;
    for (const SchemaTable& table : tables) {
        QStringList defs;
        for (const SchemaColumn& c : table.columns)
            defs << quotedName(c.name) + QLatin1Char(' ') + columnType(c);
        statements << QStringLiteral("CREATE TABLE %1 (%2)")
                          .arg(quotedName(table.name), defs.join(QStringLiteral(", ")));
    }
    for (const SchemaTable& table : tables)
        for (const SchemaIndex& index : table.indexes)
            statements << createIndexStatement(table, index, indexed);
    return statements;
}

QString numberList(const QVector<qint64>& numbers, QChar open, QChar close) {
    QStringList texts;
    texts.reserve(numbers.size());
    for (const qint64 n : numbers)
        texts << QString::number(n);
    // An empty vector gives just the two brackets, "[]".
    return open + texts.join(QLatin1Char(',')) + close;
}

Status Engine::execute(QSqlDatabase& db, const QString& statement) const {
    QSqlQuery q(db);
    if (q.exec(statement))
        return {};
    // The query may carry no error text; the connection's last error then stands in for it.
    const QString engineText = q.lastError().text();
    return failureOf(engineText.isEmpty() ? db.lastError().text() : engineText);
}

QString Engine::addColumnStatement(const QString& table, const SchemaColumn& column) const {
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
        .arg(quotedName(table), quotedName(column.name), columnType(column.kind));
}

std::unique_ptr<Engine> Engine::forLocation(const QString& location) {
    return isServerLocation(location) ? makePostgresEngine(location) : makeSqliteEngine();
}

} // namespace juanzi
