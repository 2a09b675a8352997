#include "commands.h"
#include "terminal.h"

#include "core/engine.h"
#include "import/accessimport.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <unistd.h>

namespace juanzi::cli {

namespace {

// Shows the rows written so far on one line of the terminal, rewritten in place.
bool showProgress(qint64 done, qint64 total) {
    QTextStream(stderr) << QStringLiteral("\r已写入 %1 / %2 行").arg(done).arg(total) << Qt::flush;
    return true;
}

} // namespace

int runImportMdb(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("OLD.mdb"), QString());
    const QCommandLineOption into(QStringLiteral("into"), QString(), QStringLiteral("TARGET"));
    parser.addOption(into);
    if (!parser.parse(args) || parser.positionalArguments().size() != 1 || !parser.isSet(into)) {
        printError(parser.errorText().isEmpty()
                       ? QStringLiteral("用法: juanzi-cli import-mdb OLD.mdb --into TARGET")
                       : parser.errorText());
        return 2;
    }
    const QString source = parser.positionalArguments().at(0);
    const QString target = parser.value(into);
    askServerPassword(target);
    const bool onTerminal = isatty(STDERR_FILENO);
    const AccessImport import =
        importAccessBank(source, target, {}, onTerminal ? CopyProgress(showProgress) : nullptr);
    if (onTerminal)
        QTextStream(stderr) << QLatin1Char('\n');
    if (!import.error.isEmpty()) {
        printError(import.error);
        return 1;
    }
    QString text = QStringLiteral("已导入 %1\n到 %2\n")
                       .arg(source, Engine::forLocation(target)->describedLocation(target));
    for (const ImportedTable& t : import.tables)
        text +=
            QStringLiteral("%1: 读出 %2 行, 写入 %3 行\n").arg(t.table).arg(t.read).arg(t.written);
    printOut(text);
    return 0;
}

} // namespace juanzi::cli
