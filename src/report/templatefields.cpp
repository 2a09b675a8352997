#include "pagesetup.h"

#include "ooxml/docxdocument.h"

#include <QRegularExpression>
#include <cstring>
#include <map>
#include <vector>

namespace juanzi {

namespace {

constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// "w:" as a rule: the prefix a part gives the WordprocessingML namespace.
std::string wordPrefix(const pugi::xml_document& part) {
    for (pugi::xml_attribute a = part.document_element().first_attribute(); a;
         a = a.next_attribute()) {
        if (std::strcmp(a.value(), kWordNs) != 0)
            continue;
        if (std::strcmp(a.name(), "xmlns") == 0)
            return {};
        if (std::strncmp(a.name(), "xmlns:", 6) == 0)
            return std::string(a.name() + 6) + ":";
    }
    return "w:";
}

// The nearest paragraph around `node`; null when there is none.
pugi::xml_node paragraphOf(pugi::xml_node node, const std::string& p) {
    while (node && p != node.name())
        node = node.parent();
    return node;
}

// The text elements (w:t) of each paragraph in document order; those of a text box belong
// to the text box's own paragraph. The walk keeps no stack: a part may nest deeply.
std::vector<std::vector<pugi::xml_node>> paragraphTexts(const pugi::xml_document& part) {
    const std::string prefix = wordPrefix(part);
    const std::string p = prefix + "p";
    const std::string t = prefix + "t";
    std::vector<std::vector<pugi::xml_node>> paragraphs;
    std::map<pugi::xml_node, size_t> index; // paragraph → its place in `paragraphs`
    const pugi::xml_node root = part.document_element();
    pugi::xml_node node = root;
    while (node) {
        if (t == node.name()) {
            if (const pugi::xml_node paragraph = paragraphOf(node, p)) {
                const auto [at, added] = index.try_emplace(paragraph, paragraphs.size());
                if (added)
                    paragraphs.emplace_back();
                paragraphs[at->second].push_back(node);
            }
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling())
            node = node.parent();
        node = node == root ? pugi::xml_node() : node.next_sibling();
    }
    return paragraphs;
}

void setText(pugi::xml_node t, const QString& text) {
    t.text().set(text.toUtf8().constData());
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

// Replaces the placeholders of one paragraph whose text is spread over `texts`: the
// replacement goes where the placeholder starts, its rest is taken from the elements it
// runs on into. True when any was replaced.
bool fillParagraph(const std::vector<pugi::xml_node>& texts, const QMap<QString, QString>& values) {
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{([^{}]*)\\}\\}"));
    QStringList pieces;
    for (const pugi::xml_node t : texts)
        pieces.append(QString::fromUtf8(t.text().get()));
    bool filled = false;
    qsizetype from = 0;
    for (;;) {
        const QString joined = pieces.join(QString());
        const QRegularExpressionMatch match = placeholder.match(joined, from);
        if (!match.hasMatch())
            break;
        from = match.capturedEnd();
        const auto value = values.find(match.captured(1));
        if (value == values.end())
            continue;
        // The piece where the placeholder starts, and the offset in it.
        qsizetype start = match.capturedStart();
        qsizetype piece = 0;
        while (start >= pieces[piece].size()) {
            start -= pieces[piece].size();
            ++piece;
        }
        qsizetype left = match.capturedLength();
        const qsizetype taken = std::min(left, pieces[piece].size() - start);
        pieces[piece].replace(start, taken, *value);
        left -= taken;
        for (qsizetype next = piece + 1; left > 0; ++next) {
            const qsizetype cut = std::min(left, pieces[next].size());
            pieces[next].remove(0, cut);
            left -= cut;
        }
        from = match.capturedStart() + value->size();
        filled = true;
    }
    if (filled) {
        for (size_t i = 0; i < texts.size(); ++i)
            if (pieces[qsizetype(i)] != QString::fromUtf8(texts[i].text().get()))
                setText(texts[i], pieces[qsizetype(i)]);
    }
    return filled;
}

bool fillPart(const pugi::xml_document& part, const QMap<QString, QString>& values) {
    bool filled = false;
    for (const auto& texts : paragraphTexts(part))
        filled = fillParagraph(texts, values) || filled;
    return filled;
}

// The headers and footers the main part refers to.
std::vector<std::string> headerFooterParts(const DocxPackage& package) {
    const std::string mainPart = docx::mainPart(package);
    pugi::xml_document relations;
    const std::string& bytes = package.part(docx::relationshipsPart(mainPart));
    relations.load_buffer(bytes.data(), bytes.size());
    std::vector<std::string> parts;
    const std::string dir = mainPart.substr(0, mainPart.rfind('/') + 1);
    for (const pugi::xml_node r : relations.document_element().children("Relationship")) {
        const std::string type = r.attribute("Type").value();
        const std::string kind = type.substr(type.rfind('/') + 1);
        const std::string part = docx::resolveTarget(dir, r.attribute("Target").value());
        if ((kind == "header" || kind == "footer") && package.contains(part))
            parts.push_back(part);
    }
    return parts;
}

} // namespace

QStringList templateFieldNames() {
    return {QStringLiteral("学校"), QStringLiteral("学期"), QStringLiteral("试卷名称"),
            QStringLiteral("考试时间"), QStringLiteral("满分")};
}

bool fillTemplateFields(DocxDocument& document, const QMap<QString, QString>& values) {
    bool filled = fillPart(document.mainDocument(), values);
    DocxPackage& package = document.package();
    for (const std::string& name : headerFooterParts(package)) {
        pugi::xml_document part;
        docx::parsePart(part, package.part(name), QString::fromStdString(name));
        if (fillPart(part, values)) {
            package.setPart(name, docx::savePart(part));
            filled = true;
        }
    }
    return filled;
}

} // namespace juanzi
