#include "commands.h"
#include "terminal.h"

#include "core/currentdb.h"
#include "core/savefile.h"
#include "sheet/sheetdrawing.h"
#include "sheet/sheetlayout.h"
#include "sheet/sheetpaper.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace juanzi::cli {

namespace {

const QString kUsage =
    QStringLiteral("用法: juanzi-cli answer-sheet --db LOCATION --exam NAME --out FILE.pdf "
                   "[--students all|N] [--page a4|a3] [--geometry FILE.json]");

// The most blank sheets one run writes.
constexpr int kMaxBlankSheets = 1000;

struct ExamFacts {
    int id = 0;
    QString paper;
    int idDigits = 8;
};

// The exam of that name; none when the bank has no such exam.
std::optional<ExamFacts> readExam(const clsCurrentDb& db, const QString& name) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"ID\", \"试卷\", \"考号位数\" FROM \"考试\" WHERE \"名称\" = ?"),
        {name});
    if (rs.RecordCount() == 0)
        return std::nullopt;
    ExamFacts exam{rs.value(0, 0).toInt(), rs.value(0, 1).toString(), 8};
    if (const int digits = rs.value(0, 2).toInt(); digits > 0)
        exam.idDigits = digits;
    return exam;
}

// The faces of the exam's roster, by 班级 and 考号: each student with the version the
// roster gives, when it is one of the paper's.
QVector<SheetFace> rosterFaces(const clsCurrentDb& db, const ExamFacts& exam,
                               const QStringList& versions) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT s.\"考号\", s.\"姓名\", s.\"班级\", es.\"卷型\" FROM \"考试学生\" es "
            "JOIN \"学生\" s ON s.\"ID\" = es.\"学生\" WHERE es.\"考试\" = ? "
            "ORDER BY s.\"班级\", s.\"考号\""),
        {exam.id});
    QVector<SheetFace> faces;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString version = rs.value(r, 3).toString().trimmed();
        faces << SheetFace{exam.id,
                           versions.contains(version) ? version : QString(),
                           {rs.value(r, 0).toString().trimmed(), rs.value(r, 1).toString(),
                            rs.value(r, 2).toString()}};
    }
    return faces;
}

} // namespace

int runAnswerSheet(const QStringList& args) {
    QCommandLineParser parser;
    for (const char* name : {"db", "exam", "out", "students", "page", "geometry"})
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("VALUE")});
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty() ||
        !parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("exam")) ||
        parser.value(QStringLiteral("out")).isEmpty()) {
        printError(optionError(parser).isEmpty()
                       ? kUsage
                       : optionError(parser) + QLatin1Char('\n') + kUsage);
        return 2;
    }
    const QString page = parser.value(QStringLiteral("page")).toLower();
    if (!page.isEmpty() && page != QLatin1String("a4") && page != QLatin1String("a3")) {
        printError(QStringLiteral("--page 的值 \"%1\" 无效,可用的值: a4、a3\n")
                       .arg(printable(parser.value(QStringLiteral("page")))) +
                   kUsage);
        return 2;
    }
    const QString students = parser.isSet(QStringLiteral("students"))
                                 ? parser.value(QStringLiteral("students"))
                                 : QStringLiteral("all");
    bool isCount = false;
    const int blanks = students.toInt(&isCount);
    if (students != QLatin1String("all") && (!isCount || blanks < 1 || blanks > kMaxBlankSheets)) {
        printError(QStringLiteral("--students 的值 \"%1\" 无效:写 all(名单中每位学生一份印好姓名"
                                  "的答题卡)或 1 到 %2 之间的份数(空白答题卡)\n")
                       .arg(printable(students))
                       .arg(kMaxBlankSheets) +
                   kUsage);
        return 2;
    }
    auto opened = openBank(parser.value(QStringLiteral("db")));
    if (!opened) {
        printError(opened.message());
        return 1;
    }
    const auto db = std::move(*opened);
    const QString examName = parser.value(QStringLiteral("exam"));
    SheetLayout layout;
    QVector<SheetFace> faces;
    try {
        const std::optional<ExamFacts> exam = readExam(*db, examName);
        if (!exam) {
            printError(
                QStringLiteral("没有名为 \"%1\" 的考试:请先用 juanzi-cli exam create 建立考试")
                    .arg(printable(examName)));
            return 1;
        }
        Result<SheetPaper> paper = readSheetPaper(*db, exam->paper);
        if (!paper) {
            printError(paper.message());
            return 1;
        }
        paper->title = examName;
        paper->idDigits = exam->idDigits;
        if (isCount) {
            faces.fill(SheetFace{exam->id, {}, {}}, blanks);
        } else {
            faces = rosterFaces(*db, *exam, paper->versions);
            if (faces.isEmpty()) {
                printError(QStringLiteral("考试 \"%1\" 的名单中没有学生:请先导入名单,"
                                          "或用 --students N 生成 N 份空白答题卡")
                               .arg(printable(examName)));
                return 1;
            }
        }
        for (const SheetFace& face : faces)
            if (face.student.id.size() > paper->idDigits) {
                printError(QStringLiteral("学生 %1 的考号 %2 有 %3 位,超过考试的考号位数 %4:"
                                          "请修改考试的考号位数")
                               .arg(printable(face.student.name), printable(face.student.id))
                               .arg(face.student.id.size())
                               .arg(paper->idDigits));
                return 1;
            }
        layout = layOutSheet(*paper,
                             page == QLatin1String("a3") ? SheetPageSize::A3 : SheetPageSize::A4);
    } catch (const DbError& e) {
        printError(e.text());
        return 1;
    }
    const QString out = QFileInfo(parser.value(QStringLiteral("out"))).absoluteFilePath();
    if (const Status written = writeSheetPdf(out, layout, faces); !written) {
        printError(written.message());
        return 1;
    }
    const int pages = int(layout.geometry.pages.size());
    printOut(QStringLiteral("已生成 %1:%2 份答题卡,每份 %3 页,共 %4 页\n")
                 .arg(out)
                 .arg(faces.size())
                 .arg(pages)
                 .arg(faces.size() * pages));
    if (parser.isSet(QStringLiteral("geometry"))) {
        SheetGeometry geometry = layout.geometry;
        if (!isCount)
            for (const SheetFace& face : faces)
                geometry.students << face.student;
        const QString file = QFileInfo(parser.value(QStringLiteral("geometry"))).absoluteFilePath();
        if (const Status saved = saveFileWhole(file, toJson(geometry)); !saved) {
            printError(saved.message());
            return 1;
        }
        printOut(QStringLiteral("已写入答题卡坐标 %1\n").arg(file));
    }
    return 0;
}

} // namespace juanzi::cli
