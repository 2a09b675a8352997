#pragma once
#include <QString>
#include <pugixml.hpp>

namespace juanzi {

// Appends text pieces to the body of a WordprocessingML document, after its content and
// before its final section settings. Text runs on in the current paragraph; every line
// end closes it and opens the next one: CR LF, LF CR, and a lone CR or LF each count once,
// also when the pair is split across two pieces. Blanks are kept as written, a tab
// becomes a tab, character 11 (manual line break) a line break inside the paragraph, and
// other characters that XML cannot carry are dropped.
class BodyWriter {
public:
    explicit BodyWriter(pugi::xml_node body);

    void append(const QString& piece);

    // Block-level content (paragraphs, tables) is placed at the current point: call
    // blockAnchor() for the node to insert before, then blocksInserted() with the last
    // inserted node. The current paragraph ends, unless it was empty (it is then dropped);
    // text that follows continues in the last inserted paragraph.
    pugi::xml_node blockAnchor();
    void blocksInserted(pugi::xml_node last);

private:
    void endParagraph();
    void newParagraph();
    pugi::xml_node run();
    void flushText();
    // The element names with the prefix of the document's main namespace ("w:p" as a rule).
    struct Names {
        explicit Names(const std::string& prefix = std::string());
        std::string p, r, t, tab, br;
    };

    Names names_;
    pugi::xml_node body_;
    pugi::xml_node anchor_; // the body's final sectPr, or null
    pugi::xml_node paragraph_;
    pugi::xml_node run_;
    std::string text_;        // UTF-8 text not yet placed in a w:t
    char16_t pendingEnd_ = 0; // CR or LF that may still pair with the next character
};

// True for the characters that XML 1.0 cannot carry (tab, LF and CR aside).
bool isXmlInvalid(char32_t c);

} // namespace juanzi
