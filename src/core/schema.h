#pragma once
#include <QString>
#include <QStringList>

namespace juanzi {

class clsCurrentDb;

// The statements that create the eight tables and their indexes.
QStringList SchemaStatements();
// Creates the eight tables on an empty database, in one transaction.
void CreateSchema(const clsCurrentDb& db);

// Columns of each question table in the order of its editor (ID included).
QStringList QuestionColumns(const QString& type);

} // namespace juanzi
