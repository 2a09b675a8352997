#pragma once
#include <cstring>
#include <initializer_list>
#include <pugixml.hpp>

// Elements and attributes of WordprocessingML found by their names without prefix, since
// writers choose their own prefixes ("w:p", "m:oMath").
namespace juanzi::wordxml {

inline const char* localName(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

inline bool isOneOf(const pugi::xml_node& node, std::initializer_list<const char*> names) {
    if (node.type() != pugi::node_element)
        return false;
    for (const char* name : names)
        if (std::strcmp(localName(node.name()), name) == 0)
            return true;
    return false;
}

inline pugi::xml_node child(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node node : parent.children())
        if (isOneOf(node, {name}))
            return node;
    return {};
}

// The value of the attribute `name` ("val" finds "w:val"); empty when there is none.
inline const char* value(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_attribute a : node.attributes())
        if (std::strcmp(localName(a.name()), name) == 0)
            return a.value();
    return "";
}

} // namespace juanzi::wordxml
