/*
 * Each step feeds the next: the renames gathered while converting the documents go into the bank
 * import, so the document names stored in its rows match the converted files.
 */
#include "accessmigration.h"

namespace juanzi {

AccessMigration migrateAccessBank(const AccessMigrationRequest& request,
                                  const CopyProgress& progress, const DocConverter& converter) {
    AccessMigration outcome;
    outcome.bank.error = checkAccessBank(request.mdbPath);
    if (!outcome.bank.error.isEmpty())
        return outcome;
    if (!request.oldDocFolder.isEmpty())
        outcome.documents = importDocFolder(request.oldDocFolder, request.docDir, converter);
    // Without an old document folder the rename map is still empty here, and names are imported
    // unchanged.
    outcome.bank =
        importAccessBank(request.mdbPath, request.target, outcome.documents.renamed, progress);
    if (outcome.bank.error.isEmpty() && !request.oldTemplate.isEmpty())
        outcome.templateUse = importTemplate(request.oldTemplate, request.programDir, converter);
    return outcome;
}

} // namespace juanzi
