#pragma once
#include <QString>
#include <memory>

namespace juanzi {

class clsCurrentDb;

// Creates a new database file with the eight tables and opens it. Refuses, with the
// reason in *error, a path where a file already exists.
std::unique_ptr<clsCurrentDb> createDatabaseFile(const QString& path, QString* error);

} // namespace juanzi
