#include "pagination.h"

#include "docxdocument.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace juanzi {

namespace {

// The children of w:pPr and w:trPr in the order the schema requires.
constexpr const char* kParagraphOrder[] = {"pStyle",
                                           "keepNext",
                                           "keepLines",
                                           "pageBreakBefore",
                                           "framePr",
                                           "widowControl",
                                           "numPr",
                                           "suppressLineNumbers",
                                           "pBdr",
                                           "shd",
                                           "tabs",
                                           "suppressAutoHyphens",
                                           "kinsoku",
                                           "wordWrap",
                                           "overflowPunct",
                                           "topLinePunct",
                                           "autoSpaceDE",
                                           "autoSpaceDN",
                                           "bidi",
                                           "adjustRightInd",
                                           "snapToGrid",
                                           "spacing",
                                           "ind",
                                           "contextualSpacing",
                                           "mirrorIndents",
                                           "suppressOverlap",
                                           "jc",
                                           "textDirection",
                                           "textAlignment",
                                           "textboxTightWrap",
                                           "outlineLvl",
                                           "divId",
                                           "cnfStyle",
                                           "rPr",
                                           "sectPr",
                                           "pPrChange"};
constexpr const char* kRowOrder[] = {"cnfStyle",  "divId",          "gridBefore", "gridAfter",
                                     "wBefore",   "wAfter",         "cantSplit",  "trHeight",
                                     "tblHeader", "tblCellSpacing", "jc",         "hidden"};

// Twips of a line of body text at 1.5 times 五号, and of half a CJK character.
constexpr int kLineTwips = 315;
constexpr int kHalfCharTwips = 105;
constexpr long long kEmuPerTwip = 635;

bool is(pugi::xml_node node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(docx::localName(node), local) == 0;
}

// The child `local` of `parent` (prefixed like `parent`), made in schema order when missing.
template <size_t N>
pugi::xml_node childInOrder(pugi::xml_node parent, const char* local,
                            const char* const (&order)[N]) {
    for (pugi::xml_node c : parent.children())
        if (is(c, local))
            return c;
    return docx::addChildInOrder(parent, local, order);
}

// The first child `local` of `parent`, made first when missing.
pugi::xml_node firstChild(pugi::xml_node parent, const char* local) {
    for (pugi::xml_node c : parent.children())
        if (is(c, local))
            return c;
    return parent.prepend_child((docx::prefixWithColon(parent) + local).c_str());
}

std::string attributeName(pugi::xml_node node, const char* local) {
    return docx::prefixWithColon(node) + local;
}

// Turns a property on: the element without a w:val, or with w:val="1".
void switchOn(pugi::xml_node properties, const char* local) {
    pugi::xml_node p = childInOrder(properties, local, kParagraphOrder);
    p.remove_attribute(attributeName(p, "val").c_str());
}

void keepParagraph(pugi::xml_node paragraph, bool withNext) {
    pugi::xml_node properties = firstChild(paragraph, "pPr");
    switchOn(properties, "keepLines");
    if (withNext)
        switchOn(properties, "keepNext");
}

// Every paragraph of the block, those in table cells included, and the table rows.
template <typename Visit> void forEachParagraph(pugi::xml_node block, Visit visit) {
    if (is(block, "p")) {
        visit(block);
        return;
    }
    if (!is(block, "tbl"))
        return;
    for (pugi::xml_node row : block.children()) {
        if (!is(row, "tr"))
            continue;
        for (pugi::xml_node cell : row.children())
            if (is(cell, "tc"))
                for (pugi::xml_node inner : cell.children())
                    forEachParagraph(inner, visit);
    }
}

void keepBlock(pugi::xml_node block, bool withNext) {
    if (is(block, "tbl")) {
        for (pugi::xml_node row : block.children()) {
            if (!is(row, "tr"))
                continue;
            childInOrder(firstChild(row, "trPr"), "cantSplit", kRowOrder);
            // Word keeps a row with the next when every paragraph in it does; the last row
            // of the table keeps with what follows only when the table does.
            const bool lastRow = !row.next_sibling(row.name());
            for (pugi::xml_node cell : row.children())
                if (is(cell, "tc"))
                    for (pugi::xml_node inner : cell.children())
                        forEachParagraph(inner, [&](pugi::xml_node p) {
                            keepParagraph(p, withNext || !lastRow);
                        });
        }
        return;
    }
    if (is(block, "p"))
        keepParagraph(block, withNext);
}

// A code point of UTF-8 text at `s`, moving `s` past it; false on a malformed sequence.
bool nextCodePoint(const unsigned char*& s, char32_t& c) {
    const unsigned char lead = *s;
    int more = 0;
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) {
        c = lead & 0x1F;
        more = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F;
        more = 2;
    } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
        c = lead & 0x07;
        more = 3;
    } else {
        return false;
    }
    ++s;
    for (int i = 0; i < more; ++i, ++s) {
        if ((*s & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (*s & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    return c >= kLeast[more] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// The text of a block as the lines estimate reads it: its width in half characters (CJK
// two) and whether it is all white space.
struct TextMeasure {
    int units = 0;
    bool blank = true;

    void add(char32_t c) {
        units += c >= 0x2E80 ? 2 : 1;
        if (blank && !QChar::isSpace(c))
            blank = false;
    }
    void add(const char* text) {
        const auto* s = reinterpret_cast<const unsigned char*>(text);
        TextMeasure piece;
        char32_t c = 0;
        while (*s) {
            if (!nextCodePoint(s, c)) {
                // Malformed text: read the way Qt reads it.
                piece = {};
                for (const char32_t q : QString::fromUtf8(text).toUcs4())
                    piece.add(q);
                break;
            }
            piece.add(c);
        }
        units += piece.units;
        blank = blank && piece.blank;
    }
};

// What the pagination needs of a block, gathered in one walk over its nodes.
struct BlockFacts {
    int lines = 0;           // printed lines, roughly
    bool answerLine = false; // an empty paragraph: a line of answer space
};

// The printed lines of a block, roughly: its text over the column's width, its breaks,
// its pictures and equations; a table's rows one line each at least. A paragraph is a
// line of answer space when its text is blank and it shows no picture, shape or equation
// (those in its paragraph properties aside).
BlockFacts factsOf(pugi::xml_node block, int columnTwips) {
    const bool table = is(block, "tbl");
    TextMeasure text;
    int breaks = 0;
    int pictures = 0;
    int math = 0;
    bool object = false;
    pugi::xml_node properties; // the w:pPr being walked through, if any
    for (pugi::xml_node n = block.first_child(); n;) {
        if (n.type() == pugi::node_element) {
            const char* local = docx::localName(n);
            if (std::strcmp(local, "extent") == 0) {
                const long long cy = n.attribute("cy").as_llong();
                pictures += int((cy / kEmuPerTwip + kLineTwips - 1) / kLineTwips);
            } else if (!table) {
                if (std::strcmp(local, "t") == 0) {
                    text.add(n.text().get());
                } else if (std::strcmp(local, "br") == 0) {
                    ++breaks;
                } else if (std::strcmp(local, "oMathPara") == 0) {
                    ++math;
                    object = object || !properties;
                } else if (!properties &&
                           (std::strcmp(local, "drawing") == 0 || std::strcmp(local, "pict") == 0 ||
                            std::strcmp(local, "object") == 0 ||
                            std::strcmp(local, "oMath") == 0)) {
                    object = true;
                } else if (!properties && std::strcmp(local, "pPr") == 0) {
                    properties = n;
                }
            }
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        for (;;) {
            if (n == properties)
                properties = pugi::xml_node();
            if (n == block) {
                n = pugi::xml_node();
                break;
            }
            if (n.next_sibling()) {
                n = n.next_sibling();
                break;
            }
            n = n.parent();
        }
    }
    BlockFacts facts;
    if (table) {
        for (pugi::xml_node row : block.children())
            if (is(row, "tr"))
                ++facts.lines;
        facts.lines += pictures;
        return facts;
    }
    const int width = std::max(columnTwips, kHalfCharTwips);
    const int textLines = std::max(1, (text.units * kHalfCharTwips + width - 1) / width);
    facts.lines = textLines + breaks + pictures + math;
    facts.answerLine = is(block, "p") && text.blank && !object;
    return facts;
}

bool isAnswerLine(pugi::xml_node block) {
    return is(block, "p") && factsOf(block, kHalfCharTwips).answerLine;
}

std::vector<pugi::xml_node> blocksAfter(pugi::xml_node body, pugi::xml_node mark,
                                        pugi::xml_node end = {}) {
    std::vector<pugi::xml_node> blocks;
    for (pugi::xml_node b = mark ? mark.next_sibling() : body.first_child(); b && b != end;
         b = b.next_sibling())
        if (is(b, "p") || is(b, "tbl"))
            blocks.push_back(b);
    return blocks;
}

} // namespace

pugi::xml_node lastBlock(pugi::xml_node body) {
    for (pugi::xml_node b = body.last_child(); b; b = b.previous_sibling())
        if (is(b, "p") || is(b, "tbl"))
            return b;
    return {};
}

void keepBlocksTogether(pugi::xml_node body, pugi::xml_node mark, int columnTwips,
                        pugi::xml_node end) {
    const std::vector<pugi::xml_node> blocks = blocksAfter(body, mark, end);
    if (blocks.empty())
        return;
    std::vector<BlockFacts> facts;
    facts.reserve(blocks.size());
    int lines = 0;
    for (const pugi::xml_node b : blocks) {
        facts.push_back(factsOf(b, columnTwips));
        lines += facts.back().lines;
    }
    size_t answerSpace = blocks.size(); // where the trailing run of empty paragraphs starts
    while (answerSpace > 0 && facts[answerSpace - 1].answerLine)
        --answerSpace;
    // A long question keeps its text with the first line of its answer space only.
    const size_t keptUpTo = lines <= kKeptLines || answerSpace == blocks.size()
                                ? blocks.size() - 1
                                : std::min(answerSpace + 1, blocks.size() - 1);
    for (size_t i = 0; i < blocks.size(); ++i)
        keepBlock(blocks[i], i < keptUpTo);
}

void keepBodyEndTogether(pugi::xml_node body) {
    pugi::xml_node last = lastBlock(body);
    if (!last || !isAnswerLine(last))
        return;
    for (pugi::xml_node b = last.previous_sibling(); b; b = b.previous_sibling()) {
        if (!is(b, "p") && !is(b, "tbl"))
            continue;
        keepBlock(b, true);
        if (!isAnswerLine(b))
            return;
    }
}

void settleParagraphs(pugi::xml_node body, pugi::xml_node mark, int lineTwips) {
    const std::string line = std::to_string(lineTwips);
    for (const pugi::xml_node block : blocksAfter(body, mark))
        forEachParagraph(block, [&](pugi::xml_node paragraph) {
            pugi::xml_node properties = firstChild(paragraph, "pPr");
            switchOn(properties, "widowControl");
            if (lineTwips <= 0)
                return;
            pugi::xml_node spacing = childInOrder(properties, "spacing", kParagraphOrder);
            const std::string lineName = attributeName(spacing, "line");
            if (spacing.attribute(lineName.c_str()))
                return;
            spacing.append_attribute(lineName.c_str()) = line.c_str();
            spacing.append_attribute(attributeName(spacing, "lineRule").c_str()) = "atLeast";
            pugi::xml_node grid = childInOrder(properties, "snapToGrid", kParagraphOrder);
            if (!grid.attribute(attributeName(grid, "val").c_str()))
                grid.append_attribute(attributeName(grid, "val").c_str()) = "0";
        });
}

} // namespace juanzi
