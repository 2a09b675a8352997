#pragma once
#include <QString>
#include <memory>

#include "result.h"

namespace juanzi {

class clsCurrentDb;

// Creates a new database file with the tables and opens it. Refuses, saying why, a path
// where a file already exists.
Result<std::unique_ptr<clsCurrentDb>> createDatabaseFile(const QString& path);
// Creates the tables in a new bank and opens it: a new file, or a database on a server
// (postgresql://…) that holds none of the tables yet; else says why not.
Result<std::unique_ptr<clsCurrentDb>> createBank(const QString& location);
// Undoes createBank after a later step failed: the file is removed, the server's tables dropped.
void discardNewBank(std::unique_ptr<clsCurrentDb> db);

} // namespace juanzi
