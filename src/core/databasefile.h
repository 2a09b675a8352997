#pragma once
#include <QString>
#include <memory>

namespace juanzi {

class clsCurrentDb;

// Creates a new database file with the tables and opens it. Refuses, with the
// reason in *error, a path where a file already exists.
std::unique_ptr<clsCurrentDb> createDatabaseFile(const QString& path, QString* error);
// Creates the tables in a new bank and opens it: a new file, or a database on a server
// (postgresql://…) that holds none of the tables yet; else null with the reason in *error.
std::unique_ptr<clsCurrentDb> createBank(const QString& location, QString* error);
// Undoes createBank after a later step failed: the file is removed, the server's tables dropped.
void discardNewBank(std::unique_ptr<clsCurrentDb> db);

} // namespace juanzi
