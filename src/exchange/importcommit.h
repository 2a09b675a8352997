#pragma once
#include "core/cancel.h"
#include "core/copybank.h"
#include "core/result.h"
#include "importpreview.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

// What an import that did not fail wrote.
struct ImportedQuestions {
    Ended ended = Ended::Done; // Cancelled: the progress asked to stop; nothing written
    QVector<int> added;        // questions added per type, in the order of questionTypes()
    QStringList coursesAdded;  // courses created
    int skipped = 0;           // questions of the preview not imported

    // The summary shown after an import: one line per type with questions added
    // ("选择题：12 道"), then the courses created and the questions skipped.
    QString summary() const;
};

// Ends the imports into doc/ that were killed before they ended: removes the documents of
// questions they did not commit (never one a question of `db` names), and their temporary
// files. Each import does it first; a bank that cannot be read leaves them for the next.
void sweepAbandonedImports(const clsCurrentDb& db);

// Writes the importable questions of the preview, and the courses they name that 课程
// lacks, in one write transaction: all or nothing. A question's document (Word 题库) is
// saved into doc/ under a free name first and removed again when the import fails. The
// progress is told the questions written so far and may stop the import. A failure says
// why nothing was written.
Result<ImportedQuestions> commitImport(clsCurrentDb& db, const ImportPreview& preview,
                                       const CopyProgress& progress = {});

} // namespace juanzi
