#pragma once
#include "ooxml/docxpackage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>

namespace juanzi {

// One paragraph of a Word document as text: its runs' text, with tabs as '\t' and line
// breaks as '\n', after the number an automatic list shows before it.
struct WordParagraph {
    QString text;
    int listNumber = 0; // the length of that number with the blank after it; 0: none
    // Holds what its text cannot say: an equation outside the markup, a picture Qt cannot
    // read, a chart or an embedded object. Equations and pictures it can say are markup.
    bool graphics = false;
    QStringList unconverted; // why each equation of it was kept as its plain text
    bool leftOut = false;    // graphics other than those equations
    pugi::xml_node node;     // its w:p element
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

    // A .docx holding copies of these paragraphs, with the document's styles, page
    // settings and the pictures they show. With `numberLength`, the first paragraph starts
    // with a question's number: its list number and that many characters of its text are
    // left out.
    QByteArray excerpt(const QVector<int>& paragraphIndexes, std::optional<int> numberLength);

    // The picture a paragraph's text places as "[图:名称]", by that name: the bytes of the
    // file the document holds; nullptr when the name is none of them.
    const QByteArray* picture(const QString& name) const;

private:
    void readParagraphs(const std::string& numberingXml);
    WordParagraph readParagraph(const pugi::xml_node& p);
    std::optional<QString> pictureOf(const pugi::xml_node& node);
    const std::string& part(const std::string& name);
    void copyReachableParts(DocxPackage& out, std::vector<std::string> pending);
    std::string keptRelationships(const pugi::xml_node& root, std::vector<std::string>& targets);

    ReadBudget budget_ = ReadBudget::forImport();
    std::unique_ptr<PackageReader> package_;
    QString label_;
    std::string mainPart_;
    pugi::xml_document document_;
    pugi::xml_node body_;
    std::set<std::string> relationPrefixes_; // prefixes of the relationships namespace
    QVector<WordParagraph> paragraphs_;
    std::map<std::string, std::string> parts_;        // read for excerpts, by name
    std::map<std::string, std::string> imageTargets_; // picture parts by relationship id
    std::map<std::string, QString> pictureNames_;     // the names given, by part
    std::map<QString, QByteArray> pictures_;          // the files of those, by name
    qint64 excerptRoom_;                              // the bytes all excerpts together may take
    qint64 excerptBytes_ = 0;                         // taken so far
};

} // namespace juanzi
