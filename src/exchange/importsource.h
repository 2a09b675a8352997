#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

#include "core/result.h"

namespace juanzi {

// The bytes of a file to import, or why it cannot be read, naming it (missing, unreadable,
// larger than any question bank, empty).
Result<QByteArray> readSourceFile(const QString& path);

// Whether the bytes begin a zip package (.xlsx, .docx).
bool isZipPackage(const QByteArray& bytes);

// The text of a file's bytes: UTF-16 (little- or big-endian) when a byte order mark or the
// zero bytes of its ASCII characters say so, UTF-8 when they are valid UTF-8 (a byte order
// mark says they must be), else GB18030 (which covers GBK), as Chinese Windows programs
// save text. None when none of them decodes them.
std::optional<QString> decodeText(const QByteArray& bytes);

} // namespace juanzi
