#include "docxdocument.h"
#include "reportfailure.h"

#include <cstring>
#include <utility>

namespace juanzi {

namespace {

// The prefixes a fragment may use, with their namespaces as in Word's own files.
constexpr std::pair<const char*, const char*> kFragmentNamespaces[] = {
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"r", docx::kRelationshipsNs},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"o", "urn:schemas-microsoft-com:office:office"},
};

// Gives every element and attribute of the main namespace below `top` the document's prefix
// `prefix` ("ns0:", or "" for the default namespace, where attributes keep "w:"). The walk
// keeps no stack.
void adoptPrefix(const pugi::xml_node top, const std::string& prefix) {
    pugi::xml_node node = top;
    while (node) {
        if (std::strncmp(node.name(), "w:", 2) == 0)
            node.set_name((prefix + (node.name() + 2)).c_str());
        for (pugi::xml_attribute a = node.first_attribute(); a && !prefix.empty();
             a = a.next_attribute())
            if (std::strncmp(a.name(), "w:", 2) == 0)
                a.set_name((prefix + (a.name() + 2)).c_str());
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != top && !node.next_sibling())
            node = node.parent();
        node = node == top ? pugi::xml_node() : node.next_sibling();
    }
}

} // namespace

void DocxDocument::insertBlocks(const std::string& xml) {
    const std::string prefix = docx::prefixWithColon(body_);
    // The namespaces the fragment uses and the document's root does not declare alike are
    // declared on each inserted block.
    std::vector<std::pair<std::string, const char*>> declare;
    for (const auto& [fragmentPrefix, uri] : kFragmentNamespaces) {
        const std::string used = std::string(fragmentPrefix) + ":";
        const std::string attr = "xmlns:" + used.substr(0, used.size() - 1);
        const bool wordRenamed = std::strcmp(fragmentPrefix, "w") == 0 && !prefix.empty();
        if (!wordRenamed &&
            std::strcmp(document_.document_element().attribute(attr.c_str()).value(), uri) != 0 &&
            (xml.find("<" + used) != std::string::npos ||
             xml.find(" " + used) != std::string::npos))
            declare.emplace_back(attr, uri);
    }

    // The blocks are parsed straight into the body, after its last node, and the final
    // section settings (the anchor) move back behind them: no copy of the nodes. pugixml
    // reads prefixes as parts of the names, so the fragment needs no declarations to parse.
    const pugi::xml_node anchor = writer_->blockAnchor();
    const pugi::xml_node before = body_.last_child();
    const pugi::xml_parse_result parsed = body_.append_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
        pugi::encoding_utf8);
    const auto firstNew = [&] { return before ? before.next_sibling() : body_.first_child(); };
    if (!parsed) {
        while (const pugi::xml_node partial = firstNew())
            body_.remove_child(partial);
        throw ReportFailure(
            QStringLiteral("生成的文档内容有误(%1),无法写入文档。").arg(parsed.description()));
    }
    pugi::xml_node last;
    for (pugi::xml_node block = firstNew(); block;) {
        const pugi::xml_node next = block.next_sibling();
        if (block.type() != pugi::node_element) {
            body_.remove_child(block);
        } else {
            if (prefix != "w:")
                adoptPrefix(block, prefix);
            for (const auto& [attr, uri] : declare)
                block.append_attribute(attr.c_str()) = uri;
            last = block;
        }
        block = next;
    }
    if (anchor)
        body_.append_move(anchor);
    writer_->blocksInserted(last);
}

} // namespace juanzi
