#pragma once
#include "core/result.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace juanzi {

class clsCurrentDb;
struct Sheet;

// Where a result came from (作答.来源).
inline const QString kFromSheet = QStringLiteral("答题卡");
inline const QString kByHand = QStringLiteral("手工");
inline const QString kImported = QStringLiteral("导入");

// The 考号 digits an answer sheet has when the exam does not say.
constexpr int kDefaultIdDigits = 8;

// One exam (table 考试) with the papers it is sat on.
struct Exam {
    qint64 id = 0;
    QString name;
    QString paper;  // as given when created: a paper or one of its versions
    QString date;   // "yyyy-MM-dd"; empty when not given
    QString course; // the paper's course; may be empty
    double fullMarks = 0;
    QString notes;
    int idDigits = kDefaultIdDigits; // 考号位数
    // The papers sat, in version order: {paper} for a paper without versions, else every
    // version of its set that the bank holds (name+"A卷", name+"B卷", …).
    QStringList papers;
    // The version letters of `papers` ("A", "B", …); empty for a paper without versions.
    QStringList versions;

    // The paper sat in `version` ("A"; empty or unknown: the first paper).
    QString paperOf(const QString& version) const;
};

// What a new exam is made of.
struct NewExam {
    QString name;
    QString paper;     // a paper or one of its versions
    QString date = {}; // "yyyy-MM-dd" or empty
    QString notes = {};
    int idDigits = kDefaultIdDigits;
};

// Why an exam operation was refused; nothing was written.
enum class ExamRefusal {
    NameInUse, // another exam has that name (letter case ignored)
    NoPaper,   // the paper named does not exist
    NotFound,  // no exam or student of that name or number
    Invalid,   // an empty name, a date not "yyyy-MM-dd", digits outside 1…20, …
};

// The papers an exam on `paper` covers, in version order, with their version letters:
// a version (试卷信息.版本 set, named base+"A卷") gives every sibling of its set the bank
// holds; a name that is no paper but whose versions base+"A卷"… exist gives those; any
// other paper gives itself, with no letters. Empty papers when none exists.
struct ExamPapers {
    QStringList papers;
    QStringList versions;
};
ExamPapers examPapers(const clsCurrentDb& db, const QString& paper);

// Creates the exam in one write transaction: its 满分 and 课程 from its (first) paper.
// Refused (ExamRefusal) for a name in use, a missing paper or an invalid request.
Result<Exam> createExam(clsCurrentDb& db, const NewExam& request);

// The exam of that name (letter case ignored) or ID.
std::optional<Exam> findExam(const clsCurrentDb& db, const QString& name);
std::optional<Exam> examById(const clsCurrentDb& db, qint64 id);
// Every exam, newest date first, then by name.
QVector<Exam> listExams(const clsCurrentDb& db);

// One student of a roster.
struct RosterEntry {
    QString examNumber; // 考号
    QString name;       // 姓名
    QString className;  // 班级
};

// A roster as read from a sheet: the students of its good rows, and for each row left out
// why ("第5行:缺少考号").
struct RosterRead {
    QVector<RosterEntry> students;
    QStringList problems;
};

// The roster a sheet holds: the header is the row among the first ten naming a 考号
// column, matched in any order, blanks, width and letter case ignored, by the names
// schools give them (考号: 学号, 准考证号, 考生号; 姓名: 名字, 学生姓名; 班级: 班别, 行政班 …).
// 姓名 and 班级 may be missing. A row without 考号, with a 考号 that is not digits, or
// repeating an earlier 考号 is left out and named in `problems`; blank rows are skipped.
// Fails, saying what to do, for a sheet without a 考号 column or without any student.
Result<RosterRead> readRoster(const Sheet& sheet);
// The roster field ("考号", "姓名" or "班级") a header cell names, by the names readRoster
// knows; empty for none. Score sheets find their students by it.
QString rosterField(const QString& header);
// readRoster of a .xlsx or .csv file.
Result<RosterRead> readRosterFile(const QString& path);

// What importing a roster did.
struct RosterImport {
    int added = 0;    // students new to the exam
    int already = 0;  // already on its roster
    int renamed = 0;  // students of the bank whose 姓名 or 班级 changed
    int idDigits = 0; // the exam's 考号位数 afterwards
};

// Puts the students on the exam's roster in one write transaction: a 考号 new to the bank
// adds a 学生, a known one takes the roster's 姓名 and 班级 (when given); a student already
// on the roster stays there once. A 考号 longer than the exam's 考号位数 raises it, so that
// the answer sheets have a digit for each.
Result<RosterImport> importRoster(clsCurrentDb& db, qint64 exam,
                                  const QVector<RosterEntry>& students);

// A student on an exam's roster.
struct ExamStudent {
    qint64 id = 0; // 学生.ID
    QString examNumber;
    QString name;
    QString className;
    bool absent = false;
    QString version; // 卷型 sat ("A"); empty when not known or the paper has none
};

// The exam's students, by 考号.
QVector<ExamStudent> examStudents(const clsCurrentDb& db, qint64 exam);
// The student of that 考号 on the exam's roster.
std::optional<ExamStudent> examStudent(const clsCurrentDb& db, qint64 exam,
                                       const QString& examNumber);

// These run in a write transaction of their own, or inside the caller's as part of it
// (a failure returned there leaves the caller to undo its transaction).

// Marks the student absent (缺考) or present; refused (NotFound) for one not on the roster.
Status setAbsent(clsCurrentDb& db, qint64 exam, qint64 student, bool absent);
// Records the version the student sat ("A"; empty: not known); refused (Invalid) for a
// letter the exam has no paper of, NotFound for a student not on the roster.
Status setVersion(clsCurrentDb& db, qint64 exam, qint64 student, const QString& version);

// One question's result for a student (a row of 作答).
struct QuestionResult {
    int number = 0;   // 题号: 1… through the whole paper
    QString response; // the letters or 对/错 given; empty for none or a subjective question
    QVariant score;   // the points; null when not scored yet
    QString source;   // kFromSheet, kByHand or kImported
    QString changedBy = {};
    QString changedAt = {}; // "yyyy-MM-dd HH:mm:ss", local time
};

// Stores the student's results, one row per question number, inside the caller's write
// transaction (a DbError on failure): a number already stored is updated in place, so the
// same results written again store nothing twice and change nothing. A result read from a
// sheet (kFromSheet) never replaces one set by hand (kByHand). `user` and `when` are
// recorded on each row written; an invalid `when` is now. Returns how many rows changed.
int storeResults(clsCurrentDb& db, qint64 exam, qint64 student,
                 const QVector<QuestionResult>& results, const QString& user,
                 const QDateTime& when = {});
// storeResults in a write transaction of its own; refused (Invalid) for a number outside
// 1…32767, a negative score or an unknown source.
Result<int> writeResults(clsCurrentDb& db, qint64 exam, qint64 student,
                         const QVector<QuestionResult>& results, const QString& user,
                         const QDateTime& when = {});

// The student's stored results, by question number.
QVector<QuestionResult> resultsOf(const clsCurrentDb& db, qint64 exam, qint64 student);
// Every stored result of the exam in one read: 学生.ID → that student's results, by
// question number.
QHash<qint64, QVector<QuestionResult>> examResults(const clsCurrentDb& db, qint64 exam);

} // namespace juanzi
