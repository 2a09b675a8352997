#include "reportfixture.h"

#include "support/fakeoffice.h"

#include "docxtext.h"

#include "core/questiontypes.h"
#include "core/savefile.h"
#include "import/documentimport.h"
#include "office/docconvert.h"
#include "ooxml/docxpackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kPaper = QStringLiteral("期中");
const QString kNoOffice = QStringLiteral("/nonexistent/soffice");
const QString kPackageHint = QStringLiteral("apt install libreoffice-writer-nogui");

// The start of an OLE compound file (Word 97) followed by noise: passes the format check.
QByteArray oleNoise() {
    return QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, 'x');
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QVERIFY2(saveFileWhole(path, bytes).ok(), qPrintable(path));
}

// Whether a converted document still holds the equation and the picture.
bool holdsEquationAndPicture(const QString& docx) {
    const DocxPackage p = DocxPackage::fromFile(docx);
    const std::string& body = p.part("word/document.xml");
    bool picture = false;
    for (const std::string& name : p.partNames())
        picture = picture || name.rfind("word/media/", 0) == 0;
    return picture && body.find("<m:oMath") != std::string::npos &&
           body.find("<w:drawing") != std::string::npos;
}

} // namespace

class TestDocConvert : public QObject {
    Q_OBJECT

    QTemporaryDir fixtures_;
    QString oldDoc_; // a Word 97 file with an equation and a picture; empty without LibreOffice

    QString source(const QString& name) const { return fixtures_.filePath(name); }

private slots:
    // The old .doc is made once from the build's demo document that holds an equation and a
    // picture.
    void initTestCase() {
        if (OfficeProgram().isEmpty())
            return;
        const QString docx = source("题目.docx");
        QVERIFY(QFile::copy(ReportFixture::programDir() + "/doc/二叉树结点数.docx", docx));
        QVERIFY(holdsEquationAndPicture(docx));
        const QString log = ConvertWithOffice(docx, "doc", fixtures_.path());
        QVERIFY2(QFileInfo(source("题目.doc")).isFile(), qPrintable(log));
        QVERIFY(QFile::remove(docx));
        oldDoc_ = source("题目.doc");
    }

    // .doc converted (case of the ending ignored; a different file of the converted name
    // stays and the copy takes a free name), .docx copied unless a different one is there,
    // broken and unrelated files left out; the way back keeps equation and picture.
    void importFolder() {
        if (oldDoc_.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QTemporaryDir dir;
        QTemporaryDir program;
        const QString in = dir.path() + "/";
        const QString doc = program.path() + "/doc/";
        QDir().mkpath(doc);
        QVERIFY(QFile::copy(oldDoc_, in + "链表.doc"));
        QVERIFY(QFile::copy(oldDoc_, in + "二叉树.DOC"));
        QVERIFY(QFile::copy(ReportFixture::programDir() + "/doc/单链表逆置.docx", in + "图.docx"));
        writeBytes(in + "坏.doc", QByteArray::fromHex("8a01ff37c2") + QByteArray(300, '\x13'));
        writeBytes(in + "说明.txt", "notes");
        writeBytes(in + "已有.docx", "new");
        writeBytes(doc + "已有.docx", "old");
        writeBytes(doc + "链表.docx", "teacher's own");

        const DocFolderImport result = importDocFolder(in, doc);

        const QMap<QString, QString> renamed{{"链表.doc", "链表(2).docx"},
                                             {"二叉树.DOC", "二叉树.docx"}};
        QCOMPARE(result.renamed, renamed);
        QStringList problems;
        for (const DocProblem& p : result.problems)
            problems << p.name;
        QCOMPARE(problems, QStringList({"已有.docx", "坏.doc"}));
        QVERIFY(result.problems[0].reason.contains("未覆盖"));
        QVERIFY(result.problems[1].reason.contains("不是 Word 文档"));
        QCOMPARE(ReadFile(doc + "已有.docx"), QByteArray("old"));
        QCOMPARE(ReadFile(doc + "链表.docx"), QByteArray("teacher's own"));
        QCOMPARE(ReadFile(doc + "图.docx"), ReadFile(in + "图.docx"));
        QVERIFY(!QFileInfo::exists(doc + "说明.txt"));
        QVERIFY(!QFileInfo::exists(doc + "坏.docx"));
        QVERIFY(holdsEquationAndPicture(doc + "链表(2).docx"));
        QVERIFY(holdsEquationAndPicture(doc + "二叉树.docx"));
    }

    // Without LibreOffice nothing is converted, the message names the package, and the
    // .docx files are brought across all the same.
    void officeMissing() {
        QTemporaryDir dir;
        QTemporaryDir program;
        const QString doc = program.path() + "/doc/";
        writeBytes(dir.filePath("旧.doc"), oleNoise());
        writeBytes(dir.filePath("新.docx"), "docx");
        const DocFolderImport result =
            importDocFolder(dir.path() + "/", doc, DocConverter(kNoOffice));
        QVERIFY(result.renamed.isEmpty());
        QCOMPARE(result.problems.size(), 1);
        QCOMPARE(result.problems[0].name, QStringLiteral("旧.doc"));
        QVERIFY2(result.problems[0].reason.contains(kPackageHint),
                 qPrintable(result.problems[0].reason));
        QCOMPARE(QDir(doc).entryList(QDir::Files), QStringList({"新.docx"}));
        QCOMPARE(importDocFolder(dir.filePath("无此文件夹"), doc).problems.size(), 1);
    }

    // A LibreOffice that never returns is killed when the time is up, with what it started.
    void hungOfficeIsKilled() {
        QTemporaryDir dir;
        const FakeOffice office("wait");
        writeBytes(dir.filePath("旧.doc"), oleNoise());
        DocConverter converter(office.program());
        converter.setTimeLimit(200, 0);
        const QVector<DocConversion> result = converter.convert(
            {dir.filePath("旧.doc")}, dir.filePath("out/"), ExistingDocx::Replace);
        QCOMPARE(result.size(), 1);
        QVERIFY(result[0].name.isEmpty());
        QVERIFY2(result[0].error.contains("已被终止"), qPrintable(result[0].error));
        QTRY_VERIFY(office.allGone());
    }

    // A paper naming an old .doc shows its content; the converted copy stays beside it and
    // the next run uses it without LibreOffice, until the .doc is newer than the copy.
    void documentRunConvertsOnce() {
        if (oldDoc_.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        ReportFixture f;
        QVERIFY(QFile::copy(oldDoc_, f.docFolder() + "树.doc"));
        f.addRow(kPaper, kCalculation,
                 f.addQuestion(kCalculation, {{"题目", "求结点数"}, {"公式文档名", "树.doc"}}), 10);
        QCOMPARE(f.run(kPaper, 0), Ran::Written);
        const std::string body =
            DocxPackage::fromBytes(f.output(), "temp.docx").part("word/document.xml");
        QVERIFY(body.find("<m:oMath") != std::string::npos);
        QVERIFY(body.find("<w:drawing") != std::string::npos);
        const QString copy = f.docFolder() + "树.docx";
        QVERIFY(holdsEquationAndPicture(copy));
        const QDateTime converted = QFileInfo(copy).lastModified();

        f.hooks.officeProgram = kNoOffice;
        QCOMPARE(f.run(kPaper, 0), Ran::Written);
        QCOMPARE(QFileInfo(copy).lastModified(), converted);
        QVERIFY(f.texts().contains("1. 求结点数"));

        QFile old(f.docFolder() + "树.doc");
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(converted.addSecs(60), QFileDevice::FileModificationTime));
        old.close();
        const Result<ReportRun> stale = MakeWordReport(f.db(), kPaper, ReportMode::Paper, f.hooks);
        QCOMPARE(ranAs(stale), Ran::Failed);
        QVERIFY2(stale.message().contains("树.doc") && stale.message().contains(kPackageHint),
                 qPrintable(stale.message()));
    }

    // A run that cannot convert fails naming the document and the reason.
    void documentRunFailures_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("reason");
        QTest::newRow("LibreOffice missing") << oleNoise() << kNoOffice << kPackageHint;
        QTest::newRow("not a Word file")
            << QByteArray(300, '\x13') << QString() << "不是 Word 文档";
    }
    void documentRunFailures() {
        QFETCH(QByteArray, content);
        QFETCH(QString, program);
        QFETCH(QString, reason);
        ReportFixture f;
        f.hooks.officeProgram = program;
        writeBytes(f.docFolder() + "旧题.DOC", content);
        f.addRow(kPaper, kDesign,
                 f.addQuestion(kDesign, {{"题目", "设计"}, {"题目文档名", "旧题.DOC"}}), 5);
        const Result<ReportRun> result = MakeWordReport(f.db(), kPaper, ReportMode::Paper, f.hooks);
        QCOMPARE(ranAs(result), Ran::Failed);
        QVERIFY2(result.message().contains("旧题.DOC") && result.message().contains(reason),
                 qPrintable(result.message()));
        QVERIFY(!QFileInfo::exists(f.docFolder() + "旧题.docx"));
    }

    // A .docx kept under a .doc name is read as it is, without LibreOffice.
    void docxUnderOldName() {
        ReportFixture f;
        f.hooks.officeProgram = kNoOffice;
        f.copyDemoDocument("单链表逆置.docx", "链表.doc");
        f.addRow(kPaper, kDesign,
                 f.addQuestion(kDesign, {{"题目", "逆置"}, {"题目文档名", "链表.doc"}}), 5);
        QCOMPARE(f.run(kPaper, 0), Ran::Written);
        QVERIFY(f.texts().contains("单链表示意图(带头结点):"));
    }

    // The old template becomes 试卷模板.docx; the different one in its place is kept.
    void templateImport() {
        if (oldDoc_.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QTemporaryDir program;
        const QString folder = program.path() + "/";
        writeBytes(folder + "试卷模板.docx", "previous");
        const Result<QString> keptAs = importTemplate(oldDoc_, folder);
        QVERIFY2(keptAs, qPrintable(keptAs.message()));
        QCOMPARE(*keptAs, QStringLiteral("试卷模板(2).docx"));
        QCOMPARE(ReadFile(folder + "试卷模板(2).docx"), QByteArray("previous"));
        QVERIFY(holdsEquationAndPicture(folder + "试卷模板.docx"));
        QVERIFY(!importTemplate(source("说明.txt"), folder));
    }
};

QTEST_GUILESS_MAIN(TestDocConvert)
#include "tst_docconvert.moc"
