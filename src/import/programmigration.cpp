/*
 * Prepares the migration of an Access bank and reports on its outcome. programMigrationRequest
 * looks at the disk and fills in the optional parts of the request just where there is something
 * to convert; it converts and writes nothing itself. migrationSummary turns the finished outcome
 * into one text and adds a paragraph for each group of leftovers that is not empty.
 */
#include "programmigration.h"

#include "bank/docfolder.h"
#include "core/settings.h"
#include "report/wordreport.h"

#include <QDir>
#include <QFileInfo>

namespace juanzi {

namespace {

// Documents listed one by one in the summary; the rest are counted.
constexpr int kListedProblems = 10;

// Looks at the files directly in the folder, not in its subfolders. A folder that does not exist
// gives an empty list, and so false.
bool holdsOldWordFiles(const QString& folder) {
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return std::any_of(files.cbegin(), files.cend(), isOldWordName);
}

// The first names, one a line, and how many more there are.
QString listedNames(const QStringList& names) {
    QString text;
    for (int i = 0; i < names.size() && i < kListedProblems; ++i)
        text += QStringLiteral("\n  %1").arg(names.at(i));
    // With 12 names, ten are listed and this line counts the other 2; with exactly ten it is left
    // out.
    if (names.size() > kListedProblems)
        text += QStringLiteral("\n  …… 另有 %1 个").arg(names.size() - kListedProblems);
    return text;
}

QString problemsText(const QVector<DocProblem>& problems) {
    QString text = QStringLiteral("\n未能转换的文档 %1 个:").arg(problems.size());
    // The same reason for every file (LibreOffice missing) is said once, after the names.
    const QString missing = officeMissingMessage();
    bool officeMissing = false;
    for (int i = 0; i < problems.size() && i < kListedProblems; ++i) {
        const DocProblem& p = problems.at(i);
        officeMissing = officeMissing || p.reason == missing;
        // The two-argument arg() fills both places in one pass, so a "%2" inside a file name is
        // not taken for a place to fill.
        text += p.reason == missing ? QStringLiteral("\n  %1").arg(p.name)
                                    : QStringLiteral("\n  %1:%2").arg(p.name, p.reason);
    }
    if (problems.size() > kListedProblems)
        text += QStringLiteral("\n  …… 另有 %1 个").arg(problems.size() - kListedProblems);
    if (officeMissing)
        text += QLatin1Char('\n') + missing;
    return text;
}

} // namespace

AccessMigrationRequest programMigrationRequest(const QString& mdbPath, const QString& target) {
    AccessMigrationRequest request;
    request.mdbPath = mdbPath;
    request.target = target;
    request.programDir = UserFolder();
    request.docDir = docFolder();
    if (holdsOldWordFiles(request.docDir))
        request.oldDocFolder = request.docDir;
    const QDir program(request.programDir);
    const QString oldTemplate = program.filePath(QStringLiteral("试卷模板.doc"));
    if (!QFileInfo::exists(program.filePath(templateFileName())) && QFileInfo::exists(oldTemplate))
        request.oldTemplate = oldTemplate;
    return request;
}

QString migrationSummary(const AccessMigration& outcome) {
    QStringList lines;
    // When outcome.bank holds no result, an empty table list stands in, so the rest of the report
    // still appears.
    for (const ImportedTable& t : outcome.bank ? *outcome.bank : ImportedTables())
        lines
            << QStringLiteral("  %1:读出 %2 行,写入 %3 行").arg(t.table).arg(t.read).arg(t.written);
    QString text = QStringLiteral("各表的记录:\n") + lines.join(QLatin1Char('\n'));
    text += QStringLiteral("\n已转换的文档 %1 个。").arg(outcome.documents.renamed.size());
    if (!outcome.documents.keptOld.isEmpty())
        text += QStringLiteral("\n转换已取消,%1 个 .doc 文档保持原样,生成试卷时再转换。")
                    .arg(outcome.documents.keptOld.size());
    if (!outcome.documents.problems.isEmpty())
        text += problemsText(outcome.documents.problems);
    if (!outcome.missingDocuments.isEmpty())
        text += QStringLiteral("\n题目用到但文档文件夹中没有的文档 %1 个,生成试卷时会缺少它们:")
                    .arg(outcome.missingDocuments.size()) +
                listedNames(outcome.missingDocuments);
    // There are three cases: a failure, shown with its message; a file name, under which the old
    // template was kept; and an empty name, for which nothing is said.
    if (!outcome.templateUse)
        text += QStringLiteral("\n模板未能转换:%1").arg(outcome.templateUse.message());
    else if (!outcome.templateUse->isEmpty())
        text += QStringLiteral("\n原来的模板另存为 %1。").arg(*outcome.templateUse);
    return text;
}

} // namespace juanzi
