/*
 * Brings an old Access question bank, and on request its documents and template, into a new
 * target. runImportMdb packs the options into one request, migrateAccessBank does the work, and
 * the rest reports its three separate outcomes: bank, documents and template. Only the bank
 * decides between 0 and 1; wrong arguments give 2.
 */
#include "commands.h"
#include "terminal.h"

#include "bank/docfolder.h"
#include "core/engine.h"
#include "core/settings.h"
#include "import/accessmigration.h"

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
    const QCommandLineOption docs(QStringLiteral("doc-folder"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption oldTemplate(QStringLiteral("template"), QString(),
                                         QStringLiteral("FILE"));
    parser.addOptions({into, docs, oldTemplate});
    // QCommandLineParser knows no required options, so a missing --into has to be caught by hand.
    if (!parser.parse(args) || parser.positionalArguments().size() != 1 || !parser.isSet(into)) {
        printError(optionError(parser).isEmpty()
                       ? QStringLiteral("用法: juanzi-cli import-mdb OLD.mdb --into TARGET "
                                        "[--doc-folder DIR] [--template FILE]")
                       : optionError(parser));
        return 2;
    }
    // Filled by position, so the order must match the fields of AccessMigrationRequest. An option
    // left out becomes an empty string, which the report below takes as not asked for.
    const AccessMigrationRequest request{
        parser.positionalArguments().at(0), parser.value(into), parser.value(docs),
        parser.value(oldTemplate),          docFolder(),        UserFolder()};
    askServerPassword(request.target);
    const bool onTerminal = isatty(STDERR_FILENO);
    const AccessMigration done =
        migrateAccessBank(request, onTerminal ? CopyProgress(showProgress) : nullptr);
    if (onTerminal)
        QTextStream(stderr) << QLatin1Char('\n');
    // Comes before the check of the bank, so problems with documents are shown even when the
    // migration as a whole failed.
    for (const DocProblem& p : done.documents.problems)
        printError(QStringLiteral("文档 %1 没有导入: %2").arg(printable(p.name), p.reason));
    if (!done.bank) {
        printError(done.bank.message());
        return 1;
    }
    for (const QString& name : done.missingDocuments)
        printError(QStringLiteral("文档 %1 没有找到: 题库中的题目用到它,但 %2 中没有这个文件")
                       .arg(printable(name), request.oldDocFolder));
    // A template that failed, like a missing document, is reported without changing the exit code,
    // since the bank itself is in place by now.
    if (!done.templateUse)
        printError(QStringLiteral("模板没有导入: %1").arg(done.templateUse.message()));
    QString text = QStringLiteral("已导入 %1\n到 %2\n")
                       .arg(request.mdbPath,
                            Engine::forLocation(request.target)->describedLocation(request.target));
    // Rows read and rows written stand side by side, so a table that lost rows shows: 120 read and
    // 118 written means 2 were left out.
    for (const ImportedTable& t : *done.bank)
        text +=
            QStringLiteral("%1: 读出 %2 行, 写入 %3 行\n").arg(t.table).arg(t.read).arg(t.written);
    if (!request.oldDocFolder.isEmpty())
        text += QStringLiteral("文档: 转换 %1 个, 未导入 %2 个, 未找到 %3 个\n")
                    .arg(done.documents.renamed.size())
                    .arg(done.documents.problems.size())
                    .arg(done.missingDocuments.size());
    // Needs both tests: the template was asked for, and its import succeeded, as only then may
    // templateUse be dereferenced. An empty string in it selects the short text; otherwise it is
    // the name under which the previous template was kept.
    if (!request.oldTemplate.isEmpty() && done.templateUse)
        text += done.templateUse->isEmpty()
                    ? QStringLiteral("模板: 已导入为 试卷模板.docx\n")
                    : QStringLiteral("模板: 已导入为 试卷模板.docx, 原来的模板另存为 %1\n")
                          .arg(*done.templateUse);
    printOut(text);
    return 0;
}

} // namespace juanzi::cli
