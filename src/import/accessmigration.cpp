#include "accessmigration.h"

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
        runSlow(slow, QStringLiteral("正在把旧格式(.doc)的题目文档转换为 .docx…"),
                [&](const CancelToken& cancel) {
                    outcome.documents =
                        importDocFolder(request.oldDocFolder, request.docDir, converter, &cancel);
                });
    outcome.bank =
        importAccessBank(request.mdbPath, request.target, outcome.documents.renamed, progress);
    if (outcome.bank && !request.oldTemplate.isEmpty())
        runSlow(slow, QStringLiteral("正在转换试卷模板…"), [&](const CancelToken& cancel) {
            outcome.templateUse =
                importTemplate(request.oldTemplate, request.programDir, converter, &cancel);
        });
    return outcome;
}

} // namespace juanzi
