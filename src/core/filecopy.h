#pragma once
#include "core/result.h"

#include <QByteArray>
#include <QString>

namespace juanzi {

// A file read whole, or why it could not be read (naming the file).
Result<QByteArray> readFileWhole(const QString& path);

// Whether the file at `path` can be read and holds exactly `bytes`.
bool holdsBytes(const QString& path, const QByteArray& bytes);

// Whether two paths name one file (also through links or other spellings of the path).
bool sameFile(const QString& a, const QString& b);

// `folder` ending in "/".
QString withSlash(const QString& folder);

// The file name a copy of `fileName` takes in `folder`: the name itself when it is free,
// else "name(2).docx", "name(3).docx" … the first one free.
QString freeFileName(const QString& folder, const QString& fileName);

// Writes `bytes` into `folder` (ending in "/") under the first free name for `fileName`,
// never over an existing file; the name it has there, or why it could not be written.
Result<QString> writeUnderFreeName(const QString& folder, const QString& fileName,
                                   const QByteArray& bytes);

} // namespace juanzi
