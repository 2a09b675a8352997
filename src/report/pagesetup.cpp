#include "pagesetup.h"

#include "sealline.h"

#include "ooxml/docxdocument.h"

#include <QString>
#include <cmath>
#include <cstring>
#include <vector>

namespace juanzi {

namespace {

constexpr const char* kOfficeRels =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kW15Ns = "http://schemas.microsoft.com/office/word/2012/wordml";
constexpr const char* kWordTypes =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// Twips.
constexpr int kMargin = 1247;      // 2.2 cm
constexpr int kHeaderFooter = 680; // the header's and footer's distance from the edge
constexpr int kColumnSpace = 1418; // 2.5 cm between the two columns, centred on the fold

// A sheet's size in twips, portrait or landscape as it is printed.
struct Sheet {
    int width, height;
};

Sheet sheetOf(PageSize page) {
    switch (page) {
    case PageSize::A3:
        return {23811, 16838};
    case PageSize::K8:
        return {22110, 15307}; // 390 × 270 mm
    case PageSize::K16:
        return {11055, 15307}; // 195 × 270 mm
    case PageSize::A4:
        break;
    }
    return {11906, 16838};
}

// The left margin; a folded sheet has it on both sides, so that its two columns are equal
// and the gap between them lies on the fold.
int leftMargin(SealPages seal) {
    return seal == SealPages::None ? kMargin : kSealMarginTwips;
}

int rightMargin(PageSize page, SealPages seal) {
    return foldedSheet(page) ? leftMargin(seal) : kMargin;
}

// The children of w:sectPr in the order the schema requires.
constexpr const char* kSectionOrder[] = {
    "headerReference", "footerReference", "footnotePr",      "endnotePr",   "type",          "pgSz",
    "pgMar",           "paperSrc",        "pgBorders",       "lnNumType",   "pgNumType",     "cols",
    "formProt",        "vAlign",          "noEndnote",       "titlePg",     "textDirection", "bidi",
    "rtlGutter",       "docGrid",         "printerSettings", "sectPrChange"};

// Section settings changed in place, their children kept in the schema's order.
class Section {
public:
    explicit Section(pugi::xml_node sectPr)
        : node_(sectPr), prefix_(docx::prefixWithColon(sectPr)) {}

    void remove(const char* local) {
        for (pugi::xml_node c = node_.first_child(); c;) {
            const pugi::xml_node next = c.next_sibling();
            if (c.type() == pugi::node_element && std::strcmp(docx::localName(c), local) == 0)
                node_.remove_child(c);
            c = next;
        }
    }

    // A new child `local` after those of equal or earlier rank.
    pugi::xml_node add(const char* local) {
        return docx::addChildInOrder(node_, local, kSectionOrder);
    }

    // Replaces every child `local` by one with `attributes` (names without prefix).
    void set(const char* local, std::initializer_list<std::pair<const char*, int>> attributes) {
        remove(local);
        pugi::xml_node child = add(local);
        for (const auto& [name, value] : attributes)
            attribute(child, name) = value;
    }

    pugi::xml_attribute attribute(pugi::xml_node child, const char* name) {
        return child.append_attribute((prefix_ + name).c_str());
    }

private:
    pugi::xml_node node_;
    std::string prefix_;
};

std::string partXml(const char* root, const std::string& paragraph) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:") +
           root + kSealNamespaces + ">" + paragraph + "</w:" + root + ">";
}

std::string pageField(const char* instruction) {
    return std::string("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
                       "xml:space=\"preserve\"> ") +
           instruction +
           " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
           "<w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

std::string textRun(const std::string& text) {
    return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// A field computing `expression` of the page field `page` ("PAGE * 2 - 1"): Word evaluates
// the formula when it lays the page out.
std::string pageFormula(const char* page, const char* rest) {
    return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
           "xml:space=\"preserve\"> = </w:instrText></w:r>" +
           pageField(page) + "<w:r><w:instrText xml:space=\"preserve\"> " + rest +
           " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
           "<w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

std::string pageOfPages() {
    return textRun("第") + pageField("PAGE") + textRun("页（共") + pageField("NUMPAGES") +
           textRun("页）");
}

// "第N页（共M页）" centred under the text, or under each column of a folded sheet, whose
// halves are numbered as pages of their own: 2p−1 and 2p of 2n. Word (2013 and later)
// evaluates those formulas; LibreOffice, which cannot, takes the fallback: the sheet's own
// number under the fold.
const std::string kFooterTab = "<w:r><w:tab/></w:r>";

// The footer of a folded sheet: `content` on centred tab stops under the first column
// (after one tab), the fold (two) and the second column (three).
std::string foldedFooterXml(PageSize page, SealPages seal, const std::string& content) {
    const int column = textColumnTwips(page, seal);
    std::string tabs;
    for (const int at : {column / 2, column + kColumnSpace / 2, column + kColumnSpace + column / 2})
        tabs += "<w:tab w:val=\"center\" w:pos=\"" + std::to_string(at) + "\"/>";
    return partXml("ftr", "<w:p><w:pPr><w:tabs>" + tabs + "</w:tabs></w:pPr>" + content + "</w:p>");
}

std::string footerXml(PageSize page, SealPages seal) {
    if (!foldedSheet(page))
        return partXml("ftr",
                       "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + pageOfPages() + "</w:p>");
    const std::string total = pageFormula("NUMPAGES", "* 2");
    const auto half = [&total](const char* rest) {
        return textRun("第") + pageFormula("PAGE", rest) + textRun("页（共") + total +
               textRun("页）");
    };
    return foldedFooterXml(page, seal,
                           std::string("<mc:AlternateContent xmlns:w15=\"") + kW15Ns +
                               "\"><mc:Choice Requires=\"w15\">" + kFooterTab + half("* 2 - 1") +
                               kFooterTab + kFooterTab + half("* 2") + "</mc:Choice><mc:Fallback>" +
                               kFooterTab + kFooterTab + pageOfPages() +
                               "</mc:Fallback></mc:AlternateContent>");
}

// The footer of sheet `sheet` (from 1) of `sheets`, its halves' numbers written out.
std::string sheetFooterXml(PageSize page, SealPages seal, int sheet, int sheets) {
    const auto half = [sheets](int number) {
        return textRun(
            QStringLiteral("第%1页（共%2页）").arg(number).arg(sheets * 2).toStdString());
    };
    return foldedFooterXml(
        page, seal, kFooterTab + half(sheet * 2 - 1) + kFooterTab + kFooterTab + half(sheet * 2));
}

// Drawing ids of the column rules of the front and back sides' headers.
constexpr int kRuleDrawingId = 900011;

// The header: the seal when `sealed`, and on a folded sheet the rule between the columns
// on the fold, drawn the full height of the text whatever the columns hold.
std::string headerXml(bool sealed, PageSize page, const std::string& fields, int ruleId) {
    const Sheet sheet = sheetOf(page);
    std::string runs;
    if (sealed)
        runs += sealRuns(sheet.height, kMargin, kMargin, fields);
    if (foldedSheet(page))
        runs += columnRuleRuns(sheet.width / 2, kMargin, kMargin, sheet.height, ruleId);
    return partXml("hdr", runs.empty() ? "<w:p/>" : "<w:p>" + runs + "</w:p>");
}

// Puts the seal on the first page: in its first paragraph, which a page-anchored shape
// leaves where it is. LibreOffice misplaces text boxes of a first-page header.
void sealFirstPage(DocxDocument& document, int pageHeight, const std::string& fields) {
    pugi::xml_document runs;
    const std::string xml = std::string("<runs") + kSealNamespaces + ">" +
                            sealRuns(pageHeight, kMargin, kMargin, fields) + "</runs>";
    runs.load_buffer(xml.data(), xml.size());
    pugi::xml_node body = document.sectionProperties().parent();
    const std::string prefix = docx::prefixWithColon(body);
    const std::string p = prefix + "p";
    pugi::xml_node paragraph = body.child(p.c_str());
    if (!paragraph)
        paragraph = body.prepend_child(p.c_str());
    const pugi::xml_node properties = paragraph.child((prefix + "pPr").c_str());
    pugi::xml_node after = properties;
    for (const pugi::xml_node run : runs.document_element().children()) {
        after = after ? paragraph.insert_copy_after(run, after) : paragraph.prepend_copy(run);
        // The main part may lack or name otherwise the prefixes of the seal.
        for (const pugi::xml_attribute a : runs.document_element().attributes())
            after.append_attribute(a.name()) = a.value();
    }
}

// The header or footer of every page, or (`type` "even") of the back sides.
void addReference(DocxDocument& document, Section& section, const char* kind,
                  const std::string& xml, const char* type = "default") {
    const std::string name = std::string("word/jz") + kind + type + ".xml";
    const std::string id = document.addPart(name, std::string(kWordTypes) + kind + "+xml",
                                            kOfficeRels + std::string(kind), xml);
    pugi::xml_node reference =
        section.add(std::strcmp(kind, "header") == 0 ? "headerReference" : "footerReference");
    section.attribute(reference, "type") = type;
    // A template may name the relationships namespace otherwise, or not at all.
    if (std::strcmp(document.mainDocument().document_element().attribute("xmlns:r").value(),
                    docx::kRelationshipsNs) != 0)
        reference.append_attribute("xmlns:r") = docx::kRelationshipsNs;
    reference.append_attribute("r:id") = id.c_str();
}

// The children of w:settings up to those set here, in the order the schema requires.
constexpr const char* kSettingsOrder[] = {"writeProtection",
                                          "view",
                                          "zoom",
                                          "removePersonalInformation",
                                          "removeDateAndTime",
                                          "doNotDisplayPageBoundaries",
                                          "displayBackgroundShape",
                                          "printPostScriptOverText",
                                          "printFractionalCharacterWidth",
                                          "printFormsData",
                                          "embedTrueTypeFonts",
                                          "embedSystemFonts",
                                          "saveSubsetFonts",
                                          "saveFormsData",
                                          "mirrorMargins",
                                          "alignBordersAndEdges",
                                          "bordersDoNotSurroundHeader",
                                          "bordersDoNotSurroundFooter",
                                          "gutterAtTop",
                                          "hideSpellingErrors",
                                          "hideGrammaticalErrors",
                                          "activeWritingStyle",
                                          "proofState",
                                          "formsDesign",
                                          "attachedTemplate",
                                          "linkStyles",
                                          "stylePaneFormatFilter",
                                          "stylePaneSortMethod",
                                          "documentType",
                                          "mailMerge",
                                          "revisionView",
                                          "trackRevisions",
                                          "doNotTrackMoves",
                                          "doNotTrackFormatting",
                                          "documentProtection",
                                          "autoFormatOverride",
                                          "styleLockTheme",
                                          "styleLockQFSet",
                                          "defaultTabStop",
                                          "autoHyphenation",
                                          "consecutiveHyphenLimit",
                                          "hyphenationZone",
                                          "doNotHyphenateCaps",
                                          "showEnvelope",
                                          "summaryLength",
                                          "clickAndTypeStyle",
                                          "defaultTableStyle",
                                          "evenAndOddHeaders"};

// Turns on the document settings `names` (mirrored margins, a header of its own on the back
// sides) in word/settings.xml, which is made when the template has none.
void switchOnSettings(DocxDocument& document, std::initializer_list<const char*> names) {
    const std::string part = "word/settings.xml";
    pugi::xml_document settings;
    const std::string& bytes = document.package().part(part);
    const bool had = !bytes.empty() && settings.load_buffer(bytes.data(), bytes.size()) &&
                     settings.document_element();
    if (!had)
        settings.load_string("<w:settings xmlns:w=\"http://schemas.openxmlformats.org/"
                             "wordprocessingml/2006/main\"/>");
    pugi::xml_node root = settings.document_element();
    const std::string prefix = docx::prefixWithColon(root);
    for (const char* local : names) {
        const std::string name = prefix + local;
        if (!root.child(name.c_str()))
            docx::addChildInOrder(root, local, kSettingsOrder);
    }
    if (had)
        document.package().setPart(part, docx::savePart(settings));
    else
        document.addPart(part, std::string(kWordTypes) + "settings+xml",
                         kOfficeRels + std::string("settings"), docx::savePart(settings));
}

// The body's blocks (paragraphs and tables) in order: what the sheet marks count.
std::vector<pugi::xml_node> bodyBlocks(pugi::xml_node body) {
    std::vector<pugi::xml_node> blocks;
    for (pugi::xml_node b = body.first_child(); b; b = b.next_sibling())
        if (b.type() == pugi::node_element && (std::strcmp(docx::localName(b), "p") == 0 ||
                                               std::strcmp(docx::localName(b), "tbl") == 0))
            blocks.push_back(b);
    return blocks;
}

// The first (or last) paragraph of a block: the block itself or one in its table.
pugi::xml_node edgeParagraph(pugi::xml_node block, bool last) {
    if (std::strcmp(docx::localName(block), "p") == 0)
        return block;
    pugi::xml_node found;
    for (const pugi::xml_node child : block.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (const pugi::xml_node inner = edgeParagraph(child, last)) {
            found = inner;
            if (!last)
                break;
        }
    }
    return found;
}

QString blockMark(size_t index, bool end) {
    return QStringLiteral("jz%1%2").arg(end ? QLatin1Char('e') : QLatin1Char('s')).arg(index);
}

// A bookmark named `name` at the start of `paragraph` (after its properties) or its end.
void addBookmark(pugi::xml_node paragraph, const QString& name, int id, bool end) {
    const std::string prefix = docx::prefixWithColon(paragraph);
    const pugi::xml_node properties = paragraph.child((prefix + "pPr").c_str());
    pugi::xml_node start =
        end          ? paragraph.append_child((prefix + "bookmarkStart").c_str())
        : properties ? paragraph.insert_child_after((prefix + "bookmarkStart").c_str(), properties)
                     : paragraph.prepend_child((prefix + "bookmarkStart").c_str());
    start.append_attribute((prefix + "id").c_str()) = id;
    start.append_attribute((prefix + "name").c_str()) = name.toStdString().c_str();
    paragraph.insert_child_after((prefix + "bookmarkEnd").c_str(), start)
        .append_attribute((prefix + "id").c_str()) = id;
}

bool keepsWithNext(pugi::xml_node block) {
    const std::string prefix = docx::prefixWithColon(block);
    return block.child((prefix + "pPr").c_str()).child((prefix + "keepNext").c_str());
}

bool holdsText(pugi::xml_node block) {
    for (const pugi::xpath_node& t : block.select_nodes(".//*[local-name()='t']"))
        if (*t.node().text().get() != '\0')
            return true;
    return false;
}

// When the last sheet's second column is empty, a column break before the question (or
// heading) starting nearest the middle of the first column shares them out. A question
// starts where a paragraph with text follows one that does not keep with it.
void shareLastSheet(const std::vector<pugi::xml_node>& blocks,
                    const QHash<QString, int>& pageOfMark,
                    const QHash<QString, QPointF>& pointOfMark, int lastSheet, double fold) {
    size_t first = blocks.size();
    for (size_t i = 0; i < blocks.size(); ++i) {
        const QString mark = blockMark(i, false);
        if (pageOfMark.value(mark, -1) != lastSheet)
            continue;
        if (!pointOfMark.contains(mark) || pointOfMark.value(mark).x() > fold)
            return; // the second column holds something, or cannot be told
        first = std::min(first, i);
    }
    if (first >= blocks.size())
        return;
    // The first column's text from its first mark down to its lowest.
    const double top = pointOfMark.value(blockMark(first, false)).y();
    double bottom = top;
    for (size_t i = first; i < blocks.size(); ++i)
        for (const bool end : {false, true})
            if (const auto p = pointOfMark.constFind(blockMark(i, end)); p != pointOfMark.cend())
                bottom = std::min(bottom, p->y());
    const double middle = (top + bottom) / 2;
    pugi::xml_node chosen;
    double nearest = 0;
    for (size_t i = first + 1; i < blocks.size(); ++i) {
        const pugi::xml_node b = blocks[i];
        if (std::strcmp(docx::localName(b), "p") != 0 || !holdsText(b) ||
            keepsWithNext(blocks[i - 1]))
            continue;
        const double distance = std::abs(pointOfMark.value(blockMark(i, false)).y() - middle);
        if (!chosen || distance < nearest) {
            chosen = b;
            nearest = distance;
        }
    }
    if (!chosen)
        return;
    const std::string prefix = docx::prefixWithColon(chosen);
    const pugi::xml_node properties = chosen.child((prefix + "pPr").c_str());
    pugi::xml_node run = properties ? chosen.insert_child_after((prefix + "r").c_str(), properties)
                                    : chosen.prepend_child((prefix + "r").c_str());
    run.append_child((prefix + "br").c_str()).append_attribute((prefix + "type").c_str()) =
        "column";
}

// Bookmark ids far above those of merged question documents.
constexpr int kFirstMarkId = 7000000;

} // namespace

void useEnglishFaceNames(DocxDocument& document) {
    const std::string part = "word/styles.xml";
    const std::string& bytes = document.package().part(part);
    pugi::xml_document styles;
    if (bytes.empty() || !styles.load_buffer(bytes.data(), bytes.size()))
        return;
    static const std::pair<const char*, const char*> kNames[] = {{"宋体", "SimSun"},
                                                                 {"黑体", "SimHei"}};
    bool changed = false;
    for (const pugi::xpath_node& fonts : styles.select_nodes("//*[local-name()='rFonts']"))
        for (pugi::xml_attribute a : fonts.node().attributes())
            for (const auto& [chinese, english] : kNames)
                if (std::strcmp(a.value(), chinese) == 0) {
                    a = english;
                    changed = true;
                }
    if (changed)
        document.package().setPart(part, docx::savePart(styles));
}

QByteArray withBlockMarks(const QByteArray& docx) {
    ReadBudget budget;
    DocxDocument document(DocxPackage::fromBytes(docx, QStringLiteral("试卷"), budget),
                          QStringLiteral("试卷"), budget);
    const std::vector<pugi::xml_node> blocks = bodyBlocks(document.sectionProperties().parent());
    for (size_t i = 0; i < blocks.size(); ++i)
        for (const bool end : {false, true})
            if (const pugi::xml_node p = edgeParagraph(blocks[i], end))
                addBookmark(p, blockMark(i, end), kFirstMarkId + int(i) * 2 + int(end), end);
    return document.finish();
}

QByteArray withSheetFooters(const QByteArray& docx, const QHash<QString, int>& pageOfMark,
                            int sheets, PageSize page, SealPages seal, bool duplex,
                            const QHash<QString, QPointF>& pointOfMark) {
    if (sheets < 1 || !foldedSheet(page))
        return {};
    ReadBudget budget;
    DocxDocument document(DocxPackage::fromBytes(docx, QStringLiteral("试卷"), budget),
                          QStringLiteral("试卷"), budget);
    const pugi::xml_node finalSection = document.sectionProperties();
    const std::vector<pugi::xml_node> blocks = bodyBlocks(finalSection.parent());
    // The last block of each sheet but the last: it must end on its sheet, and the next
    // block begin on the next, for a section break to fall where the sheet did.
    std::vector<pugi::xml_node> lastOfSheet;
    size_t i = 0;
    for (int sheet = 1; sheet < sheets; ++sheet) {
        while (i < blocks.size() && pageOfMark.value(blockMark(i, false), -1) < sheet)
            ++i;
        if (i == 0 || i == blocks.size() || pageOfMark.value(blockMark(i, false)) != sheet ||
            pageOfMark.value(blockMark(i - 1, true), -1) != sheet - 1)
            return {};
        lastOfSheet.push_back(blocks[i - 1]);
    }
    const auto setFooters = [&](pugi::xml_node sectPr, int sheet) {
        Section section(sectPr);
        section.remove("footerReference");
        const std::string footer = sheetFooterXml(page, seal, sheet, sheets);
        addReference(document, section, "footer", footer);
        if (duplex)
            addReference(document, section, "footer", footer, "even");
    };
    for (size_t s = 0; s < lastOfSheet.size(); ++s) {
        pugi::xml_node block = lastOfSheet[s];
        const std::string prefix = docx::prefixWithColon(block);
        if (std::strcmp(docx::localName(block), "p") != 0) {
            // A table ends the sheet: the break goes in a paragraph of no height after it.
            block = block.parent().insert_child_after((prefix + "p").c_str(), block);
            pugi::xml_node spacing = block.append_child((prefix + "pPr").c_str())
                                         .append_child((prefix + "spacing").c_str());
            spacing.append_attribute((prefix + "line").c_str()) = 20;
            spacing.append_attribute((prefix + "lineRule").c_str()) = "exact";
        }
        pugi::xml_node properties = block.child((prefix + "pPr").c_str());
        if (!properties)
            properties = block.prepend_child((prefix + "pPr").c_str());
        const pugi::xml_node change = properties.child((prefix + "pPrChange").c_str());
        setFooters(change ? properties.insert_copy_before(finalSection, change)
                          : properties.append_copy(finalSection),
                   int(s) + 1);
    }
    setFooters(finalSection, sheets);
    shareLastSheet(blocks, pageOfMark, pointOfMark, sheets - 1, sheetOf(page).width / 40.0);
    return document.finish();
}

int textColumnTwips(PageSize page, SealPages seal) {
    const int text = sheetOf(page).width - leftMargin(seal) - rightMargin(page, seal);
    return foldedSheet(page) ? (text - kColumnSpace) / 2 : text;
}

void applyStandardPage(DocxDocument& document, PageSize page, SealPages seal, bool duplex,
                       const std::string& sealFields) {
    Section section(document.sectionProperties());
    const bool folded = foldedSheet(page);
    const Sheet sheet = sheetOf(page);
    section.remove("pgSz");
    pugi::xml_node size = section.add("pgSz");
    section.attribute(size, "w") = sheet.width;
    section.attribute(size, "h") = sheet.height;
    if (sheet.width > sheet.height)
        section.attribute(size, "orient") = "landscape";
    section.set("pgMar", {{"top", kMargin},
                          {"right", rightMargin(page, seal)},
                          {"bottom", kMargin},
                          {"left", leftMargin(seal)},
                          {"header", kHeaderFooter},
                          {"footer", kHeaderFooter},
                          {"gutter", 0}});
    section.remove("cols");
    pugi::xml_node columns = section.add("cols");
    section.attribute(columns, "num") = folded ? 2 : 1;
    section.attribute(columns, "space") = kColumnSpace;
    // Lines follow the paragraphs' own spacing, not the template's grid.
    section.remove("docGrid");
    // The template's own headers and footers give way to the paper's.
    section.remove("headerReference");
    section.remove("footerReference");
    section.remove("titlePg");
    // "第X页" counts from 1 in plain figures, whatever numbering the template set.
    section.remove("pgNumType");
    addReference(document, section, "header",
                 headerXml(seal == SealPages::All, page, sealFields, kRuleDrawingId));
    const std::string footer = footerXml(page, seal);
    addReference(document, section, "footer", footer);
    if (duplex) {
        // The back of a sheet: margins mirrored, and no seal (it is on the front).
        addReference(document, section, "header",
                     headerXml(false, page, sealFields, kRuleDrawingId + 1), "even");
        addReference(document, section, "footer", footer, "even");
        switchOnSettings(document, {"mirrorMargins", "evenAndOddHeaders"});
    }
    if (seal == SealPages::First)
        sealFirstPage(document, sheet.height, sealFields);
}

void addPageNumbers(DocxDocument& document) {
    Section section(document.sectionProperties());
    for (pugi::xml_node c : document.sectionProperties().children())
        if (std::strcmp(docx::localName(c), "footerReference") == 0)
            return; // the template numbers its pages itself
    addReference(document, section, "footer", footerXml(PageSize::A4, SealPages::None));
}

} // namespace juanzi
