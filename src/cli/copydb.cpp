/*
 * Runs the copy-db command: two locations go in, copyBank does the work, and the row counts it
 * returns for each table are printed under both locations. Wrong arguments end with 2, a failed
 * copy with 1 and success with 0. askServerPassword is called for both ends before the copy
 * starts.
 */
#include "commands.h"
#include "terminal.h"

#include "core/copybank.h"
#include "core/engine.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <unistd.h>

namespace juanzi::cli {

namespace {

QString described(const QString& location) {
    // The engine is looked up from the location itself, so the two ends of one copy may be
    // described by different engines.
    return Engine::forLocation(location)->describedLocation(location);
}

// Shows the rows copied so far on one line of the terminal, rewritten in place.
bool showProgress(qint64 done, qint64 total) {
    QTextStream(stderr) << QStringLiteral("\r已复制 %1 / %2 行").arg(done).arg(total) << Qt::flush;
    return true;
}

} // namespace

int runCopyDb(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FROM"), QString());
    parser.addPositionalArgument(QStringLiteral("TO"), QString());
    if (!parser.parse(args) || parser.positionalArguments().size() != 2) {
        printError(optionError(parser).isEmpty()
                       ? QStringLiteral("用法: juanzi-cli copy-db FROM TO")
                       : optionError(parser));
        return 2;
    }
    const QString from = parser.positionalArguments().at(0);
    const QString to = parser.positionalArguments().at(1);
    askServerPassword(from);
    askServerPassword(to);
    // Progress depends on stderr, not stdout: with stderr sent to a log, copyBank gets an empty
    // callback and no carriage returns land in the log.
    const bool onTerminal = isatty(STDERR_FILENO);
    const auto copy = copyBank(from, to, onTerminal ? CopyProgress(showProgress) : nullptr);
    if (onTerminal)
        QTextStream(stderr) << QLatin1Char('\n');
    if (!copy) {
        printError(copy.message());
        return 1;
    }
    QString text = QStringLiteral("已复制 %1\n到 %2\n").arg(described(from), described(to));
    for (const CopiedTable& t : copy->tables)
        text += QStringLiteral("%1: %2 行\n").arg(t.table).arg(t.rows);
    printOut(text);
    printFullRightsNote();
    return 0;
}

} // namespace juanzi::cli
