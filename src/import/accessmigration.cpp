/*
 * Runs the migration as a chain in which each step feeds the next through one outcome. The rename
 * map left by the document conversion goes into the bank import, and the names the import hands
 * back are then looked up in the document folder. A failed check returns before any step that
 * writes; a failed import skips the lookup and the template, yet the result of the documents is
 * still returned.
 */
#include "accessmigration.h"

#include "bank/docfolder.h"

#include <QDir>
#include <QFileInfo>

namespace juanzi {

AccessMigration migrateAccessBank(const AccessMigrationRequest& request,
                                  const CopyProgress& progress, const DocConverter& converter,
                                  const SlowRunner& slow) {
    AccessMigration outcome;
    if (const Status usable = checkAccessBank(request.mdbPath); !usable) {
        outcome.bank = usable.failure();
        return outcome;
    }
    if (!request.oldDocFolder.isEmpty())
        runSlow(slow, docConversionCaption(), [&](const CancelToken& cancel) {
            outcome.documents =
                importDocFolder(request.oldDocFolder, request.docDir, converter, &cancel);
        });
    QStringList named;
    outcome.bank = importAccessBank(request.mdbPath, request.target, outcome.documents.renamed,
                                    progress, &named);
    if (outcome.bank && !request.oldDocFolder.isEmpty()) {
        // A document that failed to come across is told once, with its reason, as a problem.
        QStringList told;
        for (const DocProblem& p : outcome.documents.problems)
            told << p.name;
        // A document that failed has no entry in `renamed`, so the bank keeps its old name, the
        // one `problems` carries too.
        for (const QString& name : named)
            if (!told.contains(name, Qt::CaseInsensitive) &&
                (!isBareFileName(name) || !QFileInfo(QDir(request.docDir).filePath(name)).isFile()))
                outcome.missingDocuments << name;
    }
    if (outcome.bank && !request.oldTemplate.isEmpty())
        runSlow(slow, QStringLiteral("正在转换试卷模板…"), [&](const CancelToken& cancel) {
            outcome.templateUse =
                importTemplate(request.oldTemplate, request.programDir, converter, &cancel);
        });
    return outcome;
}

} // namespace juanzi
