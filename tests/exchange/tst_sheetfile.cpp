/*
 * Checks how .xlsx and .csv files become a Sheet, a name with rows of text cells, and with which
 * Chinese message an unusable file is refused. Most workbooks are built on the spot: a test
 * supplies the XML of the cells, and xlsxBytes() wraps it into a full package that zipBytes()
 * packs. The bytes then go straight to readXlsx(), or through writeFile() onto disk and to
 * readSheetFile(), which has to choose the format itself. Tables of rows hold the input beside
 * either the expected cells or a piece of the expected message. The tests share one temporary
 * folder, in which each new archive replaces the one before.
 */
#include "exchange/sheetfile.h"
#include "exchange/xlsxbook.h"
#include "support/files.h"
#include "support/hostilefiles.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <xlsxwriter.h>
#include <zip.h>

using namespace juanzi;
using Rows = QVector<QStringList>;

namespace {

// A zip file of the given parts, written with libzip.
QByteArray zipBytes(const QString& dir, const QVector<QPair<const char*, QByteArray>>& parts) {
    // The name is fixed, so a folder holds one such archive at a time. Callers get the content
    // back as bytes and don't depend on the file staying there.
    const QString path = dir + QStringLiteral("/parts.zip");
    QFile::remove(path);
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    // The last argument of zip_source_buffer() is 0, so libzip does not take over the memory and
    // will not free it. The parts stay the property of the caller.
    for (const auto& [name, bytes] : parts)
        zip_file_add(archive, name, zip_source_buffer(archive, bytes.constData(), bytes.size(), 0),
                     ZIP_FL_ENC_UTF_8);
    // libzip writes the archive only on closing, so the file can't be read back before this.
    zip_close(archive); // the buffers above live until here
    return test::ReadFileBytes(path);
}

// The entry point of the package: a reader starts at _rels/.rels and learns from it where the
// workbook lies.
const char* const kRootRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// A workbook with the sheets "题库" (sheetData `cells`) and "第二页", and `shared` as its
// shared strings (the <si> items). The sheets' parts are named in the three ways writers
// use: relative, through "..", and from the package root.
QByteArray xlsxBytes(const QString& dir, const QByteArray& cells, const QByteArray& shared = {}) {
    // The workbook gives only names and relationship ids. Which part belongs to "题库" is found by
    // looking up rId1 in the workbook's relationships.
    const QByteArray workbook =
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
        R"(<sheet name="题库" sheetId="1" r:id="rId1"/><sheet name="第二页" sheetId="2" r:id="rId2"/>)"
        R"(</sheets></workbook>)";
    // Relative targets count from the folder of the workbook, xl/. "../xl/worksheets/sheet1.xml"
    // therefore leads to xl/worksheets/sheet1.xml, "sharedStrings.xml" to xl/sharedStrings.xml,
    // and the leading slash of the second sheet starts at the package root.
    const QByteArray workbookRels =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="../xl/worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
        R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
        R"(</Relationships>)";
    // The cell data is inserted as it is, without escaping or checking. Tests depend on this to
    // place broken XML inside an otherwise sound package.
    auto sheet = [](const QByteArray& data) {
        return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
               data + "</sheetData></worksheet>";
    };
    // The second sheet is always the same, one cell with 二, so a test can tell from the content
    // which sheet was read.
    return zipBytes(dir,
                    {{"_rels/.rels", kRootRels},
                     {"xl/workbook.xml", workbook},
                     {"xl/_rels/workbook.xml.rels", workbookRels},
                     {"xl/worksheets/sheet1.xml", sheet(cells)},
                     {"xl/worksheets/sheet2.xml",
                      sheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>二</t></is></c></row>)")},
                     {"xl/sharedStrings.xml",
                      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
                          shared + "</sst>"}});
}

} // namespace

// The slots share only the temporary folder, which is removed together with the test object. Each
// test writes the files it needs before reading them, so none relies on another having run.
class TestSheetFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Returns the full path, since error messages are expected to contain exactly that path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        test::WriteFileBytes(path, bytes);
        return path;
    }

private slots:
    void xlsxCells_data();
    void xlsxCells();
    void xlsxSheetByName();
    void xlsxFromSpreadsheetWriter();
    void xlsxDeepNestingAndFarCells();
    void hostileXlsx_data();
    void hostileXlsx();
    void csv_data();
    void csv();
    void unreadable_data();
    void unreadable();
    void xlsxWriterFailuresInChinese();
};

// Each row gives the inside of sheetData, the shared string items and the cells that must come
// out. All cells are expected as text, whatever their type in the file.
void TestSheetFile::xlsxCells_data() {
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<QByteArray>("shared");
    QTest::addColumn<Rows>("rows");
    // The <v> of a cell of type "s" is an index into the shared strings, counted from 0. The runs
    // of the second string are joined with the preserved space, while the reading hint in <rPh>
    // must not end up in the text.
    QTest::newRow("shared, rich text runs, phonetic hint left out")
        << QByteArray(
               R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)")
        << QByteArray(
               R"(<si><t>题型</t></si><si><r><t>加粗</t></r><r><rPr><b/></rPr>)"
               R"(<t xml:space="preserve"> 的字</t></r><rPh sb="0" eb="1"><t>jia</t></rPh></si>)")
        << Rows{{"题型", "加粗 的字"}};
    // _x000D_ is how Excel's format writes a carriage return inside a text. It has to come out as
    // the character itself and not as seven literal ones.
    QTest::newRow("inline strings, with an escaped line break")
        << QByteArray(
               R"(<row r="1"><c r="A1" t="inlineStr"><is><t>第一行_x000D_</t></is></c>)"
               R"(<c r="B1" t="inlineStr"><is><r><t>分</t></r><r><t>段</t></r></is></c></row>)")
        << QByteArray() << Rows{{"第一行\r", "分段"}};
    // Numbers appear as a user would see them and not as stored: 0.30000000000000004 becomes 0.3
    // and -0 becomes 0.
    QTest::newRow("numbers in general format")
        << QByteArray(R"(<row r="1"><c r="A1"><v>12</v></c><c r="B1" t="n"><v>3.5</v></c>)"
                      R"(<c r="C1"><v>0.30000000000000004</v></c><c r="D1"><v>1E+20</v></c>)"
                      R"(<c r="E1"><v>-0</v></c><c r="F1"><v>-7</v></c></row>)")
        << QByteArray() << Rows{{"12", "3.5", "0.3", "1E+20", "0", "-7"}};
    // A formula cell yields its stored result, not the formula, and an error cell yields its code
    // as text.
    QTest::newRow("booleans, formula text and errors")
        << QByteArray(
               R"(<row r="1"><c r="A1" t="b"><v>1</v></c><c r="B1" t="b"><v>0</v></c>)"
               R"(<c r="C1" t="str"><f>A1</f><v>结果</v></c><c r="D1" t="e"><v>#N/A</v></c></row>)")
        << QByteArray() << Rows{{"TRUE", "FALSE", "结果", "#N/A"}};
    // References fix the place: row 2 leaves an empty row before it, and C2 after A2 leaves an
    // empty cell between them. Rows 3 and 4 are filled in as empty. Row 9 has a styled cell
    // without content, so it adds nothing and the list ends with row 5.
    QTest::newRow("skipped cells and rows placed by reference")
        << QByteArray(R"(<row r="2"><c r="A2"><v>1</v></c><c r="C2"><v>3</v></c></row>)"
                      R"(<row r="5" spans="1:3"><c r="B5" s="1"/><c r="AA5"><v>27</v></c></row>)"
                      R"(<row r="9" spans="1:3"><c r="A9" s="1"/></row>)")
        << QByteArray() << Rows{{}, {"1", "", "3"}, {}, {}, [] {
                                    // Column AA is number 27 (1 × 26 + 1), which is index 26
                                    // counted from 0.
                                    QStringList row(27);
                                    row[26] = "27";
                                    return row;
                                }()};
    // A cell without a reference takes the column after the previous cell: after C1 the 4 lands in
    // D. In the same way the second row becomes row 2.
    QTest::newRow("cells and rows without references follow the previous ones")
        << QByteArray(R"(<row><c><v>1</v></c><c r="C1"><v>3</v></c><c><v>4</v></c></row>)"
                      R"(<row><c t="inlineStr"><is><t>下</t></is></c></row>)")
        << QByteArray() << Rows{{"1", "", "3", "4"}, {"下"}};
    // The prefix is free for the writer to choose, so elements have to be recognised by their
    // local name.
    QTest::newRow("prefixed elements")
        << QByteArray(
               R"(<x:row xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" r="1">)"
               R"(<x:c r="B1" t="s"><x:v>0</x:v></x:c></x:row>)")
        << QByteArray("<si><t>前缀</t></si>") << Rows{{"", "前缀"}};
    // Within CDATA nothing is decoded, so "&amp;" stays as five characters there, whereas the
    // entities in the first cell are resolved. A raw CR LF becomes one line feed, as XML
    // prescribes, unlike the escaped return in the row above.
    QTest::newRow("entities, character references, CDATA, comments, CR LF")
        << QByteArray(
               R"(<!-- 注释 --><row r="1"><c r="A1" t="inlineStr"><is><t>a&lt;b&amp;c&gt;)"
               R"(&quot;&apos;&#20320;&#x597D;</t></is></c><?pi x?>)"
               "<c r=\"B1\" t=\"inlineStr\"><is><t><![CDATA[<原样>&amp;]]>\r\n行</t></is></c>"
               R"(<c r='C1' t = "s" ><v>0</v></c></row>)")
        << QByteArray("<si><t>共享</t></si>") << Rows{{"a<b&c>\"'你好", "<原样>&amp;\n行", "共享"}};
    // A sheet without rows is a valid result with no rows and not an error.
    QTest::newRow("empty sheet") << QByteArray() << QByteArray() << Rows{};
}

void TestSheetFile::xlsxCells() {
    QFETCH(QByteArray, cells);
    QFETCH(QByteArray, shared);
    QFETCH(Rows, rows);
    // No sheet is named, so the first one must be taken. The second argument is just a name for
    // messages, as the content is passed in memory.
    const Result<Sheet> read = readXlsx(xlsxBytes(dir_.path(), cells, shared), "题库.xlsx");
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(read->name, QString("题库"));
    QCOMPARE(read->rows, rows);
}

void TestSheetFile::xlsxSheetByName() {
    const QString path = writeFile(
        "两页.xlsx", xlsxBytes(dir_.path(), R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
    const Result<Sheet> second = readSheetFile(path, "第二页");
    QVERIFY2(second.ok(), qPrintable(second.message()));
    QCOMPARE(second->name, QString("第二页"));
    QCOMPARE(second->rows, Rows{{"二"}});

    // An unknown sheet name must not fall back to another sheet. The message has to name the file,
    // the sheet asked for and the sheets there are, so the user can correct the name.
    const Result<Sheet> missing = readSheetFile(path, "第三页");
    QVERIFY(!missing.ok());
    QVERIFY(missing.message().contains(path));
    QVERIFY2(missing.message().contains("“第三页”") && missing.message().contains("题库、第二页"),
             qPrintable(missing.message()));
}

void TestSheetFile::xlsxFromSpreadsheetWriter() {
    const QString path = dir_.filePath("写出.xlsx");
    // Here a real writer produces the package, which checks the reader against a file not shaped
    // by the helpers above. libxlsxwriter counts rows and columns from 0, so (0, 3) is D1.
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "试题");
    worksheet_write_string(sheet, 0, 0, "题型", nullptr);
    worksheet_write_string(sheet, 0, 3, "D", nullptr);
    worksheet_write_number(sheet, 1, 0, 12, nullptr);
    worksheet_write_number(sheet, 1, 1, 0.1, nullptr);
    worksheet_write_boolean(sheet, 1, 2, 1, nullptr);
    worksheet_write_string(sheet, 3, 1, "多行\n文字 & <符号>", nullptr);
    // Closing is what writes the file, and it also frees the workbook and its sheets. Neither
    // pointer may be used afterwards.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    const Result<Sheet> read = readSheetFile(path);
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(read->name, QString("试题"));
    // The third row was never written and still has to appear as an empty one, so that the fourth
    // keeps its place.
    QCOMPARE(read->rows,
             (Rows{{"题型", "", "", "D"}, {"12", "0.1", "TRUE"}, {}, {"", "多行\n文字 & <符号>"}}));
}

// Neither a deeply nested cell nor a small file with far-off cells may crash or exhaust memory.
void TestSheetFile::xlsxDeepNestingAndFarCells() {
    // A hundred thousand nested elements would overflow the stack of a reader that calls itself
    // for each level. The text after them must still be found.
    const QByteArray deep = R"(<row r="1"><c r="A1" t="inlineStr"><is>)" +
                            QByteArray("<r>").repeated(100000) +
                            QByteArray("</r>").repeated(100000) + R"(<t>深</t></is></c></row>)";
    const Result<Sheet> nested = readXlsx(xlsxBytes(dir_.path(), deep), "深.xlsx");
    QVERIFY2(nested.ok(), qPrintable(nested.message()));
    QCOMPARE(nested->rows, Rows{{"深"}});

    // XFD is the last column Excel allows, number 16384. Each row has one cell, but filling the
    // gaps would make 400 × 16384 = 6,553,600 cells, far above the limit of two million.
    QByteArray far;
    for (int r = 1; r <= 400; ++r)
        far += QString(R"(<row r="%1"><c r="XFD%1"><v>1</v></c></row>)").arg(r).toUtf8();
    const Result<Sheet> sparse = readXlsx(xlsxBytes(dir_.path(), far), "远.xlsx");
    QVERIFY(!sparse.ok());
    QVERIFY2(sparse.message().contains("远.xlsx") && sparse.message().contains("单元格太多"),
             qPrintable(sparse.message()));
}

// Small files whose content would take gigabytes are refused with the limit they pass and
// what to do; a zip entry is unpacked no further than a hundred times the file's size, nor
// beyond the size it declares.
void TestSheetFile::hostileXlsx_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // 2001 × 1000 gives 2,001,000 cells, just above two million. Cells without content count as
    // well, since they also take memory.
    QTest::newRow("countless empty cells")
        << test::emptyCellsXlsx(2001, 1000) << "单元格太多(超过 200 万个,空单元格也算在内)";
    // One string more than the two million allowed, so the row tests the limit itself.
    QTest::newRow("countless shared strings")
        << test::sharedStringsXlsx(2'000'001) << "共享文字超过 200 万条,无法读取。请拆分";
    QTest::newRow("one shared text shown by countless cells")
        << test::sharedTextXlsx(30000, 501) << "文字超过 3000 万个字,无法读取。请拆分";
    // 32768 characters are one more than a cell may hold. The next row puts the same length into a
    // shared string, whose number in the message counts from 1.
    QTest::newRow("a cell longer than Excel allows")
        << test::hostileXlsx(
               test::content("<row><c t=\"inlineStr\"><is><t>", "长", 32768, "</t></is></c></row>"))
        << "超过 32767 个字(Excel 单元格的上限)";
    QTest::newRow("a shared text longer than Excel allows")
        << test::hostileXlsx(test::content({}),
                             test::content("<si><r><t>", "长", 32768, "</t></r></si>"))
        << "共享文字第 1 条超过 32767 个字";
    // The padding is 20 MiB (20 << 20), above the 16 MiB named in the message, although the file
    // itself is small.
    QTest::newRow("a part inflating a thousand times")
        << test::paddedXlsx(20 << 20) << "解压后超过 16 MiB,是文件本身的 100 倍以上";
    // The part holds a hundred spaces but declares three billion bytes. The next row turns this
    // around, with 100,000 spaces against a declared 1000, and there the file must be called
    // damaged.
    QTest::newRow("a part declaring gigabytes")
        << test::hostileXlsx(test::content({}, " ", 100, {}, 3'000'000'000)) << "解压后超过";
    QTest::newRow("a part holding more than it declares")
        << test::hostileXlsx(test::content({}, " ", 100000, {}, 1000)) << "已损坏";
}

void TestSheetFile::hostileXlsx() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // The shift binds before the comparison, so the limit is 1 MiB (1,048,576 bytes). It keeps the
    // rows honest: the refusal must come from the content and not from a large file.
    QVERIFY(bytes.size() < 1 << 20);
    const Result<Sheet> read = readXlsx(bytes, "恶意.xlsx");
    QVERIFY(!read.ok());
    QVERIFY2(read.message().contains("恶意.xlsx") && read.message().contains(reason),
             qPrintable(read.message()));
    // Read row by row, as an import reads it, the file is refused alike.
    const Result<QString> rows =
        readXlsxRows(bytes, "恶意.xlsx", {}, [](int, const QStringList&) {});
    // Both ways of reading must apply the same limits, so even the wording has to agree. The
    // callback ignores its rows, as only the final result counts here.
    QVERIFY(!rows.ok());
    QCOMPARE(rows.message(), read.message());
}

void TestSheetFile::csv_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("rows");
    // Several rows share this result, which shows that encoding, line ends and a missing last line
    // break make no difference to the cells.
    const Rows header{{"题型", "题目"}, {"选择题", "下列哪个正确?"}};
    QTest::newRow("UTF-8, LF") << QByteArray("题型,题目\n选择题,下列哪个正确?\n") << header;
    QTest::newRow("UTF-8 with BOM, CRLF")
        << QByteArray("\xEF\xBB\xBF题型,题目\r\n选择题,下列哪个正确?\r\n") << header;
    // No byte order mark announces this encoding, so the reader has to find out from the bytes
    // that they are not UTF-8.
    QTest::newRow("GB18030 as Chinese Excel saves it")
        << QByteArray(
               QStringEncoder("GB18030").encode(QString("题型,题目\r\n选择题,下列哪个正确?\r\n")))
        << header;
    QTest::newRow("no line break at the end")
        << QByteArray("题型,题目\n选择题,下列哪个正确?") << header;
    // Inside quotes a comma and a line break belong to the cell, a doubled quote stands for one,
    // and CR LF becomes a line feed. The pair of quotes in the second line is an empty cell.
    QTest::newRow("quoted commas, doubled quotes, line breaks in a cell")
        << QByteArray("\"a,b\",\"他说\"\"好\"\"\",\"第一行\r\n第二行\"\r\n\"\",x\n")
        << Rows{{"a,b", "他说\"好\"", "第一行\n第二行"}, {"", "x"}};
    // "a,," loses its two empty cells at the end, but the empty cell before b stays, as it fixes
    // the column. The blank line between them stays too, so later rows keep their numbers.
    QTest::newRow("blank lines kept inside, dropped at the end; trailing empty cells dropped")
        << QByteArray("a,,\n\n,b\r\n\r\n\n") << Rows{{"a"}, {}, {"", "b"}};
    // A file with only the mark reads as a table without rows. A CSV of zero bytes is refused
    // instead, as the "empty csv" row further down expects.
    QTest::newRow("byte order mark alone") << QByteArray("\xEF\xBB\xBF") << Rows{};
    // A quote opens a quoted field only at the start of the field, so 5"3 keeps its quote.
    QTest::newRow("a quote inside an unquoted field is text")
        << QByteArray("5\"3,x\n") << Rows{{"5\"3", "x"}};
}

void TestSheetFile::csv() {
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, rows);
    // A CSV has no sheet name of its own, so the file name without its extension is used.
    const Result<Sheet> read = readSheetFile(writeFile("试题.csv", bytes));
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(read->name, QString("试题"));
    QCOMPARE(read->rows, rows);
}

void TestSheetFile::unreadable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // One sound workbook is the source of the truncated case. A zip file keeps its directory at
    // the end, so the first half cannot be opened as an archive.
    const QByteArray good = xlsxBytes(dir_.path(), R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    QTest::newRow("not a zip") << "文本.xlsx" << QByteArray("题型,题目\n") << "无法作为压缩包打开";
    QTest::newRow("truncated") << "半截.xlsx" << good.left(good.size() / 2) << "无法作为压缩包打开";
    QTest::newRow("zip without workbook")
        << "空包.xlsx" << zipBytes(dir_.path(), {{"readme.txt", "x"}})
        << "没有工作簿(xl/workbook.xml)";
    QTest::newRow("broken sheet XML")
        << "坏表.xlsx" << xlsxBytes(dir_.path(), R"(<row r="1"><c r="A1"><v>1</v></row>)")
        << "xl/worksheets/sheet1.xml 不是完整的 XML";
    // Without a declaration XML knows only its five predefined entities, so &x; has no meaning.
    // The next row does declare it, and there the document type declaration is itself the reason
    // for refusing the file.
    QTest::newRow("an entity of its own")
        << "实体.xlsx" << xlsxBytes(dir_.path(), R"(<row r="1"><c r="A1"><v>&x;</v></c></row>)")
        << "不是完整的 XML";
    QTest::newRow("a document type declaration")
        << "声明.xlsx" << xlsxBytes(dir_.path(), R"(<!DOCTYPE x [<!ENTITY x "1">]><row/>)")
        << "不是完整的 XML";
    QTest::newRow("an attribute without quotes")
        << "属性.xlsx" << xlsxBytes(dir_.path(), R"(<row r=1><c r="A1"><v>1</v></c></row>)")
        << "不是完整的 XML";
    QTest::newRow("a tag left open")
        << "截断.xlsx" << xlsxBytes(dir_.path(), R"(<row r="1"><c r="A1"><v>1</v></c></row><row)")
        << "不是完整的 XML";
    // The cell points to item 3 of an empty list of shared strings. The message names the cell,
    // B1, so that it can be found in the sheet.
    QTest::newRow("missing shared string")
        << "缺字.xlsx" << xlsxBytes(dir_.path(), R"(<row r="1"><c r="B1" t="s"><v>3</v></c></row>)")
        << "单元格 B1 引用的文字不存在";
    // XFE is the column right after XFD, the last one allowed.
    QTest::newRow("cell beyond the sheet")
        << "越界.xlsx" << xlsxBytes(dir_.path(), R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")
        << "单元格 XFE1 超出了表格的范围";
    QTest::newRow("empty xlsx") << "空.xlsx" << QByteArray() << "是空的";
    QTest::newRow("empty csv") << "空.csv" << QByteArray() << "是空的";
    QTest::newRow("old xls") << "旧.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)
                             << ".xls";
    QTest::newRow("unclosed quote")
        << "引号.csv" << QByteArray("a,b\nc,\"d\n\ne\n") << "第 2 行开始的引号没有结束";
    // 0x81 can't begin a character in UTF-8, and in GB18030 it can't be followed by a space, so
    // both decodings fail.
    QTest::newRow("neither UTF-8 nor GB18030")
        << "乱码.csv" << QByteArray("a,\x81\x20\n") << "文字编码无法识别";
    // The mark settles the encoding as UTF-8. What follows is not valid UTF-8 and must be refused,
    // not tried as GB18030.
    QTest::newRow("byte order mark, then no UTF-8")
        << "标记.csv" << QByteArray("\xEF\xBB\xBF\xCC\xE2\xD0\xCD\n") << "文字编码无法识别";
    // Only the last extension counts, which is .bak here.
    QTest::newRow("other file") << "题库.docx.bak" << QByteArray("x") << "不是 .xlsx 或 .csv 表格";
}

void TestSheetFile::unreadable() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = writeFile(name, bytes);
    const Result<Sheet> read = readSheetFile(path);
    QVERIFY(!read.ok());
    // The message needs both parts: the path says which file failed, the reason what is wrong with
    // it.
    QVERIFY2(read.message().contains(path) && read.message().contains(reason),
             qPrintable(read.message()));
}

// The macro needs only the class declaration, so a slot can still be defined after it.
QTEST_GUILESS_MAIN(TestSheetFile)
// Every failure of the spreadsheet writer reaches the user in Chinese, not as its English text.
void TestSheetFile::xlsxWriterFailuresInChinese() {
    // The range covers the common block of Chinese characters. One of them is enough to count the
    // text as translated.
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    // LXW_MAX_ERRNO closes the library's list of errors and is no error itself, so the loop stops
    // before it. Errors that a newer library adds are covered without a change here, and fail
    // until xlsxErrorText() has a text for them.
    for (int code = LXW_NO_ERROR + 1; code < LXW_MAX_ERRNO; ++code) {
        const auto error = lxw_error(code);
        const QString text = xlsxErrorText(error);
        QVERIFY2(text.contains(chinese) && !text.contains(QString::fromUtf8(lxw_strerror(error))),
                 qPrintable(text));
    }
}

#include "tst_sheetfile.moc"
