/*
 * Takes question files from raw bytes to stored rows: readQuestionFile detects the format and
 * reads the questions, previewImport checks them against the bank, and commitImport writes them.
 * One group of tests stops after reading and pins format detection and refusal messages. The
 * others go on to the database and compare rows, pictures and saved documents, some after an
 * export and a second import. Tests that reach the bank create their own environment and database
 * first. Two tests have LibreOffice convert a file, so the reader also meets files written by
 * another program.
 */
#include "bank/bankstore.h"
#include "bank/docfolder.h"
#include "bank/picturestore.h"
#include "calcconvert.h"
#include "core/currentdb.h"
#include "core/engine.h"
#include "exchange/giftformat.h"
#include "exchange/importcommit.h"
#include "exchange/importfile.h"
#include "exchange/importtemplate.h"
#include "exchange/moodlexml.h"
#include "exchange/questionexport.h"
#include "exchange/sheetquestions.h"
#include "exchangesample.h"
#include "importbank.h"
#include "markup/markuptext.h"
#include "markup/omml.h"
#include "support/files.h"
#include "support/resultvalue.h"
#include "support/testenv.h"
#include "wordfixture.h"

#include <QCryptographicHash>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace juanzi;
using namespace juanzi::test;

// Lets ExportFormat be a column type in the roundTrip table.
Q_DECLARE_METATYPE(juanzi::ExportFormat)

class TestImportFile : public QObject {
    Q_OBJECT
private slots:
    void formatByContent_data();
    void formatByContent();
    void refusedFile_data();
    void refusedFile();
    void roundTrip_data();
    void roundTrip();
    void newTypesReachTheBank_data();
    void newTypesReachTheBank();
    void wordEquationKeptAsDocument();
    void wordFormulasAndPicturesReachTheBank();
    void refusedPictureLeavesBankUnchanged();
    void moodlePicturesRoundTrip();
    void oldOfficeFilesThroughLibreOffice();
    void templateSavedByCalcImports();
};

namespace {

// The file written into a temporary folder, read back through readQuestionFile.
Result<ExchangeRead> readAs(const QString& name, const QByteArray& bytes, QString* path = nullptr) {
    // One folder serves all calls and is removed when the program ends, so a name used again
    // overwrites the earlier file.
    static QTemporaryDir dir;
    const QString file = dir.filePath(name);
    // The QVERIFY macros return without a value and cannot be used in a function that returns one,
    // so a failed write ends the program instead.
    if (!WriteFileBytes(file, bytes))
        qFatal("cannot write %s", qPrintable(file));
    // Set before reading, because the error messages checked by refusedFile contain the full path.
    if (path)
        *path = file;
    return readQuestionFile(file);
}

QByteArray sheetCsv(const QString& stem) {
    // Starts with the three bytes of the UTF-8 byte order mark. Callers that want another encoding
    // cut them off with mid(3) before converting.
    return "\xEF\xBB\xBF题型,题目,A,B,C,D,答案\r\n选择题," + stem.toUtf8() + ",1,2,3,4,A\r\n";
}

const QString kGift = QStringLiteral("::T1:: 二加二？ {=四 ~三 ~五 ~六}\n");
const QString kAiken = QStringLiteral("二加二？\nA. 四\nB. 三\nC. 五\nD. 六\nANSWER: A\n");

} // namespace

void TestImportFile::formatByContent_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("firstStem");
    const QByteArray xlsx = valueOf(
        xlsxOfRows(QVector<QStringList>{{"题型", "题目"}, {"简答题", "表格里的题"}}, "试题"));
    QTest::newRow("xlsx") << "题库.xlsx" << xlsx << "表格里的题";
    // The same bytes under an extension that says nothing, so the content alone has to identify
    // the workbook.
    QTest::newRow("xlsx named otherwise") << "题库.dat" << xlsx << "表格里的题";
    QTest::newRow("csv utf-8 with BOM") << "题库.csv" << sheetCsv("逗号表格") << "逗号表格";
    QStringEncoder gb("GB18030");
    QTest::newRow("csv GB18030") << "题库.csv"
                                 << QByteArray(
                                        gb.encode(QString::fromUtf8(sheetCsv("国标").mid(3))))
                                 << "国标";
    // The encoder writes a byte order mark of its own, so the UTF-8 one is cut off first;
    // otherwise the text would begin with two.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("csv UTF-16 with BOM")
        << "题库.csv" << QByteArray(utf16.encode(QString::fromUtf8(sheetCsv("双字节").mid(3))))
        << "双字节";
    QTest::newRow("text bank") << "复习题.txt" << QByteArray("1. 文本里的题\n答案：略\n")
                               << "文本里的题";
    QTest::newRow("docx") << "题库.docx" << docxBytes({"一、简答题", "1．文档里的题"})
                          << "文档里的题";
    QTest::newRow("docx named otherwise")
        << "题库.bin" << docxBytes({"简答题", "（1）文档里的题"}) << "文档里的题";
    // The .txt extension is shared by numbered text banks, GIFT and Aiken, so these rows can be
    // told apart only by what the text looks like.
    QTest::newRow("gift .txt") << "题库.txt" << kGift.toUtf8() << "二加二？";
    QTest::newRow("gift .gift in GB18030")
        << "题库.gift" << QByteArray(gb.encode(kGift)) << "二加二？";
    QTest::newRow("aiken") << "题库.txt" << kAiken.toUtf8() << "二加二？";
    // Aiken told by answer lines of several letters, a full-width colon, or words after.
    for (const char* answer : {"ANSWER: AC", "ANSWER：B", "ANSWER: b 因为四是二加二"})
        QTest::newRow(answer) << "题库.txt" << QString(kAiken).replace("ANSWER: A", answer).toUtf8()
                              << "二加二？";
    QTest::newRow("moodle xml") << "moodle.xml" << writeMoodleXml({sampleChoice()}).data
                                << sampleChoice().stem;
    // Neither the .txt name nor the white space before the XML declaration may hide the format.
    QTest::newRow("moodle without .xml")
        << "moodle.txt"
        << "\n  " + writeMoodleXml({sampleChoice()}).data << sampleChoice().stem;
}

// The format follows from the content first, the extension only where the content does not
// tell; text may be UTF-8 or GB18030.
void TestImportFile::formatByContent() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, firstStem);
    const Result<ExchangeRead> read = readAs(name, bytes);
    QVERIFY2(read, qPrintable(read.message()));
    // An empty list has to stop the test here, before the first element is read.
    QVERIFY(!read->questions.isEmpty());
    QCOMPARE(read->questions[0].stem, firstStem);
}

void TestImportFile::refusedFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // "FILE" stands for the file's path
    const QString notImportable = "文件“FILE”不是可导入的格式（支持 .xlsx、.xls、.csv、.docx、"
                                  ".doc、.txt 题库、GIFT、Aiken、Moodle XML）";
    QTest::newRow("empty") << "空.txt" << QByteArray() << "文件 FILE 是空的,没有可读取的内容。";
    // The same sentence gives two errors, depending on the extension. A .txt file is taken as a
    // text bank in which no numbered question is found, while the .log file of the next row is not
    // importable at all.
    QTest::newRow("plain text")
        << "说明.txt" << QByteArray("只是一段文字。\n")
        << "文件“FILE”中没有找到试题（试题须以“1．”“1、”“（1）”或“第1题”这样的题号开始）";
    QTest::newRow("text of another kind")
        << "说明.log" << QByteArray("只是一段文字。\n") << notImportable;
    QTest::newRow("unknown extension") << "题库.pdf" << QByteArray("%PDF-1.4") << notImportable;
    // DocxPackage serves here only to build a zip without the parts of a Word document or
    // workbook; being a zip is not enough to be accepted.
    DocxPackage other;
    other.setPart("content.xml", "<x/>");
    QTest::newRow("other zip") << "题库.odt" << QByteArray(other.toBytes()) << notImportable;
    // The leading bytes mark the old Office container that .doc and .xls have in common. Only the
    // extension tells the two apart, so an unknown one is refused with its own message.
    QTest::newRow("old office of an unknown extension")
        << "题库.dat" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest")
        << "文件“FILE”是旧的 Office 97-2003 格式，但扩展名不是 .doc 或 .xls";
    // The byte 0x81 cannot start a character in UTF-8, and in GB18030 it cannot be followed by
    // 0x20, so both decodings fail.
    QTest::newRow("undecodable text")
        << "题库.gift" << QByteArray("::a:: \x81\x20 {}")
        << "无法读取文件“FILE”：文字编码无法识别（既不是 UTF-8 也不是 GBK/GB18030）。"
           "请另存为 UTF-8 编码后再试。";
    // A .csv file has no sheet names, so the message uses the file's base name.
    QTest::newRow("sheet without 题目") << "题库.csv" << QByteArray("题型,答案\n简答题,略\n")
                                        << "无法读取文件“FILE”：工作表“题库”缺少“题目”列";
    // The root element is never closed, so parsing fails even though the start looks like Moodle
    // XML.
    QTest::newRow("broken xml") << "题库.xml" << QByteArray("<?xml version=\"1.0\"?><quiz>")
                                << "无法读取文件“FILE”：不是有效的 XML";
}

// A file that cannot be read gives one error naming it, and no questions.
void TestImportFile::refusedFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QString path;
    const Result<ExchangeRead> read = readAs(name, bytes, &path);
    // Only the start of the message is compared, which leaves room for details after it.
    QVERIFY2(read.message().startsWith(QString(error).replace("FILE", path)),
             qPrintable(read.message()));
    QVERIFY(!read);
    // A missing file gets another message than an unreadable one; its first seven characters, the
    // space included, are compared because the path follows.
    QCOMPARE(readQuestionFile(path + ".missing").message().left(7), QString("无法打开文件 "));
}

void TestImportFile::roundTrip_data() {
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("xlsx") << ExportFormat::Xlsx;
    QTest::newRow("csv") << ExportFormat::Csv;
    QTest::newRow("gift") << ExportFormat::Gift;
    QTest::newRow("moodle") << ExportFormat::Moodle;
    QTest::newRow("aiken") << ExportFormat::Aiken;
}

// The bank's questions exported, then imported into the emptied bank, are stored the same.
void TestImportFile::roundTrip() {
    QFETCH(ExportFormat, format);
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    QList<ExchangeQuestion> questions = sampleQuestions();
    ImportOptions options;
    // Aiken stores no 知识点, so it is cleared beforehand. Course and difficulty are lost as well,
    // but they can be given back on import as defaults, and that makes the stored rows equal
    // again.
    if (format == ExportFormat::Aiken) { // 选择题 alone, without course or point
        questions = {sampleChoice()};
        questions[0].knowledgePoint.clear();
        options = {questions[0].course, questions[0].difficulty, DuplicatePolicy::Skip};
    }
    // Apart from the Aiken case no default difficulty is passed to the previews, so each question
    // gets one of its own here.
    for (ExchangeQuestion& q : questions)
        if (q.difficulty.isEmpty())
            q.difficulty = "困难";
    ExchangeRead original;
    original.questions = questions;
    QVERIFY(commitImport(db, previewImport(db, original, {})).ok());
    // The rows are taken from the bank and not from the sample list, so both sides of the final
    // comparison have been through the same storing.
    QStringList stored;
    for (const QString& type : questionTypes())
        stored << storedRows(db, type);

    // The questions are exported as read from the database, so the test covers reading the columns
    // as well as writing the format.
    const ExchangeWrite written = valueOf(writeQuestions(questionsForExport(db, {}), format));
    QCOMPARE(written.written, questions.size());
    // The course table is emptied too, so the second import has to create the courses again.
    // Questions left behind could be taken for duplicates and skipped.
    db.inWriteTransaction([&] {
        for (const QString& table : questionTypes() + QStringList{"课程"})
            db.ExeSql(QString("DELETE FROM %1").arg(quotedName(table)));
    });
    const Result<ExchangeRead> read = readAs("导出." + exportSuffix(format), written.data);
    QVERIFY2(read, qPrintable(read.message()));
    const ImportPreview preview = previewImport(db, *read, options);
    // Checked before the commit, so a question lost on the way fails here with a count and not
    // with a long difference of rows.
    QCOMPARE(preview.importable(), questions.size());
    QVERIFY(commitImport(db, preview).ok());
    QStringList again;
    for (const QString& type : questionTypes())
        again << storedRows(db, type);
    QCOMPARE(again, stored);
}

void TestImportFile::newTypesReachTheBank_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // The headings set the type and the numbering runs on across them. The fourth question answers
    // with a letter: its B stands for the option 错误, so it must be stored as 错, just as √ is
    // stored as 对.
    QTest::newRow("docx") << "题库.docx"
                          << docxBytes({"一、选择题", "1．二是（ ）",
                                        "A．1 B．2 C．3 D．4 E．5 F．6", "【答案】B",
                                        "二、多项选择题", "2．哪些是偶数（ ）", "A．1 B．2 C．3",
                                        "D．4 E．5", "【答案】BD", "三、判断题",
                                        "3．地球是圆的。（ ）", "【答案】√", "4．一加一等于三。",
                                        "A．正确 B．错误", "【答案】B"});
    // 多项选择题 and 是非题 are other names for 多选题 and 判断题. The quotes keep “B,D” in one cell, and it is
    // stored as BD.
    QTest::newRow("csv") << "题库.csv"
                         << QByteArray("题型,题目,A,B,C,D,E,F,答案\r\n"
                                       "选择题,二是（ ）,1,2,3,4,5,6,B\r\n"
                                       "多项选择题,哪些是偶数（ ）,1,2,3,4,5,,\"B,D\"\r\n"
                                       "判断题,地球是圆的。,,,,,,,√\r\n"
                                       "是非题,一加一等于三。,,,,,,,错误\r\n");
}

// 多选题, 判断题 and options E and F, from a Word 题库 or a sheet, are stored as written.
void TestImportFile::newTypesReachTheBank() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    const Result<ExchangeRead> read = readAs(name, bytes);
    QVERIFY2(read, qPrintable(read.message()));
    // Neither source has a course or a difficulty, so both come from these options.
    const ImportPreview preview = previewImport(db, *read, {"数学", "一般", DuplicatePolicy::Skip});
    QCOMPARE(preview.importable(), 4);
    QVERIFY(commitImport(db, preview).ok());
    // Each row's fields in the order of their names: the tables' column order is the
    // engine's.
    const auto stored = [&](const QString& type) {
        QStringList rows = storedRows(db, type);
        for (QString& row : rows) {
            // Splitting at semicolons works because no value in these rows contains one; a test
            // text with a semicolon would be cut in two.
            QStringList fields = row.split(';');
            fields.sort();
            row = fields.join(';');
        }
        return rows;
    };
    QCOMPARE(stored(kChoice), QStringList{"A=1;B=2;C=3;D=4;E=5;F=6;答案=B;课程=数学;难易度=一般;"
                                          "题目=二是（ ）"});
    QCOMPARE(stored(kMultiChoice),
             QStringList{"A=1;B=2;C=3;D=4;E=5;答案=BD;课程=数学;难易度=一般;题目=哪些是偶数（ ）"});
    QCOMPARE(stored(kTrueFalse),
             (QStringList{"答案=对;课程=数学;难易度=一般;题目=地球是圆的。",
                          "答案=错;课程=数学;难易度=一般;题目=一加一等于三。"}));
}

// A 计算题 of a Word 题库 holding an equation comes in with its paragraphs saved as a
// document of its own in doc/, named in 公式文档名.
void TestImportFile::wordEquationKeptAsDocument() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    // The equation, the picture and the number “1．” belong to one question, which runs from its
    // numbered paragraph to the answer line.
    const QByteArray body = paragraphs({"一、计算题"}) + equationParagraph("1．解方程 ") +
                            pictureParagraph() + paragraphs({"【答案】x=2"});
    const Result<ExchangeRead> read = readAs("题库.docx", docxBytes(body));
    QVERIFY2(read, qPrintable(read.message()));
    const ImportPreview preview = previewImport(db, *read, {"数学", "一般", DuplicatePolicy::Skip});
    QCOMPARE(preview.importable(), 1);
    QVERIFY(commitImport(db, preview).ok());
    const QStringList rows = storedRows(db, kCalculation);
    QCOMPARE(rows.size(), 1);
    // Takes what stands between “公式文档名=” and the next semicolon. If the column is missing from the
    // row the result is empty, and the check for .docx fails.
    const QString name = rows[0].section("公式文档名=", 1).section(';', 0, 0);
    QVERIFY2(name.endsWith(".docx"), qPrintable(rows[0]));
    const DocxPackage saved = DocxPackage::fromFile(docPath(name));
    // The picture must be in the saved package too, since a document with the text alone would not
    // hold the whole question.
    QVERIFY(saved.contains("word/document.xml"));
    QVERIFY(saved.contains("word/media/image1.png"));
}

namespace {

// A paragraph of Word text runs and the equations of a markup text, as Office Math.
QByteArray markupParagraph(const QString& markup) {
    // Formula segments become Office Math and the others plain text runs. Text is escaped because
    // a stem may hold < or &, and xml:space keeps the spaces next to a formula, which Word may
    // otherwise drop.
    QByteArray runs;
    for (const MarkupSegment& segment : parseMarkup(markup).segments)
        runs += segment.kind == SegmentKind::Formula
                    ? QByteArray::fromStdString(ommlFragment(segment.formula))
                    : "<w:r><w:t xml:space=\"preserve\">" + segment.text.toHtmlEscaped().toUtf8() +
                          "</w:t></w:r>";
    return "<w:p>" + runs + "</w:p>";
}

// Comparing digests keeps a failure message short, where whole pictures would print as long byte
// strings.
QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

// A Word 题库 with equations and a picture comes into the bank as the same markup and the
// same picture bytes, the picture stored once under a name free in the bank.
void TestImportFile::wordFormulasAndPicturesReachTheBank() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    // Another picture takes the name the import suggests.
    QVERIFY(addPicture(db, pngBytes(Qt::blue), "题库-image1"));
    const QString stem = "已知函数 $f(x)=\\frac{1}{x-1}+\\sqrt{x}$，则定义域为（ ）";
    const QStringList options{"$x>1$", "$x\\ge 0$ 且 $x\\ne 1$", "$x^2\\le 1$", "$\\alpha+\\beta$"};
    QByteArray body = paragraph("一、选择题") + markupParagraph("1．" + stem) + pictureParagraph();
    // Option letters are counted up from A, so the four options become “A．” to “D．”, each in a
    // paragraph of its own.
    for (int i = 0; i < options.size(); ++i)
        body += markupParagraph(QString(QChar(u'A' + i)) + "．" + options[i]);
    // The same picture is put into the second question as well, which gives the import two chances
    // to store it.
    body += paragraphs({"【答案】B", "二、填空题", "2．如图，面积为____。"}) + pictureParagraph() +
            paragraphs({"【答案】4"});
    const Result<ExchangeRead> read = readAs("题库.docx", docxBytes(body));
    QVERIFY2(read, qPrintable(read.message()));
    const ImportPreview preview = previewImport(db, *read, {"数学", "一般", DuplicatePolicy::Skip});
    QCOMPARE(preview.importable(), 2);
    const Result<ImportedQuestions> imported = commitImport(db, preview);
    QVERIFY2(imported, qPrintable(imported.message()));

    // The suggested name joins the file's base name and the part's name, 题库-image1. The blue
    // picture holds that name with other content, so the new one gets the suffix _2.
    const QString picture = "[图:题库-image1_2]";
    // A picture paragraph after the stem becomes a line of its own in the stem, holding the
    // picture's tag.
    QCOMPARE(storedRows(db, kChoice),
             QStringList("题目=" + stem + "\n" + picture + ";答案=B;A=" + options[0] +
                         ";B=" + options[1] + ";C=" + options[2] + ";D=" + options[3] +
                         ";难易度=一般;课程=数学"));
    // Only the first field, the stem, is compared. It names the same picture as the first question
    // does; value(0) gives an empty string instead of failing if no row was stored.
    QCOMPARE(storedRows(db, kFillIn).value(0).section(';', 0, 0),
             "题目=如图，面积为____。\n" + picture);
    // Two in all: the blue one added beforehand and one imported, although two questions show it.
    QCOMPARE(listPictures(db).size(), 2);
    const std::optional<Picture> stored = readPicture(db, "题库-image1_2");
    QVERIFY(stored);
    QCOMPARE(sha256(stored->content), sha256(pngBytes()));
    // The picture is filed under the course of the question that brought it in.
    QCOMPARE(stored->course, "数学");
}

// A picture the bank refuses keeps its question out in the preview, with the store's
// reason; the import then writes nothing.
void TestImportFile::refusedPictureLeavesBankUnchanged() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    QByteArray huge = pngBytes();
    // Pads a real PNG with zero bytes to one byte over the limit: size + (limit + 1 - size) =
    // limit + 1. The start of the file is still a proper picture, so its size is the reason for
    // the refusal.
    huge += QByteArray(kMaxPictureBytes + 1 - huge.size(), '\0');
    QByteArray docx = docxBytes(paragraphs({"一、填空题", "1．如图，面积为____。"}) +
                                pictureParagraph() + paragraphs({"【答案】4"}));
    // The document is built with the small picture first and only then has its media part
    // exchanged, so the references to it in the document stay as they were.
    DocxPackage package = DocxPackage::fromBytes(docx, "题库");
    package.setPart("word/media/image1.png", huge.toStdString());
    const Result<ExchangeRead> read = readAs("题库.docx", package.toBytes());
    QVERIFY2(read, qPrintable(read.message()));
    const ImportPreview preview = previewImport(db, *read, {"数学", "一般", DuplicatePolicy::Skip});
    QCOMPARE(preview.importable(), 0);
    const QString skipped = preview.questions.value(0).skipped;
    // The reason has to name both the picture and the limit, as this text tells the user why the
    // question was left out.
    QVERIFY2(skipped.startsWith("图片“题库-image1”无法存入题库：") && skipped.contains("10 MB"),
             qPrintable(skipped));
    (void)commitImport(db, preview);
    QCOMPARE(storedRows(db, kFillIn), QStringList());
    QCOMPARE(listPictures(db).size(), 0);
}

// Moodle XML carries the bank's pictures as files: exported, then imported into the
// emptied bank, the questions and the picture bytes are the same.
void TestImportFile::moodlePicturesRoundTrip() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    ExchangeQuestion q = sampleChoice();
    // The stem mixes a formula, characters that XML and HTML reserve, a line break, and a picture
    // whose name has a space and whose tag gives a width. Each needs its own treatment on the way
    // out and back.
    q.stem = "看图 $x^2$ 求 <值> & 答：\n[图:电路 图,30mm]";
    q.options[1] = "[图:电路 图]";
    q.analysis = "见[图:电路 图]";
    // Three places refer to this picture, but it is attached to the question once.
    q.pictures << ExchangePicture{"电路 图", pngBytes()};
    ExchangeRead original;
    original.questions = {q};
    const Result<ImportedQuestions> first = commitImport(db, previewImport(db, original, {}));
    QVERIFY2(first, qPrintable(first.message()));
    const QStringList stored = storedRows(db, kChoice);

    const ExchangeWrite written =
        valueOf(writeQuestions(questionsForExport(db, {}), ExportFormat::Moodle));
    // The file name appears percent-encoded from its UTF-8 bytes, the space as %20. The import has
    // to decode it to find the name “电路 图” again.
    QVERIFY(written.data.contains("@@PLUGINFILE@@/%E7%94%B5%E8%B7%AF%20%E5%9B%BE.png"));
    db.inWriteTransaction([&] {
        // The picture table is emptied with the others, so the picture checked at the end can only
        // have come from the XML file.
        for (const QString& table : {kChoice, QString("课程"), QString("图片")})
            db.ExeSql(QString("DELETE FROM %1").arg(quotedName(table)));
    });
    const Result<ExchangeRead> read = readAs("导出.xml", written.data);
    QVERIFY2(read, qPrintable(read.message()));
    QCOMPARE(read->questions.value(0).problems, QStringList());
    const ImportPreview preview = previewImport(db, *read, {});
    QCOMPARE(preview.importable(), 1);
    const Result<ImportedQuestions> again = commitImport(db, preview);
    QVERIFY2(again, qPrintable(again.message()));
    // Moodle keeps no printed width: the picture comes back at the column's.
    QCOMPARE(storedRows(db, kChoice), QStringList(QString(stored[0]).replace(",30mm]", "]")));
    QCOMPARE(listPictures(db).size(), 1);
    const std::optional<Picture> picture = readPicture(db, "电路 图");
    QVERIFY(picture);
    QCOMPARE(sha256(picture->content), sha256(pngBytes()));
}

// A .doc and a .xls, as Word and Excel 97-2003 saved them, read through LibreOffice.
void TestImportFile::oldOfficeFilesThroughLibreOffice() {
    QTemporaryDir dir;
    const QString docx = dir.filePath(QStringLiteral("复习题.docx"));
    QVERIFY(WriteFileBytes(
        docx, docxBytes(QStringList{"1．地球是圆的。", "A．正确 B．错误", "正确答案：A"})));
    // The headings differ from those of the bank's own sheets, and there is no 题型 column, so the
    // type must follow from the options and the answer.
    const QString xlsx = dir.filePath(QStringLiteral("题库.xlsx"));
    QVERIFY(WriteFileBytes(xlsx, valueOf(xlsxOfRows({{"题干", "选项A", "选项B", "正确答案"},
                                                     {"首都？", "北京", "上海", "A"}},
                                                    QStringLiteral("试题")))));
    for (const auto& [path, suffix] :
         {std::pair{docx, QStringLiteral("doc")}, std::pair{xlsx, QStringLiteral("xls")}}) {
        QString skipped, failure;
        const QByteArray old = convertedByLibreOffice(path, suffix, suffix, &skipped, &failure);
        // The helper gives a reason here when it cannot run the conversion; QSKIP then ends the
        // whole test, including the second file.
        if (!skipped.isEmpty())
            QSKIP(qPrintable(skipped));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Makes sure the conversion really produced the old binary container, since a file still
        // in the new format would also be read and prove nothing.
        QVERIFY(old.startsWith("\xD0\xCF\x11\xE0"));
        // The extension has to be right this time, because the content does not tell .doc from
        // .xls.
        const QString oldPath = dir.filePath(QFileInfo(path).completeBaseName() + '.' + suffix);
        QVERIFY(WriteFileBytes(oldPath, old));
        const Result<ExchangeRead> read = readQuestionFile(oldPath);
        QVERIFY2(read, qPrintable(read.message()));
        QCOMPARE(read->questions.size(), 1);
        // The Word question offers only 正确 and 错误, so it is read as 判断题 and its answer A becomes
        // 对. The sheet's two ordinary options make a 选择题 whose answer stays A.
        QCOMPARE(read->questions[0].type, suffix == QLatin1String("doc") ? kTrueFalse : kChoice);
        QCOMPARE(read->questions[0].answer, suffix == QLatin1String("doc") ? kTrue : "A");
    }
}

QTEST_GUILESS_MAIN(TestImportFile)
// The template as a teacher returns it: opened and saved again by a spreadsheet program
// (LibreOffice Calc writes .xlsx in its own way), then imported after one preview.
void TestImportFile::templateSavedByCalcImports() {
    TestEnvironment env;
    env.createDatabase();
    clsCurrentDb& db = CurrentDb();
    QTemporaryDir dir;
    const QString path = dir.filePath(kImportTemplateName);
    QVERIFY(writeImportTemplate(path).ok());
    QString skipped, failure;
    const QByteArray saved = convertedByLibreOffice(path, "xlsx", "xlsx", &skipped, &failure);
    // Unlike the test above, this one fails when the conversion cannot run, so a passing run means
    // the template really was converted.
    if (!skipped.isEmpty())
        QFAIL(qPrintable(skipped)); // installed by scripts/install-deps.sh --test
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const Result<ExchangeRead> read = readAs("由表格程序保存.xlsx", saved);
    QVERIFY2(read, qPrintable(read.message()));
    // No defaults are passed, so the template's rows have to be importable with what they hold
    // themselves.
    const ImportPreview preview = previewImport(db, *read, {});
    // The template is expected to bring one question of each type, so a new type needs a row there
    // too.
    QCOMPARE(preview.importable(), questionTypes().size());
    // Names the reason for any skipped row.
    for (const ExchangeQuestion& q : preview.questions)
        QVERIFY2(q.skipped.isEmpty(), qPrintable(q.skipped));
    const Result<ImportedQuestions> outcome = commitImport(db, preview);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
    // The tables are counted one by one, so two questions of one type cannot make up for a missing
    // one of another.
    for (qsizetype i = 0; i < questionTypes().size(); ++i)
        QCOMPARE(db.CountRecords(questionTypes()[i]), 1);
    QCOMPARE(outcome->added, QVector<int>(questionTypes().size(), 1));
}

#include "tst_importfile.moc"
