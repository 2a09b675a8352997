/*
 * Builds a Word package in memory by adding the bodies of other Word files to a starting package
 * and serializing the result. insertDocument loads a source, copies its body blocks and has
 * cleanCopy rewrite each one; cleanCopy calls copyRelationship, which calls copyPart for the parts
 * a block refers to. Each Source remembers what was already copied, so a repeated insertion reuses
 * the same ids and parts. The main document, its relationships and the content types are held as
 * parsed trees that reach the package only in finish, so finish has to follow the last insertion.
 */
#include "docxdocument.h"

#include "reportfailure.h"

#include <QUrl>
#include <cstring>
#include <vector>

namespace juanzi {

namespace {

constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kW14Ns = "http://schemas.microsoft.com/office/word/2010/wordml";
constexpr const char* kPackageRelsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// Lets elements be matched whatever prefix a file binds: "w:body" gives "body", and a name without
// a colon comes back whole. The result points into `name` and lives no longer than it.
const char* localName(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

std::string prefixOf(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? std::string(name, size_t(colon - name)) : std::string();
}

// Keeps the trailing slash so that a file name can be appended directly: "word/document.xml" gives
// "word/", and a part at the package root gives an empty string.
std::string directoryOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target resolved against the folder of its source part.
std::string resolveTarget(const std::string& baseDir, const std::string& target) {
    // Targets are URI references, so an escape such as %20 is decoded before the path is split.
    const std::string decoded =
        QUrl::fromPercentEncoding(QByteArray::fromStdString(target)).toStdString();
    // A leading slash means the target counts from the package root, so the source part's folder
    // is left out.
    const std::string joined =
        !decoded.empty() && decoded.front() == '/' ? decoded.substr(1) : baseDir + decoded;
    std::vector<std::string> parts;
    size_t start = 0;
    // With baseDir "word/" and target "../media/a.png", "word" is pushed, ".." pops it, and the
    // result is "media/a.png". A ".." with nothing left to pop is ignored, so a path cannot climb
    // above the root.
    while (start <= joined.size()) {
        size_t slash = joined.find('/', start);
        if (slash == std::string::npos)
            slash = joined.size();
        const std::string piece = joined.substr(start, slash - start);
        if (piece == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        start = slash + 1;
    }
    std::string result;
    for (const std::string& p : parts)
        result += (result.empty() ? "" : "/") + p;
    return result;
}

std::string lowerExtension(const std::string& part) {
    const size_t dot = part.rfind('.');
    // A dot that comes before a later slash belongs to a folder name, so "a.b/c" has no extension.
    if (dot == std::string::npos || part.find('/', dot) != std::string::npos)
        return {};
    return QString::fromStdString(part.substr(dot + 1)).toLower().toStdString();
}

// pugixml may hand over its output in several chunks, so each call appends instead of replacing.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// Looks at direct children only and returns a null node when none matches, which callers test for.
pugi::xml_node childByLocalName(pugi::xml_node parent, const char* local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(localName(c.name()), local) == 0)
            return c;
    return {};
}

// Namespace prefix → URI as declared on an element.
std::map<std::string, std::string> declarations(pugi::xml_node element) {
    std::map<std::string, std::string> ns;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        // Only prefixed declarations are collected; a default xmlns="…" is not. The 6 is the
        // length of "xmlns:", so the key is the bare prefix.
        if (std::strncmp(a.name(), "xmlns:", 6) == 0)
            ns[a.name() + 6] = a.value();
    }
    return ns;
}

} // namespace

namespace docx {

void ParsePart(pugi::xml_document& doc, const std::string& bytes, const QString& label) {
    // parse_ws_pcdata_single keeps a text that is nothing but whitespace when it is its element's
    // only child, as in a run holding one space, which the default flags would drop.
    // parse_declaration keeps the XML declaration in the tree so that saving writes it back.
    const pugi::xml_parse_result result = doc.load_buffer(
        bytes.data(), bytes.size(),
        pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_declaration,
        pugi::encoding_utf8);
    if (!result)
        throw ReportFailure(QStringLiteral("文件 %1 已损坏: %2")
                                .arg(label, QString::fromUtf8(result.description())));
}

std::string SavePart(const pugi::xml_document& doc) {
    StringWriter writer;
    // Raw format adds no indentation or line breaks, so no whitespace slips in between runs of
    // text.
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(writer.text);
}

std::string MainPart(const DocxPackage& package) {
    pugi::xml_document rels;
    if (rels.load_string(package.part("_rels/.rels").c_str())) {
        for (pugi::xml_node r : rels.document_element().children()) {
            const std::string type = r.attribute("Type").value();
            // Only the last 15 characters of the type are compared, the length of
            // "/officeDocument", so the URI before them may vary. If no relationship matches, or
            // the relationships do not parse, the usual name below is returned; callers check that
            // the part exists.
            if (type.size() > 15 && type.compare(type.size() - 15, 15, "/officeDocument") == 0)
                return resolveTarget(std::string(), r.attribute("Target").value());
        }
    }
    return "word/document.xml";
}

// "word/document.xml" gives "word/_rels/document.xml.rels".
std::string RelationshipsPart(const std::string& part) {
    const std::string dir = directoryOf(part);
    return dir + "_rels/" + part.substr(dir.size()) + ".rels";
}

} // namespace docx

// A question document read once per run; its parts are copied once, however often the
// document is inserted.
struct DocxDocument::Source {
    DocxPackage package;
    QString label;
    std::string mainPart;
    pugi::xml_document document;
    // A handle into `document`, valid only while that tree lives; the nodes in `relations` depend
    // on relationsDoc in the same way.
    pugi::xml_node body;
    std::map<std::string, std::string> namespaces; // declared on its root element
    // Attributes with one of these prefixes hold relationship ids, which cleanCopy has to
    // translate.
    std::set<std::string> relationPrefixes;
    std::string wordPrefix = "w";
    std::string ignorable; // the root's mc:Ignorable attribute, name and value
    std::string ignorableValue;
    std::map<std::string, pugi::xml_node> relations; // id → Relationship element
    pugi::xml_document relationsDoc;
    std::map<std::string, std::string> copiedRelations; // source id → output id
    std::map<std::string, std::string> copiedParts;     // source part → output part
};

DocxDocument::DocxDocument(DocxPackage package, const QString& label)
    : package_(std::move(package)) {
    mainPart_ = docx::MainPart(package_);
    if (!package_.contains(mainPart_))
        throw ReportFailure(QStringLiteral("文件 %1 不是 Word 文档 (缺少 %2)")
                                .arg(label, QString::fromStdString(mainPart_)));
    docx::ParsePart(document_, package_.part(mainPart_), label);
    body_ = childByLocalName(document_.document_element(), "body");
    if (!body_)
        throw ReportFailure(QStringLiteral("文件 %1 不是 Word 文档 (没有正文)").arg(label));
    const std::string relsPart = docx::RelationshipsPart(mainPart_);
    // A package without this part starts with an empty tree, so copyRelationship has a root
    // element to append to.
    if (package_.contains(relsPart))
        docx::ParsePart(relations_, package_.part(relsPart), label);
    else
        relations_.append_child("Relationships").append_attribute("xmlns") = kPackageRelsNs;
    // Records the ids already taken, so that copyRelationship can pick new ones that do not
    // collide.
    for (pugi::xml_node r : relations_.document_element().children())
        relationIds_.insert(r.attribute("Id").value());
    docx::ParsePart(types_, package_.part("[Content_Types].xml"), label);
    if (!types_.document_element())
        throw ReportFailure(QStringLiteral("文件 %1 不是 Word 文档 (缺少内容类型)").arg(label));
    writer_ = std::make_unique<BodyWriter>(body_);
}

// Defined here because deleting the sources needs the complete Source type, which only this file
// defines.
DocxDocument::~DocxDocument() = default;

// Sources are cached by path; `label` serves only the error messages, and the label of the first
// load stays.
DocxDocument::Source& DocxDocument::source(const QString& path, const QString& label) {
    auto found = sources_.find(path);
    if (found != sources_.end())
        return *found->second;
    auto src = std::make_unique<Source>();
    src->package = DocxPackage::fromFile(path);
    src->label = label;
    src->mainPart = docx::MainPart(src->package);
    if (!src->package.contains(src->mainPart))
        throw ReportFailure(QStringLiteral("文件 %1 不是 Word 文档").arg(label));
    docx::ParsePart(src->document, src->package.part(src->mainPart), label);
    const pugi::xml_node root = src->document.document_element();
    src->body = childByLocalName(root, "body");
    if (!src->body)
        throw ReportFailure(QStringLiteral("文件 %1 不是 Word 文档 (没有正文)").arg(label));
    src->namespaces = declarations(root);
    // Prefixes are looked up by URI, since a file may bind the same namespace to another prefix,
    // or to several.
    for (const auto& [prefix, uri] : src->namespaces) {
        if (uri == docx::kRelationshipsNs)
            src->relationPrefixes.insert(prefix);
        if (uri == kWordNs)
            src->wordPrefix = prefix;
    }
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        if (std::strcmp(localName(a.name()), "Ignorable") == 0) {
            src->ignorable = a.name();
            src->ignorableValue = a.value();
        }
    }
    const std::string relsPart = docx::RelationshipsPart(src->mainPart);
    if (src->package.contains(relsPart)) {
        docx::ParsePart(src->relationsDoc, src->package.part(relsPart), label);
        for (pugi::xml_node r : src->relationsDoc.document_element().children())
            src->relations[r.attribute("Id").value()] = r;
    }
    // Stored only once everything is loaded, so a source that throws on the way leaves no
    // half-filled entry behind.
    return *sources_.emplace(path, std::move(src)).first->second;
}

// Stays in the part's own folder and keeps the file name at the end, so the extension survives:
// "word/media/image1.png" can become "word/media/jz1_image1.png". The counter rises on each try,
// so no number is used twice.
std::string DocxDocument::uniquePartName(const std::string& part) {
    const std::string dir = directoryOf(part);
    const std::string file = part.substr(dir.size());
    std::string name;
    do {
        name = dir + "jz" + std::to_string(++partCounter_) + "_" + file;
    } while (package_.contains(name));
    return name;
}

// Looks for the type in a fixed order: an Override for the source part, then a Default the output
// has for the extension, then the source's Default. When none is found, nothing is added.
void DocxDocument::addContentType(const Source& src, const std::string& from,
                                  const std::string& to) {
    pugi::xml_node types = types_.document_element();
    pugi::xml_document srcTypes;
    srcTypes.load_string(src.package.part("[Content_Types].xml").c_str());
    const std::string fromName = "/" + from;
    for (pugi::xml_node o : srcTypes.document_element().children("Override")) {
        // An Override names a single part, so it is written again under the new name. Part names
        // are compared without regard to case.
        if (QString::fromUtf8(o.attribute("PartName").value())
                .compare(QString::fromStdString(fromName), Qt::CaseInsensitive) == 0) {
            pugi::xml_node added = types.append_child("Override");
            added.append_attribute("PartName") = ("/" + to).c_str();
            added.append_attribute("ContentType") = o.attribute("ContentType").value();
            return;
        }
    }
    const std::string ext = lowerExtension(to);
    for (pugi::xml_node d : types.children("Default"))
        if (QString::fromUtf8(d.attribute("Extension").value()).toLower().toStdString() == ext)
            return;
    for (pugi::xml_node d : srcTypes.document_element().children("Default")) {
        if (QString::fromUtf8(d.attribute("Extension").value()).toLower().toStdString() == ext) {
            pugi::xml_node added = types.prepend_child("Default");
            added.append_attribute("Extension") = ext.c_str();
            added.append_attribute("ContentType") = d.attribute("ContentType").value();
            return;
        }
    }
}

// Copies a part of a question document, with the parts it refers to, under new names.
std::string DocxDocument::copyPart(Source& src, const std::string& part) {
    const auto done = src.copiedParts.find(part);
    if (done != src.copiedParts.end())
        return done->second;
    const std::string name = uniquePartName(part);
    // Recorded before the references are followed: if two parts refer to each other, the inner
    // call finds this name and returns instead of recursing without end.
    src.copiedParts[part] = name;
    package_.setPart(name, src.package.part(part));
    addContentType(src, part, name);

    const std::string relsPart = docx::RelationshipsPart(part);
    if (!src.package.contains(relsPart))
        return name;
    pugi::xml_document rels;
    docx::ParsePart(rels, src.package.part(relsPart), src.label);
    for (pugi::xml_node r : rels.document_element().children()) {
        // An external target names something outside the package, so there is no part to copy and
        // the entry stays as it is.
        if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0)
            continue;
        const std::string target = resolveTarget(directoryOf(part), r.attribute("Target").value());
        // The new target is written from the package root, so it holds whatever folder the
        // referring part is in. A target the source package lacks keeps its old text.
        if (src.package.contains(target))
            r.attribute("Target").set_value(("/" + copyPart(src, target)).c_str());
    }
    package_.setPart(docx::RelationshipsPart(name), docx::SavePart(rels));
    return name;
}

// The output relationship that stands for a relationship of the question document; empty
// when it names nothing that can be carried over.
std::string DocxDocument::copyRelationship(Source& src, const std::string& id) {
    // A relationship used by several blocks, or by repeated insertions, gets one output entry. Ids
    // that could not be carried over are not remembered and are looked up again.
    const auto done = src.copiedRelations.find(id);
    if (done != src.copiedRelations.end())
        return done->second;
    const auto found = src.relations.find(id);
    if (found == src.relations.end())
        return {};
    const pugi::xml_node from = found->second;
    const bool external = std::strcmp(from.attribute("TargetMode").value(), "External") == 0;
    std::string target = from.attribute("Target").value();
    if (!external) {
        const std::string part = resolveTarget(directoryOf(src.mainPart), target);
        if (!src.package.contains(part))
            return {};
        const std::string copied = copyPart(src, part);
        const std::string mainDir = directoryOf(mainPart_);
        // Parts under the main part's folder get a relative target: with "word/document.xml" as
        // main part, "word/media/jz1_image1.png" becomes "media/jz1_image1.png". Others are
        // addressed from the package root.
        target = copied.compare(0, mainDir.size(), mainDir) == 0 ? copied.substr(mainDir.size())
                                                                 : "/" + copied;
    }
    std::string newId;
    do {
        newId = "rIdJz" + std::to_string(++relationCounter_);
    } while (relationIds_.count(newId));
    relationIds_.insert(newId);
    pugi::xml_node r = relations_.document_element().append_child("Relationship");
    r.append_attribute("Id") = newId.c_str();
    r.append_attribute("Type") = from.attribute("Type").value();
    r.append_attribute("Target") = target.c_str();
    // Without this mode the copied address would be read as a part inside the package.
    if (external)
        r.append_attribute("TargetMode") = "External";
    src.copiedRelations[id] = newId;
    return newId;
}

// Drops from a copied node what must not travel with it, renames relationship ids and
// gives drawings fresh ids.
void DocxDocument::cleanCopy(Source& src, pugi::xml_node node) {
    // Section settings would bring in the source's page layout. List numbering, notes and comments
    // point by number into parts that are not copied along, and bookmarks could clash with those
    // of the output or of a second insertion.
    static const char* const dropped[] = {"sectPr",
                                          "numPr",
                                          "footnoteReference",
                                          "endnoteReference",
                                          "commentReference",
                                          "commentRangeStart",
                                          "commentRangeEnd",
                                          "bookmarkStart",
                                          "bookmarkEnd"};
    // Children are collected first and removed after the loop, because removing the current one
    // would break the step to its sibling. Attributes are handled the same way below.
    std::vector<pugi::xml_node> removeNodes;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        bool drop = false;
        // The prefix is checked too, so an element of another namespace that shares one of these
        // local names stays.
        if (prefixOf(c.name()) == src.wordPrefix)
            for (const char* d : dropped)
                drop = drop || std::strcmp(localName(c.name()), d) == 0;
        if (drop)
            removeNodes.push_back(c);
        else
            cleanCopy(src, c);
    }
    for (pugi::xml_node c : removeNodes)
        node.remove_child(c);

    const bool drawing = std::strcmp(localName(node.name()), "docPr") == 0;
    std::vector<pugi::xml_attribute> removeAttributes;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string prefix = prefixOf(a.name());
        if (src.relationPrefixes.count(prefix)) {
            // An id with no output counterpart is removed with its attribute; left in place, it
            // could match an unrelated relationship of the output.
            const std::string id = copyRelationship(src, a.value());
            if (id.empty())
                removeAttributes.push_back(a);
            else
                a.set_value(id.c_str());
        } else if (drawing && std::strcmp(a.name(), "id") == 0) {
            // The counter belongs to the whole output, so inserting the same document twice still
            // gives its drawings different ids.
            a.set_value(++drawingId_);
        } else if (src.namespaces.count(prefix) && src.namespaces.at(prefix) == kW14Ns &&
                   (std::strcmp(localName(a.name()), "paraId") == 0 ||
                    std::strcmp(localName(a.name()), "textId") == 0)) {
            removeAttributes.push_back(a); // must be unique in a document
        }
    }
    for (pugi::xml_attribute a : removeAttributes)
        node.remove_attribute(a);
}

void DocxDocument::insertDocument(const QString& path, const QString& label) {
    Source& src = source(path, label);
    const std::map<std::string, std::string> outputNs = declarations(document_.document_element());
    // The place is fixed before the loop: each block goes in front of the same anchor and so keeps
    // its source order. A null anchor appends to the end of the body.
    const pugi::xml_node anchor = writer_->blockAnchor();
    pugi::xml_node last;
    for (pugi::xml_node block = src.body.first_child(); block; block = block.next_sibling()) {
        // The body's own section settings are skipped here because cleanCopy removes only
        // children, never the node it is given.
        if (block.type() != pugi::node_element ||
            std::strcmp(localName(block.name()), "sectPr") == 0)
            continue;
        // The block is copied before it is changed, so the cached source stays intact for the next
        // insertion.
        pugi::xml_node copy =
            anchor ? body_.insert_copy_before(block, anchor) : body_.append_copy(block);
        cleanCopy(src, copy);
        // Namespaces of the question document that the output does not declare alike.
        for (const auto& [prefix, uri] : src.namespaces) {
            // The source root's declarations do not come along with a block. A prefix the output
            // lacks or binds to another URI is declared on the copy, unless the block declares it
            // itself.
            const auto out = outputNs.find(prefix);
            const std::string attr = "xmlns:" + prefix;
            if ((out == outputNs.end() || out->second != uri) && !copy.attribute(attr.c_str()))
                copy.append_attribute(attr.c_str()) = uri.c_str();
        }
        // The value lists prefixes, which must be declared where the attribute stands, so this
        // follows the namespace loop.
        if (!src.ignorable.empty() && !copy.attribute(src.ignorable.c_str()))
            copy.append_attribute(src.ignorable.c_str()) = src.ignorableValue.c_str();
        last = copy;
    }
    // `last` is null when the source body held no blocks; the writer is told in either case.
    writer_->blocksInserted(last);
}

// Writes the three trees over their parts before the package is serialized; copied parts were
// already stored by copyPart.
QByteArray DocxDocument::finish() {
    package_.setPart(mainPart_, docx::SavePart(document_));
    package_.setPart(docx::RelationshipsPart(mainPart_), docx::SavePart(relations_));
    package_.setPart("[Content_Types].xml", docx::SavePart(types_));
    return package_.toBytes();
}

} // namespace juanzi
