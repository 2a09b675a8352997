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
    p.setPart("word/document.xml",
              "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/"
              "main'><w:body>"
              "<w:p><w:r><w:rPr><w:rFonts w:ascii='宋体' w:eastAsia='宋体' w:hAnsi='宋体'/>"
              "</w:rPr><w:t>宋体正文：数据结构期中考试</w:t></w:r></w:p>"
              "<w:p><w:r><w:rPr><w:rFonts w:ascii='黑体' w:eastAsia='黑体' w:hAnsi='黑体'/>"
              "</w:rPr><w:t>黑体标题：选择题</w:t></w:r></w:p></w:body></w:document>");
    return p.toBytes();
}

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
    QString docx_;

    QString path(const QString& name) const { return dir_.filePath(name); }

    // A shell script standing in for LibreOffice.
    QString fakeOffice(const QString& name, const QByteArray& body) const {
        const QString script = path(name);
        WriteFileBytes(script, "#!/bin/sh\n" + body + "\n");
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

    // Every failure says what went wrong and leaves an older PDF as it was.
    void failureKeepsOlderPdf_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("message");
        QTest::newRow("not installed")
            << QStringLiteral("/nonexistent/soffice") << pdfOfficeMissingMessage();
        QTest::newRow("over the time limit")
            << fakeOffice(QStringLiteral("hangs"), "sleep 30")
            << QStringLiteral("LibreOffice 在 0 秒内没有完成转换,已被终止。");
        QTest::newRow("no PDF written")
            << fakeOffice(QStringLiteral("silent"), "echo 无法加载文档")
            << QStringLiteral("LibreOffice 没有生成 PDF 文件。\n无法加载文档");
    }
    void failureKeepsOlderPdf() {
        QFETCH(QString, program);
        QFETCH(QString, message);
        const QString pdf = path(QStringLiteral("旧.pdf"));
        QVERIFY(WriteFileBytes(pdf, "old"));
        QCOMPARE(convertDocxToPdf(docx_, pdf, program, nullptr, 300).message(), message);
        QCOMPARE(ReadFileBytes(pdf), QByteArray("old"));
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
        const FakeOffice office("printf '%%PDF-1.4 half' > \"$OUT/document.pdf\"; wait");
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("卷.pdf"));
        if (older)
            QVERIFY(WriteFileBytes(pdf, "old"));
        CancelToken cancel;
        std::optional<Result<Ended>> converted;
        const std::unique_ptr<QThread> worker(QThread::create(
            [&] { converted = convertDocxToPdf(docx_, pdf, office.program(), &cancel); }));
        worker->start();
        QTRY_VERIFY(office.running());
        cancel.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 2000);
        QVERIFY2(*converted, qPrintable(converted->message()));
        QCOMPARE(**converted, Ended::Cancelled);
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
        QCOMPARE(f.shown, (QVector<bool>{true, false}));
        QCOMPARE(f.maxima.last(), 0);
        QVERIFY(!QFileInfo::exists(f.tempPath()));
    }

    // A failed conversion and a PDF named as the bank file write nothing and open nothing.
    void pdfFailureWritesNothing() {
        ReportFixture f;
        const QString paper = QStringLiteral("期中");
        f.addRow(paper, QStringLiteral("简答题"),
                 f.addQuestion(QStringLiteral("简答题"), {{"题目", "什么是栈？"}}), 10);
        f.hooks.officeProgram = QStringLiteral("/nonexistent/soffice");
        const QString pdf = f.env.folder() + QStringLiteral("期中.pdf");
        Result<ReportRun> result = MakePdfReport(f.db(), paper, ReportMode::Paper, pdf, f.hooks);
        QCOMPARE(ranAs(result), Ran::Failed);
        QCOMPARE(result.message(), pdfOfficeMissingMessage());
        QVERIFY(!QFileInfo::exists(pdf));
        QCOMPARE(f.shown.last(), false);

        const QByteArray bank = ReadFileBytes(f.db().path());
        result = MakePdfReport(f.db(), paper, ReportMode::Paper, f.db().path(), f.hooks);
        QCOMPARE(ranAs(result), Ran::Failed);
        QVERIFY(result.message().contains(QStringLiteral("题库数据库文件")));
        QCOMPARE(ReadFileBytes(f.db().path()), bank);
        QVERIFY(f.opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"
