#pragma once
#include "accessimport.h"
#include "documentimport.h"

#include "core/cancel.h"

namespace juanzi {

// What to bring across from the old program: its bank, and where given its documents and
// its template.
struct AccessMigrationRequest {
    QString mdbPath;
    QString target;
    QString oldDocFolder; // the old documents; empty: none
    QString oldTemplate;  // the old 试卷模板.doc; empty: none
    QString docDir;       // where the documents go: the program's doc/
    QString programDir;   // where the template goes
};

// What a migration did. The documents are converted before the bank is imported, so they
// are told even when the bank then fails.
struct AccessMigration {
    Result<ImportedTables> bank = ImportedTables{}; // or why the bank was not imported
    DocFolderImport documents; // the documents converted (renamed) and those that were not
    // The name the replaced template was kept under, or why the template was not taken.
    Result<QString> templateUse = QString();
    // With a document folder given: the documents the imported bank names that docDir lacks.
    QStringList missingDocuments;
};

// Brings an old program's bank across: the bank is checked first, so that a file that is no
// bank changes nothing; then the documents are converted into docDir and the bank imported
// with the converted names; the template is taken last, only once the bank is in. A document
// or template that fails is reported and the bank imported all the same. The conversions
// (LibreOffice, no database) run through `slow`; with a document folder, the documents the
// bank names but docDir then lacks are listed (missingDocuments); a cancel there leaves the
// documents unconverted (documents.keptOld) and the template as it was, and the bank is imported.
AccessMigration migrateAccessBank(const AccessMigrationRequest& request,
                                  const CopyProgress& progress = {},
                                  const DocConverter& converter = DocConverter(),
                                  const SlowRunner& slow = {});

} // namespace juanzi
