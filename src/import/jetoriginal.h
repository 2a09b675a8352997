#pragma once
#include "core/result.h"

#include <QString>

namespace juanzi {

// The name an Access file is kept under once a new bank takes its place: "<path>.jet", or
// "<path>.1.jet", "<path>.2.jet" … the first one no file holds.
QString freeJetName(const QString& path);

// Moves an Access file aside, so that a new bank can be written at its path: renames the
// file at `path` to freeJetName(path), never over an existing file; its content is not
// touched. Where the original now lies, or why it could not be moved.
Result<QString> keepOriginalAside(const QString& path);

// Renames the original kept as `keptAs` back to `path`; a failure names both.
Status putOriginalBack(const QString& keptAs, const QString& path);

} // namespace juanzi
