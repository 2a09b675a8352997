#pragma once
#include "report/docxpackage.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>

namespace juanzi {

// One paragraph of a Word document as text: its runs' text, with tabs as '\t' and line
// breaks as '\n'.
struct WordParagraph {
    QString text;
    bool graphics = false; // holds an equation, a picture or an embedded object
    pugi::xml_node node;   // its w:p element
};

// The paragraphs of a .docx in reading order, those in table cells included, and
// excerpts of them as .docx files of their own.
class WordParagraphs {
public:
    // Throws ReportFailure with the Chinese reason, naming `label`, when the bytes are no
    // readable Word document.
    WordParagraphs(const QByteArray& bytes, const QString& label);
    ~WordParagraphs();
    WordParagraphs(const WordParagraphs&) = delete;
    WordParagraphs& operator=(const WordParagraphs&) = delete;

    const QVector<WordParagraph>& paragraphs() const { return paragraphs_; }

    // A .docx holding copies of these paragraphs, the first one without its first
    // `skipCharacters` characters of text (a question's number), with the document's
    // styles, page settings and the pictures they show.
    QByteArray excerpt(const QVector<int>& paragraphIndexes, int skipCharacters);

private:
    void readParagraphs();
    void copyReachableParts(DocxPackage& out, std::vector<std::string> pending);
    std::string keptRelationships(const pugi::xml_node& body, std::vector<std::string>& targets);

    ReadBudget budget_;
    std::unique_ptr<PackageReader> package_;
    QString label_;
    std::string mainPart_;
    pugi::xml_document document_;
    pugi::xml_node body_;
    std::set<std::string> relationPrefixes_; // prefixes of the relationships namespace
    QVector<WordParagraph> paragraphs_;
};

} // namespace juanzi
