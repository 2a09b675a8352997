#pragma once
#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace juanzi {

// Writes `bytes` to `path` in one step: into a new file beside it, every write checked and
// the data flushed to the disk, then renamed over the old file (a link is followed, the old
// file's permissions are kept). On any failure the old file stays as it was, nothing is
// left behind, and the failure is a Chinese description naming the file (a full disk says
// so).
Status saveFileWhole(const QString& path, const QByteArray& bytes);

// A file written under a name of its own before it takes its real one is held with flock by
// its writer until done; one that no process holds was left by a writer that was killed.
// Removes those in `folder` whose names match the wildcard `pattern`, each by `remove`.
void removeAbandonedFiles(const QString& folder, const QString& pattern,
                          const std::function<void(const QString& path)>& remove);

// The Chinese description of a failed write of `path` with the system's error number.
QString describeWriteFailure(const QString& path, int error);

} // namespace juanzi
