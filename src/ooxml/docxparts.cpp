/*
 * Adds parts and images to a document's package, finds or makes its section properties, and places
 * child elements in a given order. A new part is stored in package_ under a free name, then
 * covered by a content type in types_, then tied to the main part. The adders return what
 * addMainRelationship gives.
 */
#include "docxdocument.h"

#include <cstring>

namespace juanzi {

std::string DocxDocument::addPart(const std::string& partName, const std::string& contentType,
                                  const std::string& relationshipType, const std::string& xml) {
    // A part of the template keeps its name; the new one takes another.
    const std::string name = package_.contains(partName) ? uniquePartName(partName) : partName;
    package_.setPart(name, xml);
    // PartName takes a leading slash, which the package's own names lack: word/a.xml is declared
    // as /word/a.xml.
    pugi::xml_node override = types_.document_element().append_child("Override");
    override.append_attribute("PartName") = ("/" + name).c_str();
    override.append_attribute("ContentType") = contentType.c_str();
    return addMainRelationship(relationshipType.c_str(), "/" + name, false);
}

std::string DocxDocument::addImage(const QByteArray& bytes, const QString& type) {
    const std::string ext = type == QLatin1String("jpeg") ? "jpeg" : "png";
    const std::string name = uniquePartName("word/media/picture." + ext);
    package_.setPart(name, bytes.toStdString());
    // One Default serves all parts with its extension, so a second png adds none.
    if (defaultTypes_.insert(ext).second) {
        pugi::xml_node added = types_.document_element().prepend_child("Default");
        added.append_attribute("Extension") = ext.c_str();
        added.append_attribute("ContentType") = ("image/" + ext).c_str();
    }
    return addMainRelationship(
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "/" + name,
        false);
}

pugi::xml_node DocxDocument::sectionProperties() {
    for (pugi::xml_node last = body_.last_child(); last; last = last.previous_sibling()) {
        if (last.type() != pugi::node_element)
            continue;
        // Only the last element of the body counts. A sectPr with another element after it is not
        // taken, and a new one is appended.
        if (std::strcmp(docx::localName(last), "sectPr") == 0)
            return last;
        break;
    }
    return body_.append_child((docx::prefixWithColon(body_) + "sectPr").c_str());
}

namespace docx {

pugi::xml_node addChildInOrder(pugi::xml_node parent, const char* local, const char* const* order,
                               size_t count) {
    size_t own = 0;
    while (own < count && std::strcmp(order[own], local) != 0)
        ++own;
    // The new child goes before the first element that comes later in `order` (or is not
    // in it): a sibling stays before when it is one of the names up to its own.
    const auto comesFirst = [order, count, own](const char* name) {
        // A name missing from the order passes every sibling and is appended last.
        if (own == count)
            return true;
        for (size_t i = 0; i <= own; ++i)
            if (std::strcmp(order[i], name) == 0)
                return true;
        return false;
    };
    // With the order a, b, c and the children a, c, a new b stops at c and goes before it. An
    // existing b is passed, not reused.
    pugi::xml_node before = parent.first_child();
    while (before && (before.type() != pugi::node_element || comesFirst(localName(before))))
        before = before.next_sibling();
    const std::string name = prefixWithColon(parent) + local;
    return before ? parent.insert_child_before(name.c_str(), before)
                  : parent.append_child(name.c_str());
}

} // namespace docx

} // namespace juanzi
