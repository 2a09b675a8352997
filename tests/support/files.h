#pragma once
#include <QByteArray>
#include <QColor>
#include <QString>

namespace juanzi::test {

// The whole content of a file; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Writes a file plainly (no replace in one step): for setting up fixtures.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

// A PNG file of `width` × `height` pixels of one colour.
QByteArray PngBytes(int width, int height, QColor colour);

} // namespace juanzi::test
