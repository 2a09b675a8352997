#include "docxtext.h"
#include "reportfixture.h"

#include "core/questiontypes.h"
#include "gui/common/messageservice.h"
#include "ooxml/docxdocument.h"
#include "ooxml/docxpackage.h"
#include "ooxml/reportfailure.h"
#include "support/hostilefiles.h"

#include <QFile>
#include <QtTest>
#include <algorithm>
#include <zip.h>

using namespace juanzi;
using namespace juanzi::test;

namespace {

const QString kPaper = QStringLiteral("设计考试");

const std::string kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const std::string kTypeBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// One relationship element for a Relationships part.
std::string relationship(const std::string& id, const std::string& target, bool external = false,
                         const std::string& type = "image") {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kTypeBase + type + "\" Target=\"" + target +
           "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
}

std::string relationships(const std::string& list) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + kRelsNs + "\">" +
           list + "</Relationships>";
}

// A question document whose main part holds `body` and whose main relationships are `rels`.
DocxPackage questionPackage(const std::string& body, const std::string& rels = {}) {
    DocxPackage p;
    p.setPart(
        "[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="bin" ContentType="application/octet-stream"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)");
    p.setPart("_rels/.rels",
              relationships(relationship("rId1", "word/document.xml", false, "officeDocument")));
    p.setPart(
        "word/document.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)" +
            body + "</w:body></w:document>");
    p.setPart("word/_rels/document.xml.rels", relationships(rels));
    return p;
}

// A question document whose body refers to the part word/media/<name>.bin of `kib` KiB of
// zeros, which compress to almost nothing.
DocxPackage zerosDocument(int kib) {
    DocxPackage p = questionPackage(R"(<w:p><w:r><w:object r:id="rIdZ"/></w:r></w:p>)",
                                    relationship("rIdZ", "media/zeros.bin"));
    p.setPart("word/media/zeros.bin", std::string(size_t(kib) << 10, '\0'));
    return p;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Adds a design question to the paper whose document is `package`, stored as doc/<name>.
void addDocumentQuestion(ReportFixture& f, const QString& name, const DocxPackage& package) {
    QVERIFY(writeFile(f.docFolder() + name, package.toBytes()));
    f.addRow(kPaper, kDesign, f.addQuestion(kDesign, {{"题目", "Q"}, {"题目文档名", name}}), 1);
}

// The output of a paper whose one design question has `package` as its document; an empty
// package when the paper was not written without a message.
DocxPackage outputWith(const DocxPackage& package) {
    ReportFixture f;
    addDocumentQuestion(f, "q.docx", package);
    if (f.run(kPaper, QString()) != Ran::Written || !f.env.messages().boxes.isEmpty())
        return {};
    return DocxPackage::fromBytes(f.output(), "out");
}

// The relationship id on the first `element` of the output's main part; null without one.
pugi::xml_attribute relationIdOn(pugi::xml_document& doc, const DocxPackage& out,
                                 const char* element) {
    docx::parsePart(doc, out.part("word/document.xml"), "out");
    return doc.find_node([&](pugi::xml_node n) { return std::strcmp(n.name(), element) == 0; })
        .attribute("r:id");
}

// The entry names of a zip file exactly as stored.
QStringList storedNames(const QByteArray& zipBytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(zipBytes.constData(), size_t(zipBytes.size()), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    QStringList names;
    for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW));
    if (archive)
        zip_discard(archive);
    return names;
}

// The relationships of a part in the output: target by id; none without a relationships part.
QMap<QString, QString> relationTargets(const DocxPackage& out, const std::string& part) {
    QMap<QString, QString> targets;
    const std::string relsPart = docx::relationshipsPart(part);
    if (!out.contains(relsPart))
        return targets;
    pugi::xml_document rels;
    docx::parsePart(rels, out.part(relsPart), "rels");
    for (pugi::xml_node r : rels.document_element().children())
        targets[r.attribute("Id").value()] = r.attribute("Target").value();
    return targets;
}

// The output part copied from a question document's part `file` ("a.xml" → "word/jz3_a.xml").
QStringList copiesOf(const DocxPackage& out, const std::string& file) {
    QStringList found;
    for (const std::string& name : out.partNames())
        if (name.size() > file.size() &&
            name.compare(name.size() - file.size(), file.size(), file) == 0 &&
            name.find("/jz") != std::string::npos && name.find("_rels/") == std::string::npos)
            found << QString::fromStdString(name);
    return found;
}

// Depth and text of a tree, walked without recursion.
struct TreeWalk : pugi::xml_tree_walker {
    int deepest = 0;
    QString text;
    bool for_each(pugi::xml_node& node) override {
        deepest = std::max(deepest, depth());
        if (node.type() == pugi::node_pcdata)
            text += QString::fromUtf8(node.value());
        return true;
    }
};

// Lowers the bytes a run may read while it lives.
class ReadLimit {
public:
    explicit ReadLimit(quint64 bytes) : saved_(documentReadLimit()) { setDocumentReadLimit(bytes); }
    ~ReadLimit() { setDocumentReadLimit(saved_); }

private:
    quint64 saved_;
};

} // namespace

class TestHostileDocx : public QObject {
    Q_OBJECT

private slots:
    // A body nested far deeper than the stack allows is copied as it is; markup that stays
    // behind is left out also when it holds a deep tree or sits deep inside one.
    void deepNesting_data() {
        QTest::addColumn<bool>("deepTextKept");
        QTest::newRow("deep content") << true;
        QTest::newRow("deep content in section settings") << false;
    }
    void deepNesting() {
        QFETCH(bool, deepTextKept);
        // Ten times what overflows a recursive walk, within the nodes a run may parse.
        constexpr int kDepth = 300000;
        const std::string open = deepTextKept ? "<w:smartTag w:element=\"x\">" : "<w:cols>";
        const std::string close = deepTextKept ? "</w:smartTag>" : "</w:cols>";
        std::string body = "<w:p>";
        if (!deepTextKept)
            body += "<w:pPr><w:sectPr>";
        for (int i = 0; i < kDepth; ++i)
            body += open;
        body += "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:r><w:t>深处</w:t></w:r>";
        for (int i = 0; i < kDepth; ++i)
            body += close;
        if (!deepTextKept)
            body += "</w:sectPr></w:pPr>";
        body += "<w:r><w:t>浅处</w:t></w:r></w:p>";

        const DocxPackage out = outputWith(questionPackage(body));
        QVERIFY(out.contains("word/document.xml"));
        const std::string& xml = out.part("word/document.xml");
        QVERIFY(xml.find("bookmarkStart") == std::string::npos);
        pugi::xml_document doc;
        docx::parsePart(doc, xml, "out");
        TreeWalk walk;
        doc.traverse(walk);
        QVERIFY(walk.text.contains("浅处"));
        QCOMPARE(walk.text.contains("深处"), deepTextKept);
        QCOMPARE(walk.deepest > kDepth, deepTextKept);
    }

    // Each part of a chain far longer than the stack allows is copied once, and the copies
    // chain as the originals did.
    void longPartChain() {
        constexpr int kParts = 30000;
        DocxPackage p = questionPackage(
            R"(<w:p><w:r><w:t>链</w:t></w:r><w:r><w:object r:id="rIdC"/></w:r></w:p>)",
            relationship("rIdC", "chain/c0.xml"));
        for (int i = 0; i < kParts; ++i) {
            const std::string name = "word/chain/c" + std::to_string(i) + ".xml";
            p.setPart(name, "<c/>");
            if (i + 1 < kParts)
                p.setPart(docx::relationshipsPart(name),
                          relationships(relationship("rIdN", "c" + std::to_string(i + 1) + ".xml",
                                                     false, "package")));
        }
        const DocxPackage out = outputWith(p);
        QVERIFY(out.contains("word/document.xml"));
        pugi::xml_document doc;
        const QString id = relationIdOn(doc, out, "w:object").value();
        std::string part =
            "word/" + relationTargets(out, "word/document.xml").value(id).toStdString();
        int length = 0;
        while (out.contains(part)) {
            ++length;
            QCOMPARE(out.part(part), std::string("<c/>"));
            const QStringList next = relationTargets(out, part).values();
            if (next.isEmpty())
                break;
            QCOMPARE(next.size(), 1);
            part = next.first().mid(1).toStdString(); // "/word/chain/jz…"
        }
        QCOMPARE(length, kParts);
    }

    // A relationship back to the document's own main part is not carried; parts that refer
    // to each other or to themselves are copied once each.
    void selfReferences() {
        DocxPackage p = questionPackage(
            R"(<w:p><w:subDoc r:id="rIdSelf"/><w:r><w:t>自指</w:t></w:r><w:r><w:object r:id="rIdA"/></w:r></w:p>)",
            relationship("rIdSelf", "document.xml", false, "subDocument") +
                relationship("rIdA", "a.xml", false, "package"));
        p.setPart("word/a.xml", "<a/>");
        p.setPart("word/b.xml", "<b/>");
        p.setPart("word/_rels/a.xml.rels",
                  relationships(relationship("rIdBack", "document.xml") +
                                relationship("rIdMe", "a.xml") + relationship("rIdB", "b.xml")));
        p.setPart("word/_rels/b.xml.rels",
                  relationships(relationship("rIdA", "a.xml") +
                                relationship("rIdMain", "/word/document.xml")));
        const DocxPackage out = outputWith(p);
        QVERIFY(out.contains("word/document.xml"));
        QCOMPARE(copiesOf(out, "document.xml"), QStringList());
        const QStringList a = copiesOf(out, "a.xml");
        const QStringList b = copiesOf(out, "b.xml");
        QCOMPARE(a.size(), 1);
        QCOMPARE(b.size(), 1);
        const QMap<QString, QString> fromA = relationTargets(out, a[0].toStdString());
        QCOMPARE(fromA, (QMap<QString, QString>{{"rIdMe", "/" + a[0]}, {"rIdB", "/" + b[0]}}));
        QCOMPARE(relationTargets(out, b[0].toStdString()),
                 (QMap<QString, QString>{{"rIdA", "/" + a[0]}}));
        const std::string& xml = out.part("word/document.xml");
        QVERIFY(xml.find("<w:subDoc/>") != std::string::npos);
        QVERIFY(xml.find("自指") != std::string::npos);
    }

    // External targets are carried only when they are web or mail addresses, from the
    // document itself and from the parts it brings along.
    void externalTargets_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("carried");
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("network share") << "\\\\server\\share\\a.png" << false;
        QTest::newRow("relative path") << "../../secret.txt" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("web") << "https://example.org/a" << true;
        QTest::newRow("web, capitals") << "HTTP://EXAMPLE.ORG/" << true;
        QTest::newRow("mail") << "mailto:a@example.org" << true;
    }
    void externalTargets() {
        QFETCH(QString, target);
        QFETCH(bool, carried);
        const std::string t = target.toStdString();
        DocxPackage p = questionPackage(
            R"(<w:p><w:hyperlink r:id="rIdL"><w:r><w:t>链接</w:t></w:r></w:hyperlink><w:r><w:object r:id="rIdC"/></w:r></w:p>)",
            relationship("rIdL", t, true, "hyperlink") +
                relationship("rIdC", "charts/chart1.xml", false, "chart"));
        p.setPart("word/charts/chart1.xml", "<chart/>");
        p.setPart("word/charts/_rels/chart1.xml.rels",
                  relationships(relationship("rIdX", t, true, "oleObject")));
        const DocxPackage out = outputWith(p);
        QVERIFY(out.contains("word/document.xml"));
        pugi::xml_document doc;
        const pugi::xml_attribute link = relationIdOn(doc, out, "w:hyperlink");
        QCOMPARE(bool(link), carried);
        const QMap<QString, QString> main = relationTargets(out, "word/document.xml");
        QCOMPARE(main.values().contains(target), carried);
        if (carried)
            QCOMPARE(main.value(link.value()), target);
        const QStringList chart = copiesOf(out, "chart1.xml");
        QCOMPARE(chart.size(), 1);
        QCOMPARE(relationTargets(out, chart[0].toStdString()).values().contains(target), carried);
    }

    // Template entries whose names lead out of a folder when unpacked do not reach the output;
    // the rest of the template does.
    void templateEntryNames() {
        ReportFixture f;
        DocxPackage t = DocxPackage::fromFile(f.templatePath());
        const QStringList hostile{"../../evil.txt", "/absolute.txt", "word/../../up.txt",
                                  "word\\back.txt", "C:/drive.txt",  "word/./dot.txt"};
        for (const QString& name : hostile)
            t.setPart(name.toStdString(), "x");
        QVERIFY(writeFile(f.templatePath(), t.toBytes()));
        QVERIFY(storedNames(ReadFile(f.templatePath())).contains("../../evil.txt"));
        QCOMPARE(f.run(kPaper, QString()), Ran::Written);

        const QStringList names = storedNames(f.output());
        for (const QString& name : hostile)
            QVERIFY2(!names.contains(name), qPrintable(name));
        for (const char* kept : {"word/document.xml", "word/styles.xml", "word/header1.xml"})
            QVERIFY2(names.contains(kept), kept);
    }

    // Only parts the documents refer to are unpacked, and all of a run together stay within
    // the read limit (lowered here to 1 MiB from 256 MiB); past it the run fails, naming the
    // file. Each entry is a question's document "name:KiB of its picture".
    void readLimit_data() {
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<int>("unreferencedKiB");
        QTest::addColumn<int>("templateExtraKiB");
        QTest::addColumn<QString>("refused"); // empty: the document is written
        QTest::addColumn<QString>("described");
        QTest::newRow("huge parts nobody refers to") << QStringList{"a:100"} << 12 * 2048 << 0 << ""
                                                     << "";
        QTest::newRow("one document read once") << QStringList{"a:600", "a:600"} << 0 << 0 << ""
                                                << "";
        QTest::newRow("a part past the limit")
            << QStringList{"a:100", "b:2048"} << 0 << 0 << "b.docx"
            << "解压后超过 1 MiB";
        QTest::newRow("documents together past the limit")
            << QStringList{"a:400", "b:400", "c:400"} << 0 << 0 << "c.docx"
            << "合计超过 1 MiB";
        QTest::newRow("the template counts") << QStringList{"a:100"} << 0 << 2048 << "试卷模板.docx"
                                             << "超过 1 MiB";
    }
    void readLimit() {
        QFETCH(QStringList, documents);
        QFETCH(int, unreferencedKiB);
        QFETCH(int, templateExtraKiB);
        QFETCH(QString, refused);
        QFETCH(QString, described);
        ReportFixture f;
        if (templateExtraKiB) {
            DocxPackage t = DocxPackage::fromFile(f.templatePath());
            t.setPart("word/media/extra.bin", std::string(size_t(templateExtraKiB) << 10, '\0'));
            QVERIFY(writeFile(f.templatePath(), t.toBytes()));
        }
        for (const QString& entry : documents) {
            DocxPackage p = zerosDocument(entry.section(':', 1).toInt());
            for (int kib = 0; kib < unreferencedKiB; kib += 2048)
                p.setPart("word/media/unused" + std::to_string(kib) + ".bin",
                          std::string(size_t(2048) << 10, '\0'));
            addDocumentQuestion(f, entry.section(':', 0, 0) + ".docx", p);
        }
        const Ran outcome = [&] {
            ReadLimit limit(1 << 20);
            return f.run(kPaper, QString());
        }();
        if (refused.isEmpty()) {
            QCOMPARE(outcome, Ran::Written);
            QVERIFY(f.env.messages().boxes.isEmpty());
            const DocxPackage out = DocxPackage::fromBytes(f.output(), "out");
            QCOMPARE(copiesOf(out, "zeros.bin").size(), 1);
            QCOMPARE(copiesOf(out, "unused0.bin").size(), 0);
            return;
        }
        QCOMPARE(outcome, Ran::Failed);
        QCOMPARE(f.env.messages().boxes.size(), 1);
        const ShownBox box = f.env.messages().boxes.first();
        QVERIFY2(box.prompt.contains(refused) && box.prompt.contains(described),
                 qPrintable(box.prompt));
        QCOMPARE(box.style, int(MsgOkOnly));
    }

    // A zip entry is unpacked no further than the size it declares: one that holds more is
    // damaged, one that declares more than may be read is refused before it is unpacked.
    void entrySizes_data() {
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<QString>("refused"); // empty: read whole
        QTest::newRow("as declared") << qint64(-1) << "";
        QTest::newRow("more than declared") << qint64(3) << "已损坏,无法读取其中的 a.xml";
        QTest::newRow("declaring 3 GB") << qint64(3'000'000'000) << "解压后超过";
    }
    void entrySizes() {
        QFETCH(qint64, declared);
        QFETCH(QString, refused);
        const QByteArray zip =
            test::zipOf({test::ZipPart{"a.xml", "<a>", "x", 1000, "</a>", declared}});
        ReadBudget budget;
        PackageReader package(zip, "包.docx", budget);
        try {
            const std::string part = package.read("a.xml");
            QVERIFY2(refused.isEmpty(), "read");
            QCOMPARE(part.size(), size_t(1007));
        } catch (const ReportFailure& failure) {
            QVERIFY2(!refused.isEmpty() && failure.text().contains("包.docx") &&
                         failure.text().contains(refused),
                     qPrintable(failure.text()));
        }
    }

    // Question documents of a few hundred KiB that would take gigabytes to copy are refused,
    // naming the document and the limit; the output keeps the template's copy. Each entry
    // is a question's document "name:kind" (nodes: 2 million empty paragraphs, half: 0.6
    // million, zeros: a 20 MiB object that packs into 20 KiB, text: 40 MiB of text beside
    // noise that lets it unpack).
    void hostileQuestionDocument_data() {
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("described");
        QTest::newRow("countless paragraphs")
            << QStringList{"a:nodes"} << "a.docx"
            << "的内容过于繁杂:超过 100 万个 XML 节点(段落、文字块、格式设置等),无法读取。"
               "请把它拆分成几个较小的文档后再试。";
        QTest::newRow("documents together past the nodes")
            << QStringList{"a:half", "b:half"} << "b.docx"
            << "本次用到的文档合计超过 100 万个 XML 节点";
        QTest::newRow("a picture inflating a thousand times")
            << QStringList{"a:zeros"} << "a.docx"
            << "解压后超过 16 MiB,是文件本身的 100 倍以上";
        QTest::newRow("a document of 40 MB of text, padded with noise")
            << QStringList{"a:text"} << "a.docx"
            << "的内容过于繁杂:超过 32 MiB 的 XML 正文";
    }
    void hostileQuestionDocument() {
        QFETCH(QStringList, documents);
        QFETCH(QString, refused);
        QFETCH(QString, described);
        ReportFixture f;
        for (const QString& entry : documents) {
            const QString kind = entry.section(':', 1);
            const QString name = entry.section(':', 0, 0) + ".docx";
            QByteArray bytes;
            if (kind == "zeros")
                bytes = test::zerosQuestionDocument(20 << 20);
            else if (kind == "text")
                bytes = test::hostileDocx(
                    test::content("<w:p><w:r><w:t>", "a", 40 << 20, "</w:t></w:r></w:p>"),
                    {test::noise("word/media/noise.bin", 450 << 10)});
            else
                bytes = test::questionDocumentOf("<w:p/>", kind == "half" ? 600'000 : 2'000'000);
            QVERIFY(bytes.size() < 1 << 20);
            QVERIFY(writeFile(f.docFolder() + name, bytes));
            f.addRow(kPaper, kDesign, f.addQuestion(kDesign, {{"题目", "Q"}, {"题目文档名", name}}),
                     1);
        }
        QCOMPARE(f.run(kPaper, QString()), Ran::Failed);
        QCOMPARE(f.env.messages().boxes.size(), 1);
        const QString prompt = f.env.messages().boxes.first().prompt;
        QVERIFY2(prompt.contains(refused) && prompt.contains(described), qPrintable(prompt));
        QCOMPARE(f.output(), ReadFile(f.templatePath()));
    }
};

QTEST_GUILESS_MAIN(TestHostileDocx)
#include "tst_hostiledocx.moc"
