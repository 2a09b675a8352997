#pragma once
#include "bodywriter.h"
#include "docxpackage.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <vector>

namespace juanzi {

// A WordprocessingML document built in memory from a template package: text is appended
// to its body through body(), other .docx files can be merged in at the current point, and
// finish() gives the complete package.
class DocxDocument {
public:
    // Throws ReportFailure naming `label` when the package is no Word document. Question
    // documents are read within `budget`, which must outlive this document.
    DocxDocument(DocxPackage package, const QString& label, ReadBudget& budget);
    ~DocxDocument();
    DocxDocument(const DocxDocument&) = delete;
    DocxDocument& operator=(const DocxDocument&) = delete;

    BodyWriter& body() { return *writer_; }

    // Merges the body of the .docx file at `path` at the current point: paragraphs, runs,
    // tables, equations and images (their media copied under new names). Its styles,
    // numbering, section settings, headers, footers, notes and comments stay behind, and
    // so do links other than web and mail addresses. Only the parts the body refers to
    // are read. Throws ReportFailure naming `label` when the file is no readable .docx.
    void insertDocument(const QString& path, const QString& label);

    // Inserts block-level WordprocessingML at the current point: w:p and w:tbl elements
    // written with the prefix "w:" (and "r:", "wp:", "a:", "wps:", "v:", "o:" as in
    // Word's own files; their namespaces are declared by this call). The elements take
    // the prefixes of the document. Throws ReportFailure when `xml` is not well formed.
    void insertBlocks(const std::string& xml);

    // The body's last block now (null when it has none): the mark before a question, for
    // keepTogetherSince once it is written.
    pugi::xml_node lastBlock();
    // Keeps the blocks written after `mark` together on a page or column (pagination.h);
    // `columnTwips` is the width of the text column. `textFollows`: the body's last paragraph
    // is where the text appended next goes on, and is left out.
    void keepTogetherSince(pugi::xml_node mark, int columnTwips, bool textFollows = false);
    // Ends the pagination of the body: the answer space that ends it stays with its
    // question, every paragraph has widow control, and lines without a spacing of their own
    // are `lineTwips` apart at least.
    void finishPagination(int lineTwips);

    // Adds a part (a header, a footer) with its content type and a relationship of
    // `relationshipType` from the main part; returns the new relationship's id.
    std::string addPart(const std::string& partName, const std::string& contentType,
                        const std::string& relationshipType, const std::string& xml);

    // Adds an image part ("png" or "jpeg" `type`) with a relationship from the main part;
    // returns the relationship's id.
    std::string addImage(const QByteArray& bytes, const QString& type);
    // A drawing id (wp:docPr) no other drawing of the document has.
    unsigned newDrawingId() { return ++drawingId_; }

    // The body's final section properties (w:sectPr), made when the template has none.
    pugi::xml_node sectionProperties();

    // The template's main part and its package (its headers and footers), to fill in
    // what the template leaves open.
    pugi::xml_document& mainDocument() { return document_; }
    DocxPackage& package() { return package_; }

    QByteArray finish();

private:
    struct Source;
    Source& source(const QString& path, const QString& label);
    std::string copyRelationship(Source& src, const std::string& id);
    std::string addMainRelationship(const char* type, std::string target, bool external);
    std::string copiedTarget(Source& src, const std::string& part, pugi::xml_node relationship,
                             std::vector<std::string>& pending);
    void copyParts(Source& src, std::vector<std::string>& pending);
    void addContentType(const Source& src, const std::string& from, const std::string& to);
    void copyTree(Source& src, pugi::xml_node from, pugi::xml_node to);
    void copyNode(Source& src, pugi::xml_node from, pugi::xml_node to);
    std::string uniquePartName(const std::string& part);

    DocxPackage package_;
    ReadBudget& budget_;
    std::string mainPart_;
    pugi::xml_document document_;
    pugi::xml_document relations_;
    pugi::xml_document types_;
    std::set<std::string> defaultTypes_; // extensions with a Default content type
    pugi::xml_node body_;
    std::unique_ptr<BodyWriter> writer_;
    std::map<QString, std::unique_ptr<Source>> sources_;
    std::set<std::string> relationIds_;
    int partCounter_ = 0;
    int relationCounter_ = 0;
    unsigned drawingId_ = 1000;
};

// An empty A4 package (2.3 cm margins, text in 宋体 at 五号, marked Simplified Chinese)
// for a document written from scratch: a report, a form.
DocxPackage blankA4Package();

// Package helpers shared with the tests.
namespace docx {
inline constexpr const char* kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The local part of an element's name: "p" for "w:p".
const char* localName(const char* name);
inline const char* localName(pugi::xml_node node) {
    return localName(node.name());
}
// The prefix of an element's name with its colon ("w:" as a rule), or empty.
std::string prefixWithColon(pugi::xml_node node);
// The main document part named by the package relationships ("word/document.xml").
std::string mainPart(const std::string& packageRelationships);
inline std::string mainPart(const DocxPackage& package) {
    return mainPart(package.part("_rels/.rels"));
}
// "word/_rels/document.xml.rels" for "word/document.xml".
std::string relationshipsPart(const std::string& part);
// A relationship target ("media/a.png", "../x", "/word/b.xml", percent-encoded) as a part
// name, resolved against `baseDir`, the folder of its source part ("word/").
std::string resolveTarget(const std::string& baseDir, const std::string& target);
// Parses a part, its nodes and bytes charged to `budget`; throws ReportFailure naming
// `label` when it is no well-formed XML or holds more than remains. Without a budget, one
// part alone is held to the limits of an import.
void parsePart(pugi::xml_document& doc, const std::string& bytes, const QString& label,
               ReadBudget& budget);
void parsePart(pugi::xml_document& doc, const std::string& bytes, const QString& label);
// Charges the nodes and bytes of `xml` to `budget` before it is parsed; throws
// ReportFailure naming `label` and the limit passed when too few remain.
void chargeNodes(const std::string& xml, const QString& label, ReadBudget& budget);
// A new child `local` of `parent`, prefixed like it, after the children that `order` (the
// `count` names of the schema's order of children) puts before or beside it; a name the
// order does not list counts as the last.
pugi::xml_node addChildInOrder(pugi::xml_node parent, const char* local, const char* const* order,
                               size_t count);
template <size_t N>
pugi::xml_node addChildInOrder(pugi::xml_node parent, const char* local,
                               const char* const (&order)[N]) {
    return addChildInOrder(parent, local, order, N);
}
// `room`: the bytes to reserve for the text at once.
std::string savePart(const pugi::xml_document& doc, size_t room = 0);
} // namespace docx

} // namespace juanzi
