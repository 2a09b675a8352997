#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

struct SchemaTable {
    QString name;
    QStringList columns;
};

// The eight tables with their columns: what CreateSchema creates and what a bank must hold.
const QVector<SchemaTable>& SchemaTables();
// Creates the eight tables and their indexes on an empty database, in one transaction.
void CreateSchema(const clsCurrentDb& db);

// Why the database cannot serve as the bank, in words for the user: it holds none of the
// eight tables, or lacks some of them or of their columns (each named, "table.column" for
// a column). Empty text when it holds them all; further tables and columns do not matter,
// and names compare as the engine compares them. Throws DbError when it cannot be read.
QString SchemaShortfall(const clsCurrentDb& db);

// Columns of each question table in the order of its editor (ID included).
QStringList QuestionColumns(const QString& type);

} // namespace juanzi
