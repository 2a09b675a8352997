#pragma once
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

namespace juanzi::test {

// The whole content of a file; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Writes a file plainly (no replace in one step): for setting up fixtures.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

// A PNG file of `width` × `height` pixels of one colour.
QByteArray PngBytes(int width, int height, QColor colour);

// The cell texts of every table of a .docx, table by table, row by row; the paragraphs of a
// cell joined by line ends.
using DocxTable = QVector<QStringList>;
QVector<DocxTable> DocxTables(const QByteArray& docx);

} // namespace juanzi::test
