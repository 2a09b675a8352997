#pragma once
#include "exchangequestion.h"

#include "core/result.h"

#include <QList>
#include <QString>
#include <optional>

namespace juanzi {

class clsCurrentDb;

enum class ExportFormat { Xlsx, Csv, Gift, Aiken, Moodle };

// The format of a name as the tool takes it: "xlsx", "csv", "gift", "aiken", "moodle".
std::optional<ExportFormat> exportFormatNamed(const QString& name);
// The extension of the format's files, without the dot: "xlsx", "csv", "gift", "txt", "xml".
QString exportSuffix(ExportFormat format);

// Which questions to export; an empty field does not narrow the choice.
struct ExportSelection {
    QString course;
    QString type;  // one of questionTypes()
    QString paper; // the questions of this paper, in its order
};

// The questions of the bank the selection names, as exchange questions: by type in the
// order of questionTypes(), each type by ID; a paper's in the paper's order.
QList<ExchangeQuestion> questionsForExport(const clsCurrentDb& db,
                                           const ExportSelection& selection);

// The questions in the format: .xlsx and .csv in the import layout; GIFT, Moodle XML and
// Aiken (选择题 only) by their writers. `notes` names what was left out or changed; empty
// data when the format holds none of the questions, the notes saying why. Fails when the
// file cannot be made at all (the .xlsx writer refuses).
Result<ExchangeWrite> writeQuestions(const QList<ExchangeQuestion>& questions, ExportFormat format);

} // namespace juanzi
