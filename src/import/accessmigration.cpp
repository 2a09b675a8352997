#include "accessmigration.h"

namespace juanzi {

AccessMigration migrateAccessBank(const AccessMigrationRequest& request,
                                  const CopyProgress& progress, const DocConverter& converter) {
    AccessMigration outcome;
    if (const Status usable = checkAccessBank(request.mdbPath); !usable) {
        outcome.bank = usable.failure();
        return outcome;
    }
    if (!request.oldDocFolder.isEmpty())
        outcome.documents = importDocFolder(request.oldDocFolder, request.docDir, converter);
    outcome.bank =
        importAccessBank(request.mdbPath, request.target, outcome.documents.renamed, progress);
    if (outcome.bank && !request.oldTemplate.isEmpty())
        outcome.templateUse = importTemplate(request.oldTemplate, request.programDir, converter);
    return outcome;
}

} // namespace juanzi
