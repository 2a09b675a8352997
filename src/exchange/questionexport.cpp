/*
 * Collects the bank's questions for a selection and hands them to the writer of the chosen format.
 * questionsForExport reads the stored questions, in type order or in a paper's order, and then
 * attaches the pictures they place. writeQuestions needs no database: it works on the finished
 * list, building sheet rows for the two table formats and passing the others to their own writers.
 */
#include "questionexport.h"

#include "aikenformat.h"
#include "bank/picturestore.h"
#include "core/questiontypes.h"
#include "exchangestore.h"
#include "giftformat.h"
#include "moodlexml.h"
#include "sheetquestions.h"

#include <QHash>

namespace juanzi {

namespace {

struct FormatName {
    ExportFormat format;
    const char* name;
    const char* suffix;
};

// The name and the file suffix differ for two formats: "aiken" is saved as txt and "moodle" as
// xml. Both lookups below search this table, so a new format needs a row here and a case in
// writeQuestions.
constexpr FormatName kFormats[] = {
    {ExportFormat::Xlsx, "xlsx", "xlsx"},    {ExportFormat::Csv, "csv", "csv"},
    {ExportFormat::Gift, "gift", "gift"},    {ExportFormat::Aiken, "aiken", "txt"},
    {ExportFormat::Moodle, "moodle", "xml"},
};

QStringList selectedTypes(const ExportSelection& selection) {
    return selection.type.isEmpty() ? questionTypes() : QStringList{selection.type};
}

} // namespace

std::optional<ExportFormat> exportFormatNamed(const QString& name) {
    // The comparison is exact and case-sensitive, so "XLSX" gives no format.
    for (const FormatName& format : kFormats)
        if (name == QLatin1String(format.name))
            return format.format;
    return std::nullopt;
}

QString exportSuffix(ExportFormat format) {
    for (const FormatName& named : kFormats)
        if (named.format == format)
            return QLatin1String(named.suffix);
    return {};
}

namespace {

QList<ExchangeQuestion> storedForExport(const clsCurrentDb& db, const ExportSelection& selection) {
    QList<ExchangeQuestion> questions;
    if (selection.paper.isEmpty()) {
        for (const QString& type : selectedTypes(selection))
            for (const auto& [id, question] :
                 storedQuestions(db, type, selection.course, selection.paper))
                questions << question;
        return questions;
    }
    // A paper's order can mix types, while storedQuestions reads one type at a time. The questions
    // are therefore held by type and ID first and then picked in the order of the paper's
    // references.
    QHash<QString, QHash<qint64, ExchangeQuestion>> byType;
    for (const QString& type : selectedTypes(selection))
        for (const auto& [id, question] :
             storedQuestions(db, type, selection.course, selection.paper))
            byType[type].insert(id, question);
    for (const auto& [type, id] : paperQuestionRefs(db, selection.paper)) {
        const QHash<qint64, ExchangeQuestion>& ofType = byType[type];
        // A reference whose question was not read, for example because the selection names another
        // type, is skipped.
        if (const auto held = ofType.constFind(id); held != ofType.cend())
            questions << *held;
    }
    return questions;
}

// The bank's pictures the questions place, for the formats that carry them.
QList<ExchangeQuestion> withPictures(const clsCurrentDb& db, QList<ExchangeQuestion> questions) {
    // The list is taken by value, so pictures are added to this copy. A name without a picture in
    // the bank adds nothing, and the question is still exported.
    for (ExchangeQuestion& q : questions)
        for (const QString& name : q.placedPictures())
            if (const std::optional<Picture> picture = readPicture(db, name))
                q.pictures << ExchangePicture{name, picture->content};
    return questions;
}

} // namespace

QList<ExchangeQuestion> questionsForExport(const clsCurrentDb& db,
                                           const ExportSelection& selection) {
    return withPictures(db, storedForExport(db, selection));
}

Result<ExchangeWrite> writeQuestions(const QList<ExchangeQuestion>& questions,
                                     ExportFormat format) {
    switch (format) {
    case ExportFormat::Xlsx: {
        // Building the workbook can fail, and its failure is passed on; this is the only case here
        // that returns one.
        auto data = xlsxOfRows(questionSheetRows(questions), QStringLiteral("试题"));
        if (!data)
            return data.failure();
        return ExchangeWrite{std::move(*data), {}, int(questions.size())};
    }
    case ExportFormat::Csv:
        return ExchangeWrite{csvOfRows(questionSheetRows(questions)), {}, int(questions.size())};
    case ExportFormat::Gift:
        return writeGift(questions);
    case ExportFormat::Aiken:
        return writeAiken(questions);
    case ExportFormat::Moodle:
        return writeMoodleXml(questions);
    }
    // Every enumerator returns above, so only a value outside the enum gets here.
    return ExchangeWrite{};
}

} // namespace juanzi
