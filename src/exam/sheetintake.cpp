/*
 * Reads scanned answer sheets and stores what they say in an exam, together with the marks a
 * person has to check. The paper gives the layouts and the answer key; the files are then read in
 * full before the write transaction opens, so slow reading does not hold it. Inside that single
 * transaction PageIntake handles the pages one by one, remembering which students it met, and its
 * search for missing pages has to run after the last of them. The resulting rows and counts go
 * back to the caller and can be turned into CSV.
 */
#include "sheetintake.h"

#include "core/currentdb.h"
#include "exam/answerkey.h"
#include "exam/examsheets.h"
#include "exam/examstore.h"
#include "omr/sheetbatch.h"
#include "sheet/sheetlayout.h"
#include "sheet/sheetpaper.h"

#include <QDateTime>
#include <QMap>

namespace juanzi {

namespace {

// The searches for repeated and missing pages filter on this state, so a refused page does not
// count as present.
const QString kRead = QStringLiteral("已读");
const QString kRefused = QStringLiteral("拒收");

// One decimal place, always with a point, so that commas only separate the fields: a top edge of
// 20.26 becomes "20.3". markArea reads this form back.
QString areaText(const QRectF& r) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(r.x(), 0, 'f', 1)
        .arg(r.y(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

QVariant nullIf(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// What a read page puts into the bank, inside the caller's write transaction.
class PageIntake {
public:
    // The database, exam and key are kept by reference and must outlive this object. `now` is one
    // time shared by the rows it writes.
    PageIntake(clsCurrentDb& db, const Exam& exam, const AnswerKey& key, const QString& user,
               const QString& now)
        : db_(db), exam_(exam), key_(key), user_(user), now_(now) {}

    bool readBefore(const BatchPage& page) const {
        // Without a fingerprint a page cannot be recognised and counts as new. The lookup ignores
        // the state, so refused pages are found too, and so are pages stored earlier in the same
        // batch.
        return !page.fingerprint.isEmpty() &&
               !db_.LookupField(QStringLiteral("ID"), QStringLiteral("答题卡页"),
                                QStringLiteral("\"考试\" = ? AND \"指纹\" = ?"),
                                {exam_.id, QString::fromLatin1(page.fingerprint)})
                    .isEmpty();
    }

    // A refused page is kept once: by its fingerprint, or without one by file and page.
    void refused(const BatchPage& page) {
        // A page refused as a duplicate gets no row of its own; it still appears in the batch's
        // list.
        if (page.reading.refusal == PageRefusal::Duplicate || readBefore(page))
            return;
        if (page.fingerprint.isEmpty() &&
            !db_.LookupField(QStringLiteral("ID"), QStringLiteral("答题卡页"),
                             QStringLiteral("\"考试\" = ? AND \"文件\" = ? AND \"文件页\" = ? AND "
                                            "\"指纹\" IS NULL"),
                             {exam_.id, page.file, page.filePage})
                 .isEmpty())
            return;
        insertPage(page, {}, kRefused, page.reading.reason);
    }

    // `pages`: how many pages a student's sheet has in the layout that read this one.
    void read(const BatchPage& page, int pages, SheetIntakeRow& row, int& checks) {
        const PageReading& r = page.reading;
        std::optional<ExamStudent> student;
        // Only a certain number that is on the roster links the page to a student. Otherwise the
        // page and its marks are stored with a NULL student and no results are written.
        if (!r.studentIdUncertain && !r.studentId.isEmpty())
            student = examStudent(db_, exam_.id, r.studentId);
        const QVariant studentKey = student ? QVariant(student->id) : QVariant();
        // A copy, because the steps below add checks of their own to those of the reading.
        QVector<SheetCheck> toCheck = r.checks;
        const auto flagged = [&](const QString& item) {
            return std::any_of(toCheck.begin(), toCheck.end(),
                               [&](const SheetCheck& c) { return c.item == item; });
        };
        // The same page of this student read from another scan before: two sheets, one 考号.
        if (student && !flagged(QStringLiteral("重号")) &&
            !db_.LookupField(QStringLiteral("ID"), QStringLiteral("答题卡页"),
                             QStringLiteral("\"考试\" = ? AND \"学生\" = ? AND \"页\" = ? AND "
                                            "\"状态\" = ?"),
                             {exam_.id, student->id, r.code.page, kRead})
                 .isEmpty())
            toCheck << SheetCheck{QStringLiteral("重号"), 0, r.studentId, {}};
        // Remembered for missingPages. A later page of the same student replaces the count, so the
        // layout read last decides how many pages are expected.
        if (student)
            touched_.insert(student->id, pages);
        // Must follow the search for a repeated page, which would otherwise find this very row and
        // flag the page. It must precede the marks, which store its ID.
        const qint64 pageId = insertPage(page, studentKey, kRead, {});
        // Covers a number read with certainty that the roster lacks. An uncertain one gets no
        // extra mark here, only what the reading's own checks bring.
        if (!r.studentIdUncertain && !student)
            toCheck << SheetCheck{QStringLiteral("考号"), 0, r.studentId, r.studentIdArea};
        row.studentId = r.studentId;
        row.name = student ? student->name : QString();

        // Settled before any scoring, since the key scores by version. A certain version that the
        // exam has is written to the roster; otherwise the student's roster version is used.
        // Without a student, the version read serves only for the row.
        QString version = r.versionUncertain ? QString() : r.version;
        if (student) {
            if (!version.isEmpty() && exam_.versions.contains(version))
                check(setVersion(db_, exam_.id, student->id, version));
            else
                version = student->version;
            // Only ever sets the flag: a page without the absence mark does not clear one set
            // before.
            if (r.absent)
                check(setAbsent(db_, exam_.id, student->id, true));
        }
        row.version = version;

        QVector<QuestionResult> results;
        for (const AnswerReading& a : r.answers) {
            const KeyItem* item = key_.item(a.question);
            if (!item)
                continue;
            // Shown in the row even when the student is unknown. An uncertain answer appears as
            // "?" and is neither scored nor stored.
            setAnswer(row, a.question, a.uncertain ? QStringLiteral("?") : a.letters);
            if (a.uncertain)
                continue;
            const QString response = key_.normalised(*item, a.letters);
            const std::optional<double> points = key_.score(*item, version, response);
            // An answer without points adds 0 to the row's total but is stored with a null score.
            row.score += points.value_or(0);
            results << QuestionResult{a.question, response, points ? QVariant(*points) : QVariant(),
                                      kFromSheet};
        }
        for (const ScoreReading& s : r.scores) {
            const KeyItem* item = key_.item(s.question);
            // An unmarked score strip is not a zero: nothing is stored for it, and the row shows
            // "?" only if the reading was uncertain.
            if (!item || !s.marked) {
                if (item && s.uncertain)
                    setAnswer(row, s.question, QStringLiteral("?"));
                continue;
            }
            const std::optional<double> given =
                s.uncertain ? std::nullopt : AnswerKey::givenScore(*item, s.score);
            // If a question is worth 12 and its marks add up to 13, the row shows "?" and a 作答
            // check proposes "13". An uncertain score adds no check here.
            if (!given) {
                setAnswer(row, s.question, QStringLiteral("?"));
                if (!s.uncertain) // marks adding up to more than the question is worth
                    toCheck << SheetCheck{
                        QStringLiteral("作答"), s.question, QString::number(s.score), {}};
                continue;
            }
            setAnswer(row, s.question, QString::number(*given));
            row.score += *given;
            results << QuestionResult{s.question, QString(), QVariant(*given), kFromSheet};
        }
        // For an unknown student the results are dropped after they have filled the row.
        if (student && !results.isEmpty())
            storeResults(db_, exam_.id, student->id, results, user_);

        // Runs last, when toCheck is complete. The marks get a NULL student if none is known;
        // settling the page's 考号 mark fills it in later.
        for (const SheetCheck& c : toCheck) {
            db_.insertRow(QStringLiteral("阅卷标记"),
                          {QStringLiteral("考试"), QStringLiteral("学生"),
                           QStringLiteral("答题卡页"), QStringLiteral("题号"),
                           QStringLiteral("项目"), QStringLiteral("建议"), QStringLiteral("区域")},
                          {exam_.id, studentKey, pageId, c.question, c.item, nullIf(c.proposal),
                           c.area.isEmpty() ? QVariant() : QVariant(areaText(c.area))});
            // Question 3 is flagged as "q3", other checks by their item name.
            row.flags << (c.item == QStringLiteral("作答") ? QStringLiteral("q%1").arg(c.question)
                                                           : c.item);
            ++checks;
        }
    }

    // For each student read now: a 缺页 to check while some page of the sheet was never
    // read; an open one is settled once every page is there.
    int missingPages() {
        int added = 0;
        for (auto it = touched_.cbegin(); it != touched_.cend(); ++it) {
            // Pages from earlier batches count as well, so a sheet may be completed over several
            // batches.
            const Recordset read = db_.OpenRecordset(
                QStringLiteral("SELECT DISTINCT \"页\" FROM \"答题卡页\" WHERE \"考试\" = ? AND "
                               "\"学生\" = ? AND \"状态\" = ?"),
                {exam_.id, it.key(), kRead});
            QStringList missing;
            // With a sheet of 3 pages of which only page 1 is stored, missing becomes "2" and "3",
            // proposed as "2,3".
            for (int p = 1; p <= it.value(); ++p) {
                bool found = false;
                for (int i = 0; i < read.RecordCount() && !found; ++i)
                    found = read.value(i, 0).toInt() == p;
                if (!found)
                    missing << QString::number(p);
            }
            // The update and the lookup below share this condition, and `which` must list its
            // values in the same order as its placeholders.
            const QString open = QStringLiteral("\"考试\" = ? AND \"学生\" = ? AND \"项目\" = ? "
                                                "AND \"结果\" IS NULL");
            const QVariantList which{exam_.id, it.key(), QStringLiteral("缺页")};
            if (missing.isEmpty()) {
                // Changes nothing if no such mark is open. The new values come before `which`
                // because SET stands before WHERE in the statement.
                db_.ExeSql(QStringLiteral("UPDATE \"阅卷标记\" SET \"结果\" = ?, \"处理人\" = ?, "
                                          "\"处理时间\" = ? WHERE ") +
                               open,
                           QVariantList{QStringLiteral("已补齐"), nullIf(user_), now_} + which);
            } else if (db_.LookupField(QStringLiteral("ID"), QStringLiteral("阅卷标记"), open,
                                       which)
                           .isEmpty()) {
                // Reached only when no 缺页 mark is open, so repeated batches do not pile them up.
                // The mark names no 答题卡页, as the page it is about does not exist.
                db_.insertRow(QStringLiteral("阅卷标记"),
                              {QStringLiteral("考试"), QStringLiteral("学生"),
                               QStringLiteral("题号"), QStringLiteral("项目"),
                               QStringLiteral("建议")},
                              {exam_.id, it.key(), 0, QStringLiteral("缺页"),
                               missing.join(QLatin1Char(','))});
                ++added;
            }
        }
        return added;
    }

private:
    // Turns a failed Status into an exception, so that the transaction is undone instead of
    // committing half a page.
    static void check(const Status& s) {
        if (!s)
            throw DbError(s.message());
    }

    static void setAnswer(SheetIntakeRow& row, int question, const QString& text) {
        // Questions count from 1 and the list from 0, so question 3 fills index 2. A number
        // outside the list is ignored.
        if (question >= 1 && question <= row.answers.size())
            row.answers[question - 1] = text;
    }

    qint64 insertPage(const BatchPage& page, const QVariant& student, const QString& state,
                      const QString& reason) {
        // Columns and values are matched by position, so both lists must change together. A
        // refused page has a NULL page number, and without an image the width and height are NULL
        // too. Returns the new row's ID.
        const PageReading& r = page.reading;
        return db_
            .insertRow(QStringLiteral("答题卡页"),
                       {QStringLiteral("考试"), QStringLiteral("学生"), QStringLiteral("页"),
                        QStringLiteral("文件"), QStringLiteral("文件页"), QStringLiteral("指纹"),
                        QStringLiteral("图像"), QStringLiteral("宽"), QStringLiteral("高"),
                        QStringLiteral("状态"), QStringLiteral("原因"), QStringLiteral("读取人"),
                        QStringLiteral("读取时间")},
                       {exam_.id, student, r.read() ? QVariant(r.code.page) : QVariant(), page.file,
                        page.filePage,
                        page.fingerprint.isEmpty()
                            ? QVariant()
                            : QVariant(QString::fromLatin1(page.fingerprint)),
                        page.pageJpeg.isEmpty() ? QVariant() : QVariant(page.pageJpeg),
                        page.pageJpeg.isEmpty() ? QVariant() : QVariant(page.pageSize.width()),
                        page.pageJpeg.isEmpty() ? QVariant() : QVariant(page.pageSize.height()),
                        state, nullIf(reason), nullIf(user_), now_})
            .toLongLong();
    }

    clsCurrentDb& db_;
    const Exam& exam_;
    const AnswerKey& key_;
    QString user_;
    QString now_;
    QMap<qint64, int> touched_; // student → pages of their sheet
};

} // namespace

Result<SheetIntake> readSheetsIntoExam(clsCurrentDb& db, const Exam& exam,
                                       const SheetIntakeRequest& request) {
    const Result<SheetPaper> paper = examSheetPaper(db, exam);
    if (!paper)
        return paper.failure();
    // The reader reports the layout it matched as an index into this list, which is used again
    // below to find the number of pages.
    const QVector<SheetGeometry> layouts{layOutSheet(*paper, SheetPageSize::A4).geometry,
                                         layOutSheet(*paper, SheetPageSize::A3).geometry};
    Result<AnswerKey> key = AnswerKey::read(db, exam);
    if (!key)
        return key.failure();

    BatchOptions options;
    options.jobs = request.jobs;
    options.keepPages = true;
    options.progress = request.progress;
    QVector<BatchPage> pages;
    bool cancelled = false;
    // `pages` and `cancelled` are filled through references and used right afterwards, so runSlow
    // has to return only once the reading has ended.
    runSlow(request.reading, QStringLiteral("正在读取答题卡…"), [&](const CancelToken& token) {
        // With a runner its token replaces request.cancel, which may be null when there is none;
        // hence the pointer test two lines on.
        options.cancel = request.reading ? &token : request.cancel;
        pages = readSheetFiles(request.files, layouts, static_cast<int>(exam.id), options);
        cancelled = options.cancel && options.cancel->cancelled();
    });

    SheetIntake intake;
    intake.cancelled = cancelled;
    intake.questions = static_cast<int>(key->items().size());
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The whole batch is one transaction: a database error on any page undoes the pages before it,
    // and the counts gathered so far are not returned.
    const Status written = dbStatus([&] {
        db.inWriteTransaction(
            [&] {
                PageIntake store(db, exam, *key, request.user, now);
                for (const BatchPage& page : pages) {
                    // Pages skipped by a cancel are told apart by the refusal and its exact reason
                    // text, so a page that really had no image is still kept as refused. Storing
                    // the skipped ones would leave false refusals in the bank.
                    if (cancelled && page.reading.refusal == PageRefusal::NoImage &&
                        page.reading.reason == QStringLiteral("已取消")) {
                        ++intake.unread; // to be read another time, not kept as refused
                        continue;
                    }
                    SheetIntakeRow row;
                    row.file = page.file;
                    row.filePage = page.filePage;
                    // One cell per question even for a refused page, which keeps the CSV columns
                    // aligned.
                    row.answers = QStringList(intake.questions, QString());
                    if (!page.reading.read()) {
                        row.reason = page.reading.reason;
                        store.refused(page);
                        // Counts the page even if it was refused in an earlier batch and
                        // store.refused kept nothing new.
                        ++intake.refused;
                    } else if (store.readBefore(page)) {
                        // Nothing is scored or stored again, so the name, version, answers and
                        // score of the row stay empty.
                        row.read = row.before = true;
                        row.studentId = page.reading.studentId;
                        row.reason = QStringLiteral("已读过，未重复保存");
                        ++intake.before;
                    } else {
                        row.read = true;
                        store.read(page, static_cast<int>(layouts[page.geometry].pages.size()), row,
                                   intake.checks);
                        ++intake.read;
                    }
                    intake.rows << row;
                }
                // Only now, because a page late in the batch may complete a sheet begun early in
                // it. These marks are counted but appear in no row's flags.
                intake.checks += store.missingPages();
            },
            QStringLiteral("正在保存答题卡读取结果"));
    });
    if (!written)
        return written.failure();
    return intake;
}

QByteArray sheetIntakeCsv(const SheetIntake& intake) {
    // Quotes a field only if it holds a comma, a quote or a line feed, and doubles inner quotes:
    // a"b becomes "a""b".
    const auto field = [](const QString& text) {
        if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
            !text.contains(QLatin1Char('\n')))
            return text;
        QString quoted = text;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    };
    QStringList header{QStringLiteral("file"), QStringLiteral("page"), QStringLiteral("考号"),
                       QStringLiteral("姓名"), QStringLiteral("卷型")};
    for (int q = 1; q <= intake.questions; ++q)
        header << QStringLiteral("q%1").arg(q);
    header << QStringLiteral("score") << QStringLiteral("flags");
    QString out = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const SheetIntakeRow& row : intake.rows) {
        QStringList cells{row.file, QString::number(row.filePage), row.studentId, row.name,
                          row.version};
        cells << row.answers;
        // Blank for a page that was refused or read before, so it cannot be mistaken for a score
        // of 0.
        cells << (row.read && !row.before ? QString::number(row.score) : QString());
        QStringList flags = row.flags;
        // Added to a copy, so the row itself stays unchanged; the reason comes before the checks.
        if (!row.reason.isEmpty())
            flags.prepend(row.reason);
        cells << flags.join(QLatin1Char(';'));
        // Quoting comes after the flags are joined, so a comma inside a reason puts quotes around
        // the whole cell.
        for (QString& c : cells)
            c = field(c);
        out += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

} // namespace juanzi
