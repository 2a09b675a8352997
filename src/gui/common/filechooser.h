#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace juanzi {

// Asks where to write a new file, offering `offered`; empty when the user cancels. The
// dialog never asks about replacing an existing file: the caller decides about one.
QString chooseNewFile(QWidget* parent, const QString& caption, const QString& offered,
                      const QString& filter);

// Asks for an existing file to read; empty when the user cancels.
QString chooseExistingFile(QWidget* parent, const QString& caption, const QString& filter);

// Asks for an existing folder, starting in `start`; empty when the user cancels.
QString chooseFolder(QWidget* parent, const QString& caption, const QString& start);

// Asks for existing files to read; empty when the user cancels. A test's chooser answers
// with the files one per line.
QStringList chooseExistingFiles(QWidget* parent, const QString& caption, const QString& filter);

// Answers chooseNewFile, chooseExistingFile(s) and chooseFolder in the dialog's place (tests); null
// restores the dialog.
using NewFileChooser = std::function<QString(QWidget* parent)>;
void setNewFileChooser(NewFileChooser chooser);

} // namespace juanzi
