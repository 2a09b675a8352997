#pragma once
#include "core/result.h"

#include <QByteArray>
#include <QString>

namespace juanzi {

// Writes `bytes` to `path` in one step: into a new file beside it, every write checked and
// the data flushed to the disk, then renamed over the old file (a link is followed, the old
// file's permissions are kept). On any failure the old file stays as it was, nothing is
// left behind, and the failure is a Chinese description naming the file (a full disk says
// so).
Status saveFileWhole(const QString& path, const QByteArray& bytes);

// The Chinese description of a failed write of `path` with the system's error number.
QString describeWriteFailure(const QString& path, int error);

} // namespace juanzi
