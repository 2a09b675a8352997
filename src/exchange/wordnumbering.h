#pragma once
#include <QString>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace juanzi {

// The numbers Word's automatic lists put before paragraphs ("1.", "（2）", "A．"), which
// are not part of their text: read from the numbering part, counted paragraph by paragraph.
class ListNumbering {
public:
    // `numberingXml`: the document's numbering part; empty when it has none.
    explicit ListNumbering(const std::string& numberingXml);

    // The number shown before this paragraph, counting it; empty when it shows none (no
    // list, a bullet).
    QString next(const pugi::xml_node& paragraph);

private:
    struct Level {
        std::string format = "decimal"; // w:numFmt
        QString text;                   // w:lvlText: "%1." with the places of the levels
        int start = 1;
    };
    struct List {
        std::vector<Level> levels;     // by w:ilvl
        std::vector<int> counts;       // the last number shown on each level; 0: none yet
        std::map<int, int> startAgain; // level → w:startOverride
    };

    std::map<std::string, List> lists_; // by w:numId
};

} // namespace juanzi
