/*
 * Accepts a string of blocks and leaves the document unchanged.
 */
#include "docxdocument.h"

namespace juanzi {

void DocxDocument::insertBlocks(const std::string&) {}

} // namespace juanzi
