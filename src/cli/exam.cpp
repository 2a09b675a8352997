/*
 * Creates and lists the exams of a question bank from the command line. runExam checks the
 * options, opens the bank and hands it to createWithRoster or listExamsOf, whose return value
 * becomes the exit code. Creating reads the roster file first, then makes the exam and imports its
 * students in one write transaction. Wrong arguments give 2, as does an exam refused as Invalid;
 * the other failures give 1.
 */
#include "commands.h"
#include "terminal.h"

#include "core/currentdb.h"
#include "exam/examstore.h"

#include <QCommandLineParser>

namespace juanzi::cli {

namespace {

const QString kUsage = QStringLiteral(
    "用法: juanzi-cli exam create --db LOCATION --name NAME --paper PAPER [--date yyyy-MM-dd] "
    "[--roster FILE]\n      juanzi-cli exam list --db LOCATION");

// Thrown inside the write transaction to undo it: the exam made before a roster refused.
struct Undone {
    Failure failure;
};

// The exam and its roster, written together or not at all.
int createWithRoster(clsCurrentDb& db, const NewExam& request, const QString& rosterFile) {
    // Read before the transaction opens, so an unreadable roster ends the command with nothing
    // written. The optional stays empty without a roster file, and the later steps test it for
    // that.
    std::optional<RosterRead> roster;
    if (!rosterFile.isEmpty()) {
        Result<RosterRead> read = readRosterFile(rosterFile);
        if (!read) {
            printError(read.failure().fullText());
            return 1;
        }
        roster = std::move(*read);
    }
    Exam exam;
    RosterImport imported;
    try {
        // A refusal has to leave the lambda as an exception. A plain return after a failed
        // importRoster would end the transaction normally and keep the exam without its students.
        db.inWriteTransaction(
            [&] {
                Result<Exam> made = createExam(db, request);
                if (!made)
                    throw Undone{made.failure()};
                exam = *made;
                if (!roster)
                    return;
                Result<RosterImport> done = importRoster(db, exam.id, roster->students);
                if (!done)
                    throw Undone{done.failure()};
                imported = *done;
            },
            QStringLiteral("正在创建考试"));
    } catch (const Undone& undone) {
        printError(undone.failure.message);
        return undone.failure.is(ExamRefusal::Invalid) ? 2 : 1;
    } catch (const DbError& e) {
        printError(e.text());
        return 1;
    }
    // Reached only when the transaction went through, so exam and imported hold its results. The
    // roster count is added plus already: 28 and 2 are shown as 30.
    QString text = QStringLiteral("已创建考试 \"%1\": 试卷 %2, 满分 %3")
                       .arg(printable(exam.name), printable(exam.papers.join(QStringLiteral("、"))))
                       .arg(exam.fullMarks);
    if (roster)
        text += QStringLiteral(", 名单 %1 人").arg(imported.added + imported.already);
    printOut(text + QLatin1Char('\n'));
    // Roster lines with problems do not undo the exam: they are listed after the success message
    // and the command still ends with 0.
    if (roster && !roster->problems.isEmpty())
        printError(QStringLiteral("名单中有 %1 行未导入:\n").arg(roster->problems.size()) +
                   roster->problems.join(QLatin1Char('\n')));
    return 0;
}

// Builds the whole table before printing it, so a DbError halfway through leaves the error alone
// and no partial list.
int listExamsOf(const clsCurrentDb& db) {
    try {
        QString text = QStringLiteral("考试名称\t日期\t试卷\t卷型\t满分\t人数\t缺考\n");
        for (const Exam& exam : listExams(db)) {
            // Students are fetched exam by exam. Their number includes the absent ones: 40
            // students of whom 3 are absent give 40 and 3.
            const QVector<ExamStudent> students = examStudents(db, exam.id);
            const auto absent = std::count_if(students.begin(), students.end(),
                                              [](const ExamStudent& s) { return s.absent; });
            text += QStringList{printable(exam.name),
                                exam.date,
                                printable(exam.paper),
                                exam.versions.join(QString()),
                                QString::number(exam.fullMarks),
                                QString::number(students.size()),
                                QString::number(absent)}
                        .join(QLatin1Char('\t')) +
                    QLatin1Char('\n');
        }
        printOut(text);
    } catch (const DbError& e) {
        printError(e.text());
        return 1;
    }
    return 0;
}

} // namespace

int runExam(const QStringList& args) {
    QCommandLineParser parser;
    for (const char* option : {"db", "name", "paper", "date", "roster"})
        parser.addOption({QString::fromLatin1(option), QString(), QStringLiteral("VALUE")});
    // After a failed parse the list is empty, so the size test below refuses the command without a
    // branch of its own.
    const QStringList positional =
        parser.parse(args) ? parser.positionalArguments() : QStringList();
    const QString action = positional.value(0);
    const bool create = action == QLatin1String("create");
    const bool list = action == QLatin1String("list");
    // list must come without --name and --paper, create needs both. An unknown action is held to
    // the rule for create here, but the test below refuses it in either case.
    const bool complete =
        parser.isSet(QStringLiteral("db")) &&
        (list ? !parser.isSet(QStringLiteral("name")) && !parser.isSet(QStringLiteral("paper"))
              : parser.isSet(QStringLiteral("name")) && parser.isSet(QStringLiteral("paper")));
    if (positional.size() != 1 || !(create || list) || !complete) {
        printError(optionError(parser).isEmpty()
                       ? kUsage
                       : optionError(parser) + QLatin1Char('\n') + kUsage);
        return 2;
    }
    const auto bank = openBankOrSay(parser.value(QStringLiteral("db")));
    if (!bank)
        return 1;
    clsCurrentDb& db = *bank;
    if (list)
        return listExamsOf(db);
    return createWithRoster(db,
                            {parser.value(QStringLiteral("name")),
                             parser.value(QStringLiteral("paper")),
                             parser.value(QStringLiteral("date"))},
                            parser.value(QStringLiteral("roster")));
}

} // namespace juanzi::cli
