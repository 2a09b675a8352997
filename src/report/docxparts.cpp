/*
 * Defines two DocxDocument members that return empty values: an empty string and a null node.
 */
#include "docxdocument.h"

namespace juanzi {

std::string DocxDocument::addPart(const std::string&, const std::string&, const std::string&,
                                  const std::string&) {
    return {};
}

pugi::xml_node DocxDocument::sectionProperties() {
    return {};
}

} // namespace juanzi
