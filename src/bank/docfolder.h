#pragma once
#include "core/filecopy.h"

#include <QString>

namespace juanzi {

// The folder doc/ of the user folder (see UserFolder), which holds the questions' documents; ends
// in "/".
QString docFolder();

// A question-document name that can be looked up in doc/: no path separator, not "." or
// "..", no control character.
bool isBareFileName(const QString& name);

// True when `name` is a bare file name of a file in doc/ (a path is never looked up).
bool isDocInFolder(const QString& name);

// The path of doc/<name>; empty for a name that is not a bare file name.
QString docPath(const QString& name);

// Copies the file at `source` into doc/ under a free name, never over an existing file.
// A file that already lies in doc/ is not copied: its own name is given back. The name it
// has in doc/, or why it could not be copied.
Result<QString> copyIntoDocFolder(const QString& source);

} // namespace juanzi
