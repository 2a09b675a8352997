#pragma once
#include <QString>

namespace juanzi {

// The folder doc/ of the user folder (see UserFolder), which holds the questions' documents; ends
// in "/".
QString docFolder();

// True when `name` is a bare file name of a file in doc/ (a path is never looked up).
bool isDocInFolder(const QString& name);

// The path of doc/<name>; empty for a name that is not a bare file name.
QString docPath(const QString& name);

// The file name a copy of `fileName` takes in `folder`: the name itself when it is free,
// else "name(2).docx", "name(3).docx" … the first one free.
QString freeFileName(const QString& folder, const QString& fileName);

// A document copied into doc/.
struct DocCopy {
    QString name;  // the name it has in doc/; empty on failure
    QString error; // why it could not be copied, in words for the user
};

// Copies the file at `source` into doc/ under a free name, never over an existing file.
// A file that already lies in doc/ is not copied: its own name is given back.
DocCopy copyIntoDocFolder(const QString& source);

// Writes `bytes` into `folder` (ending in "/") under the first free name for `fileName`,
// never over an existing file.
DocCopy writeUnderFreeName(const QString& folder, const QString& fileName, const QByteArray& bytes);

} // namespace juanzi
