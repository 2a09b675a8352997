/*
 * Builds an output .docx from a given package and copies the bodies of question documents into it.
 * The constructor parses the main part, its relationships and the content types into trees, which
 * insertions extend and finish writes back. insertDocument loads a document through source and
 * walks its blocks with copyTree; copyNode hands relationship attributes to copyRelationship,
 * which brings the needed parts along through copiedTarget and copyParts. Maps in each Source
 * remember what was copied, so a repeated insertion reuses the same parts and ids. Text and blocks
 * share one BodyWriter, whose blockAnchor must run before the body is changed or examined.
 */
#include "docxdocument.h"

#include "pagination.h"
#include "reportfailure.h"

#include <QLocale>
#include <QUrl>
#include <cstring>
#include <vector>

namespace juanzi {

using docx::localName;

namespace {

// Room reserved, 16 MiB, not a limit: a longer main part makes the string grow as usual.
constexpr size_t kMainPartRoom = size_t(16) << 20;
constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kW14Ns = "http://schemas.microsoft.com/office/word/2010/wordml";
constexpr const char* kPackageRelsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

std::string prefixOf(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? std::string(name, size_t(colon - name)) : std::string();
}

// Keeps the trailing slash, so that a folder and a file name join by plain concatenation:
// "word/document.xml" gives "word/", and a part at the top level gives an empty string.
std::string directoryOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string lowerExtension(const std::string& part) {
    const size_t dot = part.rfind('.');
    // A dot that is followed by a slash belongs to a folder name: "a.b/c" has no extension.
    if (dot == std::string::npos || part.find('/', dot) != std::string::npos)
        return {};
    return QString::fromStdString(part.substr(dot + 1)).toLower().toStdString();
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// Looks at direct children only and ignores the prefix, since a document may bind the main
// namespace to a prefix of its own choice.
pugi::xml_node childByLocalName(pugi::xml_node parent, const char* local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(localName(c.name()), local) == 0)
            return c;
    return {};
}

// Namespace prefix → URI as declared on an element.
std::map<std::string, std::string> declarations(pugi::xml_node element) {
    // A default namespace (plain xmlns) is not recorded, as only names that begin with "xmlns:"
    // match.
    std::map<std::string, std::string> ns;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        if (std::strncmp(a.name(), "xmlns:", 6) == 0)
            ns[a.name() + 6] = a.value();
    }
    return ns;
}

std::string lowered(const char* text) {
    return QString::fromUtf8(text).toLower().toStdString();
}

// A missing TargetMode reads as an empty string and so counts as internal.
bool isExternal(pugi::xml_node relationship) {
    return std::strcmp(relationship.attribute("TargetMode").value(), "External") == 0;
}

// Web and mail addresses; other external targets (file:///…, network shares, programs)
// would let the output reach into the reader's machine.
bool isPublicAddress(const std::string& target) {
    // Lowered first because schemes compare without regard to case; rfind from position 0 can
    // match only at the start.
    const std::string lower = lowered(target.c_str());
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (lower.rfind(scheme, 0) == 0)
            return true;
    return false;
}

void appendRelationship(pugi::xml_node list, const char* id, const char* type,
                        const std::string& target, bool external) {
    pugi::xml_node r = list.append_child("Relationship");
    r.append_attribute("Id") = id;
    r.append_attribute("Type") = type;
    r.append_attribute("Target") = target.c_str();
    if (external)
        r.append_attribute("TargetMode") = "External";
}

// Whether a node of a question document's body travels with it: section settings, list
// numbering, notes, comments and bookmarks only make sense in their own file.
bool travels(pugi::xml_node node, const std::string& wordPrefix) {
    static const char* const dropped[] = {"sectPr",
                                          "numPr",
                                          "footnoteReference",
                                          "endnoteReference",
                                          "commentReference",
                                          "commentRangeStart",
                                          "commentRangeEnd",
                                          "bookmarkStart",
                                          "bookmarkEnd"};
    // Text nodes and elements of other namespaces pass, even when their local name is in the list.
    // A refused element takes its whole subtree with it, because copyTree does not descend into
    // it.
    if (node.type() != pugi::node_element || prefixOf(node.name()) != wordPrefix)
        return true;
    for (const char* d : dropped)
        if (std::strcmp(localName(node.name()), d) == 0)
            return false;
    return true;
}

// `node` or the first of its following siblings that travels; null when none does.
pugi::xml_node travelling(pugi::xml_node node, const std::string& wordPrefix) {
    while (node && !travels(node, wordPrefix))
        node = node.next_sibling();
    return node;
}

} // namespace

namespace docx {

// The result points into `name` itself and lives no longer than it does. prefixWithColon depends
// on this when it subtracts the two pointers: "w:body" gives "w:", and "body" gives an empty
// string.
const char* localName(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

std::string prefixWithColon(pugi::xml_node node) {
    return std::string(node.name(), size_t(localName(node) - node.name()));
}

// Runs before parsing, so that a document over the limit is refused before its tree takes up
// memory. Label and limit go into the message for the user.
void chargeNodes(const std::string& xml, const QString& label, ReadBudget& budget) {
    const quint64 nodes = countXmlNodes(xml);
    const quint64 bytes = xml.size();
    if (budget.takeXml(nodes, bytes))
        return;
    // The limit passed: the nodes when they do not fit, else the bytes.
    const bool byNodes = nodes > budget.nodesRemaining();
    const QString what =
        byNodes ? QStringLiteral("%1 万个 XML 节点(段落、文字块、格式设置等)")
                      .arg(budget.nodeLimit() / 10000)
                : QStringLiteral("%1 的 XML 正文")
                      .arg(QLocale::c().formattedDataSize(qint64(budget.xmlByteLimit()), 0));
    // A file that alone exceeds the full limit gets the advice to split it; otherwise the sum of
    // the files did it. With a limit of 1000 nodes and 800 used, a file of 300 gets the second
    // message, one of 1200 the first.
    if (byNodes ? nodes > budget.nodeLimit() : bytes > budget.xmlByteLimit())
        throw ReportFailure(QStringLiteral("文件 %1 的内容过于繁杂:超过 %2,无法读取。"
                                           "请把它拆分成几个较小的文档后再试。")
                                .arg(label, what));
    throw ReportFailure(QStringLiteral("读到文件 %1 时,本次用到的文档合计超过 %2,无法生成。"
                                       "请减少试卷中的题目文档或精简这些文档后重试。")
                            .arg(label, what));
}

// For a single part outside a longer run: it is measured against a fresh budget that ends with the
// call.
void parsePart(pugi::xml_document& doc, const std::string& bytes, const QString& label) {
    ReadBudget budget = ReadBudget::forImport();
    parsePart(doc, bytes, label, budget);
}

void parsePart(pugi::xml_document& doc, const std::string& bytes, const QString& label,
               ReadBudget& budget) {
    chargeNodes(bytes, label, budget);
    // White space alone is kept only where it is an element's sole content, so a text element
    // holding one blank survives while indentation between elements goes. The XML declaration is
    // kept as a node and is therefore written out again by savePart.
    const pugi::xml_parse_result result = doc.load_buffer(
        bytes.data(), bytes.size(),
        pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_declaration,
        pugi::encoding_utf8);
    if (!result)
        throw ReportFailure(QStringLiteral("文件 %1 已损坏: %2")
                                .arg(label, QString::fromUtf8(result.description())));
}

// Raw format adds no indentation or line breaks between elements. `room` only sets the string's
// first capacity.
std::string savePart(const pugi::xml_document& doc, size_t room) {
    StringWriter writer;
    writer.text.reserve(room);
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    // A member of a local object is not moved on return by itself; without the move the whole text
    // would be copied.
    return std::move(writer.text);
}

// Falls back to the usual name when the relationships are too large, do not parse or name no main
// document. The result has no leading slash, like the other part names used here.
std::string mainPart(const std::string& packageRelationships) {
    pugi::xml_document rels;
    if (countXmlNodes(packageRelationships) <= kXmlNodeLimit &&
        rels.load_buffer(packageRelationships.data(), packageRelationships.size())) {
        for (pugi::xml_node r : rels.document_element().children()) {
            const std::string type = r.attribute("Type").value();
            // Only the ending, 15 characters long, is compared, so the transitional and the strict
            // form of the relationship type both match.
            if (type.size() > 15 && type.compare(type.size() - 15, 15, "/officeDocument") == 0)
                return resolveTarget(std::string(), r.attribute("Target").value());
        }
    }
    return "word/document.xml";
}

// Turns a relationship target into a part name without a leading slash. A target that starts with
// a slash counts from the package root, others from `baseDir`: "word/" with "../media/a%20b.png"
// gives "media/a b.png". Percent signs are decoded first, so encoded dots and slashes take part in
// the path steps below.
std::string resolveTarget(const std::string& baseDir, const std::string& target) {
    const std::string decoded =
        QUrl::fromPercentEncoding(QByteArray::fromStdString(target)).toStdString();
    const std::string joined =
        !decoded.empty() && decoded.front() == '/' ? decoded.substr(1) : baseDir + decoded;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t slash = joined.find('/', start);
        if (slash == std::string::npos)
            slash = joined.size();
        const std::string piece = joined.substr(start, slash - start);
        if (piece == "..") {
            // A ".." beyond the root is ignored, so the result cannot climb out of the package.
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

// "word/document.xml" gives "word/_rels/document.xml.rels".
std::string relationshipsPart(const std::string& part) {
    const std::string dir = directoryOf(part);
    return dir + "_rels/" + part.substr(dir.size()) + ".rels";
}

} // namespace docx

// A question document read once per run; its parts are copied once, however often the
// document is inserted.
struct DocxDocument::Source {
    std::unique_ptr<PackageReader> package; // closed once the document is inserted
    QString label;
    std::string mainPart;
    pugi::xml_document document;
    // A handle into `document`, as the entries of `relations` are into relationsDoc; it is valid
    // only while that tree lives.
    pugi::xml_node body;
    std::map<std::string, std::string> namespaces; // declared on its root element
    // Prefixes bound to the relationships namespace. Attributes carrying one of them hold
    // relationship ids, which copyNode must translate.
    std::set<std::string> relationPrefixes;
    std::string wordPrefix = "w";
    // Kept because the root element itself is not copied; insertDocument repeats the attribute on
    // each inserted block.
    std::string ignorable; // the root's mc:Ignorable attribute, name and value
    std::string ignorableValue;
    std::map<std::string, pugi::xml_node> relations; // id → Relationship element
    pugi::xml_document relationsDoc;
    std::map<std::string, std::string> overrideTypes;   // lower-case "/part" → content type
    std::map<std::string, std::string> defaultTypes;    // lower-case extension → content type
    std::map<std::string, std::string> copiedRelations; // source id → output id; empty: none
    std::map<std::string, std::string> copiedParts;     // source part → output part
};

DocxDocument::DocxDocument(DocxPackage package, const QString& label, ReadBudget& budget)
    : package_(std::move(package)), budget_(budget) {
    mainPart_ = docx::mainPart(package_);
    if (!package_.contains(mainPart_))
        throw ReportFailure(QStringLiteral("文件 %1 不是 Word 文档 (缺少 %2)")
                                .arg(label, QString::fromStdString(mainPart_)));
    docx::parsePart(document_, package_.part(mainPart_), label, budget_);
    body_ = childByLocalName(document_.document_element(), "body");
    if (!body_)
        throw ReportFailure(QStringLiteral("文件 %1 不是 Word 文档 (没有正文)").arg(label));
    const std::string relsPart = docx::relationshipsPart(mainPart_);
    // Without a relationships part an empty list is made, so that addMainRelationship has a root
    // element to append to.
    if (package_.contains(relsPart))
        docx::parsePart(relations_, package_.part(relsPart), label, budget_);
    else
        relations_.append_child("Relationships").append_attribute("xmlns") = kPackageRelsNs;
    // The ids already taken, which addMainRelationship must avoid.
    for (pugi::xml_node r : relations_.document_element().children())
        relationIds_.insert(r.attribute("Id").value());
    docx::parsePart(types_, package_.part("[Content_Types].xml"), label, budget_);
    if (!types_.document_element())
        throw ReportFailure(QStringLiteral("文件 %1 不是 Word 文档 (缺少内容类型)").arg(label));
    // The extensions the output already declares, lower-cased, so that addContentType does not
    // declare one twice.
    for (pugi::xml_node d : types_.document_element().children("Default"))
        defaultTypes_.insert(lowered(d.attribute("Extension").value()));
    // Comes last because it needs body_ and changes the tree at once, by opening an empty
    // paragraph before the final section settings.
    writer_ = std::make_unique<BodyWriter>(body_);
}

// Defined here, where Source is a complete type, because destroying the owned sources requires
// that.
DocxDocument::~DocxDocument() = default;

// Loads a question document, or returns the one loaded earlier under the same path; the label of
// the first call then stays. The entry is stored only at the end, so a document that fails to load
// leaves none behind. A source that was inserted before has its package closed, and only its trees
// and maps may be used.
DocxDocument::Source& DocxDocument::source(const QString& path, const QString& label) {
    auto found = sources_.find(path);
    if (found != sources_.end())
        return *found->second;
    auto src = std::make_unique<Source>();
    src->package = std::make_unique<PackageReader>(path, budget_);
    PackageReader& package = *src->package;
    src->label = label;
    src->mainPart = docx::mainPart(package.read("_rels/.rels"));
    if (!package.contains(src->mainPart))
        throw ReportFailure(QStringLiteral("文件 %1 不是 Word 文档").arg(label));
    docx::parsePart(src->document, package.read(src->mainPart), label, budget_);
    const pugi::xml_node root = src->document.document_element();
    src->body = childByLocalName(root, "body");
    if (!src->body)
        throw ReportFailure(QStringLiteral("文件 %1 不是 Word 文档 (没有正文)").arg(label));
    src->namespaces = declarations(root);
    // The prefixes are looked up by namespace address, since a document may call the main
    // namespace something other than "w".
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
    const std::string relsPart = docx::relationshipsPart(src->mainPart);
    if (package.contains(relsPart)) {
        docx::parsePart(src->relationsDoc, package.read(relsPart), label, budget_);
        for (pugi::xml_node r : src->relationsDoc.document_element().children())
            src->relations[r.attribute("Id").value()] = r;
    }
    // This tree ends with the call, so the types are kept as strings in maps. Keys are lower-cased
    // because part names and extensions compare without regard to case.
    pugi::xml_document types;
    const std::string typesBytes = package.read("[Content_Types].xml");
    docx::chargeNodes(typesBytes, label, budget_);
    types.load_buffer(typesBytes.data(), typesBytes.size());
    for (pugi::xml_node o : types.document_element().children("Override"))
        src->overrideTypes[lowered(o.attribute("PartName").value())] =
            o.attribute("ContentType").value();
    for (pugi::xml_node d : types.document_element().children("Default"))
        src->defaultTypes[lowered(d.attribute("Extension").value())] =
            d.attribute("ContentType").value();
    return *sources_.emplace(path, std::move(src)).first->second;
}

// Keeps the folder and puts a running number before the file name: "word/media/a.png" may become
// "word/media/jz1_a.png". The extension survives, which addContentType needs, and since the
// counter only rises, a name handed out but not yet filled is not given again.
std::string DocxDocument::uniquePartName(const std::string& part) {
    const std::string dir = directoryOf(part);
    const std::string file = part.substr(dir.size());
    std::string name;
    do {
        name = dir + "jz" + std::to_string(++partCounter_) + "_" + file;
    } while (package_.contains(name));
    return name;
}

// Declares the type of the copied part `to` as the source declared it for `from`. An Override
// names one part and so must be written anew for the new name; a Default covers an extension and
// is needed once.
void DocxDocument::addContentType(const Source& src, const std::string& from,
                                  const std::string& to) {
    pugi::xml_node types = types_.document_element();
    const auto override = src.overrideTypes.find(lowered(("/" + from).c_str()));
    if (override != src.overrideTypes.end()) {
        pugi::xml_node added = types.append_child("Override");
        added.append_attribute("PartName") = ("/" + to).c_str();
        added.append_attribute("ContentType") = override->second.c_str();
        return;
    }
    const std::string ext = lowerExtension(to);
    const auto found = src.defaultTypes.find(ext);
    // The order matters: the extension is entered in defaultTypes_ only if the source has a type
    // for it. A second png image adds nothing, because insert reports the extension as present.
    if (found == src.defaultTypes.end() || !defaultTypes_.insert(ext).second)
        return;
    pugi::xml_node added = types.prepend_child("Default");
    added.append_attribute("Extension") = ext.c_str();
    added.append_attribute("ContentType") = found->second.c_str();
}

// Where a relationship of the question document's `part` leads in the output: a web or
// mail address as it is, or the new name of the part it names ("/word/media/jz3_a.png"),
// which joins `pending` when it is not copied yet. Empty when it leads nowhere that may be
// carried: other external targets, missing parts, the document's own main part.
std::string DocxDocument::copiedTarget(Source& src, const std::string& part,
                                       pugi::xml_node relationship,
                                       std::vector<std::string>& pending) {
    const std::string target = relationship.attribute("Target").value();
    if (isExternal(relationship))
        return isPublicAddress(target) ? target : std::string();
    const std::string named = docx::resolveTarget(directoryOf(part), target);
    // A part pointing back at the main part would otherwise pull the whole question document in as
    // an attached part.
    if (named == src.mainPart || !src.package->contains(named))
        return {};
    // The entry is made before the part is copied. A later reference, even from a part within a
    // cycle, finds the new name and does not queue the part again.
    const auto [copied, added] = src.copiedParts.try_emplace(named);
    if (added) {
        copied->second = uniquePartName(named);
        pending.push_back(named);
    }
    // The leading slash makes the target count from the package root, so it holds in whichever
    // folder the referring part lies.
    return "/" + copied->second;
}

// Copies the pending parts of a question document, with the parts they refer to in turn,
// under their new names. A list stands in for recursion: a chain of parts may be longer
// than the stack allows. Each part is copied once, so cycles end.
void DocxDocument::copyParts(Source& src, std::vector<std::string>& pending) {
    while (!pending.empty()) {
        const std::string from = std::move(pending.back());
        pending.pop_back();
        // This reference stays good although copiedTarget adds entries further down: a std::map
        // does not move its elements.
        const std::string& to = src.copiedParts.at(from);
        package_.setPart(to, src.package->read(from));
        addContentType(src, from, to);
        const std::string relsPart = docx::relationshipsPart(from);
        if (!src.package->contains(relsPart))
            continue;
        pugi::xml_document rels;
        docx::parsePart(rels, src.package->read(relsPart), src.label, budget_);
        pugi::xml_document carried;
        pugi::xml_node list = carried.append_child("Relationships");
        list.append_attribute("xmlns") = kPackageRelsNs;
        // The part's bytes are copied unchanged and still use the old ids, so each carried
        // relationship keeps its id and only the target is rewritten. Ids need to be unique only
        // within one relationships part.
        for (pugi::xml_node r : rels.document_element().children("Relationship")) {
            const std::string target = copiedTarget(src, from, r, pending);
            if (!target.empty())
                appendRelationship(list, r.attribute("Id").value(), r.attribute("Type").value(),
                                   target, isExternal(r));
        }
        package_.setPart(docx::relationshipsPart(to), docx::savePart(carried));
    }
}

// The output relationship that stands for a relationship of the question document's main
// part; empty when it names nothing that can be carried over.
std::string DocxDocument::copyRelationship(Source& src, const std::string& id) {
    const auto done = src.copiedRelations.find(id);
    if (done != src.copiedRelations.end())
        return done->second;
    // Entered empty before anything is looked up, so an id that leads nowhere is remembered as
    // such and the package is not asked again. The reference remains valid while the parts are
    // copied, and a success fills it in below.
    std::string& newId = src.copiedRelations[id];
    const auto found = src.relations.find(id);
    if (found == src.relations.end())
        return {};
    const pugi::xml_node from = found->second;
    std::vector<std::string> pending;
    const std::string target = copiedTarget(src, src.mainPart, from, pending);
    // Does nothing for an external target or a part copied earlier, as `pending` is then empty.
    copyParts(src, pending);
    if (target.empty())
        return {};
    newId = addMainRelationship(from.attribute("Type").value(), target, isExternal(from));
    return newId;
}

// A relationship of the main part under a fresh id; an internal `target` ("/word/x.xml")
// is written relative to the main part's folder where it lies in it.
std::string DocxDocument::addMainRelationship(const char* type, std::string target, bool external) {
    // With the main part in "word/", "/word/media/jz1_a.png" is written as "media/jz1_a.png",
    // while "/custom/x.xml" keeps its slash and counts from the root.
    const std::string mainDir = "/" + directoryOf(mainPart_);
    if (!external && target.compare(0, mainDir.size(), mainDir) == 0)
        target.erase(0, mainDir.size());
    std::string id;
    // Passes over ids the given package already uses; the chosen id is entered at once so that it
    // stays taken.
    do {
        id = "rIdJz" + std::to_string(++relationCounter_);
    } while (relationIds_.count(id));
    relationIds_.insert(id);
    appendRelationship(relations_.document_element(), id.c_str(), type, target, external);
    return id;
}

// Gives `to` the name, value and attributes of `from`, with relationship ids renamed,
// drawings given fresh ids and paragraph ids (unique within a document) left out.
void DocxDocument::copyNode(Source& src, pugi::xml_node from, pugi::xml_node to) {
    // Text nodes have no name and elements no value, so only what exists is set.
    if (*from.name())
        to.set_name(from.name());
    if (*from.value())
        to.set_value(from.value());
    const bool drawing = std::strcmp(localName(from.name()), "docPr") == 0;
    for (pugi::xml_attribute a = from.first_attribute(); a; a = a.next_attribute()) {
        const std::string prefix = prefixOf(a.name());
        // Found by prefix but judged by its address below, so the paragraph ids are recognised
        // whatever prefix the document gives their namespace. Only declarations on the root
        // element count.
        const auto ns = src.namespaces.find(prefix);
        if (src.relationPrefixes.count(prefix)) {
            const std::string id = copyRelationship(src, a.value());
            // An attribute whose relationship cannot be carried is left out, since its old id
            // could name something else in the output.
            if (!id.empty())
                to.append_attribute(a.name()) = id.c_str();
        } else if (drawing && std::strcmp(a.name(), "id") == 0) {
            // The source's own numbers would clash as soon as two documents, or one document
            // twice, are inserted.
            to.append_attribute(a.name()) = ++drawingId_;
        } else if (ns == src.namespaces.end() || ns->second != kW14Ns ||
                   (std::strcmp(localName(a.name()), "paraId") != 0 &&
                    std::strcmp(localName(a.name()), "textId") != 0)) {
            to.append_attribute(a.name()) = a.value();
        }
    }
}

// Copies `from` and what travels of everything below it into the new element `to`. The
// walk keeps no stack: a document may nest deeper than the program's stack allows.
void DocxDocument::copyTree(Source& src, const pugi::xml_node from, pugi::xml_node to) {
    copyNode(src, from, to);
    pugi::xml_node source = from;
    pugi::xml_node target = to;
    for (;;) {
        // At the top of each round `target` is the copy of `source`, and both move in step.
        // Children come before siblings, so nodes are created in document order.
        if (const pugi::xml_node child = travelling(source.first_child(), src.wordPrefix)) {
            source = child;
            target = target.append_child(child.type());
        } else {
            // Up to the nearest node that has a following sibling to copy.
            pugi::xml_node sibling;
            // The test for `from` comes first, so the walk does not stray to the siblings of the
            // block being copied. For a paragraph with runs A and B, it climbs from A's text to A,
            // finds B as the sibling and goes on there.
            while (source != from &&
                   !(sibling = travelling(source.next_sibling(), src.wordPrefix))) {
                source = source.parent();
                target = target.parent();
            }
            if (source == from)
                return;
            source = sibling;
            // `target` is still the copy of the previous sibling, so the new node goes under its
            // parent, behind it.
            target = target.parent().append_child(sibling.type());
        }
        copyNode(src, source, target);
    }
}

void DocxDocument::insertDocument(const QString& path, const QString& label) {
    Source& src = source(path, label);
    // Taken once from the output's root, whose declarations the insertion does not change: new
    // ones go on the blocks.
    const std::map<std::string, std::string> outputNs = declarations(document_.document_element());
    const pugi::xml_node anchor = writer_->blockAnchor();
    pugi::xml_node last;
    // Only elements are taken at this level. The source's final section settings are refused by
    // travels, so the output keeps its own page layout.
    for (pugi::xml_node block = src.body.first_child(); block; block = block.next_sibling()) {
        if (block.type() != pugi::node_element || !travels(block, src.wordPrefix))
            continue;
        // Each block goes directly before the same anchor, which keeps their order. Without
        // section settings the end of the body serves as that point.
        pugi::xml_node copy = anchor ? body_.insert_child_before(pugi::node_element, anchor)
                                     : body_.append_child(pugi::node_element);
        copyTree(src, block, copy);
        // Namespaces of the question document that the output does not declare alike.
        for (const auto& [prefix, uri] : src.namespaces) {
            // A prefix the output binds to another address is declared again on the block, where
            // the nearer declaration wins for everything inside. A declaration the block brought
            // along itself is left alone.
            const auto out = outputNs.find(prefix);
            const std::string attr = "xmlns:" + prefix;
            if ((out == outputNs.end() || out->second != uri) && !copy.attribute(attr.c_str()))
                copy.append_attribute(attr.c_str()) = uri.c_str();
        }
        // The attribute lists prefixes, which must be declared where it stands; the loop above has
        // seen to that.
        if (!src.ignorable.empty() && !copy.attribute(src.ignorable.c_str()))
            copy.append_attribute(src.ignorable.c_str()) = src.ignorableValue.c_str();
        last = copy;
    }
    // `last` is null when no block was copied; the writer then goes on in its current paragraph.
    writer_->blocksInserted(last);
    // Every relationship of its body is settled now; a further insertion reads nothing.
    src.package.reset();
}

pugi::xml_node DocxDocument::lastBlock() {
    writer_->blockAnchor(); // the text written so far is in the body
    // Qualified because the member function of the same name hides the free one.
    return juanzi::lastBlock(body_);
}

// The writer is flushed first, so the blocks are judged with all their text. Without `textFollows`
// a null node is passed in place of the last block.
void DocxDocument::keepTogetherSince(pugi::xml_node mark, int columnTwips, bool textFollows) {
    writer_->blockAnchor();
    keepBlocksTogether(body_, mark, columnTwips,
                       textFollows ? juanzi::lastBlock(body_) : pugi::xml_node());
}

// Works on the finished body: call it after the last text or insertion and before finish, which
// writes the tree as it stands.
void DocxDocument::finishPagination(int lineTwips) {
    writer_->blockAnchor();
    keepBodyEndTogether(body_);
    settleParagraphs(body_, {}, lineTwips);
}

QByteArray DocxDocument::finish() {
    // The main part is large: room reserved at once spares copying it as it grows, and
    // the memory behind the pages never written is never touched.
    package_.setPart(mainPart_, docx::savePart(document_, kMainPartRoom));
    // Relationships and content types are written only here, because every insertion may still add
    // to their trees. Text needs no flush, as BodyWriter::append leaves none pending.
    package_.setPart(docx::relationshipsPart(mainPart_), docx::savePart(relations_));
    package_.setPart("[Content_Types].xml", docx::savePart(types_));
    return package_.toBytes();
}

DocxPackage blankA4Package() {
    DocxPackage p;
    p.setPart("[Content_Types].xml",
              std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/></Types>)"));
    p.setPart("_rels/.rels", std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)"));
    p.setPart("word/_rels/document.xml.rels",
              std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"));
    // Text in 宋体 at 五号, marked Simplified Chinese, lines a little apart.
    p.setPart("word/styles.xml",
              std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="宋体" w:cs="Times New Roman" w:hint="eastAsia"/><w:sz w:val="21"/><w:szCs w:val="21"/><w:lang w:val="en-US" w:eastAsia="zh-CN" w:bidi="ar-SA"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="300" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style></w:styles>)"));
    // The body holds nothing but section settings, which BodyWriter takes as its anchor, so all
    // content lands before them. Prefixes declared on this root need no repetition on inserted
    // blocks that bind them to the same addresses.
    p.setPart("word/document.xml",
              std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body><w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1304" w:right="1304" w:bottom="1304" w:left="1304" w:header="851" w:footer="992" w:gutter="0"/></w:sectPr></w:body></w:document>)"));
    return p;
}

} // namespace juanzi
