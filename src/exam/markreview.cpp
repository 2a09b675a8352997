/*
 * Lists the readings of an exam that still await a person, turns single key presses into a typed
 * value, and writes the decision back. A mark travels from openMarks through typedValue, which
 * touches no database, to settleMark, which reads the row again and applies the value. Depending
 * on the mark's item, settling also changes results, the page's student, the roster's version or
 * the absence flag. A refused value leaves the transaction as an exception, so its earlier writes
 * are undone, and comes out as a failed Status with the reason.
 */
#include "markreview.h"

#include "answerkey.h"
#include "compose/paperinfo.h"
#include "core/currentdb.h"
#include "examstore.h"

#include <QRegularExpression>

#include <algorithm>

namespace juanzi {

namespace {

constexpr double kPageHeightMm = 297;
constexpr int kMaxExamNumberDigits = 20;

// Thrown inside a write transaction to undo it and say why.
struct Refused {
    Failure failure;
};

// Being noreturn, it lets callers use a pointer or optional right after the check that calls it,
// with no else branch.
[[noreturn]] void refuse(const QString& message) {
    throw Refused{Failure(message)};
}

// Letters in option order, each once.
QString toggledLetter(const QString& typed, QChar letter) {
    QString letters = typed;
    // A second press takes the letter out again: "AC" with C gives "A".
    if (letters.contains(letter))
        letters.remove(letter);
    else
        letters += letter;
    // Sorting makes the order of typing irrelevant: C then A gives "AC".
    std::sort(letters.begin(), letters.end());
    return letters;
}

// The student's version letter on the exam's roster.
QString versionOf(const clsCurrentDb& db, qint64 exam, qint64 student) {
    return db.LookupFirstValue(
        QStringLiteral("SELECT \"卷型\" FROM \"考试学生\" WHERE \"考试\" = ? AND \"学生\" = ?"),
        {exam, student});
}

// The 作答 row an answer mark settles on: the response and its points.
QuestionResult answerResult(const clsCurrentDb& db, const Exam& exam, const AnswerKey& key,
                            const OpenMark& mark, qint64 student, const QString& value) {
    const KeyItem* item = key.item(mark.question);
    if (!item)
        refuse(QStringLiteral("试卷中没有第%1题").arg(mark.question));
    if (item->kind == AnswerKind::Subjective) {
        bool ok = false;
        const double points = value.toDouble(&ok);
        const std::optional<double> given =
            ok ? AnswerKey::givenScore(*item, points) : std::nullopt;
        if (!given)
            refuse(QStringLiteral("第%1题的得分应为 0 到 %2 之间的数,以 0.5 分为单位")
                       .arg(mark.question)
                       .arg(item->fullScore));
        // The response stays null for a subjective question; settleMark writes the points as the
        // mark's 结果 instead.
        return {mark.question, {}, *given, kByHand};
    }
    const QString response = key.normalised(*item, value);
    // An empty value is accepted as a blank answer, while text that normalises to nothing is
    // refused. For a question with 4 options the message names the range "A-D".
    if (response.isEmpty() && !value.isEmpty())
        refuse(item->kind == AnswerKind::TrueFalse
                   ? QStringLiteral("第%1题应答 T(对)或 F(错)").arg(mark.question)
                   : QStringLiteral("第%1题的作答应为 %2 中的字母")
                         .arg(mark.question)
                         .arg(QStringLiteral("A-") + QChar(u'A' + item->options - 1)));
    // The version is looked up inside the caller's transaction, so a 卷型 mark settled earlier
    // already counts here.
    const std::optional<double> points =
        key.score(*item, versionOf(db, exam.id, student), response);
    // An answer without points is stored as a null score, which stays distinct from 0.
    return {mark.question, response, points ? QVariant(*points) : QVariant(), kByHand};
}

// Scores the student's objective results again in `version`.
void rescore(clsCurrentDb& db, const Exam& exam, const AnswerKey& key, qint64 student,
             const QString& version, const QString& user, const QDateTime& when) {
    QVector<QuestionResult> scored;
    for (QuestionResult r : resultsOf(db, exam.id, student)) {
        const KeyItem* item = key.item(r.number);
        // Subjective points were given by a person and do not depend on the version; a question
        // missing from the key has nothing to be scored against.
        if (!item || item->kind == AnswerKind::Subjective)
            continue;
        const std::optional<double> points = key.score(*item, version, r.response);
        // Only the score is replaced. The other fields of the result go back as resultsOf returned
        // them.
        r.score = points ? QVariant(*points) : QVariant();
        scored << r;
    }
    storeResults(db, exam.id, student, scored, user, when);
}

} // namespace

QRectF markArea(const QString& stored) {
    // Reads what areaText in the intake writes, such as "10.0,20.3,30.0,5.0". An empty column
    // splits into one part and so gives an empty rectangle.
    const QStringList parts = stored.split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toDouble(&ok);
        if (!ok)
            return {};
    }
    return QRectF(v[0], v[1], v[2], v[3]);
}

QVector<OpenMark> openMarks(const clsCurrentDb& db, qint64 exam) {
    // The left join keeps marks without a student. IS NOT NULL sorts as 0 before 1, which puts
    // those first, and the ID settles ties so that the order is stable.
    const Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT m.\"ID\", m.\"学生\", s.\"考号\", s.\"姓名\", m.\"答题卡页\", m.\"题号\", "
            "m.\"项目\", m.\"建议\", m.\"区域\" FROM \"阅卷标记\" m LEFT JOIN \"学生\" s ON "
            "s.\"ID\" = m.\"学生\" WHERE m.\"考试\" = ? AND m.\"结果\" IS NULL ORDER BY "
            "s.\"考号\" IS NOT NULL, s.\"考号\", m.\"题号\", m.\"ID\""),
        {exam});
    QVector<OpenMark> marks;
    // toLongLong turns a NULL student or page into 0, the value OpenMark uses for unknown.
    for (int r = 0; r < rs.RecordCount(); ++r)
        marks.push_back({rs.value(r, 0).toLongLong(), rs.value(r, 1).toLongLong(),
                         rs.value(r, 2).toString(), rs.value(r, 3).toString(),
                         rs.value(r, 4).toLongLong(), rs.value(r, 5).toInt(),
                         rs.value(r, 6).toString(), rs.value(r, 7).toString(),
                         markArea(rs.value(r, 8).toString())});
    return marks;
}

std::optional<SheetImage> sheetImage(const clsCurrentDb& db, qint64 page) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"图像\", \"宽\", \"高\", \"文件\", \"文件页\" FROM \"答题卡页\" "
                       "WHERE \"ID\" = ?"),
        {page});
    // A page can be stored without its image, in which case insertPage leaves width and height
    // NULL too; it is treated like a page that does not exist.
    if (rs.isEmpty() || rs.value(0, 0).isNull())
        return std::nullopt;
    return SheetImage{rs.value(0, 0).toByteArray(), rs.value(0, 1).toInt(), rs.value(0, 2).toInt(),
                      rs.value(0, 3).toString(), rs.value(0, 4).toInt()};
}

double pixelsPerMm(const SheetImage& image) {
    // An image 3508 pixels high gives about 11.8 pixels per mm. Callers that divide by the result
    // must handle 0 first.
    return image.height > 0 ? image.height / kPageHeightMm : 0;
}

std::optional<QString> typedValue(const AnswerKey& key, const OpenMark& mark, const QString& typed,
                                  QChar keyText) {
    // chopped must not be asked for more characters than there are, hence the min; Backspace on
    // empty text gives empty text, not nullopt.
    if (keyText == QLatin1Char('\b'))
        return typed.chopped(std::min<qsizetype>(1, typed.size()));
    const QChar upper = keyText.toUpper();
    // Comparing with '0' to '9' admits ASCII digits only, where isDigit would also accept those of
    // other scripts.
    const bool digit = keyText >= QLatin1Char('0') && keyText <= QLatin1Char('9');
    if (mark.item == kMarkAnswer) {
        const KeyItem* item = key.item(mark.question);
        if (!item)
            return std::nullopt;
        switch (item->kind) {
        case AnswerKind::Choice:
        case AnswerKind::MultiChoice:
            // With 4 options the letters A to D pass and E is ignored. A single choice toggles in
            // the same way, so it can hold several letters too.
            if (upper >= QLatin1Char('A') && upper < QChar(u'A' + item->options))
                return toggledLetter(typed, upper);
            return std::nullopt;
        case AnswerKind::TrueFalse:
            // The answer replaces what was typed before, so pressing T and then F leaves only the
            // second.
            if (upper == QLatin1Char('T'))
                return QStringLiteral("对");
            if (upper == QLatin1Char('F'))
                return QStringLiteral("错");
            return std::nullopt;
        case AnswerKind::Subjective: {
            // Matches each stage of typing, not just the finished score: "12", "12." and "12.5"
            // pass, while "12.3" and a leading "." do not.
            static const QRegularExpression score(QStringLiteral("^[0-9]{1,5}(\\.[05]?)?$"));
            const QString next = typed + keyText;
            // The key is tested as well because $ also matches before a trailing newline, so the
            // pattern alone would let a newline key through.
            if ((digit || keyText == QLatin1Char('.')) && score.match(next).hasMatch())
                return next;
            return std::nullopt;
        }
        }
    }
    if (mark.item == kMarkExamNumber && digit && typed.size() < kMaxExamNumberDigits)
        return typed + keyText;
    // Any of A to F can be typed here; whether the exam has that version is checked in settleMark.
    if (mark.item == kMarkVersion && upper >= QLatin1Char('A') && upper <= QLatin1Char('F'))
        return QString(upper);
    if (mark.item == kMarkAbsent && (keyText == QLatin1Char('0') || keyText == QLatin1Char('1')))
        return QString(keyText);
    // Missing-page and duplicate marks end here for keys other than Backspace: they take no typed
    // text and are settled with their proposal.
    return std::nullopt;
}

Status settleMark(clsCurrentDb& db, const Exam& exam, const AnswerKey& key, const OpenMark& mark,
                  const QString& value, const QString& user, const QDateTime& when) {
    const QString given = value.isEmpty() ? mark.proposal : value;
    const QString time = storedTime(when.isValid() ? when : QDateTime::currentDateTime());
    // Lives outside the lambdas so that the reason survives the rollback.
    std::optional<Failure> refused;
    const Status written = dbStatus([&] {
        // The try surrounds the whole transaction call: caught any deeper, a refusal would let the
        // transaction commit what was written before it.
        try {
            db.inWriteTransaction(
                [&] {
                    // The list may be out of date, so the row is read again within the
                    // transaction. The student is taken from it too: a mark listed with student 0
                    // gets one when the 考号 mark of its page is settled first.
                    const Recordset row = db.OpenRecordset(
                        QStringLiteral("SELECT \"学生\", \"结果\", \"处理人\" FROM \"阅卷标记\" "
                                       "WHERE \"ID\" = ?"),
                        {mark.id});
                    if (row.isEmpty())
                        refuse(QStringLiteral("这一项已被删除,请刷新列表"));
                    if (!row.value(0, 1).isNull())
                        refuse(
                            QStringLiteral("这一项已由 %1 处理").arg(row.value(0, 2).toString()));
                    const qint64 student = row.value(0, 0).toLongLong();
                    QString result = given;
                    if (mark.item == kMarkAnswer) {
                        if (student == 0)
                            refuse(QStringLiteral("这张答题卡的学生还不知道:请先复核它的考号"));
                        const QuestionResult r = answerResult(db, exam, key, mark, student, given);
                        // item needs no null check here, since answerResult has already refused a
                        // question that is not in the key.
                        result = key.item(mark.question)->kind == AnswerKind::Subjective
                                     ? QString::number(r.score.toDouble())
                                     : r.response;
                        storeResults(db, exam.id, student, {r}, user, when);
                    } else if (mark.item == kMarkExamNumber) {
                        const std::optional<ExamStudent> found = examStudent(db, exam.id, given);
                        if (!found)
                            refuse(QStringLiteral("考号 %1 不在这次考试的名单中").arg(given));
                        db.ExeSql(QStringLiteral("UPDATE \"答题卡页\" SET \"学生\" = ? WHERE "
                                                 "\"ID\" = ?"),
                                  {found->id, mark.page});
                        // The page's other marks receive the student as well; without this its
                        // answer and version marks would still be refused as belonging to nobody.
                        db.ExeSql(QStringLiteral("UPDATE \"阅卷标记\" SET \"学生\" = ? WHERE "
                                                 "\"考试\" = ? AND \"答题卡页\" = ?"),
                                  {found->id, exam.id, mark.page});
                    } else if (mark.item == kMarkVersion) {
                        if (student == 0)
                            refuse(QStringLiteral("这张答题卡的学生还不知道:请先复核它的考号"));
                        if (!exam.versions.contains(given))
                            refuse(QStringLiteral("这次考试没有“%1”卷型").arg(given));
                        db.ExeSql(QStringLiteral("UPDATE \"考试学生\" SET \"卷型\" = ? WHERE "
                                                 "\"考试\" = ? AND \"学生\" = ?"),
                                  {given, exam.id, student});
                        // Points depend on the version, so the stored objective answers are scored
                        // again in the same transaction, with the new letter passed in directly.
                        rescore(db, exam, key, student, given, user, when);
                    } else if (mark.item == kMarkAbsent) {
                        if (given != QLatin1String("0") && given != QLatin1String("1"))
                            refuse(QStringLiteral("缺考请按 1,未缺考请按 0"));
                        // Without a known student the mark is still settled, but there is no
                        // roster row to change.
                        if (student != 0)
                            db.ExeSql(QStringLiteral("UPDATE \"考试学生\" SET \"缺考\" = ? WHERE "
                                                     "\"考试\" = ? AND \"学生\" = ?"),
                                      {given.toInt(), exam.id, student});
                    }
                    // Both openMarks and the check above take a NULL 结果 as open, so a blank result
                    // must be stored as an empty string.
                    if (result.isNull()) // a blank answer settled: empty, not open
                        result = QStringLiteral("");
                    db.ExeSql(
                        QStringLiteral("UPDATE \"阅卷标记\" SET \"结果\" = ?, \"处理人\" = ?, "
                                       "\"处理时间\" = ? WHERE \"ID\" = ?"),
                        {result, user.isEmpty() ? QVariant() : QVariant(user), time, mark.id});
                },
                QStringLiteral("正在保存复核结果"));
        } catch (const Refused& r) {
            refused = r.failure;
        }
    });
    if (!written)
        return written;
    // The catch ends the lambda normally, so `written` reports success after a refusal; without
    // this test a refused mark would look settled.
    if (refused)
        return *refused;
    return {};
}

} // namespace juanzi
