/*
 * Keeps exams, their rosters and their students' results in the bank's tables 考试, 学生, 考试学生 and 作答.
 * An exam row holds the paper name as given, and reading the row works out its versions again
 * through examPapers. A roster goes from sheet rows through readRoster to importRoster, which ties
 * each student to the exam, and only then do setAbsent, setVersion and writeResults accept that
 * student. Writes run in write transactions, and refusals found inside one are carried out through
 * captured variables and returned after it ends. Most public writers turn database errors into a
 * failed Status or Result, while storeResults lets them reach its caller.
 */
#include "examstore.h"

#include "compose/blueprint.h"
#include "compose/paperinfo.h"
#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "exchange/sheetfile.h"
#include "exchange/sheetquestions.h"
#include "ooxml/reportfailure.h"
#include "report/paperreading.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace juanzi {

namespace {

// Follows the version letter in a paper's name: version "A" gives the ending "A卷" that examPapers
// looks for.
const QString kVersionSuffix = QStringLiteral("卷");

// Optional text goes into the tables as NULL, not as an empty string. listExams depends on this
// for dates, since it tests 日期 IS NULL to put undated exams last.
QVariant nullIfEmpty(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The versions of the set named `base` that the bank holds, in letter order.
ExamPapers versionsOf(const clsCurrentDb& db, const QString& base) {
    // The two lists grow together, so papers.at(i) is the paper of versions.at(i), which
    // Exam::paperOf relies on. The letter comes from the place in versionNames, not from the place
    // in the result: with the second name missing from the bank, the versions are "A" and "C".
    ExamPapers found;
    const QStringList names = versionNames(base, kMaxOptions);
    for (int v = 0; v < names.size(); ++v)
        if (paperExists(db, names.at(v))) {
            found.papers << names.at(v);
            found.versions << QString(QChar(u'A' + v));
        }
    return found;
}

// examOfRow reads these columns by position, 0 to 7, so a column added or moved here must be
// matched there.
const QString kExamColumns = QStringLiteral(
    "\"ID\", \"名称\", \"试卷\", \"日期\", \"课程\", \"满分\", \"备注\", \"考号位数\"");

// Builds an Exam from a row selected with kExamColumns. The papers and versions are not stored
// with the exam but looked up in the bank each time, so a version added to the set later shows up
// at the next read, at the cost of further queries for each row.
Exam examOfRow(const clsCurrentDb& db, const Recordset& rs, int r) {
    Exam exam;
    exam.id = rs.value(r, 0).toLongLong();
    exam.name = rs.value(r, 1).toString();
    exam.paper = rs.value(r, 2).toString();
    exam.date = rs.value(r, 3).toString();
    exam.course = rs.value(r, 4).toString();
    exam.fullMarks = rs.value(r, 5).toDouble();
    exam.notes = rs.value(r, 6).toString();
    // A NULL 考号位数 reads as 0 and so takes the default of 8.
    const int digits = rs.value(r, 7).toInt();
    exam.idDigits = digits > 0 ? digits : kDefaultIdDigits;
    const ExamPapers papers = examPapers(db, exam.paper);
    // When the bank no longer has the paper, the stored name stands in, so `papers` has at least
    // one entry while `versions` stays empty.
    exam.papers = papers.papers.isEmpty() ? QStringList{exam.paper} : papers.papers;
    exam.versions = papers.versions;
    return exam;
}

// `condition` becomes part of the SQL text, so it must come from code; values belong in `params`,
// one for each placeholder. When several rows match, the first one returned is used.
std::optional<Exam> firstExam(const clsCurrentDb& db, const QString& condition,
                              const QVariantList& params) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT %1 FROM \"考试\" WHERE %2").arg(kExamColumns, condition), params);
    if (rs.isEmpty())
        return std::nullopt;
    return examOfRow(db, rs, 0);
}

// The roster's fields by the compared form of the names a header gives them.
const QHash<QString, QString>& rosterHeaders() {
    // Built once, on first use. Keys are passed through headerKey, so a lookup must do the same to
    // its header: 准考证号 and 学号 both lead to 考号.
    static const QHash<QString, QString> names = [] {
        const std::pair<const char*, std::vector<const char*>> table[] = {
            {"考号", {"学号", "准考证号", "准考证", "考生号", "考生编号", "学籍号", "编号", "id"}},
            {"姓名", {"名字", "学生姓名", "考生姓名", "学生", "name"}},
            {"班级", {"班", "班别", "班号", "行政班", "所在班级", "class"}},
        };
        QHash<QString, QString> keys;
        for (const auto& [field, others] : table) {
            // The field's own name is a key too, so a sheet headed plainly 考号 is recognised like
            // one using another name.
            keys.insert(headerKey(QString::fromUtf8(field)), QString::fromUtf8(field));
            for (const char* other : others)
                keys.insert(headerKey(QString::fromUtf8(other)), QString::fromUtf8(field));
        }
        return keys;
    }();
    return names;
}

// How far down readRoster looks for the header, which leaves room for title lines above it.
constexpr int kHeaderRows = 10;

// The 考号 as stored: digits, full-width ones folded, blanks around dropped.
QString examNumberOf(const QString& cell) {
    // Only folds and trims: " ２０26 " becomes "2026", while "20a6" stays as it is for readRoster to
    // report. The number remains text, so leading zeros are kept.
    QString digits;
    for (const QChar c : cell.trimmed())
        digits +=
            c.unicode() >= u'０' && c.unicode() <= u'９' ? QChar(u'0' + (c.unicode() - u'０')) : c;
    return digits;
}

QString storedTimeOr(const QDateTime& when) {
    return storedTime(when.isValid() ? when : QDateTime::currentDateTime());
}

// The source strings are stored as they are and compared again in storeResults, so a new source
// must be added here before writeResults will take it.
bool knownSource(const QString& source) {
    return source == kFromSheet || source == kByHand || source == kImported;
}

// The 考试学生 row of the student on the exam's roster; 0 when none.
qint64 rosterRow(const clsCurrentDb& db, qint64 exam, qint64 student) {
    // No match ends up as 0 through toLongLong, and callers compare with 0 to tell whether the
    // student is on the roster.
    return db
        .LookupFirstValue(
            QStringLiteral("SELECT \"ID\" FROM \"考试学生\" WHERE \"考试\" = ? AND \"学生\" = ?"),
            {exam, student})
        .toLongLong();
}

Status notOnRoster() {
    return fail(ExamRefusal::NotFound, QStringLiteral("该学生不在这次考试的名单中"));
}

} // namespace

// A header no field is known by gives an empty string, the default value of the hash lookup.
QString rosterField(const QString& header) {
    return rosterHeaders().value(headerKey(header));
}

// Uses the index shared by `versions` and `papers`. With versions {"A", "C"}, "C" gives the second
// paper, while "B", "c" or an empty version gives the first. The stored name is returned only if
// `papers` is empty.
QString Exam::paperOf(const QString& version) const {
    const qsizetype at = versions.indexOf(version);
    return at >= 0 ? papers.at(at) : papers.value(0, paper);
}

// Resolves a name in two ways. A paper that exists is widened to its set only if its recorded
// version and the end of its name agree: 数学A卷 with version A loses "A卷" and the set is sought
// under 数学. A name that is no paper itself is tried as the base of a set.
ExamPapers examPapers(const clsCurrentDb& db, const QString& paper) {
    if (paperExists(db, paper)) {
        const std::optional<PaperInfo> info = readPaperInfo(db, paper);
        const QString suffix = info ? info->version + kVersionSuffix : QString();
        if (info && !info->version.isEmpty() && paper.endsWith(suffix, Qt::CaseInsensitive)) {
            ExamPapers set = versionsOf(db, paper.chopped(suffix.size()));
            // The set rebuilt from the base must include the paper asked for. Otherwise an exam
            // could end up on sibling papers without its own, so the paper then stands alone,
            // below.
            if (set.papers.contains(paper, Qt::CaseInsensitive))
                return set;
        }
        // No letters here, which is how the rest of the code knows that the exam has no versions;
        // setVersion then refuses any letter.
        return {{paper}, {}};
    }
    return versionsOf(db, paper);
}

// Checks the request's own values first, without touching the database, then does the name check,
// the paper lookup and the insert in one write transaction.
Result<Exam> createExam(clsCurrentDb& db, const NewExam& request) {
    const QString name = request.name.trimmed();
    if (name.isEmpty())
        return fail(ExamRefusal::Invalid, QStringLiteral("请输入考试名称"));
    // An empty date is allowed. One that is given must exist in the calendar, so 2026-02-30 is
    // refused. The fixed year-month-day form also makes the text order in listExams the order of
    // the dates.
    if (!request.date.isEmpty() &&
        !QDate::fromString(request.date, QStringLiteral("yyyy-MM-dd")).isValid())
        return fail(
            ExamRefusal::Invalid,
            QStringLiteral("考试日期“%1”无效,请写成 2026-06-18 这样的年-月-日").arg(request.date));
    if (request.idDigits < 1 || request.idDigits > 20)
        return fail(ExamRefusal::Invalid, QStringLiteral("考号位数应在 1 到 20 之间"));
    // Set inside the transaction's function, which then returns before the insert. It keeps a
    // refusal, with its ExamRefusal reason, apart from a database error, which arrives through
    // `written`.
    std::optional<Failure> refused;
    qint64 id = 0;
    const Status written = dbStatus([&] {
        db.inWriteTransaction(
            [&] {
                // Looked up within the transaction that inserts the row, so the check and the
                // insert belong to one unit of work.
                if (!db.LookupField(QStringLiteral("ID"), QStringLiteral("考试"),
                                    db.engine().sameName(QStringLiteral("名称")), {name})
                         .isEmpty()) {
                    refused = Failure(ExamRefusal::NameInUse,
                                      QStringLiteral("考试“%1”已存在,请换一个名称").arg(name));
                    return;
                }
                const ExamPapers papers = examPapers(db, request.paper);
                if (papers.papers.isEmpty()) {
                    refused = Failure(ExamRefusal::NoPaper,
                                      QStringLiteral("题库中没有试卷“%1”,请先组卷或检查试卷名称")
                                          .arg(request.paper));
                    return;
                }
                int fullMarks = 0;
                QString course;
                try {
                    // Full marks and course are taken from the first paper alone, even when the
                    // exam covers several versions. The course in the paper's info comes first;
                    // when that is missing or empty, the one from the paper's rows is used.
                    const PaperReading reading(db, papers.papers.first());
                    fullMarks = reading.fullMarks();
                    course = reading.info() && !reading.info()->course.isEmpty()
                                 ? reading.info()->course
                                 : reading.rowsCourse();
                } catch (const ReportFailure& e) {
                    // A paper that exists but cannot be read is turned into a refusal here, so the
                    // ReportFailure does not travel on through the transaction.
                    refused = Failure(
                        ExamRefusal::NoPaper,
                        QStringLiteral("试卷“%1”无法使用:%2").arg(papers.papers.first(), e.text()));
                    return;
                }
                // Stores the name as requested, not the papers it was resolved to: examOfRow
                // expands it again on every read. Blank date, course and notes become NULL.
                id = db.insertRow(
                           QStringLiteral("考试"),
                           {QStringLiteral("名称"), QStringLiteral("试卷"), QStringLiteral("日期"),
                            QStringLiteral("课程"), QStringLiteral("满分"), QStringLiteral("备注"),
                            QStringLiteral("考号位数")},
                           {name, request.paper, nullIfEmpty(request.date), nullIfEmpty(course),
                            fullMarks, nullIfEmpty(request.notes), request.idDigits})
                         .toLongLong();
            },
            QStringLiteral("正在创建考试"));
    });
    // The database error is looked at first: after one, `id` may still be 0 and `refused` empty,
    // which would otherwise lead on to the read below.
    if (!written)
        return written.failure();
    if (refused)
        return *refused;
    // Read back from the table, so the caller gets the same Exam, with papers and versions filled
    // in, that findExam or listExams would give.
    if (std::optional<Exam> exam = examById(db, id))
        return *exam;
    return fail(QStringLiteral("考试已写入,但无法读回"));
}

std::optional<Exam> findExam(const clsCurrentDb& db, const QString& name) {
    return firstExam(db, db.engine().sameName(QStringLiteral("名称")), {name});
}

std::optional<Exam> examById(const clsCurrentDb& db, qint64 id) {
    return firstExam(db, QStringLiteral("\"ID\" = ?"), {id});
}

// "日期 IS NULL" sorts as false before true, which puts dated exams ahead of undated ones before the
// descending date applies. The ID settles equal dates and names, so the order is stable between
// calls.
QVector<Exam> listExams(const clsCurrentDb& db) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT %1 FROM \"考试\" ORDER BY \"日期\" IS NULL, \"日期\" DESC, \"名称\", \"ID\"")
            .arg(kExamColumns));
    QVector<Exam> exams;
    for (int r = 0; r < rs.RecordCount(); ++r)
        exams << examOfRow(db, rs, r);
    return exams;
}

// Works in two steps: find the header row and which column holds each field, then read the rows
// below it. Faulty rows are noted and left out without stopping the read; only a missing 考号 column
// or a result without students fails.
Result<RosterRead> readRoster(const Sheet& sheet) {
    int headerRow = -1;
    QHash<QString, int> column; // field → column
    // Stops at the first row with a 考号 column. `found` starts afresh for each row, so a title line
    // that happens to name 姓名 cannot lend its column to the real header.
    for (int r = 0; r < std::min<int>(kHeaderRows, int(sheet.rows.size())) && headerRow < 0; ++r) {
        QHash<QString, int> found;
        const QStringList& cells = sheet.rows.at(r);
        for (int c = 0; c < cells.size(); ++c) {
            const QString field = rosterHeaders().value(headerKey(cells.at(c)));
            // The leftmost column wins when two name the same field: with 学号 in column 0 and 准考证号
            // in column 2, the 考号 is read from column 0.
            if (!field.isEmpty() && !found.contains(field))
                found.insert(field, c);
        }
        if (found.contains(QStringLiteral("考号"))) {
            headerRow = r;
            column = found;
        }
    }
    if (headerRow < 0)
        return fail(QStringLiteral("“%1”的前 %2 行中没有“考号”列:请在名单的标题行写上考号、"
                                   "姓名、班级")
                        .arg(sheet.name)
                        .arg(kHeaderRows));
    // Gives empty text both for a field the header lacks and for a row too short to reach its
    // column, so neither needs a check below.
    const auto cell = [&](const QStringList& cells, const QString& field) {
        const int c = column.value(field, -1);
        return c >= 0 ? cells.value(c).trimmed() : QString();
    };
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    RosterRead read;
    QSet<QString> seen;
    for (int r = headerRow + 1; r < sheet.rows.size(); ++r) {
        const QStringList& cells = sheet.rows.at(r);
        // Also true for a row with no cells at all. Blank rows are passed over before the checks,
        // so they are not reported as lacking a 考号.
        if (std::all_of(cells.begin(), cells.end(),
                        [](const QString& c) { return c.trimmed().isEmpty(); }))
            continue;
        // Rows are counted from 1 from the top of the sheet, header and blank rows included: index
        // 4 is reported as 第5行.
        const QString line = QStringLiteral("第%1行:").arg(r + 1);
        const QString number = examNumberOf(cell(cells, QStringLiteral("考号")));
        if (number.isEmpty())
            read.problems << line + QStringLiteral("缺少考号");
        else if (!digitsOnly.match(number).hasMatch())
            read.problems << line + QStringLiteral("考号“%1”不全是数字").arg(number);
        else if (seen.contains(number))
            read.problems << line + QStringLiteral("考号 %1 与前面的行重复").arg(number);
        else {
            // Only accepted numbers are remembered. The first row with a 考号 is kept and later ones
            // are reported, even if their name or class differs.
            seen.insert(number);
            read.students.push_back(
                {number, cell(cells, QStringLiteral("姓名")), cell(cells, QStringLiteral("班级"))});
        }
    }
    // The row problems go along as the failure's detail, so the user can see why every row was
    // turned down.
    if (read.students.isEmpty())
        return fail(QStringLiteral("“%1”中没有可导入的学生").arg(sheet.name),
                    read.problems.join(QLatin1Char('\n')));
    return read;
}

Result<RosterRead> readRosterFile(const QString& path) {
    const Result<Sheet> sheet = readSheetFile(path);
    if (!sheet)
        return sheet.failure();
    return readRoster(*sheet);
}

// Adds to the roster without removing anyone: students on it but absent from `students` stay. The
// digit count, the 学生 rows and the roster rows are written in one transaction, so they take effect
// together.
Result<RosterImport> importRoster(clsCurrentDb& db, qint64 exam,
                                  const QVector<RosterEntry>& students) {
    RosterImport done;
    bool missing = false;
    const Status written = dbStatus([&] {
        db.inWriteTransaction(
            [&] {
                const Recordset row = db.OpenRecordset(
                    QStringLiteral("SELECT \"考号位数\" FROM \"考试\" WHERE \"ID\" = ?"), {exam});
                if (row.isEmpty()) {
                    missing = true;
                    return;
                }
                // Room on the answer sheets for the longest 考号.
                done.idDigits =
                    row.value(0, 0).isNull() ? kDefaultIdDigits : row.value(0, 0).toInt();
                // The width only grows. With 8 stored, a longest 考号 of 10 raises it to 10, while a
                // longest of 6 leaves 8 and writes nothing.
                qsizetype longest = 0;
                for (const RosterEntry& s : students)
                    longest = std::max(longest, s.examNumber.size());
                if (longest > done.idDigits) {
                    done.idDigits = int(longest);
                    db.ExeSql(
                        QStringLiteral("UPDATE \"考试\" SET \"考号位数\" = ? WHERE \"ID\" = ?"),
                        {done.idDigits, exam});
                }
                for (const RosterEntry& s : students) {
                    // The 考号 identifies a student across the whole bank, not within one exam, so a
                    // change of name or class made below shows in the student's other exams too.
                    const Recordset known = db.OpenRecordset(
                        QStringLiteral(
                            "SELECT \"ID\", \"姓名\", \"班级\" FROM \"学生\" WHERE \"考号\" = ?"),
                        {s.examNumber});
                    qint64 student = 0;
                    if (known.isEmpty()) {
                        student = db.insertRow(QStringLiteral("学生"),
                                               {QStringLiteral("考号"), QStringLiteral("姓名"),
                                                QStringLiteral("班级")},
                                               {s.examNumber, nullIfEmpty(s.name),
                                                nullIfEmpty(s.className)})
                                      .toLongLong();
                    } else {
                        student = known.value(0, 0).toLongLong();
                        // A blank in the roster keeps what the bank has, so importing a list of
                        // numbers alone does not wipe names and classes.
                        const QString name =
                            s.name.isEmpty() ? known.value(0, 1).toString() : s.name;
                        const QString className =
                            s.className.isEmpty() ? known.value(0, 2).toString() : s.className;
                        // A stored NULL reads as empty text and so equals a blank, which avoids a
                        // needless update. `renamed` counts a change of class as well as of name,
                        // once per student.
                        if (name != known.value(0, 1).toString() ||
                            className != known.value(0, 2).toString()) {
                            db.ExeSql(QStringLiteral("UPDATE \"学生\" SET \"姓名\" = ?, "
                                                     "\"班级\" = ? WHERE \"ID\" = ?"),
                                      {nullIfEmpty(name), nullIfEmpty(className), student});
                            ++done.renamed;
                        }
                    }
                    // Sees rows added earlier in this same transaction, so a 考号 listed twice in
                    // `students` is added once and then counted in `already`. An existing row is
                    // left alone, which keeps its 缺考 and 卷型.
                    if (rosterRow(db, exam, student) != 0) {
                        ++done.already;
                        continue;
                    }
                    // New students start as present, with 卷型 left unset until setVersion records
                    // it.
                    db.insertRow(
                        QStringLiteral("考试学生"),
                        {QStringLiteral("考试"), QStringLiteral("学生"), QStringLiteral("缺考")},
                        {exam, student, 0});
                    ++done.added;
                }
            },
            QStringLiteral("正在导入考试名单"));
    });
    if (!written)
        return written.failure();
    if (missing)
        return fail(ExamRefusal::NotFound, QStringLiteral("考试已不存在,请刷新考试列表"));
    return done;
}

namespace {
// `condition` is written with the aliases e (考试学生) and s (学生), and its values go in `params`. The
// selected columns follow the field order of ExamStudent, because each row is built by position.
QVector<ExamStudent> studentsWhere(const clsCurrentDb& db, const QString& condition,
                                   const QVariantList& params) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT s.\"ID\", s.\"考号\", s.\"姓名\", s.\"班级\", e.\"缺考\", "
                       "e.\"卷型\" FROM \"考试学生\" e JOIN \"学生\" s ON s.\"ID\" = e.\"学生\" "
                       "WHERE %1 ORDER BY s.\"考号\"")
            .arg(condition),
        params);
    QVector<ExamStudent> list;
    for (int r = 0; r < rs.RecordCount(); ++r)
        list.push_back({rs.value(r, 0).toLongLong(), rs.value(r, 1).toString(),
                        rs.value(r, 2).toString(), rs.value(r, 3).toString(),
                        rs.value(r, 4).toInt() != 0, rs.value(r, 5).toString()});
    return list;
}

// Sets one column of the student's roster row in a write transaction of its own.
Status setRosterValue(clsCurrentDb& db, qint64 exam, qint64 student, const QString& column,
                      const QVariant& value) {
    // The UPDATE itself tells whether the student is on the roster: no row changed means there is
    // none, and the refusal is returned. The column is quoted into the text because a name cannot
    // be bound as a parameter.
    int changed = 0;
    const Status written = dbStatus([&] {
        db.inWriteTransaction([&] {
            changed = db.ExeSql(QStringLiteral("UPDATE \"考试学生\" SET %1 = ? WHERE \"考试\" = "
                                               "? AND \"学生\" = ?")
                                    .arg(quotedName(column)),
                                {value, exam, student});
        });
    });
    if (!written)
        return written;
    return changed > 0 ? Status() : notOnRoster();
}
} // namespace

QVector<ExamStudent> examStudents(const clsCurrentDb& db, qint64 exam) {
    return studentsWhere(db, QStringLiteral("e.\"考试\" = ?"), {exam});
}

std::optional<ExamStudent> examStudent(const clsCurrentDb& db, qint64 exam,
                                       const QString& examNumber) {
    const QVector<ExamStudent> found =
        studentsWhere(db, QStringLiteral("e.\"考试\" = ? AND s.\"考号\" = ?"), {exam, examNumber});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

Status setAbsent(clsCurrentDb& db, qint64 exam, qint64 student, bool absent) {
    return setRosterValue(db, exam, student, QStringLiteral("缺考"), absent ? 1 : 0);
}

// A letter must be one of the exam's versions as the bank holds them now, matched exactly, so "a"
// is refused where "A" exists. An empty version skips the exam lookup and clears 卷型 to NULL.
Status setVersion(clsCurrentDb& db, qint64 exam, qint64 student, const QString& version) {
    if (!version.isEmpty()) {
        const std::optional<Exam> e = examById(db, exam);
        if (!e)
            return fail(ExamRefusal::NotFound, QStringLiteral("考试已不存在,请刷新考试列表"));
        if (!e->versions.contains(version))
            return fail(ExamRefusal::Invalid, QStringLiteral("这次考试没有%1卷").arg(version));
    }
    return setRosterValue(db, exam, student, QStringLiteral("卷型"), nullIfEmpty(version));
}

// Compares each result with what is stored, then inserts, updates or skips it. It checks neither
// the roster nor the values; writeResults does that before calling it. Database errors are not
// caught here, so a caller with a transaction open can undo the whole of it.
int storeResults(clsCurrentDb& db, qint64 exam, qint64 student,
                 const QVector<QuestionResult>& results, const QString& user,
                 const QDateTime& when) {
    // Taken once, so that rows written by one call carry the same time.
    const QString time = storedTimeOr(when);
    int changed = 0;
    db.inWriteTransaction([&] {
        // What the student has already, read once: question number → row.
        struct Stored {
            QVariant id;
            QuestionResult result;
        };
        QHash<int, Stored> stored;
        const Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT \"ID\", \"题号\", \"作答\", \"得分\", \"来源\" FROM \"作答\" "
                           "WHERE \"考试\" = ? AND \"学生\" = ?"),
            {exam, student});
        for (int i = 0; i < rs.RecordCount(); ++i)
            stored.insert(rs.value(i, 1).toInt(),
                          {rs.value(i, 0),
                           {rs.value(i, 1).toInt(), rs.value(i, 2).toString(), rs.value(i, 3),
                            rs.value(i, 4).toString()}});
        for (const QuestionResult& r : results) {
            const QVariant response = nullIfEmpty(r.response);
            // A missing score stays NULL, distinct from 0 points; others are brought to double so
            // that they compare with the stored value as numbers.
            const QVariant score = r.score.isNull() ? QVariant() : QVariant(r.score.toDouble());
            const auto found = stored.find(r.number);
            if (found == stored.end()) {
                const QVariant id = db.insertRow(
                    QStringLiteral("作答"),
                    {QStringLiteral("考试"), QStringLiteral("学生"), QStringLiteral("题号"),
                     QStringLiteral("作答"), QStringLiteral("得分"), QStringLiteral("来源"),
                     QStringLiteral("修改人"), QStringLiteral("修改时间")},
                    {exam, student, r.number, response, score, r.source, nullIfEmpty(user), time});
                // Remembered so that the same number appearing again in `results` is compared with
                // this row and updates it, where it would otherwise be inserted a second time.
                stored.insert(r.number, {id, r});
                ++changed;
                continue;
            }
            QuestionResult& old = found->result;
            // Only a sheet reading gives way to a manual mark. An imported result, or another
            // manual one, does replace it.
            if (r.source == kFromSheet && old.source == kByHand)
                continue;
            // Two missing scores count as equal, and a missing one differs from 0, so a first
            // score of 0 is still written.
            const bool sameScore = old.score.isNull() == score.isNull() &&
                                   (score.isNull() || old.score.toDouble() == score.toDouble());
            // Leaving an unchanged row alone also keeps its 修改人 and 修改时间, which go on naming
            // whoever last really changed it.
            if (old.response == r.response && sameScore && old.source == r.source)
                continue;
            db.ExeSql(QStringLiteral("UPDATE \"作答\" SET \"作答\" = ?, \"得分\" = ?, \"来源\" = "
                                     "?, \"修改人\" = ?, \"修改时间\" = ? WHERE \"ID\" = ?"),
                      {response, score, r.source, nullIfEmpty(user), time, found->id});
            // Keeps the copy in step with the table, so a later entry for the same number is
            // judged against this result, including the rule for marks set by hand.
            old = r;
            ++changed;
        }
    });
    return changed;
}

// The whole list is checked before the transaction opens, so one bad entry means none is stored.
// The roster check and the writing then share one transaction, with storeResults running as part
// of it.
Result<int> writeResults(clsCurrentDb& db, qint64 exam, qint64 student,
                         const QVector<QuestionResult>& results, const QString& user,
                         const QDateTime& when) {
    for (const QuestionResult& r : results) {
        if (r.number < 1 || r.number > 32767)
            return fail(ExamRefusal::Invalid, QStringLiteral("题号 %1 无效").arg(r.number));
        // Written as "not at least 0" so that NaN is refused as well, which a plain "less than 0"
        // would let through.
        if (!r.score.isNull() && !(r.score.toDouble() >= 0))
            return fail(
                ExamRefusal::Invalid,
                QStringLiteral("第%1题的得分 %2 无效").arg(r.number).arg(r.score.toString()));
        if (!knownSource(r.source))
            return fail(ExamRefusal::Invalid,
                        QStringLiteral("第%1题的来源“%2”应为答题卡、手工或导入")
                            .arg(r.number)
                            .arg(r.source));
    }
    int changed = 0;
    // Starts true so that only the lookup inside the transaction can report a student missing from
    // the roster.
    bool onRoster = true;
    const Status written = dbStatus([&] {
        db.inWriteTransaction(
            [&] {
                onRoster = rosterRow(db, exam, student) != 0;
                if (onRoster)
                    changed = storeResults(db, exam, student, results, user, when);
            },
            QStringLiteral("正在保存成绩"));
    });
    if (!written)
        return written.failure();
    if (!onRoster)
        return notOnRoster().failure();
    return changed;
}

namespace {
// The results the rows hold, from column `first` on: 题号, 作答, 得分, 来源, 修改人, 修改时间.
QuestionResult resultOfRow(const Recordset& rs, int r, int first) {
    const QVariant score = rs.value(r, first + 2);
    return {rs.value(r, first).toInt(),
            rs.value(r, first + 1).toString(),
            score.isNull() ? QVariant() : QVariant(score.toDouble()),
            rs.value(r, first + 3).toString(),
            rs.value(r, first + 4).toString(),
            rs.value(r, first + 5).toString()};
}
} // namespace

QVector<QuestionResult> resultsOf(const clsCurrentDb& db, qint64 exam, qint64 student) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"题号\", \"作答\", \"得分\", \"来源\", \"修改人\", \"修改时间\" "
                       "FROM \"作答\" WHERE \"考试\" = ? AND \"学生\" = ? ORDER BY \"题号\""),
        {exam, student});
    QVector<QuestionResult> list;
    for (int r = 0; r < rs.RecordCount(); ++r)
        list.push_back(resultOfRow(rs, r, 0));
    return list;
}

// One query for the whole exam instead of one per student. Its order by 题号 within each student is
// what leaves each list sorted. A student without stored results has no entry in the hash.
QHash<qint64, QVector<QuestionResult>> examResults(const clsCurrentDb& db, qint64 exam) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"学生\", \"题号\", \"作答\", \"得分\", \"来源\", \"修改人\", "
                       "\"修改时间\" FROM \"作答\" WHERE \"考试\" = ? ORDER BY \"学生\", \"题号\""),
        {exam});
    QHash<qint64, QVector<QuestionResult>> byStudent;
    for (int r = 0; r < rs.RecordCount(); ++r)
        byStudent[rs.value(r, 0).toLongLong()].push_back(resultOfRow(rs, r, 1));
    return byStudent;
}

} // namespace juanzi
