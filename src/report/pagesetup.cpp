#include "pagesetup.h"

#include "sealline.h"

#include "ooxml/docxdocument.h"

#include <cstring>

namespace juanzi {

namespace {

constexpr const char* kOfficeRels =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kWordTypes =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// Twips.
constexpr int kPageHeight = 16838;
constexpr int kA4Width = 11906;
constexpr int kA3Width = 23811;
constexpr int kMargin = 1247;      // 2.2 cm
constexpr int kHeaderFooter = 680; // the header's and footer's distance from the edge
constexpr int kColumnSpace = 1418; // 2.5 cm between the two columns of A3

// The children of w:sectPr in the order the schema requires.
constexpr const char* kSectionOrder[] = {
    "headerReference", "footerReference", "footnotePr",      "endnotePr",   "type",          "pgSz",
    "pgMar",           "paperSrc",        "pgBorders",       "lnNumType",   "pgNumType",     "cols",
    "formProt",        "vAlign",          "noEndnote",       "titlePg",     "textDirection", "bidi",
    "rtlGutter",       "docGrid",         "printerSettings", "sectPrChange"};

int sectionRank(const char* local) {
    int rank = 0;
    for (const char* name : kSectionOrder) {
        if (std::strcmp(name, local) == 0)
            return rank;
        ++rank;
    }
    return rank;
}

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
        const int rank = sectionRank(local);
        pugi::xml_node before = node_.first_child();
        while (before && (before.type() != pugi::node_element ||
                          sectionRank(docx::localName(before)) <= rank))
            before = before.next_sibling();
        const std::string name = prefix_ + local;
        return before ? node_.insert_child_before(name.c_str(), before)
                      : node_.append_child(name.c_str());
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

// "第X页 共Y页", centred.
std::string footerXml() {
    return partXml("ftr", "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>第</w:t></w:r>" +
                              pageField("PAGE") +
                              "<w:r><w:t xml:space=\"preserve\">页 共</w:t></w:r>" +
                              pageField("NUMPAGES") + "<w:r><w:t>页</w:t></w:r></w:p>");
}

std::string headerXml(bool sealed, const std::string& fields) {
    return partXml("hdr", sealed
                              ? "<w:p>" + sealRuns(kPageHeight, kMargin, kMargin, fields) + "</w:p>"
                              : "<w:p/>");
}

// Puts the seal on the first page: in its first paragraph, which a page-anchored shape
// leaves where it is. LibreOffice misplaces text boxes of a first-page header.
void sealFirstPage(DocxDocument& document, const std::string& fields) {
    pugi::xml_document runs;
    const std::string xml = std::string("<runs") + kSealNamespaces + ">" +
                            sealRuns(kPageHeight, kMargin, kMargin, fields) + "</runs>";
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

// The header or footer of every page.
void addReference(DocxDocument& document, Section& section, const char* kind,
                  const std::string& xml) {
    const std::string name = std::string("word/jz") + kind + ".xml";
    const std::string id = document.addPart(name, std::string(kWordTypes) + kind + "+xml",
                                            kOfficeRels + std::string(kind), xml);
    pugi::xml_node reference =
        section.add(std::strcmp(kind, "header") == 0 ? "headerReference" : "footerReference");
    section.attribute(reference, "type") = "default";
    // A template may name the relationships namespace otherwise, or not at all.
    if (std::strcmp(document.mainDocument().document_element().attribute("xmlns:r").value(),
                    docx::kRelationshipsNs) != 0)
        reference.append_attribute("xmlns:r") = docx::kRelationshipsNs;
    reference.append_attribute("r:id") = id.c_str();
}

} // namespace

int textColumnTwips(PageSize page, SealPages seal) {
    const int left = seal == SealPages::None ? kMargin : kSealMarginTwips;
    if (page == PageSize::A4)
        return kA4Width - left - kMargin;
    return (kA3Width - left - kMargin - kColumnSpace) / 2;
}

void applyStandardPage(DocxDocument& document, PageSize page, SealPages seal,
                       const std::string& sealFields) {
    Section section(document.sectionProperties());
    const bool a3 = page == PageSize::A3;
    section.remove("pgSz");
    pugi::xml_node size = section.add("pgSz");
    section.attribute(size, "w") = a3 ? kA3Width : kA4Width;
    section.attribute(size, "h") = kPageHeight;
    if (a3)
        section.attribute(size, "orient") = "landscape";
    section.set("pgMar", {{"top", kMargin},
                          {"right", kMargin},
                          {"bottom", kMargin},
                          {"left", seal == SealPages::None ? kMargin : kSealMarginTwips},
                          {"header", kHeaderFooter},
                          {"footer", kHeaderFooter},
                          {"gutter", 0}});
    section.remove("cols");
    pugi::xml_node columns = section.add("cols");
    section.attribute(columns, "num") = a3 ? 2 : 1;
    section.attribute(columns, "space") = kColumnSpace;
    if (a3)
        section.attribute(columns, "sep") = 1;
    // The template's own headers and footers give way to the paper's.
    section.remove("headerReference");
    section.remove("footerReference");
    section.remove("titlePg");
    // "第X页" counts from 1 in plain figures, whatever numbering the template set.
    section.remove("pgNumType");
    addReference(document, section, "header", headerXml(seal == SealPages::All, sealFields));
    addReference(document, section, "footer", footerXml());
    if (seal == SealPages::First)
        sealFirstPage(document, sealFields);
}

} // namespace juanzi
