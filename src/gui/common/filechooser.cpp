/*
 * Asks for files and folders through the system dialogs, unless a replacement chooser is
 * installed. That one chooser is shared by the four functions and receives only the parent, so it
 * can't tell which of them is asking.
 */
#include "filechooser.h"

#include <QFileDialog>

namespace juanzi {

namespace {
NewFileChooser& chooser() {
    static NewFileChooser c;
    return c;
}
} // namespace

QString chooseNewFile(QWidget* parent, const QString& caption, const QString& offered,
                      const QString& filter) {
    // An empty std::function tests false, which is the initial state and the one a null chooser
    // brings back.
    if (chooser())
        return chooser()(parent);
    return QFileDialog::getSaveFileName(parent, caption, offered, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString chooseExistingFile(QWidget* parent, const QString& caption, const QString& filter) {
    if (chooser())
        return chooser()(parent);
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QStringList chooseExistingFiles(QWidget* parent, const QString& caption, const QString& filter) {
    // Skipping empty parts makes an empty answer an empty list, as after a cancel, not a list
    // holding one empty name.
    if (chooser())
        return chooser()(parent).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QFileDialog::getOpenFileNames(parent, caption, QString(), filter);
}

QString chooseFolder(QWidget* parent, const QString& caption, const QString& start) {
    if (chooser())
        return chooser()(parent);
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

void setNewFileChooser(NewFileChooser c) {
    chooser() = std::move(c);
}

} // namespace juanzi
