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

// What a paragraph shows besides text: a picture, a shape, an equation.
bool showsObject(pugi::xml_node paragraph) {
    for (pugi::xml_node n = paragraph.first_child(); n;) {
        if (is(n, "drawing") || is(n, "pict") || is(n, "object") || is(n, "oMath") ||
            is(n, "oMathPara"))
            return true;
        if (n.first_child() && !is(n, "pPr")) {
            n = n.first_child();
            continue;
        }
        while (n != paragraph && !n.next_sibling())
            n = n.parent();
        if (n == paragraph)
            break;
        n = n.next_sibling();
    }
    return false;
}

QString textOf(pugi::xml_node block, int* breaks) {
    QString text;
    for (const pugi::xpath_node& n : block.select_nodes(".//*")) {
        const pugi::xml_node e = n.node();
        if (is(e, "t"))
            text += QString::fromUtf8(e.text().get());
        else if (is(e, "br") && breaks)
            ++*breaks;
    }
    return text;
}

// An empty paragraph: a line of answer space.
bool isAnswerLine(pugi::xml_node block) {
    return is(block, "p") && textOf(block, nullptr).trimmed().isEmpty() && !showsObject(block);
}

int pictureLines(pugi::xml_node block) {
    int lines = 0;
    for (const pugi::xpath_node& n : block.select_nodes(".//*[local-name()='extent']")) {
        const long long cy = n.node().attribute("cy").as_llong();
        lines += int((cy / kEmuPerTwip + kLineTwips - 1) / kLineTwips);
    }
    return lines;
}

// The printed lines of a block, roughly: its text over the column's width, its breaks,
// its pictures and equations; a table's rows one line each at least.
int estimatedLines(pugi::xml_node block, int columnTwips) {
    if (is(block, "tbl")) {
        int lines = 0;
        for (pugi::xml_node row : block.children())
            if (is(row, "tr"))
                ++lines;
        return lines + pictureLines(block);
    }
    int breaks = 0;
    int units = 0;
    for (const char32_t c : textOf(block, &breaks).toUcs4())
        units += c >= 0x2E80 ? 2 : 1;
    const int width = std::max(columnTwips, kHalfCharTwips);
    const int textLines = std::max(1, (units * kHalfCharTwips + width - 1) / width);
    int math = 0;
    for (const pugi::xpath_node& n : block.select_nodes(".//*[local-name()='oMathPara']")) {
        (void)n;
        ++math;
    }
    return textLines + breaks + pictureLines(block) + math;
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
    size_t answerSpace = blocks.size(); // where the trailing run of empty paragraphs starts
    while (answerSpace > 0 && isAnswerLine(blocks[answerSpace - 1]))
        --answerSpace;
    int lines = 0;
    for (const pugi::xml_node b : blocks)
        lines += estimatedLines(b, columnTwips);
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
