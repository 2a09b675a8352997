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

// Opens a new bank without its tables, to be made (createSchema) and filled in one write
// transaction, so that a program ended halfway leaves nothing at `location`: a database on a
// server that holds none of the tables, or a new file under a temporary name beside the path
// (refused when the path exists).
Result<std::unique_ptr<clsCurrentDb>> openBankToFill(const QString& location);
// Closes a bank from openBankToFill whose transaction committed, and gives the file its name.
Status placeFilledBank(std::unique_ptr<clsCurrentDb> db, const QString& location);
// Closes a bank from openBankToFill whose transaction rolled back, and removes its file.
void discardUnfilledBank(std::unique_ptr<clsCurrentDb> db);

} // namespace juanzi
