/*
 * Writes command text to the standard streams, flushed at once, and escapes names so that each
 * stays on one line. printOut leaves the line end to its caller, while printError adds it.
 */
#include "commands.h"

#include <QTextStream>

namespace juanzi::cli {

void printOut(const QString& text) {
    QTextStream(stdout) << text << Qt::flush;
}

void printError(const QString& text) {
    QTextStream(stderr) << text << Qt::endl;
}

QString printable(const QString& name) {
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Doubled so that a backslash followed by n in a name, shown as \\n, differs from a line
        // break, shown as \n.
        if (u == u'\\')
            text += QLatin1String("\\\\");
        else if (u == u'\n')
            text += QLatin1String("\\n");
        else if (u == u'\r')
            text += QLatin1String("\\r");
        else if (u == u'\t')
            text += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f)
            text += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029)
            text += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

} // namespace juanzi::cli
