/*
 * Writes the import template workbook once into a temporary folder and then reads that same file
 * back: its example rows, its sheet explaining the columns, and its first sheet as LibreOffice
 * converts it. The shared path_ is set in initTestCase(), which Qt Test runs before the other
 * slots, so if writing fails there the rest is not run. The full-disk test stands apart: it writes
 * its own copy on a separate small disk and does not touch path_.
 */
#include "calcconvert.h"
#include "core/questiontypes.h"
#include "exchange/importlayout.h"
#include "exchange/importtemplate.h"
#include "exchange/sheetfile.h"
#include "support/files.h"
#include "support/fulldisk.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace juanzi;

class TestImportTemplate : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

    // A missing column and a row too short for it both give an empty string, so the isEmpty()
    // checks below also fail when a column is absent.
    QString cell(const QStringList& header, const QStringList& row, const char* column) {
        const int at = header.indexOf(QString::fromUtf8(column));
        return at >= 0 && at < row.size() ? row.at(at) : QString();
    }

private slots:
    void initTestCase();
    void examplesOnePerType();
    void explanationOfEveryColumn();
    void openedByLibreOffice();
    void fullDiskKeepsOldFile();
};

void TestImportTemplate::initTestCase() {
    path_ = dir_.filePath(kImportTemplateName);
    const Status written = writeImportTemplate(path_);
    QVERIFY2(written, qPrintable(written.message()));
}

void TestImportTemplate::examplesOnePerType() {
    const Result<Sheet> read = readSheetFile(path_);
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(read->name, QString("试题"));
    const QVector<QStringList>& rows = read->rows;
    QCOMPARE(rows.size(), 1 + questionTypes().size());
    const QStringList header = rows.first();
    // The names are spelled out here as well as taken from importHeader(), so a renamed or moved
    // column fails even though template and header would still agree.
    QCOMPARE(header,
             QString("题型,题目,A,B,C,D,E,F,答案,难易度,课程,知识点,K1,K2,K3,K4,K5,题目文档名,"
                     "答案文档名,公式文档名,认知层次")
                 .split(','));
    QCOMPARE(header, importHeader());
    for (int i = 0; i < questionTypes().size(); ++i) {
        const QStringList& row = rows.at(i + 1);
        QCOMPARE(cell(header, row, "题型"), questionTypes().at(i));
        QVERIFY(!cell(header, row, "题目").isEmpty());
        QVERIFY(difficulties().contains(cell(header, row, "难易度")));
        QVERIFY(!cell(header, row, "课程").isEmpty());
    }
    // Row 0 is the header, so rows.at(1) is the first type in questionTypes() order, and the row
    // numbers below rely on that order.
    QVERIFY(QString("ABCD").contains(cell(header, rows.at(1), "答案")));
    QVERIFY(!cell(header, rows.at(1), "D").isEmpty());
    // The 多选题 shows a fifth option and several letters; the 判断题 its answer 对 or 错.
    QVERIFY(!cell(header, rows.at(2), "E").isEmpty());
    QVERIFY(cell(header, rows.at(2), "答案").size() > 1);
    QVERIFY(QStringList({"对", "错"}).contains(cell(header, rows.at(3), "答案")));
    QVERIFY(!cell(header, rows.at(4), "K1").isEmpty());
    for (int i = 5; i <= 7; ++i)
        QVERIFY(!cell(header, rows.at(i), "答案").isEmpty());
}

void TestImportTemplate::explanationOfEveryColumn() {
    // The explanations are a second sheet and must be asked for by name; without one, the first
    // test got 试题.
    const Result<Sheet> read = readSheetFile(path_, "说明");
    QVERIFY2(read.ok(), qPrintable(read.message()));
    const QVector<QStringList>& rows = read->rows;
    QCOMPARE(rows.first(), QString("列名,是否必填,适用题型,填写说明").split(','));
    for (int i = 0; i < importColumns().size(); ++i) {
        const ImportColumn& column = importColumns().at(i);
        const QStringList& row = rows.at(i + 1);
        QCOMPARE(row.value(0), column.name);
        QCOMPARE(row.value(1), QString(column.required ? "必填" : "可选"));
        QVERIFY(!row.value(2).isEmpty() && !row.value(3).isEmpty());
    }
}

// LibreOffice reads the template: its first sheet converted to CSV has our header.
void TestImportTemplate::openedByLibreOffice() {
    QString skipped, failure;
    const QByteArray csv = test::csvByLibreOffice(path_, &skipped, &failure);
    // The skip reason is looked at first: an environment that cannot do the conversion skips the
    // test, and only a conversion that went wrong fails it.
    if (!skipped.isEmpty())
        QSKIP(qPrintable(skipped));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const Result<Sheet> read = readCsv(csv, QStringLiteral("LibreOffice"));
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(read->rows.size(), 1 + questionTypes().size());
    QCOMPARE(read->rows.first(), importHeader());
    QCOMPARE(read->rows.at(7).value(0), kCalculation);
}

void TestImportTemplate::fullDiskKeepsOldFile() {
    test::FullDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    // The two parts are joined as they are, so folder() has to end in a separator.
    const QString path = disk.folder() + kImportTemplateName;
    // The old file must be in place before fill() takes the space that is left.
    QVERIFY(test::WriteFileBytes(path, "old"));
    disk.fill();
    const Status written = writeImportTemplate(path);
    QVERIFY(!written);
    const QString& error = written.message();
    QVERIFY2(error.contains(path) && error.contains("磁盘已满"), qPrintable(error));
    // The failed write must leave the earlier bytes whole, neither emptied nor half replaced.
    QCOMPARE(test::ReadFileBytes(path), QByteArray("old"));
}

QTEST_GUILESS_MAIN(TestImportTemplate)
#include "tst_importtemplate.moc"
