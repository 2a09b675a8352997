#pragma once
#include <pugixml.hpp>

namespace juanzi {

// The most lines a question may take and still never be split across pages or columns.
inline constexpr int kKeptLines = 10;

// Keeps the blocks (paragraphs and tables) after `mark` up to the body's final section
// settings on one page, as Word and LibreOffice both read it: every paragraph keeps its
// lines together, all but the last keep with the next, and table rows do not split.
// A question of more than kKeptLines lines (estimated for a text column `columnTwips`
// wide) whose answer space is a run of empty paragraphs may split only inside that run.
// A null `mark` takes the body from its start; the blocks end before `end` when it is set.
void keepBlocksTogether(pugi::xml_node body, pugi::xml_node mark, int columnTwips,
                        pugi::xml_node end = {});

// Keeps the empty paragraphs that end the body with the block before them, so the answer
// space of the last question never spills onto a page of its own.
void keepBodyEndTogether(pugi::xml_node body);

// Sets every paragraph's widow and orphan control (the template's default turns it off) and
// the lines of paragraphs that name no spacing to `lineTwips` at least, off the document
// grid, in the blocks after `mark` (null: the whole body); 0 leaves the spacing alone.
void settleParagraphs(pugi::xml_node body, pugi::xml_node mark, int lineTwips);

// The body's last block before its final section settings; null when there is none.
pugi::xml_node lastBlock(pugi::xml_node body);

} // namespace juanzi
