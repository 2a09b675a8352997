/*
 * Streams text into a pugixml body: append splits each piece into plain stretches, line ends, tabs
 * and line breaks, and gathers UTF-8 in text_ until flushText moves it into the current run. A run
 * is created only when something goes into it, so a paragraph without children is known to be
 * empty. Content placed from outside is bracketed by blockAnchor, which flushes first, and
 * blocksInserted, which settles the paragraph that later text continues in.
 */
#include "bodywriter.h"
#include "docxdocument.h"

#include <cstring>

namespace juanzi {

namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A character written as it is: no line end, tab or other control character, no half of a
// surrogate pair, not one of the two non-characters XML refuses.
bool isPlain(char16_t c) {
    return c >= 0x20 && (c < 0xD800 || c > 0xDFFF) && c < 0xFFFE;
}

// UTF-16 text of plain characters (see isPlain) as UTF-8.
void appendUtf8(std::string& out, const char16_t* from, const char16_t* to) {
    const size_t at = out.size();
    // Three bytes per unit is the most a character below U+10000 needs, and the unused tail is cut
    // off at the end: "中a" gets 6 bytes here and keeps 4.
    out.resize(at + 3 * size_t(to - from));
    char* o = out.data() + at;
    for (; from < to; ++from) {
        const char16_t c = *from;
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(size_t(o - out.data()));
}

bool isPrefixed(const pugi::xml_node& node, const char* local) {
    return std::strcmp(docx::localName(node), local) == 0;
}

} // namespace

bool isXmlInvalid(char32_t c) {
    if (c == 0x9 || c == 0xA || c == 0xD)
        return false;
    return c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF;
}

BodyWriter::BodyWriter(pugi::xml_node body) : body_(body) {
    // Elements are named with the prefix the document gives its main namespace.
    names_ = Names(docx::prefixWithColon(body));
    for (pugi::xml_node last = body.last_child(); last; last = last.previous_sibling()) {
        // Text nodes or comments after the section settings do not hide them. Only the last
        // element counts, so an earlier sectPr is no anchor.
        if (last.type() != pugi::node_element)
            continue;
        if (isPrefixed(last, "sectPr"))
            anchor_ = last;
        break;
    }
    newParagraph();
}

BodyWriter::Names::Names(const std::string& prefix)
    : p(prefix + "p"), r(prefix + "r"), t(prefix + "t"), tab(prefix + "tab"), br(prefix + "br") {}

void BodyWriter::newParagraph() {
    paragraph_ = anchor_ ? body_.insert_child_before(names_.p.c_str(), anchor_)
                         : body_.append_child(names_.p.c_str());
    run_ = pugi::xml_node();
}

pugi::xml_node BodyWriter::run() {
    if (!run_)
        run_ = paragraph_.append_child(names_.r.c_str());
    return run_;
}

void BodyWriter::flushText() {
    if (text_.empty())
        return;
    pugi::xml_node t = run().append_child(names_.t.c_str());
    // Word trims blanks at the ends of a text element that lacks this attribute.
    if (text_.front() == ' ' || text_.back() == ' ' || text_.find("  ") != std::string::npos)
        t.append_attribute("xml:space") = "preserve";
    t.append_child(pugi::node_pcdata).set_value(text_.c_str());
    text_.clear();
}

void BodyWriter::endParagraph() {
    flushText();
    newParagraph();
}

void BodyWriter::append(const QString& piece) {
    const auto* p = reinterpret_cast<const char16_t*>(piece.utf16());
    const auto* end = p + piece.size();
    while (p < end) {
        // Ordinary characters are converted a whole stretch at a time.
        const char16_t* plain = p;
        while (p < end && isPlain(*p))
            ++p;
        if (p > plain) {
            appendUtf8(text_, plain, p);
            pendingEnd_ = 0;
            continue;
        }
        char32_t c = *p++;
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A half without its partner stays a
        // surrogate and is dropped by isXmlInvalid below.
        if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
        if (c == '\r' || c == '\n') {
            // Only a different second character pairs up: CR CR LF ends two paragraphs, the LF
            // belonging to the second CR.
            if (pendingEnd_ && pendingEnd_ != c) {
                pendingEnd_ = 0; // second half of CR LF or LF CR
                continue;
            }
            endParagraph();
            pendingEnd_ = char16_t(c);
            continue;
        }
        pendingEnd_ = 0;
        if (c == '\t') {
            flushText();
            run().append_child(names_.tab.c_str());
        } else if (c == 11) {
            flushText();
            run().append_child(names_.br.c_str());
        } else if (!isXmlInvalid(c)) {
            appendUtf8(text_, c);
        }
    }
    flushText();
}

pugi::xml_node BodyWriter::blockAnchor() {
    flushText();
    // A line end after the inserted blocks must not pair with one written before them.
    pendingEnd_ = 0;
    return anchor_; // the current paragraph is always the last block before it
}

void BodyWriter::blocksInserted(pugi::xml_node last) {
    if (!last)
        return;
    if (!paragraph_.first_child())
        body_.remove_child(paragraph_);
    // The run is cleared so that new text gets its own run instead of joining one in the previous
    // paragraph. A table cannot take runs itself, so a fresh paragraph opens after it.
    if (isPrefixed(last, "p")) {
        paragraph_ = last;
        run_ = pugi::xml_node();
    } else {
        newParagraph();
    }
}

} // namespace juanzi
