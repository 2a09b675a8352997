#pragma once
#include "accessmigration.h"

namespace juanzi {

// What the program brings across when it finds an Access bank at its database location:
// the bank at `mdbPath` written at `target`; the .doc files of the program's doc/ converted
// there, when it holds any; the old 试卷模板.doc beside the program, when no 试卷模板.docx
// is there yet.
AccessMigrationRequest programMigrationRequest(const QString& mdbPath, const QString& target);

// What a migration brought across, for the user: the rows read and written per table, the
// documents converted, those not converted with the reason, and the template's fate.
QString migrationSummary(const AccessMigration& outcome);

} // namespace juanzi
