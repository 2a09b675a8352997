/*
 * Turns a stored paper into the data both layouts print. The constructor reads the paper's rows
 * and adds up counts and scores; readRecords or readQuestions then loads the question records, one
 * query per section, and question() joins a row with its record. A section's number is its index
 * in sectionTypes(), and the totals, the records and the rows share it. readQuestions also lists
 * documents that cannot be shown and converts old .doc files, so documentPath gives the converted
 * copies only after it has run. Pictures are looked up on demand and kept.
 */
#include "paperreading.h"

#include "core/answerforms.h"

#include "wordreport.h"

#include "bank/docfolder.h"
#include "compose/multichoicescoring.h"
#include "compose/optionorder.h"
#include "compose/paperinfo.h"
#include "core/conversions.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "core/schema.h"
#include "office/docconvert.h"
#include "ooxml/reportfailure.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <optional>

namespace juanzi {

namespace {

// Their order sets the order of the columns in the SELECT. A part added here also needs its case
// in SectionRecords::record, or its column is read and dropped.
constexpr QuestionPart kShownParts[] = {QuestionPart::Question,         QuestionPart::Answer,
                                        QuestionPart::Option,           QuestionPart::Blank,
                                        QuestionPart::QuestionDocument, QuestionPart::Analysis,
                                        QuestionPart::AnswerDocument};

[[noreturn]] void overflow(const QString& what) {
    throw ReportFailure(QStringLiteral("溢出: %1超出 %2").arg(what).arg(kInt16Max));
}

// Takes 64 bits so that callers can add first and check afterwards: a section at the upper limit
// plus one more question arrives here as the true sum, not as a wrapped one, and throws.
int checked16(qint64 value, const QString& what) {
    if (value > kInt16Max || value < kInt16Min)
        overflow(what);
    return int(value);
}

// 题目分值 as the whole number the headings show.
int scoreOf(const QVariant& value, const QString& type) {
    if (value.isNull())
        throw ReportFailure(QStringLiteral("%1的题目分值为空").arg(type));
    bool ok = false;
    // Text is read in the C locale, so "2.5" means the same whatever the system's decimal sign.
    // Other types convert through QVariant.
    const double number = value.typeId() == QMetaType::QString
                              ? QLocale::c().toDouble(value.toString().trimmed(), &ok)
                              : value.toDouble(&ok);
    if (!ok)
        throw ReportFailure(
            QStringLiteral("%1的题目分值 \"%2\" 不是数字").arg(type, value.toString()));
    // No value here means the number does not fit, since text that is no number was refused above.
    const std::optional<int> score = toInt16(number);
    if (!score)
        overflow(QStringLiteral("%1的题目分值 %2 ").arg(type, value.toString()));
    return *score;
}

// A .docx saved under a .doc name is read as it is.
bool isZipFile(const QString& path) {
    // A .docx is a ZIP archive, and those begin with these four bytes. A file that cannot be
    // opened or is shorter gives false and so counts as an old .doc.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == "PK\x03\x04";
}

// Why the question document `name` cannot be shown; empty when it can, or none is named.
QString unusableReason(const QString& name) {
    if (name.isEmpty())
        return {};
    // Checked before the name is joined to the folder, so the steps below see only names that
    // passed it.
    if (!isBareFileName(name))
        return QStringLiteral("不是 doc 文件夹中的文件名");
    const QFileInfo info(docFolder() + name);
    if (!info.exists())
        return QStringLiteral("doc 文件夹中没有这个文件");
    if (!info.isFile())
        return QStringLiteral("不是文件");
    if (info.isHidden())
        return QStringLiteral("名称以点开头,是隐藏文件,请在 doc 文件夹和题目中改名");
    // Opening the file is the real test of whether it can be read, and it supplies the system's
    // reason for the message.
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取:%1").arg(file.errorString());
    return {};
}

// The path of a question document in doc/; empty when there is none to show.
QString pathInDocFolder(const QString& name) {
    // The empty name needs its own test: unusableReason finds nothing wrong with it, and the
    // result would otherwise be the folder itself.
    return name.isEmpty() || !unusableReason(name).isEmpty() ? QString() : docFolder() + name;
}

} // namespace

// The question records of one section, read once and found by ID.
class PaperReading::SectionRecords {
public:
    // Reads every record the paper uses from one type's table in a single query. The IN condition
    // returns a record once even when the paper holds the question twice. The bound values follow
    // the order of the conditions: paper name, then type.
    SectionRecords(const clsCurrentDb& db, const QString& paper, const QString& type) {
        const SchemaTable& table = schemaTableNamed(type);
        QStringList quoted;
        for (const QuestionPart part : kShownParts)
            for (const QString& c : table.columnsOf(part)) {
                quoted << quotedName(c);
                // Kept in step with the quoted columns: parts_[i] describes result column i + 1,
                // because the ID is column 0.
                parts_ << part;
            }
        rows_ = db.OpenRecordset(
            QStringLiteral("SELECT \"ID\", %1 FROM %2 WHERE \"ID\" IN (SELECT \"题目编号\" FROM "
                           "\"试卷\" WHERE %3 AND \"题目类型\" = ?)")
                .arg(quoted.join(QStringLiteral(", ")), quotedName(type),
                     db.engine().sameName(QStringLiteral("试卷名称"))),
            {paper, type});
        for (int r = 0; r < rows_.RecordCount(); ++r)
            byId_.insert(rows_.value(r, 0).toLongLong(), r);
    }

    // Sorts the columns of one record into the fields by their part. An unknown ID still runs
    // through all columns with empty text, so the caller gets an empty record, not an error.
    QuestionRecord record(const QVariant& id) const {
        bool ok = false;
        const qint64 key = id.toLongLong(&ok);
        // A null ID is ruled out on its own, since a null can convert to 0 and would then match a
        // record with ID 0.
        const auto found = ok && !id.isNull() ? byId_.constFind(key) : byId_.constEnd();
        QuestionRecord q;
        for (int c = 0; c < parts_.size(); ++c) {
            const QString value =
                found == byId_.constEnd() ? QString() : rows_.value(*found, c + 1).toString();
            switch (parts_.at(c)) {
            case QuestionPart::Question:
                q.question = value;
                break;
            case QuestionPart::Answer:
                q.answer = value;
                break;
            case QuestionPart::Option:
                q.options << value;
                break;
            case QuestionPart::Blank:
                q.blanks << value;
                break;
            case QuestionPart::QuestionDocument:
                q.document = value;
                break;
            case QuestionPart::Analysis:
                q.analysis = value;
                break;
            case QuestionPart::AnswerDocument:
                q.answerDocument = value;
                break;
            default: // not read
                break;
            }
        }
        // The empty options at the end are no options of the question.
        q.options = q.options.mid(0, std::max(optionCount(q.options), kMinOptions));
        return q;
    }

private:
    QVector<QuestionPart> parts_; // of each column read after the ID
    Recordset rows_;
    QHash<qint64, int> byId_;
};

// The position in this list is the section number used for sections_, records_ and
// PaperRow::section, so it must hold exactly kSectionCount types, and reordering it reorders the
// sections.
const QStringList& sectionTypes() {
    static const QStringList types{kChoice,      kFillIn,      kShortAnswer, kDesign,
                                   kCalculation, kMultiChoice, kTrueFalse};
    return types;
}

QString sectionName(const QString& type) {
    return type == kMultiChoice ? QStringLiteral("多项选择题") : type;
}

QString printedAnswer(const QString& type, const QString& answer) {
    if (type != kTrueFalse)
        return answer;
    // Empty when the answer is not a recognised spelling; such an answer is printed as it was
    // stored.
    const QString stored = trueFalseAnswer(answer);
    if (stored.isEmpty())
        return answer;
    return stored == kTrue ? QStringLiteral("√") : QStringLiteral("×");
}

// Splits the stem around its answer brackets, so that before + brackets + after is the text to
// print. For "2（1）是（ ）的" the first pair holds a digit and does not match; the second starts at 5
// with length 3, giving "2（1）是", "（ ）" and "的".
AnswerPlace answerPlace(const QString& stem) {
    // The last pair of brackets holding nothing but spaces, wherever it stands.
    static const QRegularExpression brackets(QStringLiteral("[（(][\\s　]*[）)]"));
    qsizetype at = -1;
    qsizetype length = 0;
    for (const QRegularExpressionMatch& m : brackets.globalMatch(stem)) {
        // Each match overwrites the one before, so the last pair remains.
        at = m.capturedStart();
        length = m.capturedLength();
    }
    if (at < 0)
        return {stem, QStringLiteral("（　　）"), {}, false};
    return {stem.left(at), stem.mid(at, length), stem.mid(at + length), true};
}

QString withAnswerBrackets(const QString& stem) {
    const AnswerPlace place = answerPlace(stem);
    return place.before + place.brackets + place.after;
}

// Walks the rows once in ID order and fills rows, section totals and the common course together.
// Rows whose type is null or not in sectionTypes() are left out of all three.
PaperReading::PaperReading(const clsCurrentDb& db, const QString& paper)
    : db_(db), paper_(paper), info_(readPaperInfo(db, paper)) {
    const Recordset rs = db_.OpenRecordset(
        QStringLiteral("SELECT \"题目类型\", \"题目编号\", \"题目分值\", \"选项顺序\", "
                       "\"课程\" FROM \"试卷\" WHERE %1 ORDER BY \"ID\"")
            .arg(db_.engine().sameName(QStringLiteral("试卷名称"))),
        {paper_});
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QVariant type = rs.value(r, 0);
        const int s = type.isNull() ? -1 : int(sectionTypes().indexOf(type.toString()));
        if (s < 0)
            continue;
        const QString& name = sectionTypes().at(s);
        SectionTotals& section = sections_[size_t(s)];
        section.count =
            checked16(qint64(section.count) + 1, QStringLiteral("%1的题目数").arg(name));
        const int score = scoreOf(rs.value(r, 2), name);
        // section.score still holds the previous row's score here, so scores of 2, 2, 3 clear the
        // flag at the third row. The first row is exempt because there is nothing to compare it
        // with.
        if (section.count > 1 && score != section.score)
            section.uniform = false;
        section.score = score;
        section.sum = checked16(qint64(section.sum) + score, QStringLiteral("%1的小计").arg(name));
        rows_.push_back({s, rs.value(r, 1), rs.value(r, 3).toString(), score});
        const QString course = rs.value(r, 4).toString();
        // The first kept row sets the course and a differing one clears it. It then stays empty: a
        // later named course differs from the empty text and clears it again.
        if (rows_.size() == 1)
            course_ = course;
        else if (course != course_)
            course_.clear();
    }
    qint64 total = 0;
    for (const SectionTotals& section : sections_)
        total = checked16(total + section.count, QStringLiteral("题目总数"));
    total_ = int(total);
}

// Defined here because destroying records_ needs the complete SectionRecords, which the header
// only declares.
PaperReading::~PaperReading() = default;

QString PaperReading::multiChoiceScoring() const {
    return (info_ ? info_->multiChoiceScoring : MultiChoiceScoring{}).description();
}

// Only each section's sum is held to 16 bits; the total of the seven may exceed that and still
// fits an int.
int PaperReading::fullMarks() const {
    int marks = 0;
    for (const SectionTotals& section : sections_)
        marks += section.sum;
    return marks;
}

// A section without rows keeps a null pointer, which documentNames and question both test for.
void PaperReading::readRecords() {
    for (int s = 0; s < kSectionCount; ++s)
        if (sections_[size_t(s)].count > 0)
            records_[size_t(s)] =
                std::make_unique<SectionRecords>(db_, paper_, sectionTypes().at(s));
}

void PaperReading::readQuestions(const ReportHooks& hooks) {
    readRecords();
    // An answer's own document that cannot be shown is left out silently: the answer's text
    // stands, and a document of the answer was never required.
    for (const PaperRow& row : rows_)
        for (const QString& name : documentNames(row).mid(0, 1)) {
            // The first name is the question's own document; an empty one gives no reason and is
            // passed over. A document shared by several questions is listed once.
            const QString reason = unusableReason(name);
            const QString entry = QStringLiteral("%1(%2)").arg(name, reason);
            if (!reason.isEmpty() && !unusable_.contains(entry))
                unusable_ << entry;
        }
    convertOldDocuments(hooks);
}

QStringList PaperReading::documentNames(const PaperRow& row) const {
    const auto& records = records_[size_t(row.section)];
    if (!records)
        return {};
    const QuestionRecord q = records->record(row.questionId);
    QStringList names{q.document};
    if (answerDocuments_ && !q.answerDocument.isEmpty())
        names << q.answerDocument;
    return names;
}

// A picture that was not found is stored too, as an empty optional, so it is looked up and
// reported once. The returned pointer stays valid as later pictures are added, because std::map
// does not move its entries.
const Picture* PaperReading::picture(const QString& name) {
    const QString key = name.toCaseFolded();
    auto found = pictures_.find(key);
    if (found == pictures_.end()) {
        found = pictures_.emplace(key, readPicture(db_, name)).first;
        if (!found->second)
            missingPictures_ << name;
    }
    return found->second ? &*found->second : nullptr;
}

// The options and the answer are rearranged together by the row's optionOrder, so the answer keeps
// pointing at the right option. Other types come back as stored.
QuestionRecord PaperReading::question(const PaperRow& row) const {
    const auto& records = records_[size_t(row.section)];
    QuestionRecord q = records ? records->record(row.questionId) : QuestionRecord();
    if (hasOptions(sectionTypes().at(row.section))) {
        const PrintedChoice printed = printedChoice(q.options, q.answer, row.optionOrder);
        q.options = printed.options;
        q.answer = printed.answer;
    }
    return q;
}

// A converted copy takes precedence over the original. A ZIP file named .doc has no entry in
// converted_ and is returned under its own path.
QString PaperReading::documentPath(const QString& name) const {
    return converted_.value(name, pathInDocFolder(name));
}

QString PaperReading::answerDocumentOf(const QuestionRecord& q) const {
    return q.answerDocument.isEmpty() || documentPath(q.answerDocument).isEmpty()
               ? QString()
               : q.answerDocument;
}

QStringList PaperReading::documentFiles() const {
    QStringList files;
    for (const PaperRow& row : rows_)
        for (const QString& name : documentNames(row))
            for (const QString& path : {pathInDocFolder(name), converted_.value(name)})
                if (!path.isEmpty() && !files.contains(path))
                    files << path;
    return files;
}

// The questions' documents still in the old .doc format are converted in one go before
// the document is written. The converted copy stays beside the original in doc/ and serves
// every later run until the .doc is changed.
void PaperReading::convertOldDocuments(const ReportHooks& hooks) {
    QStringList stale;
    for (const PaperRow& row : rows_)
        for (const QString& name : documentNames(row)) {
            const QString path = pathInDocFolder(name);
            // Testing converted_ keeps a document used by two questions from being queued twice.
            if (path.isEmpty() || !isOldWordName(name) || converted_.contains(name) ||
                isZipFile(path))
                continue;
            const QString beside = docFolder() + docxNameFor(name);
            // Entered even when the copy is up to date, since documentPath finds the copy only
            // through this map.
            converted_.insert(name, beside);
            const QFileInfo copy(beside);
            // A copy as old as its original or newer is kept; a .doc changed at 10:05 with a copy
            // from 10:00 is converted again.
            if (!copy.isFile() || copy.lastModified() < QFileInfo(path).lastModified())
                stale << path;
        }
    if (stale.isEmpty())
        return;
    // The records are read above, on this thread: only LibreOffice runs through runSlow.
    const DocConverter converter(hooks.officeProgram.isEmpty() ? QStringLiteral("soffice")
                                                               : hooks.officeProgram);
    const QString folder = docFolder();
    QVector<DocConversion> conversions;
    // The work fills a local variable by reference, so runSlow must not return before it has
    // finished.
    runSlow(hooks.runSlow, docConversionCaption(), [&](const CancelToken& cancel) {
        conversions = converter.convert(stale, folder, ExistingDocx::Replace, &cancel);
    });
    // Cancelling is looked for in all results first, so that a cancelled run is not reported as a
    // failed conversion.
    for (const DocConversion& c : conversions)
        if (c.cancelled)
            throw ReportCancelled();
    for (const DocConversion& c : conversions)
        if (!c.error.isEmpty())
            throw ReportFailure(QStringLiteral("题目文档 %1 无法转换为 .docx:%2")
                                    .arg(QFileInfo(c.source).fileName(), c.error));
}

// The value returns to 0 before the new maximum is set, so a value left by a longer run does not
// stand above it. Each hook may be unset.
void ReportProgress::start(int total) {
    total_ = total;
    value_ = 0;
    if (hooks_.showProgress)
        hooks_.showProgress(true);
    if (hooks_.setProgressValue)
        hooks_.setProgressValue(0);
    if (hooks_.setProgressMaximum)
        hooks_.setProgressMaximum(total);
}

void ReportProgress::step() {
    // Steps beyond the total are ignored: after start(3) a fourth call changes nothing.
    if (value_ >= total_)
        return;
    ++value_;
    if (hooks_.setProgressValue)
        hooks_.setProgressValue(value_);
}

} // namespace juanzi
