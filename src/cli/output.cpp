#include "commands.h"

#include <QTextStream>

namespace juanzi::cli {

void PrintOut(const QString& text) {
    QTextStream(stdout) << text << Qt::flush;
}

void PrintError(const QString& text) {
    QTextStream(stderr) << text << Qt::endl;
}

} // namespace juanzi::cli
