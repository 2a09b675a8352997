/*
 * Writes the answer sheets of an exam as one PDF, either one per student on the roster or a number
 * of blank ones. The options are checked first; then the exam, its sheet paper and the faces to
 * print are read from the bank, and one layout is made that all sheets share. The PDF is written
 * from that layout and the faces, and on request the layout's coordinates are saved as JSON.
 * Refused options return 2, later failures 1.
 */
#include "commands.h"
#include "terminal.h"

#include "core/currentdb.h"
#include "core/savefile.h"
#include "exam/examsheets.h"
#include "exam/examstore.h"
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

} // namespace

int runAnswerSheet(const QStringList& args) {
    QCommandLineParser parser;
    for (const char* name : {"db", "exam", "out", "students", "page", "geometry"})
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("VALUE")});
    // --out is tested by its value, not with isSet, so a missing name and an empty one are both
    // refused.
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty() ||
        !parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("exam")) ||
        parser.value(QStringLiteral("out")).isEmpty()) {
        printError(optionError(parser).isEmpty()
                       ? kUsage
                       : optionError(parser) + QLatin1Char('\n') + kUsage);
        return 2;
    }
    // Lower case lets A3 and a3 both pass. Without --page the text is empty, which is accepted
    // here and laid out as A4 below.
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
    // isCount also decides the mode for the rest of the run: "all" is no number, so it stays false
    // and the roster is used. "30" asks for 30 blank sheets; "0", "1001" and "abc" are refused.
    const int blanks = students.toInt(&isCount);
    if (students != QLatin1String("all") && (!isCount || blanks < 1 || blanks > kMaxBlankSheets)) {
        printError(QStringLiteral("--students 的值 \"%1\" 无效:写 all(名单中每位学生一份印好姓名"
                                  "的答题卡)或 1 到 %2 之间的份数(空白答题卡)\n")
                       .arg(printable(students))
                       .arg(kMaxBlankSheets) +
                   kUsage);
        return 2;
    }
    const auto db = openBankOrSay(parser.value(QStringLiteral("db")));
    if (!db)
        return 1;
    const QString examName = parser.value(QStringLiteral("exam"));
    // Declared outside the try block because the files are written after it, when the bank is no
    // longer read.
    SheetLayout layout;
    QVector<SheetFace> faces;
    try {
        const std::optional<Exam> exam = findExam(*db, examName);
        if (!exam) {
            printError(
                QStringLiteral("没有名为 \"%1\" 的考试:请先用 juanzi-cli exam create 建立考试")
                    .arg(printable(examName)));
            return 1;
        }
        Result<SheetPaper> paper = examSheetPaper(*db, *exam);
        if (!paper) {
            printError(paper.message());
            return 1;
        }
        if (isCount) {
            // Blank sheets are identical copies that carry the exam's id and no student, so an
            // empty roster does not matter here.
            faces.fill(SheetFace{int(exam->id), {}, {}}, blanks);
        } else {
            faces = rosterFaces(*db, *exam);
            if (faces.isEmpty()) {
                printError(QStringLiteral("考试 \"%1\" 的名单中没有学生:请先导入名单,"
                                          "或用 --students N 生成 N 份空白答题卡")
                               .arg(printable(exam->name)));
                return 1;
            }
        }
        // The faces are checked against the number of id digits the paper provides before anything
        // is laid out or written.
        if (const Status fits = checkIdDigits(faces, paper->idDigits); !fits) {
            printError(printable(fits.message()));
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
    // Pages are counted per sheet, so the total is a product: 30 sheets of 2 pages make 60.
    const int pages = int(layout.geometry.pages.size());
    printOut(QStringLiteral("已生成 %1:%2 份答题卡,每份 %3 页,共 %4 页\n")
                 .arg(out)
                 .arg(faces.size())
                 .arg(pages)
                 .arg(faces.size() * pages));
    if (parser.isSet(QStringLiteral("geometry"))) {
        // Works on a copy, so the layout stays as it was printed. Students are added only in
        // roster mode, in the order their faces were passed to the PDF writer; blank sheets have
        // none to list. If saving the coordinates fails, the command returns 1 but the PDF stays.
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
