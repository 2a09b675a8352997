/*
 * Finds the command named by the first argument in one table, runs its handler and returns the
 * handler's result as the exit status. The same table feeds the general help and the help of a
 * single command, so a new row can be run and is documented at once. main works in a fixed order:
 * message filter, Qt platform, application object, runner for waiting writes, then argument list
 * and lookup. The kind of application object depends on the command, so the raw argv is looked at
 * before Qt has read it.
 */
#include "commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstring>
#include <iterator>
#include <memory>

#include "core/writerturn.h"

using namespace juanzi::cli;

namespace {

// Every message of the tool is its own Chinese text on stdout or stderr; the English
// warnings Qt's database drivers write as a connection fails (the engine's reason is in
// that text already) would come first and hide it.
void keepQtWarningsQuiet(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Debug, info and warning messages end here unprinted, because an installed handler replaces
    // Qt's own printing. The two kinds are compared by name since the enum is not ordered by
    // severity: QtInfoMsg is 4 and QtFatalMsg 3, so a test like type >= QtCriticalMsg would let
    // info messages through. Qt ends the program once the handler of a fatal message returns, so
    // the text is flushed here.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        QTextStream(stderr) << qFormatLogMessage(type, context, text) << Qt::endl;
}

// A row holds the name, the usage, the summary and the handler, in that order. The lookup takes
// the first row whose name equals the argument exactly, case included, and the help prints the
// rows in this order. The usage is printed after "juanzi-cli NAME ", so its further lines bring
// their own indent, and a second form repeats the program name, as "scores" does. The summary's
// lines carry no indent and no last newline, since commandHelp adds both. Names are read as
// Latin-1, the other texts as UTF-8. main repeats "import", "answer-sheet" and "analyse", so a
// renaming must reach it too.
const Command kCommands[] = {
    {"init-db", "LOCATION [--admin NAME] [--demo] [--password-stdin]",
     "Creates a new bank with all its tables and one super administrator (default\n"
     "name \"admin\"): a new database file, or the tables in an empty database on a\n"
     "PostgreSQL server. The password is read from standard input with\n"
     "--password-stdin, else asked on the terminal without echo, else (no terminal)\n"
     "generated at random and printed once. It is stored hashed. --demo adds the demo\n"
     "question bank and demo papers. An existing file, or a database already holding\n"
     "the tables, is never overwritten.",
     runInitDb},
    {"copy-db", "FROM TO",
     "Copies the whole bank at FROM into a new bank at TO (file to server, server to\n"
     "file, or any other pair), keeping every ID, and prints the rows copied per table.\n"
     "TO is refused when it is an existing file or already holds the tables. The copy\n"
     "is made whole or not at all; FROM is only read. Progress goes to standard error\n"
     "when it is a terminal.",
     runCopyDb},
    {"import-mdb", "OLD.mdb --into TARGET [--doc-folder DIR] [--template FILE]",
     "Imports the question bank of the old program's Access file (Jet 3 or Jet 4 .mdb)\n"
     "into a new bank at TARGET, keeping every ID of its questions, courses and paper\n"
     "rows (users and paper rows get new IDs, which the file lacks). Passwords are\n"
     "stored hashed and keep working. A file that is not Access or lacks a table or\n"
     "column of the bank is refused, naming what is missing; TARGET is refused when it\n"
     "is an existing file or already holds the tables. The import is made whole or not\n"
     "at all; OLD.mdb is only read. Prints the rows read and written per table;\n"
     "progress goes to standard error when it is a terminal. --doc-folder brings the\n"
     "old question documents into doc/ of the user folder: each .doc is converted to\n"
     ".docx with LibreOffice (one call for all) and the bank names the .docx, each\n"
     ".docx is copied; --template makes FILE (试卷模板.doc converted, or a .docx) the\n"
     "template 试卷模板.docx, once it reads as a document run reads it (else the\n"
     "template in place stays). A document that is not converted is listed with the\n"
     "reason on standard error, and so is each document the bank names that\n"
     "--doc-folder lacks (counted as 未找到); the bank is imported all the same.",
     runImportMdb},
    {"compose",
     "--db LOCATION --name NAME --course COURSE --type TYPE=COUNTxSCORE ...\n"
     "        [--mix TYPE=DIFFICULTY:COUNT,...] [--point POINT=COUNT] [--exclude-paper NAME]\n"
     "        [--exclude-days N] [--versions K] [--allow-shared] [--creator NAME]\n"
     "        [--multi-scoring 全对|部分:POINTS|按个数] [--target-mean MEAN]",
     "Composes a new paper at random, as the paper settings window does: for each\n"
     "--type (选择题, 多选题, 判断题, 填空题, 简答题, 设计题, 计算题; one option per\n"
     "type, a missing type asks for none) COUNT distinct questions of COURSE, each with\n"
     "SCORE points; counts and scores are whole numbers from 0 to 32767.\n"
     "--mix 选择题=容易:6,一般:3,困难:1 splits a type's count by difficulty (容易, 一般,\n"
     "困难; they must add up to it).\n"
     "--point 函数=3 asks for at least 3 questions of that knowledge point.\n"
     "--exclude-paper NAME leaves out the questions of that paper, --exclude-days N\n"
     "those of papers composed in the last N days. --versions K (2-4) composes K\n"
     "versions NAME+A卷, NAME+B卷, ... with the same plan and the options of their\n"
     "选择题 and 多选题 shuffled; when they would share questions the command stops and\n"
     "says how many, and --allow-shared composes them sharing as few as possible.\n"
     "--creator NAME is recorded as the paper's creator. --multi-scoring records how\n"
     "the paper scores a 多选题 answered in part: 全对 (nothing), 部分:2 (2 points) or\n"
     "按个数 (by the right letters chosen); without it, the rule the 试卷版式 dialog\n"
     "chose (全对 when none). --type and --mix come once per type; --point\n"
     "and --exclude-paper may be repeated. A plan of no question at all is refused.\n"
     "The papers are written whole or not at all.\n"
     "--target-mean MEAN keeps, of 50 draws, the paper whose expected mean (score × the\n"
     "question's measured difficulty, or its 难易度's usual value) is nearest MEAN; the\n"
     "expected mean is printed once any of the paper's questions was measured.\n"
     "Refusals (name in use, too few questions, shared questions) go to standard error\n"
     "with exit status 1; malformed options, counts or scores outside 0-32767 and\n"
     "counts by difficulty not adding up give 2.\n"
     "--plan PLAN.xlsx composes to a 双向细目表 instead of --type: one cell a row under\n"
     "the columns 知识点 (code or name; entries below it count), 认知层次, 题型, 题数,\n"
     "每题分值 and optionally 难度 (易, 中, 难). Every cell is filled exactly, in each of\n"
     "the --versions; when the bank cannot, every short cell is named (exit status 1).\n"
     "The plan is stored with the paper.",
     runCompose},
    {"knowledge", "import|export --db LOCATION --course COURSE FILE.xlsx",
     "export writes the course's knowledge tree to FILE.xlsx (columns 编码, 名称, 上级编码;\n"
     "each entry after its parent). import reads such a sheet into the tree: an entry of\n"
     "a code the tree has takes the sheet's name and parent, its questions following; a\n"
     "new code is added; then the questions whose 知识点 text had no entry are linked where\n"
     "they now match. A sheet with a row lacking code or name, a code twice or an unknown\n"
     "parent is refused whole (exit status 1); bad options give 2.",
     runKnowledge},
    {"two-way-table", "--db LOCATION --paper NAME --out FILE.xlsx|FILE.docx",
     "Writes the paper's 命题双向细目表 to FILE.xlsx: the sheet 细目表 (题号, 题型,\n"
     "知识点编码, 知识点, 认知层次, 分值, 预估难度; one row per question and knowledge\n"
     "point) and the sheet 汇总 (a row per knowledge point with the score at each\n"
     "认知层次 and its 合计, a last row 合计; a question of several knowledge points\n"
     "shares its score among them). FILE.docx is the school's printed form: a row per\n"
     "question with a √ under its 认知层次, the score and count at each level, the same\n"
     "summary, and a line for 命题人, 审核人 and 日期. An unknown paper gives 1, bad\n"
     "options 2.",
     runTwoWayTable},
    {"papers", "--db LOCATION",
     "Lists every paper, one line each (tab-separated): the name, its questions per type,\n"
     "its total score, when it was composed (yyyy-MM-dd HH:mm) and its version (A, B, ...);\n"
     "the last two are empty for papers composed by earlier versions.",
     runPapers},
    {"make-doc",
     "--db LOCATION --paper NAME [--answers|--teacher] [--out FILE] [--pdf]\n"
     "                      [--layout standard|classic] [--page a4|a3|8k|16k] [--seal "
     "first|all|none]\n"
     "                      [--sides simplex|duplex]",
     "Writes the paper document (with --answers: the answer document; with --teacher: the\n"
     "standard layout's 教师用卷, the answers in place in red) of the paper NAME\n"
     "as .docx from the template 试卷模板.docx of the user folder, with the question\n"
     "documents of its doc/. Default output: temp.docx in the user folder, refused while\n"
     "another program holds it open; --out FILE writes FILE instead. --pdf writes a PDF\n"
     "through LibreOffice headless (package libreoffice-writer): to --out FILE, else\n"
     "\"NAME.pdf\" (\"NAME（答案）.pdf\" with --answers, \"NAME（教师用卷）.pdf\" with\n"
     "--teacher) in the current folder.\n"
     "The layout is the one chosen in the window (试卷 > 试卷版式…), standard when none\n"
     "was chosen; for this run --layout chooses the classic or the standard layout (a\n"
     "school's printed paper), --page A4 or 16K (195 x 270 mm) portrait, or A3 or 8K\n"
     "(390 x 270 mm) landscape in two columns folded into halves numbered as pages,\n"
     "--seal the pages of the standard paper that carry the 密封线 (first, all, none),\n"
     "and --sides duplex mirrors the margins of the back sides, which carry no 密封线.\n"
     "The classic layout keeps the template's page: --page, --seal and --sides are\n"
     "refused with it (exit status 2).",
     runMakeDoc},
    {"export",
     "--db LOCATION --format xlsx|csv|gift|aiken|moodle [--course C] [--type T] [--paper NAME] "
     "--out FILE",
     "Writes the questions of the bank to FILE: of the course C, of the type T (选择题, 填空题,\n"
     "简答题, 设计题 or 计算题) and of the paper NAME (in its order) where given. xlsx and csv\n"
     "use the import layout; Aiken holds 选择题 only. What a format cannot hold is listed.\n"
     "An unknown format or type gives 2; an unknown paper or no questions give 1.",
     runExportQuestions},
    {"import",
     "--db LOCATION FILE [--course C] [--difficulty D] [--dry-run] [--duplicates skip|keep]\n"
     "    [--sheet NAME] [--map 'COLUMN=FIELD,…']",
     "Imports the questions of FILE into the bank: a .xlsx, .xls or .csv sheet, a Word\n"
     ".docx or .doc 题库, a .txt 题库, GIFT, Aiken or Moodle XML, told apart by the content\n"
     "(.doc and .xls are converted by LibreOffice first).\n"
     "Prints every question read with its problems, the courses to be created and the\n"
     "count that can be imported; --dry-run stops there, writing nothing. Otherwise the\n"
     "importable questions are written all together or not at all, and the count per\n"
     "type printed. --course and --difficulty (困难, 容易, 一般) serve questions that name\n"
     "none. A question already in the bank (same text, blanks and punctuation widths\n"
     "aside) or earlier in the file is skipped; --duplicates keep imports it anyway.\n"
     "--sheet reads the named sheet of a .xlsx workbook instead of its first; --map\n"
     "chooses the field of a sheet's columns, by header or letters (题干=题目,C=答案,\n"
     "备注=忽略). On a terminal, progress goes to standard error.\n"
     "Bad options give 2; a file that cannot be read, or nothing to import, gives 1.",
     runImportQuestions},
    {"analyse",
     "--db LOCATION --exam NAME --out 试卷分析.docx [--xlsx 统计.xlsx]\n"
     "                     [--wrong-book 错题本.docx] [--class CLASS]...",
     "Writes the 试卷分析 of the exam NAME: a .docx in the school's form (成绩分布,\n"
     "定量统计 per 大题 and 小题 with item flags, 知识点得分率, 班级对比, 试卷评价与改进措施,\n"
     "signatures, the definitions of every figure) with charts, and with --xlsx its\n"
     "figures as a workbook (sheets 总体, 分数段, 小题, 大题, 知识点, 班级, 学生).\n"
     "--wrong-book writes each student's 错题本: the questions that lost points, by 知识点.\n"
     "--class keeps the students of the classes named (repeat it or separate by commas);\n"
     "default: every class, and then each question's measured difficulty is recorded in\n"
     "the bank. Bad options give 2; an unknown exam or class gives 1.",
     runAnalyse},
    {"regrade", "--db LOCATION [--easy P] [--hard P] [--min-students N] [--dry-run]",
     "Sets the 难易度 of every question that exams measured (juanzi-cli analyse of a whole\n"
     "exam records it) from its measured difficulty P, summed over the exams weighted by\n"
     "students: P >= --easy (default 0.7) is 容易, P < --hard (default 0.4) 困难, between\n"
     "一般; only questions measured on at least --min-students (default 30) students.\n"
     "--dry-run counts the changes without writing. Bad options or bands give 2.",
     runRegrade},
    {"scores",
     "import --db LOCATION --exam NAME FILE\n  juanzi-cli scores export --db LOCATION --exam NAME "
     "FILE",
     "import: stores the scores of FILE (.xlsx or .csv) as the exam's results (来源 导入):\n"
     "a header row naming 考号 (or 姓名 and 班级; the names a roster may use), then one\n"
     "column per question named by its number on the paper (1, 2, … or 第1题, …). A cell\n"
     "holds the points, or for an objective question the letters marked (对/错 for a\n"
     "判断题), scored by the exam's key. Bad cells and unknown students are listed with\n"
     "their row and column on standard error and the rest stored; then the exit status\n"
     "is 1. export: writes the roster and stored results in that layout (.csv when FILE\n"
     "ends so, else .xlsx).",
     runScores},
    // Exams and their rosters.
    {"exam",
     "create --db LOCATION --name NAME --paper PAPER [--date yyyy-MM-dd] [--roster FILE]\n"
     "  juanzi-cli exam list --db LOCATION",
     "create: makes the exam NAME sat on the paper PAPER. When PAPER is one version of a\n"
     "set composed with --versions (NAME+A卷, NAME+B卷, ...), or the set's name, the exam\n"
     "covers every version of the set. Its full score and course are the paper's; --date\n"
     "records the day. --roster FILE (.xlsx or .csv) puts its students on the exam: the\n"
     "header row (among the first ten) names a 考号 column (or 学号, 准考证号, 考生号)\n"
     "and may name 姓名 and 班级; rows without a 考号, with one that is not digits or\n"
     "repeating an earlier one are left out and listed on standard error. The exam and\n"
     "its roster are written together or not at all. A name in use, a missing paper or\n"
     "an unreadable roster give 1; bad options or an invalid date give 2.\n"
     "list: one line per exam (tab-separated): name, date, paper, versions (AB), full\n"
     "score, students on the roster and those marked absent.",
     runExam},
    {"answer-sheet",
     "--db LOCATION --exam NAME --out FILE.pdf [--students all|N] [--page a4|a3]\n"
     "                      [--geometry FILE.json]",
     "Writes the answer sheets (答题卡) of the exam NAME into the PDF FILE: with --students all\n"
     "(the default) one set of pages per student of the exam's roster, by 班级 and 考号, with\n"
     "姓名, 班级 and 考号 printed and the student in the QR code; with --students N, N blank\n"
     "sets to fill in. --page a4 (portrait, the default) or a3 (landscape, two columns).\n"
     "--geometry FILE.json writes where every bubble, score cell, locator and QR code lies\n"
     "(millimetres from the page's top left) and the students in the PDF's order.\n"
     "Bad options give 2; an unknown exam, an empty paper or roster give 1.",
     runAnswerSheet},
    // Scanned answer sheets read into an exam.
    {"read-sheets", "--db LOCATION --exam NAME [--csv OUT.csv] [--jobs N] FILES...",
     "Reads the scanned or photographed answer sheets in FILES (PNG, JPEG, TIFF of any\n"
     "number of pages, PDF: every page) into the exam NAME: each page is found by its\n"
     "corner squares and QR code, whatever its turn, and its marks are judged against the\n"
     "page's own. Every 考号 on the roster gets its answers, scored by the paper's key in\n"
     "its version, and the teacher's scores; uncertain marks, unknown 考号 and two sheets\n"
     "of one student are kept for review (阅卷复核). A page that cannot be read is listed\n"
     "with its reason and the others go on; a page read before stores nothing again.\n"
     "--csv writes file,page,考号,姓名,卷型,q1,...,qn,score,flags (an uncertain mark ?,\n"
     "several letters as marked). --jobs N reads N pages at once (default: every core).\n"
     "Bad options give 2; an unknown exam or a bank that cannot be written give 1.",
     runReadSheets},
};

// The command's usage line and what it does, as the full help lists it.
QString commandHelp(const Command& c) {
    // Both texts go into a single arg call, which fills the places in one pass, so a percent sign
    // with a digit inside a usage would be left as it is. The leading newline puts a blank line
    // between the entries of the full help.
    QString text = QStringLiteral("\n  juanzi-cli %1 %2\n")
                       .arg(QLatin1String(c.name), QString::fromUtf8(c.usage));
    // The summary is cut at its newlines and each piece gets six spaces in front and a newline
    // behind: "a\nb" becomes two indented lines. A newline at the end of a summary would add a
    // line of blanks only. The loop runs over the list split returns, which owns its strings, so
    // the temporary QString it was cut from may be gone by then.
    for (const QString& line : QString::fromUtf8(c.summary).split(QLatin1Char('\n')))
        text += QStringLiteral("      ") + line + QLatin1Char('\n');
    return text;
}

// True when an argument before a "--" asks for help.
bool asksForHelp(const QStringList& args) {
    // Words are compared whole and one by one, without knowing which options take a value, so -h
    // counts even right after an option such as --name. For "--db x --help" the answer is true,
    // for "-- --help" it is false.
    for (const QString& a : args) {
        // This test ends the scan, so what follows "--" stays plain text for the command: a file
        // that is really called --help can still be named there.
        if (a == QLatin1String("--"))
            return false;
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return true;
    }
    return false;
}

// The whole help is put together in one string and written by a single printOut, to standard
// output even when main shows it because no command was given.
void printHelp() {
    QString text = QStringLiteral("Usage: juanzi-cli COMMAND [ARGUMENTS]\n\nCommands:\n");
    for (const Command& c : kCommands)
        text += commandHelp(c);
    text += QStringLiteral("\n  juanzi-cli --help\n      Shows this text.\n");
    // The usages above use these four words without explaining them, so their meaning is given
    // once, after all commands. A new placeholder for a bank in the table belongs in this list as
    // well.
    text += QStringLiteral(
        "\nLOCATION, FROM, TO and TARGET name a bank: a file path, or a PostgreSQL server's\n"
        "database as postgresql://user@host:port/dbname. The server's password comes from\n"
        "~/.pgpass or PGPASSWORD, never from the address.\n"
        "\nThe user folder is the program's folder when the program runs from a build\n"
        "folder; an installed program uses $XDG_DATA_HOME/juanzi (~/.local/share/juanzi).\n");
    printOut(text);
}

} // namespace

// Returns 2 when no command or an unknown one is given, 0 when help was asked for, and otherwise
// what the handler returned. The steps before the lookup apply to every command, so whatever is
// set up here is in place when a handler starts.
int main(int argc, char* argv[]) {
    // Installed before the application object exists, so that messages Qt writes while
    // constructing it pass through the filter too.
    qInstallMessageHandler(keepQtWarningsQuiet);
    // An import may draw an SVG picture to pixels, and answer sheets are drawn, which takes
    // fonts and so a QGuiApplication; it runs on the offscreen platform, needing no display.
    const bool drawsPictures = argc > 1 && (std::strcmp(argv[1], "import") == 0 ||
                                            std::strcmp(argv[1], "answer-sheet") == 0);
    // The analysis draws its charts with Qt Charts, which takes a QApplication.
    const bool drawsCharts = argc > 1 && std::strcmp(argv[1], "analyse") == 0;
    // QGuiApplication loads its platform plugin while it is constructed, so the variable has to be
    // set before the next statement; set later, it would have no effect and a machine without a
    // display could not run these commands. It replaces a value the user's environment may hold.
    // For the other commands the environment stays as it was.
    if (drawsPictures || drawsCharts)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The charts are tested first because QApplication is the widest of the three classes; every
    // other command gets the plain QCoreApplication, which needs no platform plugin. The branches
    // have different pointer types and are converted to the base pointer, through which deletion
    // works since QObject's destructor is virtual. Qt keeps a reference to argc and uses argv as
    // long as the object lives; both belong to main and so outlast it. The object is destroyed
    // when main returns, after the handler has finished.
    const std::unique_ptr<QCoreApplication> application =
        drawsCharts     ? std::make_unique<QApplication>(argc, argv)
        : drawsPictures ? std::make_unique<QGuiApplication>(argc, argv)
                        : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    // A write waiting for another copy of the program says so, then waits.
    juanzi::setWriteWaitRunner([](const QString& what, const juanzi::SlowWork& work) {
        // printError flushes, so the text is on the terminal before the work begins to block.
        printError(what);
        juanzi::runSlow({}, what, work);
    });
    // Only the program's name is dropped. The command's name stays first because
    // QCommandLineParser::parse skips the first entry of its list as the program's name: from
    // "juanzi-cli papers --db a.db" a handler gets "papers", "--db", "a.db", and its parser starts
    // at "--db". Handing on a list without the command's name would make the parser lose the first
    // option.
    const QStringList args = app.arguments().mid(1);
    // The test for an empty list has to come first, since first() may not be called on an empty
    // list.
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h")) {
        printHelp();
        // The same text serves two cases, told apart by the status alone: a bare "juanzi-cli" is a
        // usage error and gives 2, while a help request gives 0.
        return args.isEmpty() ? 2 : 0;
    }
    // Each branch inside the match returns, so the loop runs to its end only when no row has the
    // name.
    for (const Command& c : kCommands)
        if (args.first() == QLatin1String(c.name)) {
            // Help is answered before the handler runs, so it needs none of the command's required
            // options and opens no bank. The handlers rely on this: the parsers of make-doc and
            // read-sheets, for instance, declare no help option and would report --help as
            // unknown. The command's own name is left out of the scan.
            if (asksForHelp(args.mid(1))) {
                // commandHelp begins with a newline, so "Usage:" stands on a line of its own.
                printOut(QStringLiteral("Usage:") + commandHelp(c));
                return 0;
            }
            // The handler's result becomes the exit status unchanged, so a handler has to keep to
            // the meanings the help texts promise: 1 for a refusal or failure, 2 for bad options.
            return c.run(args);
        }
    // Reached when the first argument matches no row, which includes an option written before the
    // command, such as "--db x papers".
    printError(QStringLiteral("未知命令: %1 (juanzi-cli --help 列出全部命令)").arg(args.first()));
    return 2;
}
