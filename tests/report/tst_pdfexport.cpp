/*
 * Checks the turning of a .docx into a PDF at two levels: the conversion alone, and a whole paper
 * from question bank to PDF. The conversion tests share one small document, written once before
 * they run, and each picks its own converter: the installed LibreOffice, a shell script that
 * misbehaves in one chosen way, or a program that does not exist. Tests needing real output skip
 * themselves when LibreOffice or the PDF tools are absent; the failure and cancel tests need
 * neither. Whatever the outcome, a test looks at both the reported result and the files left on
 * disk.
 */
#include "reportfixture.h"

#include "support/fakeoffice.h"
#include "support/files.h"
#include "support/pdftools.h"

#include "office/pdfexport.h"
#include "ooxml/docxpackage.h"
#include "report/pdfreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <optional>

using namespace juanzi;
using namespace juanzi::test;

namespace {

// A one-page document: a paragraph in 宋体 and one in 黑体, its language not marked, as a
// teacher's own template may have it.
QByteArray twoFaceDocument() {
    DocxPackage p;
    // Three parts make up the package: the content types, the root relationship that leads to the
    // main part, and the main part. There is no styles part, so the faces come from the runs
    // alone.
    p.setPart("[Content_Types].xml",
              "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
              "<Default Extension='rels' "
              "ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
              "<Default Extension='xml' ContentType='application/xml'/>"
              "<Override PartName='/word/document.xml' ContentType='application/"
              "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>");
    p.setPart("_rels/.rels",
              "<Relationships "
              "xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
              "<Relationship Id='rId1' Type='http://schemas.openxmlformats.org/officeDocument/"
              "2006/relationships/officeDocument' Target='word/document.xml'/></Relationships>");
    // Each run names its face for ascii, eastAsia and hAnsi alike, so Chinese and Latin characters
    // ask for the same font.
    p.setPart("word/document.xml",
              "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/"
              "main'><w:body>"
              "<w:p><w:r><w:rPr><w:rFonts w:ascii='宋体' w:eastAsia='宋体' w:hAnsi='宋体'/>"
              "</w:rPr><w:t>宋体正文：数据结构期中考试</w:t></w:r></w:p>"
              "<w:p><w:r><w:rPr><w:rFonts w:ascii='黑体' w:eastAsia='黑体' w:hAnsi='黑体'/>"
              "</w:rPr><w:t>黑体标题：选择题</w:t></w:r></w:p></w:body></w:document>");
    return p.toBytes();
}

// A prefix is enough because a font's full name goes on with region and weight, as in
// NotoSerifCJKsc-Regular. An empty list gives false.
bool anyStartsWith(const QStringList& names, const QString& prefix) {
    for (const QString& name : names)
        if (name.startsWith(prefix))
            return true;
    return false;
}

} // namespace

class TestPdfExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Set once in initTestCase and only read afterwards; the file lives in dir_ and goes with it.
    QString docx_;

    QString path(const QString& name) const { return dir_.filePath(name); }

    // A shell script standing in for LibreOffice.
    QString fakeOffice(const QString& name, const QByteArray& body) const {
        const QString script = path(name);
        WriteFileBytes(script, "#!/bin/sh\n" + body + "\n");
        // The script is started as a program, so the owner's execute bit is needed on top of
        // reading and writing.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

private slots:
    void initTestCase() {
        docx_ = path(QStringLiteral("卷.docx"));
        QVERIFY(WriteFileBytes(docx_, twoFaceDocument()));
    }

    // The document becomes a one-page PDF over an older file of that name; 宋体 is set in
    // the serif Noto face, 黑体 in the sans one.
    void convertsWithChineseFaces() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
            !pdfToolsInstalled())
            QSKIP("LibreOffice (soffice) or poppler-utils is not installed");
        // A bare file name starting with a dash would be read as an option on a command line. The
        // old content is no PDF, so the page count below can be 1 only if the file was replaced.
        const QString pdf = path(QStringLiteral("-卷.pdf"));
        QVERIFY(WriteFileBytes(pdf, "old"));
        const Result<Ended> converted = convertDocxToPdf(docx_, pdf, {});
        QVERIFY2(converted, qPrintable(converted.message()));
        QVERIFY(*converted == Ended::Done);
        QCOMPARE(pdfPageCount(pdf), 1);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("宋体正文：数据结构期中考试")));
        const QStringList fonts = pdfFonts(pdf);
        QVERIFY2(anyStartsWith(fonts, QStringLiteral("NotoSerifCJK")), qPrintable(fonts.join(' ')));
        QVERIFY2(anyStartsWith(fonts, QStringLiteral("NotoSansCJK")), qPrintable(fonts.join(' ')));
    }

    // A stand-in for LibreOffice that runs `body` with $OUT set to the folder after --outdir.
    QString converter(const QString& name, const QByteArray& body) const {
        // `for a` without a list walks the script's own arguments, with prev one step behind.
        // Given `--outdir /tmp/x in.docx`, prev is --outdir when a is /tmp/x, so OUT becomes
        // /tmp/x before the body runs.
        return fakeOffice(name,
                          "for a; do [ \"$prev\" = --outdir ] && OUT=$a; prev=$a; done\n" + body);
    }

    // Every failure says what went wrong, leaves an older PDF as it was and no temporary
    // folder behind.
    void failureKeepsOlderPdf_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("message");
        QTest::newRow("not installed")
            << QStringLiteral("/nonexistent/soffice") << pdfOfficeMissingMessage();
        // The sleep far outlasts the 1000 ms limit that failureKeepsOlderPdf passes, which is the
        // 1 second named in the message.
        QTest::newRow("over the time limit")
            << fakeOffice(QStringLiteral("hangs"), "sleep 30")
            << QStringLiteral("LibreOffice 在 1 秒内没有完成转换,已被终止。");
        // The script ends normally but leaves no file; what it printed must follow the message on
        // a line of its own.
        QTest::newRow("no PDF written")
            << fakeOffice(QStringLiteral("silent"), "echo 无法加载文档")
            << QStringLiteral("LibreOffice 没有生成 PDF 文件。\n无法加载文档");
        const QString notWhole = QStringLiteral(
            "LibreOffice 生成的文件不是完整的 PDF,已丢弃;原来的 PDF 没有改动。请检查 "
            "LibreOffice 能否正常打开这份文档,再试一次。");
        QTest::newRow("empty file")
            << converter(QStringLiteral("empty"), ": > \"$OUT/document.pdf\"")
            << QStringLiteral("LibreOffice 生成的 PDF 是空文件,已丢弃;原来的 PDF 没有改动。");
        QTest::newRow("not a PDF")
            << converter(QStringLiteral("html"), "echo '<html></html>' > \"$OUT/document.pdf\"")
            << notWhole;
        // printf turns %% into one percent sign, so the file opens with a correct PDF header and
        // then stops. A check of the header alone would accept it.
        QTest::newRow("PDF cut short")
            << converter(QStringLiteral("short"),
                         "printf '%%PDF-1.4\\n1 0 obj\\n' > \"$OUT/document.pdf\"")
            << notWhole;
        // truncate sets the length without writing the data, so the row is quick. The zeros are no
        // PDF either, yet the message expected is the one about size: 1536 MB against a limit of
        // 256 MB.
        QTest::newRow("1.5 GB of zeros")
            << converter(QStringLiteral("zeros"), "truncate -s 1536M \"$OUT/document.pdf\"")
            << QStringLiteral("LibreOffice 生成的 PDF 超过 256 MB,不像是一份试卷,已丢弃;原来的 PDF "
                              "没有改动。");
    }
    void failureKeepsOlderPdf() {
        QFETCH(QString, program);
        QFETCH(QString, message);
        const QString pdf = path(QStringLiteral("旧.pdf"));
        QVERIFY(WriteFileBytes(pdf, "old"));
        QTemporaryDir temp;
        // Remembered separately because qgetenv returns an empty array both for an unset variable
        // and for an empty one.
        const bool tempSet = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray savedTemp = qgetenv("TMPDIR");
        // Temporary folders are made under TMPDIR, so pointing it at a fresh folder makes anything
        // left behind visible.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const QString said = convertDocxToPdf(docx_, pdf, program, nullptr, 1000).message();
        // The variable belongs to the whole process and is put back before the comparisons: a
        // failing QCOMPARE returns from the function at once and would leave later tests with a
        // deleted folder.
        if (tempSet)
            qputenv("TMPDIR", savedTemp);
        else
            qunsetenv("TMPDIR");
        QCOMPARE(said, message);
        QCOMPARE(ReadFileBytes(pdf), QByteArray("old"));
        QCOMPARE(
            QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    // Of a converter that prints without measure only the end of its output is kept.
    void converterOutputIsCapped() {
        // head ends the endless output after 8,000,000 bytes; the line echoed after it marks the
        // true end of the output.
        const QString program =
            converter(QStringLiteral("chatty"), "yes 0123456789 | head -c 8000000; echo 最后一行");
        const QString message =
            convertDocxToPdf(docx_, path(QStringLiteral("无.pdf")), program, nullptr, 20000)
                .message();
        // The bound is 70 × 1024 = 71,680 characters, under one hundredth of what was printed.
        // With the last line still at the end, it must be the beginning that was dropped.
        QVERIFY2(message.size() < qsizetype(70) << 10, qPrintable(QString::number(message.size())));
        QVERIFY(message.startsWith(QStringLiteral("LibreOffice 没有生成 PDF 文件。\n")));
        QVERIFY(message.endsWith(QStringLiteral("最后一行")));
    }

    // A cancel kills LibreOffice with what it started, at once; the PDF is left as it was
    // (absent, or the older file), even with a half-written one in LibreOffice's folder,
    // and nothing else is left beside it.
    void cancelKillsConverter_data() {
        QTest::addColumn<bool>("older");
        QTest::newRow("no PDF yet") << false;
        QTest::newRow("older PDF") << true;
    }
    void cancelKillsConverter() {
        QFETCH(bool, older);
        // The partial file is written first, then the shell's wait blocks for as long as it has
        // background children.
        const FakeOffice office("printf '%%PDF-1.4 half' > \"$OUT/document.pdf\"; wait");
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("卷.pdf"));
        if (older)
            QVERIFY(WriteFileBytes(pdf, "old"));
        CancelToken cancel;
        // Empty until the worker assigns it; this thread reads it only after the worker has
        // finished, so it needs no lock.
        std::optional<Result<Ended>> converted;
        const std::unique_ptr<QThread> worker(QThread::create(
            [&] { converted = convertDocxToPdf(docx_, pdf, office.program(), &cancel); }));
        worker->start();
        // Cancelling before the converter runs would leave nothing to kill, and the test would not
        // show what it is meant to.
        QTRY_VERIFY(office.running());
        cancel.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 2000);
        // A cancel counts as a success holding Ended::Cancelled, not as an error. The first star
        // below opens the optional, the second the Result.
        QVERIFY2(*converted, qPrintable(converted->message()));
        QCOMPARE(**converted, Ended::Cancelled);
        // Killed processes may take a moment to disappear, so this polls instead of checking once.
        QTRY_VERIFY(office.allGone());
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 older ? QStringList{QStringLiteral("卷.pdf")} : QStringList{});
        if (older)
            QCOMPARE(ReadFileBytes(pdf), QByteArray("old"));
    }

    // The paper goes through a temporary document into the PDF; the progress display stays
    // up, busy while LibreOffice runs, and the PDF is opened; temp.docx is not touched.
    void writesPaperAsPdf() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
            !pdfToolsInstalled())
            QSKIP("LibreOffice (soffice) or poppler-utils is not installed");
        ReportFixture f;
        const QString paper = QStringLiteral("期中");
        f.addRow(paper, QStringLiteral("简答题"),
                 f.addQuestion(QStringLiteral("简答题"), {{"题目", "什么是栈？"}}), 10);
        const QString pdf = f.env.folder() + QStringLiteral("期中.pdf");
        const Result<ReportRun> result =
            MakePdfReport(f.db(), paper, ReportMode::Paper, pdf, f.hooks);
        QCOMPARE(result.message(), QString());
        QCOMPARE(ranAs(result), Ran::Written);
        QCOMPARE(result->notice, QString());
        QCOMPARE(f.opened, QStringList{pdf});
        QVERIFY(pdfText(pdf).contains(QStringLiteral("什么是栈？")));
        // Shown once and hidden once: the display does not close between writing the document and
        // converting it.
        QCOMPARE(f.shown, (QVector<bool>{true, false}));
        // A maximum of 0 is how Qt's progress widgets show a busy state without a percentage.
        QCOMPARE(f.maxima.last(), 0);
        QVERIFY(!QFileInfo::exists(f.tempPath()));
    }

    // A failed conversion and a PDF named as the bank file write nothing and open nothing.
    void pdfFailureWritesNothing() {
        ReportFixture f;
        const QString paper = QStringLiteral("期中");
        f.addRow(paper, QStringLiteral("简答题"),
                 f.addQuestion(QStringLiteral("简答题"), {{"题目", "什么是栈？"}}), 10);
        // A program that cannot exist makes the conversion fail on every machine, so this test has
        // no need to skip.
        f.hooks.officeProgram = QStringLiteral("/nonexistent/soffice");
        const QString pdf = f.env.folder() + QStringLiteral("期中.pdf");
        Result<ReportRun> result = MakePdfReport(f.db(), paper, ReportMode::Paper, pdf, f.hooks);
        QCOMPARE(ranAs(result), Ran::Failed);
        QCOMPARE(result.message(), pdfOfficeMissingMessage());
        QVERIFY(!QFileInfo::exists(pdf));
        QCOMPARE(f.shown.last(), false);

        // The second run still has the missing program set, yet its message must name the bank
        // file: the target is refused for what it is, not because LibreOffice is absent. The bytes
        // are compared to show that the bank was not overwritten.
        const QByteArray bank = ReadFileBytes(f.db().path());
        result = MakePdfReport(f.db(), paper, ReportMode::Paper, f.db().path(), f.hooks);
        QCOMPARE(ranAs(result), Ran::Failed);
        QVERIFY(result.message().contains(QStringLiteral("题库数据库文件")));
        QCOMPARE(ReadFileBytes(f.db().path()), bank);
        // Checked last so that it covers both runs.
        QVERIFY(f.opened.isEmpty());
    }
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"
