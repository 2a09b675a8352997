#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "bank/picturestore.h"
#include "compose/paperinfo.h"

namespace juanzi {

class clsCurrentDb;
struct ReportHooks;

// The sections of a paper, one per question type.
inline constexpr int kSectionCount = 7;
// The question type of each section, in the classic document's order: the first five
// types, then 多选题 and 判断题.
const QStringList& sectionTypes();
// The heading name of a type's section: "多项选择题" for 多选题, else the type itself.
QString sectionName(const QString& type);
// The printed answer of a question of `type`: √ or × for a 判断题 answered 对 or 错 (in any
// spelling), else the answer as it is.
QString printedAnswer(const QString& type, const QString& answer);
// Where the answer of a 选择题, 多选题 or 判断题 goes in its stem: the stem's own empty
// brackets ("（ ）", "( )", full- or half-width, wherever they stand; the last pair when
// there are several), or else "（　　）" added at its end.
struct AnswerPlace {
    QString before;
    QString brackets; // the brackets as printed on the paper
    QString after;
    bool own = false; // the stem's own brackets
};
AnswerPlace answerPlace(const QString& stem);
// The stem with its answer place: brackets added once, at the end, unless it has its own.
QString withAnswerBrackets(const QString& stem);

// What a document shows of a question: the parts a question table may hold.
struct QuestionRecord {
    QString question;
    QString answer;
    QStringList options;    // of a 选择题 or 多选题, in the order printed on this paper
    QStringList blanks;     // answers of a fill-in question's blanks
    QString document;       // name of the document shown with the question
    QString answerDocument; // name of the answer's own document (设计题), shown with answers
    QString analysis;       // 解析: how the answer is reached; empty when the bank has none
};

// The count and scores of one section.
struct SectionTotals {
    int count = 0;
    int score = 0;       // the score of the section's last question
    int sum = 0;         // the section's subtotal
    bool uniform = true; // every question of the section carries the same score
};

// One row of the paper, in the paper's order.
struct PaperRow {
    int section; // index into sectionTypes()
    QVariant questionId;
    QString optionOrder; // of a 选择题 or 多选题; empty: the stored order
    int score = 0;
};

// The reading of a paper that both layouts share: its rows and scores, the question
// records of each section, and its question documents (old .doc files converted).
// Failures throw ReportFailure (or DbError).
class PaperReading {
public:
    // Reads the rows and scores; counts and sums beyond the 16-bit range fail.
    PaperReading(const clsCurrentDb& db, const QString& paper);
    ~PaperReading();
    PaperReading(const PaperReading&) = delete;
    PaperReading& operator=(const PaperReading&) = delete;

    const QString& paperName() const { return paper_; }
    const std::vector<PaperRow>& rows() const { return rows_; }
    const SectionTotals& section(int s) const { return sections_[size_t(s)]; }
    int questionCount() const { return total_; }
    int fullMarks() const; // the sum of every row's score
    // The 课程 every row of the paper names; empty when they differ or name none.
    const QString& rowsCourse() const { return course_; }

    // The paper's record in 试卷信息, read once; none for a paper composed before records.
    const std::optional<PaperInfo>& info() const { return info_; }
    // How the paper scores a 多选题, in words (试卷信息.多选题评分; all or nothing for a
    // paper without the record).
    QString multiChoiceScoring() const;

    // Reads the question records and converts old .doc question documents with the
    // LibreOffice command hooks.officeProgram (empty: soffice on PATH), through
    // hooks.runSlow; a cancel throws ReportCancelled. Call once, after the counts are shown.
    void readQuestions(const ReportHooks& hooks);
    // Reads the question records only, for question(): no document is looked at.
    void readRecords();
    // Whether the answers' own documents are read too (answer documents and the 教师用卷);
    // set before readQuestions.
    void readAnswerDocuments(bool read) { answerDocuments_ = read; }

    // The question of a row (after readQuestions), the options and answer of a 选择题 or
    // 多选题 in the paper's printed order (its options up to the last one holding text, at
    // least two); every part empty when the record does not exist.
    QuestionRecord question(const PaperRow& row) const;

    // The path of a question document to merge (a converted copy for an old .doc); empty
    // when there is none to show.
    QString documentPath(const QString& name) const;
    // The answer's own document of `q` when it names one that can be shown; else empty.
    QString answerDocumentOf(const QuestionRecord& q) const;

    // Every file the question documents of the paper are read from (after readQuestions):
    // each document in doc/ and the converted copy of an old .doc.
    QStringList documentFiles() const;

    // The question documents the paper names but cannot show (missing, not a file,
    // unreadable, hidden), each as "name(why)", after readQuestions.
    const QStringList& unusableDocuments() const { return unusable_; }

    // The bank's picture of that name (letter case ignored), read once; null when the bank
    // has none, and the name then joins missingPictures().
    const Picture* picture(const QString& name);
    // The pictures the paper's texts name and the bank does not hold, in order of use.
    const QStringList& missingPictures() const { return missingPictures_; }

private:
    class SectionRecords;
    void convertOldDocuments(const ReportHooks& hooks);
    // The names of the documents a row shows: its question's (first, perhaps empty), and its
    // answer's when read and named.
    QStringList documentNames(const PaperRow& row) const;

    const clsCurrentDb& db_;
    const QString paper_;
    std::optional<PaperInfo> info_;
    std::vector<PaperRow> rows_;
    std::array<SectionTotals, kSectionCount> sections_{};
    std::array<std::unique_ptr<SectionRecords>, kSectionCount> records_;
    QHash<QString, QString> converted_; // old .doc document name → path of its .docx
    QStringList unusable_;
    bool answerDocuments_ = false;
    std::map<QString, std::optional<Picture>> pictures_; // case-folded name → picture
    QStringList missingPictures_;
    QString course_;
    int total_ = 0;
};

// The progress display of a document run: one step per question.
class ReportProgress {
public:
    explicit ReportProgress(const ReportHooks& hooks) : hooks_(hooks) {}
    void start(int total); // shows the display at 0 of `total`
    void step();           // one more question written

private:
    const ReportHooks& hooks_;
    int total_ = 0;
    int value_ = 0;
};

} // namespace juanzi
