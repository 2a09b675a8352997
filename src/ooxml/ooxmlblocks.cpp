/*
 * Builds WordprocessingML as one growing string: paragraphs, runs, formulas, inline pictures and
 * tables are appended to xml_ in call order, and take() hands the result over. Runs, tabs, markup
 * and pictures belong between beginParagraph() and endParagraph(), while paragraph(),
 * markupParagraph() and table() open and close their own paragraphs and must be called outside
 * one. Nothing is parsed or checked afterwards, so each method has to write its elements in schema
 * order itself. Plain text goes through text(), which splits it into lines, drops what XML cannot
 * carry and escapes the rest.
 */
#include "ooxmlblocks.h"

#include "bodywriter.h"

#include "markup/markuptext.h"
#include "markup/omml.h"

namespace juanzi {

namespace {

// Works on UTF-8 bytes one at a time, which cannot split a character, because the bytes of a
// multibyte sequence are never equal to these three ASCII signs. Quotes stay as they are, so the
// result fits element content but not an attribute value.
void appendEscaped(std::string& out, const QString& text) {
    for (const char c : text.toStdString()) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

// The children are appended in the order the schema sets for w:rPr: fonts, bold, colour, size,
// underline, language. A new property has to go in at its own place, not at the end.
std::string runProperties(const TextStyle& style) {
    // 宋体 and 黑体 under their English names: Word finds the same faces by either name,
    // and fontconfig knows SimSun as a serif face and SimHei as a sans one, so LibreOffice
    // without our font rules still prints in Noto Serif or Sans CJK SC.
    const std::string eastAsia = style.sans ? "SimHei" : "SimSun";
    std::string xml = "<w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" "
                      "w:eastAsia=\"" +
                      eastAsia + "\"/>";
    if (style.bold)
        xml += "<w:b/><w:bCs/>";
    if (style.red)
        xml += "<w:color w:val=\"FF0000\"/>";
    const std::string size = std::to_string(style.size);
    xml += "<w:sz w:val=\"" + size + "\"/><w:szCs w:val=\"" + size + "\"/>";
    if (style.underline)
        xml += "<w:u w:val=\"single\"/>";
    return xml + "<w:lang w:eastAsia=\"zh-CN\"/></w:rPr>";
}

// `text` split at its line ends, which count once each as BodyWriter counts them.
QStringList linesOf(const QString& text) {
    QString normal = text;
    // The pairs are replaced before the lone CR, otherwise CR LF would count as two line ends. The
    // text a, CR LF, CR LF, b becomes three lines, the middle one empty. An empty text gives one
    // empty line.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normal.replace(QChar(11), QLatin1Char('\n'));
    return normal.split(QLatin1Char('\n'));
}

// The characters of `line` that XML can carry; a tab ends the text piece.
void appendLine(std::string& out, const QString& line) {
    QString piece;
    auto flush = [&] {
        if (piece.isEmpty())
            return;
        // Without xml:space="preserve", spaces at the ends of a piece could be lost, and a tab or
        // line break often leaves a piece that starts or ends with one.
        out += "<w:t xml:space=\"preserve\">";
        appendEscaped(out, piece);
        out += "</w:t>";
        piece.clear();
    };
    for (int i = 0; i < line.size(); ++i) {
        const char32_t c = line.at(i).unicode();
        if (c == '\t') {
            flush();
            out += "<w:tab/>";
        } else if (QChar::isHighSurrogate(c) && i + 1 < line.size() &&
                   line.at(i + 1).isLowSurrogate()) {
            // A surrogate pair is copied whole: mid() starts at i, and i++ together with the
            // loop's own step moves past both halves. Half a pair goes through the isXmlInvalid
            // test below like any other single unit.
            piece += line.mid(i++, 2);
        } else if (!isXmlInvalid(c)) {
            piece += QChar(c);
        }
    }
    flush();
}

// A picture taller than two lines of text (in EMU: 11 mm).
constexpr long long kTallPictureEmu = 396000;

// Office Math for a formula at the size of `style`, red like an answer's text when it is.
std::string formulaXml(const MathNode& formula, const TextStyle& style) {
    std::string xml = ommlFragment(formula, OmmlStyle{style.size});
    if (!style.red)
        return xml;
    // Every run's properties name the size; the colour goes before it, in schema order.
    static const std::string size = "<w:sz ";
    static const std::string coloured = "<w:color w:val=\"FF0000\"/><w:sz ";
    // The search resumes after the inserted text, which itself ends in the size tag: starting
    // again at the same place would find that tag forever. The space at the end of the pattern
    // keeps w:szCs from matching.
    for (size_t at = xml.find(size); at != std::string::npos;
         at = xml.find(size, at + coloured.size()))
        xml.replace(at, size.size(), coloured);
    return xml;
}

} // namespace

// Leaves the paragraph open, with w:pPr complete and its children in schema order: keepNext, tabs,
// spacing, ind, jc, rPr. markup() recognises a paragraph without content by the closing w:pPr tag
// at the end of xml_, so nothing may be written after that tag here.
void OoxmlBlocks::beginParagraph(const ParagraphFormat& format) {
    xml_ += "<w:p><w:pPr>";
    if (format.keepNext)
        xml_ += "<w:keepNext/>";
    if (!format.tabs.empty()) {
        xml_ += "<w:tabs>";
        for (const int pos : format.tabs)
            xml_ += "<w:tab w:val=\"left\" w:pos=\"" + std::to_string(pos) + "\"/>";
        xml_ += "</w:tabs>";
    }
    // Both values are attributes of a single w:spacing element, so it is opened when either is
    // set. With neither, it is left out and the document's own spacing applies.
    if (format.spaceBefore > 0 || format.exactLine > 0) {
        xml_ += "<w:spacing";
        if (format.spaceBefore > 0)
            xml_ += " w:before=\"" + std::to_string(format.spaceBefore) + "\"";
        if (format.exactLine > 0)
            xml_ += " w:line=\"" + std::to_string(format.exactLine) + "\" w:lineRule=\"exact\"";
        xml_ += "/>";
    }
    if (format.indent > 0)
        xml_ += "<w:ind w:left=\"" + std::to_string(format.indent) + "\"/>";
    if (format.align == Align::Center)
        xml_ += "<w:jc w:val=\"center\"/>";
    // The paragraph mark has run properties of its own. Their size sets the height of a paragraph
    // with no runs, such as an empty table cell.
    TextStyle mark;
    mark.size = format.markSize;
    xml_ += runProperties(mark) + "</w:pPr>";
    inParagraph_ = true;
}

void OoxmlBlocks::text(const QString& text, const TextStyle& style) {
    const QStringList lines = linesOf(text);
    // All lines share one run, so the style is written once and line ends become breaks inside it.
    xml_ += "<w:r>" + runProperties(style);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            xml_ += "<w:br/>";
        appendLine(xml_, lines.at(i));
    }
    xml_ += "</w:r>";
}

void OoxmlBlocks::markup(const QString& text, const TextStyle& style) {
    const MarkupDocument parsed = parseMarkup(text);
    const std::vector<MarkupSegment>& segments = parsed.segments;
    // Formulas are looked for in all segments first, because a tall picture needs its own line
    // even when the formula comes after it.
    bool formulas = false;
    for (const MarkupSegment& segment : segments)
        formulas = formulas || segment.kind == SegmentKind::Formula;
    for (size_t i = 0; i < segments.size(); ++i) {
        const MarkupSegment& segment = segments[i];
        switch (segment.kind) {
        case SegmentKind::Formula:
            // The equation stands between the runs of the paragraph, at the text's size.
            xml_ += formulaXml(segment.formula, style);
            break;
        case SegmentKind::Picture: {
            const std::optional<InlinePicture> placed =
                pictures_ ? pictures_(segment, pictureRoom_) : std::nullopt;
            if (!placed) {
                this->text(QStringLiteral("[图:%1]").arg(segment.pictureName), style);
                break;
            }
            // LibreOffice centres an equation on its line: beside a tall picture it would
            // float above the text's baseline, so such a picture takes a line of its own.
            const bool apart = formulas && placed->heightEmu > kTallPictureEmu;
            static const std::string kParagraphStart = "</w:pPr>";
            // No break is written when the picture is the first thing in the paragraph, as it
            // would leave an empty line above. For a tall picture followed by a formula, only the
            // break after the picture is written.
            if (apart && xml_.size() > kParagraphStart.size() &&
                xml_.compare(xml_.size() - kParagraphStart.size(), kParagraphStart.size(),
                             kParagraphStart) != 0)
                xml_ += "<w:r><w:br/></w:r>";
            picture(*placed);
            if (apart && i + 1 < segments.size())
                xml_ += "<w:r><w:br/></w:r>";
            break;
        }
        case SegmentKind::Text:
        case SegmentKind::Unparsed:
            this->text(segment.text, style);
            break;
        }
    }
}

void OoxmlBlocks::markupParagraph(const QString& text, const TextStyle& style,
                                  const ParagraphFormat& format) {
    beginParagraph(format);
    markup(text, style);
    endParagraph();
}

// The size appears twice, as the extent of the inline frame and of the shape inside it, and both
// must agree. The prefixes wp, a, pic and r are not declared in this fragment, so they must be in
// scope where it is inserted.
void OoxmlBlocks::picture(const InlinePicture& picture) {
    const std::string cx = std::to_string(picture.widthEmu);
    const std::string cy = std::to_string(picture.heightEmu);
    const std::string id = std::to_string(picture.drawingId);
    xml_ += "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
            "<wp:extent cx=\"" +
            cx + "\" cy=\"" + cy + "\"/><wp:docPr id=\"" + id + "\" name=\"图片 " + id +
            "\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/>"
            "</wp:cNvGraphicFramePr><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
            "<pic:nvPicPr><pic:cNvPr id=\"" +
            id + "\" name=\"图片 " + id +
            "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" +
            picture.relationshipId +
            "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
            "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
            cx + "\" cy=\"" + cy +
            "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
            "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

void OoxmlBlocks::tab() {
    xml_ += "<w:r><w:tab/></w:r>";
}

void OoxmlBlocks::endParagraph() {
    xml_ += "</w:p>";
    inParagraph_ = false;
}

void OoxmlBlocks::paragraph(const QString& text, const TextStyle& style,
                            const ParagraphFormat& format) {
    beginParagraph(format);
    // An empty text writes no run, and the paragraph mark alone gives the line its height.
    if (!text.isEmpty())
        this->text(text, style);
    endParagraph();
}

void OoxmlBlocks::table(const std::vector<int>& widths, const std::vector<TableRow>& rows,
                        bool bordered, const TextStyle& style, bool keepWithNext, Align align) {
    // The table width is the sum of its columns: widths of 1000 and 2000 twips give 3000. The
    // fixed layout further down keeps Word from resizing columns to fit their text.
    int total = 0;
    for (const int w : widths)
        total += w;
    const std::string border = bordered ? "single" : "nil";
    xml_ += "<w:tbl><w:tblPr><w:tblW w:w=\"" + std::to_string(total) +
            "\" w:type=\"dxa\"/><w:jc w:val=\"" + (align == Align::Center ? "center" : "left") +
            "\"/><w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        xml_ += std::string("<w:") + side + " w:val=\"" + border +
                "\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>";
    xml_ += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
    for (const int w : widths)
        xml_ += "<w:gridCol w:w=\"" + std::to_string(w) + "\"/>";
    xml_ += "</w:tblGrid>";
    ParagraphFormat centred;
    centred.align = Align::Center;
    // The mark takes the size of the cell text, so an empty cell is as high as one with a line of
    // text.
    centred.markSize = style.size;
    // With three rows and keepWithNext false, the paragraphs of the first two rows keep with the
    // next and those of the last do not. This holds the table together without tying it to what
    // follows.
    for (size_t r = 0; r < rows.size(); ++r) {
        const TableRow& row = rows[r];
        // Word keeps a row with the next when its paragraphs keep with the next.
        centred.keepNext = keepWithNext || r + 1 < rows.size();
        xml_ += "<w:tr><w:trPr><w:cantSplit/>";
        if (row.height > 0)
            xml_ +=
                "<w:trHeight w:val=\"" + std::to_string(row.height) + "\" w:hRule=\"atLeast\"/>";
        xml_ += "</w:trPr>";
        // The widths decide the number of cells, not the row. Cells beyond them are not written,
        // and value() gives an empty string for a missing one, which still yields the paragraph
        // that a w:tc must contain.
        for (size_t c = 0; c < widths.size(); ++c) {
            xml_ += "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(widths[c]) +
                    "\" w:type=\"dxa\"/><w:vAlign w:val=\"center\"/></w:tcPr>";
            paragraph(row.cells.value(qsizetype(c)), style, centred);
            xml_ += "</w:tc>";
        }
        xml_ += "</w:tr>";
    }
    xml_ += "</w:tbl>";
}

std::string OoxmlBlocks::take() {
    // A paragraph left open is closed first, so the blocks handed out are complete. The exchange
    // leaves xml_ empty, and the writer can be used again with the same picture source and room.
    if (inParagraph_)
        endParagraph();
    return std::exchange(xml_, std::string());
}

} // namespace juanzi
