#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <memory>

#include "core/result.h"

namespace juanzi {

// Whether the file at `path` is an Access (Jet or ACE) database, judged by its header alone;
// false for a server location and for a file that cannot be read.
bool isAccessFile(const QString& path);

// An Access (Jet 3, Jet 4 or .accdb) file, opened read-only through libmdb. Tables are read
// by a full scan of their data pages, never through libmdb's SQL layer, which misreads tables
// that once had columns deleted.
class AccessFile {
public:
    // Fails, saying why, when the file cannot be read or is no Access file.
    static Result<std::unique_ptr<AccessFile>> open(const QString& path);
    ~AccessFile();
    AccessFile(const AccessFile&) = delete;
    AccessFile& operator=(const AccessFile&) = delete;

    // The user tables (system tables left out).
    QStringList tableNames() const;
    // The columns of a table; empty for a table the file does not hold.
    QStringList columnNames(const QString& table) const;

    // Every row of the table in file order, each holding the values of `columns` in that
    // order: texts as they were (a null apart from ""), whole numbers as qlonglong, other
    // numbers as double, money and decimals as their exact text, dates as jetDateText, OLE
    // and binary values as bytes. Throws DbError naming the table when it cannot be read.
    QVector<QVariantList> readTable(const QString& table, const QStringList& columns) const;

    // The bytes a value may take as text when reading starts; a longer value makes the
    // table be read again with room for it. Only tests set it, to show that nothing is cut.
    void setValueRoom(size_t bytes) { valueRoom_ = bytes; }

private:
    struct Handle;
    AccessFile(std::unique_ptr<Handle> handle, const QString& path);

    std::unique_ptr<Handle> handle_;
    QString path_;
    mutable size_t valueRoom_ = size_t(64) * 1024;
};

} // namespace juanzi
