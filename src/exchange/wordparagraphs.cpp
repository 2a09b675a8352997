// Reading the main part of a .docx as paragraphs of text, and packing some of them into a
// .docx of their own with the parts they refer to.
#include "wordparagraphs.h"

#include "exchangequestion.h"
#include "markup/ommlreader.h"
#include "ooxml/docxdocument.h"
#include "ooxml/reportfailure.h"
#include "wordnumbering.h"
#include "wordxml.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <utility>

namespace juanzi {

namespace {

using wordxml::isOneOf;

// The text of a document: a Word 题库 of 20,000 questions has about 6 million characters.
// Its paragraphs and the questions made of them hold several copies of it.
constexpr qint64 kMaxDocumentCharacters = 20'000'000;
// Paragraphs, empty ones included: 20,000 questions take about 150,000.
constexpr qsizetype kMaxParagraphs = 600'000;
// The documents of the questions with pictures or equations together: each carries the
// file's styles and settings, so a file of many small such questions and huge styles would
// otherwise multiply them.
constexpr qint64 kExcerptFloor = 64ll << 20;
constexpr qint64 kExcerptFactor = 4;

// The node after `node` in document order within `root`; its children are passed over
// unless `descend`. A loop, not recursion: documents may nest deeper than the stack allows.
pugi::xml_node nextInTree(pugi::xml_node node, const pugi::xml_node& root, bool descend) {
    if (descend && node.first_child())
        return node.first_child();
    for (; node && node != root; node = node.parent())
        if (node.next_sibling())
            return node.next_sibling();
    return {};
}

// Calls `visit` for each element of a paragraph that makes its text, in order, leaving out
// its settings, the fallback copies of drawings, text moved away and phonetic guides; `visit`
// returns whether to look inside.
template <typename Visit> void walkParagraph(const pugi::xml_node& paragraph, Visit visit) {
    pugi::xml_node node = paragraph.first_child();
    while (node) {
        const bool descend = node.type() == pugi::node_element &&
                             !isOneOf(node, {"pPr", "rPr", "Fallback", "moveFrom", "rt"}) &&
                             visit(node);
        node = nextInTree(node, paragraph, descend);
    }
}

// Word text as markup text: a literal dollar written "\\$".
QString markupLiteral(QString text) {
    return text.replace(QLatin1Char('$'), QStringLiteral("\\$"));
}

// A run raised or lowered (w:vertAlign) as a formula's script: "$^{2}$", "$_{n}$". Text a
// formula cannot hold as it is stays plain text.
QString scriptMarkup(const QString& text, bool raised) {
    static const QString kept = QStringLiteral("+-=().,*/' ");
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c < QChar(0x80) && c.isLetterOrNumber()) || kept.contains(c);
    });
    if (!plain || text.trimmed().isEmpty())
        return markupLiteral(text);
    return QStringLiteral("$%1{%2}$").arg(QChar(raised ? u'^' : u'_'), text);
}

// A paragraph's text as it is built: runs set as scripts gather until other text follows,
// so that "10" raised over two runs becomes one script.
class ParagraphText {
public:
    explicit ParagraphText(QString& text) : text_(text) {}
    ParagraphText(const ParagraphText&) = delete;
    ParagraphText& operator=(const ParagraphText&) = delete;

    void add(const QString& markup) {
        flush();
        text_ += markup;
    }
    void addScript(const QString& text, bool raised) {
        if (!script_.isEmpty() && raised != raised_)
            flush();
        script_ += text;
        raised_ = raised;
    }

    void flush() {
        if (!script_.isEmpty())
            text_ += scriptMarkup(std::exchange(script_, QString()), raised_);
    }

private:
    QString& text_;
    QString script_;
    bool raised_ = false;
};

// "superscript" or "subscript" when the run is set so; else empty.
std::string runScript(const pugi::xml_node& run) {
    const pugi::xml_node align = wordxml::child(wordxml::child(run, "rPr"), "vertAlign");
    const std::string value = wordxml::value(align, "val");
    return value == "superscript" || value == "subscript" ? value : std::string();
}

// The text of a run: its w:t, tabs and breaks.
QString runText(const pugi::xml_node& run) {
    QString text;
    for (pugi::xml_node node : run.children())
        if (isOneOf(node, {"t"}))
            text += QString::fromUtf8(node.text().get());
        else if (isOneOf(node, {"tab"}))
            text += u'\t';
        else if (isOneOf(node, {"br", "cr"}))
            text += u'\n';
    return text;
}

// The element named `name` inside `root`, `root` itself included, when there is exactly
// one: a group of shapes or a canvas showing several pictures is no single picture.
pugi::xml_node onlyInside(const pugi::xml_node& root, const char* name) {
    pugi::xml_node found;
    for (pugi::xml_node node = root; node; node = nextInTree(node, root, true))
        if (isOneOf(node, {name})) {
            if (found)
                return {};
            found = node;
        }
    return found;
}

// Removes the first `count` characters of a paragraph's text, tabs and breaks counting one.
void dropLeadingText(const pugi::xml_node& p, int count) {
    std::vector<pugi::xml_node> emptied;
    walkParagraph(p, [&](const pugi::xml_node& node) {
        if (count <= 0)
            return false;
        if (isOneOf(node, {"t"})) {
            const QString text = QString::fromUtf8(node.text().get());
            const int taken = std::min<int>(count, text.size());
            node.text().set(text.mid(taken).toUtf8().constData());
            count -= taken;
        } else if (isOneOf(node, {"tab", "br", "cr"})) {
            emptied.push_back(node);
            --count;
        }
        return true;
    });
    for (pugi::xml_node node : emptied)
        node.parent().remove_child(node);
}

std::string folderOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// The parts inside the package that a relationships part names.
std::vector<std::string> internalTargets(const std::string& part, const pugi::xml_node& list) {
    std::vector<std::string> targets;
    for (pugi::xml_node r : list.children("Relationship"))
        if (std::strcmp(r.attribute("TargetMode").value(), "External") != 0)
            targets.push_back(docx::resolveTarget(folderOf(part), r.attribute("Target").value()));
    return targets;
}

bool endsWith(const std::string& text, const char* end) {
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// Relationships of the main part that its settings use rather than its text.
bool isDocumentWide(const std::string& type) {
    for (const char* end : {"/styles", "/stylesWithEffects", "/numbering", "/settings",
                            "/webSettings", "/fontTable", "/theme"})
        if (endsWith(type, end))
            return true;
    return false;
}

QString lowered(const std::string& name) {
    return QString::fromStdString(name).toLower();
}

} // namespace

WordParagraphs::WordParagraphs(const QByteArray& bytes, const QString& label)
    : label_(label), excerptRoom_(kExcerptFloor + kExcerptFactor * bytes.size()) {
    try {
        package_ = std::make_unique<PackageReader>(bytes, label, budget_);
    } catch (const ReportFailure&) {
        throw ReportFailure(
            QStringLiteral("文件“%1”不是有效的 Word 文档（.docx）：无法作为压缩包打开，"
                           "可能已损坏或没有完整下载。请用 Word 或 WPS 另存为 .docx 后再试。")
                .arg(label));
    }
    mainPart_ = docx::mainPart(package_->read("_rels/.rels"));
    if (!package_->contains(mainPart_))
        throw ReportFailure(QStringLiteral("文件“%1”不是 Word 文档：其中没有正文（%2）。"
                                           "请用 Word 或 WPS 另存为 .docx 后再试。")
                                .arg(label, QString::fromStdString(mainPart_)));
    std::string xml = package_->read(mainPart_);
    docx::chargeNodes(xml, label, budget_);
    const pugi::xml_parse_result parsed = document_.load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    std::string().swap(xml); // the tree holds its own copy of the text
    for (pugi::xml_node node : document_.document_element().children())
        if (isOneOf(node, {"body"}))
            body_ = node;
    if (!parsed || !body_)
        throw ReportFailure(
            QStringLiteral("文件“%1”已损坏：其中的 %2 不是完整的 Word 正文（%3）。"
                           "请用 Word 或 WPS 重新保存后再试。")
                .arg(label, QString::fromStdString(mainPart_),
                     QString::fromUtf8(parsed ? "没有 body" : parsed.description())));
    for (pugi::xml_attribute a : document_.document_element().attributes())
        if (std::strncmp(a.name(), "xmlns:", 6) == 0 &&
            std::strcmp(a.value(), docx::kRelationshipsNs) == 0)
            relationPrefixes_.insert(a.name() + 6);
    std::string numbering;
    const std::string relsPart = docx::relationshipsPart(mainPart_);
    if (package_->contains(relsPart)) {
        pugi::xml_document rels;
        docx::parsePart(rels, part(relsPart), label_, budget_);
        for (pugi::xml_node r : rels.document_element().children("Relationship")) {
            if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0)
                continue;
            const std::string target =
                docx::resolveTarget(folderOf(mainPart_), r.attribute("Target").value());
            if (endsWith(r.attribute("Type").value(), "/numbering"))
                numbering = part(target);
            else if (endsWith(r.attribute("Type").value(), "/image"))
                imageTargets_.emplace(r.attribute("Id").value(), target);
        }
    }
    docx::chargeNodes(numbering, label_, budget_);
    readParagraphs(numbering);
}

WordParagraphs::~WordParagraphs() = default;

void WordParagraphs::readParagraphs(const std::string& numberingXml) {
    ListNumbering numbering(numberingXml);
    pugi::xml_node node = body_.first_child();
    qint64 characters = 0;
    while (node) {
        const bool isParagraph = isOneOf(node, {"p"});
        if (isParagraph) {
            if (paragraphs_.size() >= kMaxParagraphs)
                throw ReportFailure(QStringLiteral("文件“%1”的段落超过 %2 万个，无法读取。"
                                                   "请把它拆分成几个文档后再导入。")
                                        .arg(label_)
                                        .arg(kMaxParagraphs / 10000));
            paragraphs_ << readParagraph(node);
            characters += paragraphs_.last().text.size();
            if (characters > kMaxDocumentCharacters)
                throw ReportFailure(QStringLiteral("文件“%1”中的文字超过 %2 万个字，无法读取。"
                                                   "请把它拆分成几个文档后再导入。")
                                        .arg(label_)
                                        .arg(kMaxDocumentCharacters / 10000));
            if (const QString number = numbering.next(node); !number.isEmpty()) {
                paragraphs_.last().text.prepend(number + u' ');
                paragraphs_.last().listNumber = int(number.size()) + 1;
            }
        }
        node = nextInTree(node, body_, !isParagraph && !isOneOf(node, {"sectPr"}));
    }
}

WordParagraph WordParagraphs::readParagraph(const pugi::xml_node& p) {
    WordParagraph paragraph;
    paragraph.node = p;
    ParagraphText text(paragraph.text);
    walkParagraph(p, [&](const pugi::xml_node& node) {
        if (isOneOf(node, {"r"})) {
            if (const std::string script = runScript(node); !script.empty()) {
                text.addScript(runText(node), script == "superscript");
                return false;
            }
        } else if (isOneOf(node, {"t"})) { // w:t and the m:t of equations kept as text
            text.add(markupLiteral(QString::fromUtf8(node.text().get())));
        } else if (isOneOf(node, {"tab"})) {
            text.add(QStringLiteral("\t"));
        } else if (isOneOf(node, {"br", "cr"})) {
            text.add(QStringLiteral("\n"));
        } else if (isOneOf(node, {"oMath", "oMathPara"})) {
            const Result<QString> latex = latexOfOmml(node);
            if (latex) {
                if (!latex->isEmpty())
                    text.add(QLatin1Char('$') + *latex + QLatin1Char('$'));
                return false;
            }
            paragraph.graphics = true;
            paragraph.unconverted << latex.failure().message;
        } else if (isOneOf(node, {"drawing", "pict"})) {
            if (const std::optional<QString> name = pictureOf(node)) {
                text.add(QStringLiteral("[图:%1]").arg(*name));
                return false;
            }
            paragraph.graphics = paragraph.leftOut = true;
        } else if (isOneOf(node, {"object", "imagedata"})) {
            paragraph.graphics = paragraph.leftOut = true;
        }
        return true;
    });
    text.flush();
    return paragraph;
}

// The name of the picture a drawing (a:blip) or VML shape (v:imagedata) shows, its file
// kept for picture(); nullopt when it shows none that Qt can read, or several.
std::optional<QString> WordParagraphs::pictureOf(const pugi::xml_node& node) {
    const pugi::xml_node blip = onlyInside(node, isOneOf(node, {"drawing"}) ? "blip" : "imagedata");
    const auto target =
        imageTargets_.find(wordxml::value(blip, isOneOf(blip, {"blip"}) ? "embed" : "id"));
    if (!blip || target == imageTargets_.end() || !package_->contains(target->second))
        return std::nullopt;
    if (const auto known = pictureNames_.find(target->second); known != pictureNames_.end())
        return known->second;
    const QByteArray bytes = QByteArray::fromStdString(part(target->second));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (QImageReader::imageFormat(&buffer).isEmpty())
        return std::nullopt; // EMF, WMF: left in the question's document, as before
    const QString name =
        suggestedPictureName(QFileInfo(label_).completeBaseName() + QLatin1Char('-') +
                             QString::fromStdString(target->second).section(QLatin1Char('/'), -1));
    pictureNames_.emplace(target->second, name);
    pictures_.emplace(name, bytes);
    return name;
}

const QByteArray* WordParagraphs::picture(const QString& name) const {
    const auto found = pictures_.find(name);
    return found == pictures_.end() ? nullptr : &found->second;
}

QByteArray WordParagraphs::excerpt(const QVector<int>& paragraphIndexes,
                                   std::optional<int> numberLength) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
    const pugi::xml_node root = document_.document_element();
    pugi::xml_node outRoot = doc.append_child(root.name());
    for (pugi::xml_attribute a : root.attributes())
        outRoot.append_attribute(a.name()) = a.value();
    pugi::xml_node body = outRoot.append_child(body_.name());
    for (int index : paragraphIndexes)
        body.append_copy(paragraphs_.at(index).node);
    if (numberLength) {
        dropLeadingText(body.first_child(), *numberLength);
        pugi::xml_node settings = wordxml::child(body.first_child(), "pPr");
        settings.remove_child(wordxml::child(settings, "numPr"));
    }
    for (pugi::xml_node settings : body_.children()) {
        if (!isOneOf(settings, {"sectPr"}))
            continue;
        // Page size and margins travel; the 题库's headers and footers stay behind.
        pugi::xml_node copy = body.append_copy(settings);
        for (pugi::xml_node child = copy.first_child(); child;) {
            const pugi::xml_node next = child.next_sibling();
            if (isOneOf(child, {"headerReference", "footerReference"}))
                copy.remove_child(child);
            child = next;
        }
    }

    DocxPackage out;
    out.setPart("[Content_Types].xml", {}); // first in the package; written at the end
    std::vector<std::string> pending;
    out.setPart(mainPart_, docx::savePart(doc));
    out.setPart(docx::relationshipsPart(mainPart_), keptRelationships(outRoot, pending));
    pending.emplace_back(); // the package itself, for its relationships
    copyReachableParts(out, std::move(pending));

    pugi::xml_document types;
    docx::parsePart(types, part("[Content_Types].xml"), label_);
    QSet<QString> names;
    for (const std::string& name : out.partNames())
        names.insert(QLatin1Char('/') + lowered(name));
    pugi::xml_node list = types.document_element();
    for (pugi::xml_node o = list.child("Override"); o;) {
        const pugi::xml_node next = o.next_sibling("Override");
        if (!names.contains(lowered(o.attribute("PartName").value())))
            list.remove_child(o);
        o = next;
    }
    out.setPart("[Content_Types].xml", docx::savePart(types));
    QByteArray bytes = out.toBytes();
    excerptBytes_ += bytes.size();
    if (excerptBytes_ > excerptRoom_)
        throw ReportFailure(
            QStringLiteral("文件“%1”中带图片或公式的题目各自的文档合计超过 %2，无法导入。"
                           "请把它拆分成几个较小的文档后再导入。")
                .arg(label_, QLocale::c().formattedDataSize(excerptRoom_, 0)));
    return bytes;
}

// The main part's relationships that the excerpt uses: those its text names by id, and
// those of the document's styles and settings. Their parts join `targets`.
std::string WordParagraphs::keptRelationships(const pugi::xml_node& root,
                                              std::vector<std::string>& targets) {
    std::set<std::string> named;
    for (pugi::xml_node node = root; node; node = nextInTree(node, root, true))
        for (pugi::xml_attribute a : node.attributes()) {
            const char* colon = std::strchr(a.name(), ':');
            if (colon && relationPrefixes_.count(std::string(a.name(), colon)))
                named.insert(a.value());
        }
    pugi::xml_document rels;
    const std::string relsPart = docx::relationshipsPart(mainPart_);
    if (package_->contains(relsPart))
        docx::parsePart(rels, part(relsPart), label_);
    else
        rels.append_child("Relationships").append_attribute("xmlns") =
            "http://schemas.openxmlformats.org/package/2006/relationships";
    pugi::xml_node list = rels.document_element();
    for (pugi::xml_node r = list.child("Relationship"); r;) {
        const pugi::xml_node next = r.next_sibling("Relationship");
        if (!named.count(r.attribute("Id").value()) && !isDocumentWide(r.attribute("Type").value()))
            list.remove_child(r);
        r = next;
    }
    for (std::string& target : internalTargets(mainPart_, list))
        targets.push_back(std::move(target));
    return docx::savePart(rels);
}

// A part's bytes, unpacked once however many excerpts use it.
const std::string& WordParagraphs::part(const std::string& name) {
    const auto found = parts_.find(name);
    if (found != parts_.end())
        return found->second;
    return parts_.emplace(name, package_->read(name)).first->second;
}

// Copies the pending parts with their relationships and, in turn, the parts those name.
// The empty name stands for the package, whose relationships are "_rels/.rels".
void WordParagraphs::copyReachableParts(DocxPackage& out, std::vector<std::string> pending) {
    while (!pending.empty()) {
        const std::string part = std::move(pending.back());
        pending.pop_back();
        if (!part.empty()) {
            if (out.contains(part) || !package_->contains(part))
                continue;
            out.setPart(part, this->part(part));
        }
        const std::string relsPart = docx::relationshipsPart(part);
        if (!package_->contains(relsPart) || out.contains(relsPart))
            continue;
        const std::string& xml = this->part(relsPart);
        pugi::xml_document rels;
        docx::parsePart(rels, xml, label_);
        for (std::string& target : internalTargets(part, rels.document_element()))
            pending.push_back(std::move(target));
        out.setPart(relsPart, xml);
    }
}

} // namespace juanzi
