// Reading one sheet of a .xlsx package: the workbook and its relationships name the sheet's
// part; cells refer to the shared strings or hold their value inline.
#include "sheetfile.h"

#include "ooxml/docxpackage.h"
#include "ooxml/reportfailure.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <functional>
#include <pugixml.hpp>
#include <string_view>
#include <utility>
#include <vector>

namespace juanzi {

namespace {

// Unpacked parts beyond this are refused before they are read, so memory stays bounded.
constexpr quint64 kMaxUnpackedBytes = 128ull << 20;
// Rows and columns of an Excel sheet; a cell reference beyond them is damage.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Cells in the sheet, and cells placed (empty ones before a value included); keeps a sheet
// of countless empty cells, or a sparse one with far-off cells, from taking gigabytes. A
// bank of 20,000 questions in the import layout has about 300,000.
constexpr qint64 kMaxCells = 2'000'000;
// Shared texts, and the characters of the sheet's cells, a shared text counted once for each
// cell that shows it (20,000 questions of usual length hold about 6 million); the memory
// of what is built from the cells grows with them.
constexpr qint64 kMaxSharedStrings = 2'000'000;
constexpr qint64 kMaxSheetCharacters = 30'000'000;
// Excel's own limit for the text of one cell.
constexpr qsizetype kMaxCellCharacters = 32767;

// A reason to stop reading, already in the user's words.
struct SheetFailure {
    // Thrown inside XlsxReader and turned into SheetOutcome::error by readXlsx.
    QString text;
};

// The element's name without its namespace prefix ("x:row" → "row").
const char* localName(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool named(const pugi::xml_node& node, const char* name) {
    return std::strcmp(localName(node), name) == 0;
}

// Gives a null node when nothing matches. pugixml lets a null node be searched and read as empty,
// so calls can be chained without checks between them.
pugi::xml_node child(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node node : parent.children())
        if (named(node, name))
            return node;
    return {};
}

// An attribute by its name without prefix ("r:id" is found as "id").
pugi::xml_attribute attribute(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_attribute a : node.attributes()) {
        const char* colon = std::strchr(a.name(), ':');
        if (std::strcmp(colon ? colon + 1 : a.name(), name) == 0)
            return a;
    }
    return {};
}

// Excel writes characters XML cannot hold as "_x000D_"; "_x005F_" escapes a literal "_".
QString unescapeExcel(QString value) {
    // Most values hold no escape, so this cheap test spares them the regular expression.
    if (!value.contains(QLatin1String("_x")))
        return value;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Text between matches is copied as it stands, and decoded text is not scanned again:
        // "_x005F_x0041_" matches once, at "_x005F_", and gives "_x0041_", not "A".
        out += QStringView(value).mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(value).mid(from);
    return out;
}

// A number as the general format shows it: whole numbers without a decimal point, others
// with up to 15 significant digits ("0.1", "1.5E+20").
QString numberText(const QString& raw) {
    // Fifteen digits hide the rounding noise of stored doubles: "0.30000000000000004" becomes
    // "0.3", while "3.0" takes the whole-number path and becomes "3". Text that is no number comes
    // back unchanged.
    bool ok = false;
    const double value = raw.toDouble(&ok);
    if (!ok)
        return raw;
    if (value == double(qint64(value)) && qAbs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15).toUpper();
}

// The elements of a sheet's parts that the reader looks at; the others are Other.
enum class Tag : char {
    Other,
    Worksheet,
    SheetData,
    Row,
    Cell,
    Value,
    Inline,
    Table,
    Item,
    Text,
    Run
};

// An element's tag by its name without a namespace prefix ("x:row" is a row).
Tag tagOf(std::string_view qualifiedName) {
    static const std::pair<std::string_view, Tag> tags[] = {{"worksheet", Tag::Worksheet},
                                                            {"sheetData", Tag::SheetData},
                                                            {"row", Tag::Row},
                                                            {"c", Tag::Cell},
                                                            {"v", Tag::Value},
                                                            {"is", Tag::Inline},
                                                            {"sst", Tag::Table},
                                                            {"si", Tag::Item},
                                                            {"t", Tag::Text},
                                                            {"r", Tag::Run}};
    const size_t colon = qualifiedName.find(':');
    const std::string_view local =
        colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
    for (const auto& [name, tag] : tags)
        if (local == name)
            return tag;
    return Tag::Other;
}

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c) {
    return c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'' && !isXmlSpace(c);
}

// Appends a character reference's code point as UTF-8; false for one XML cannot hold.
bool appendCodePoint(std::string& out, quint32 u) {
    if (u == 0 || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF || u == 0xFFFE || u == 0xFFFF ||
        (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD))
        return false;
    const char32_t c = u; // rare in a sheet: the character goes through QString
    out += QString::fromUcs4(&c, 1).toStdString();
    return true;
}

// A part read as a stream of start tags, end tags and text, each with the path of the
// elements it stands in. The part's UTF-8 is scanned a block at a time: only the markup a
// sheet is made of (elements, attributes, the five predefined entities and character
// references, CDATA, comments, processing instructions); a document type declaration, and
// with it any entity of its own, is refused, as is any markup that is not well formed.
class PartStream {
public:
    explicit PartStream(const std::string& xml)
        : data_(xml.data()), size_(xml.size()), atEnd_(true) {}
    // The part unpacked as it is read.
    explicit PartStream(QIODevice* part)
        : device_(part), atEnd_(part == nullptr), rootSeen_(part == nullptr) {}

    // Moves to the next start tag (`started`), end tag (`ended`, the element still last in
    // `path`) or text (`isText`, in `text`); false at the end of the part or on an error.
    bool next() {
        if (ended) {
            path.pop_back();
            names_.resize(nameStarts_.back());
            nameStarts_.pop_back();
        }
        started = ended = isText = false;
        if (!error_.isEmpty())
            return false;
        if (closeNext_) { // the end of an empty element <c/>
            closeNext_ = false;
            ended = true;
            return true;
        }
        if (!begun_) { // a byte order mark before the declaration is passed over
            begun_ = true;
            if (startsWith("\xEF\xBB\xBF"))
                pos_ += 3;
        }
        for (;;) {
            if (!ensure(1)) {
                if (!path.empty())
                    return failed(QStringLiteral("Premature end of document."));
                if (!rootSeen_)
                    return failed(QStringLiteral("Start tag expected."));
                return false;
            }
            if (data_[pos_] != '<') {
                if (readText())
                    return true;
                if (!error_.isEmpty())
                    return false;
                continue;
            }
            if (!ensure(2))
                return failed(QStringLiteral("Premature end of document."));
            const char second = data_[pos_ + 1];
            if (second == '?') {
                if (!skipPast("?>"))
                    return false;
            } else if (second == '!') {
                if (startsWith("<!--")) {
                    if (!skipPast("-->"))
                        return false;
                } else if (startsWith("<![CDATA[")) {
                    if (readCData())
                        return true;
                    if (!error_.isEmpty())
                        return false;
                } else {
                    return failed(QStringLiteral("A document type declaration is not allowed."));
                }
            } else if (second == '/') {
                return readEndTag();
            } else {
                return readStartTag();
            }
        }
    }

    // An attribute of the row or cell just started, by its name without prefix; valid
    // until the next move.
    std::string_view attribute(std::string_view name) const {
        for (size_t a = 0; a < attributeCount_; ++a) {
            const std::string& qualified = attributes_[a].first;
            const size_t colon = qualified.find(':');
            if ((colon == std::string::npos
                     ? std::string_view(qualified)
                     : std::string_view(qualified).substr(colon + 1)) == name)
                return attributes_[a].second;
        }
        return {};
    }

    // Whether the text is part of a string item (<si>, <is>) that is path[depth - 1]: in its
    // <t>, or in the <t> of one of its rich-text runs <r>. Phonetic hints are not.
    bool inStringText(size_t depth) const {
        return isText && ((path.size() == depth + 1 && path[depth] == Tag::Text) ||
                          (path.size() == depth + 2 && path[depth] == Tag::Run &&
                           path[depth + 1] == Tag::Text));
    }

    // Throws naming the part when it is no well-formed XML.
    void check(const QString& label, const std::string& part) const {
        if (!error_.isEmpty())
            throw SheetFailure{QStringLiteral("文件 %1 已损坏:其中的 %2 不是完整的 XML(%3)。"
                                              "请用 Excel 或 WPS 重新保存后再试。")
                                   .arg(label, QString::fromStdString(part), error_)};
    }

    std::vector<Tag> path;
    bool started = false;
    bool ended = false;
    bool isText = false;
    QString text; // appended to an empty text, it is shared, not copied

private:
    // A block of the part read at a time; a tag longer than the limit is damage, and text
    // is handed on in pieces of at most about that size.
    static constexpr size_t kBlock = size_t(64) << 10;
    static constexpr size_t kMaxMarkup = 1 << 20;

    bool failed(const QString& why) {
        error_ = why;
        return false;
    }

    // Reads more of the part behind what is left; false when nothing more came.
    bool refill() {
        if (atEnd_)
            return false;
        own_.erase(0, pos_);
        pos_ = 0;
        const size_t kept = own_.size();
        own_.resize(kept + kBlock);
        const qint64 got = device_->read(own_.data() + kept, qint64(kBlock));
        own_.resize(kept + size_t(std::max<qint64>(got, 0)));
        data_ = own_.data();
        size_ = own_.size();
        if (got <= 0)
            atEnd_ = true;
        return got > 0;
    }

    // Whether `n` bytes are there from the position, reading on as needed.
    bool ensure(size_t n) {
        while (size_ - pos_ < n)
            if (!refill())
                return false;
        return true;
    }

    bool startsWith(std::string_view s) {
        return ensure(s.size()) && std::string_view(data_ + pos_, s.size()) == s;
    }

    // The offset from the position of `s` at or after `from`, reading on as needed; npos at
    // the end of the part or beyond `limit` bytes.
    size_t find(std::string_view s, size_t from, size_t limit) {
        for (;;) {
            const std::string_view rest(data_ + pos_, size_ - pos_);
            const size_t at = rest.find(s, from);
            if (at != std::string_view::npos)
                return at;
            if (rest.size() > limit || !refill())
                return std::string_view::npos;
            from = rest.size() >= s.size() ? rest.size() - s.size() + 1 : 0;
        }
    }

    bool skipPast(std::string_view s) {
        const size_t at = find(s, 2, kMaxMarkup);
        if (at == std::string_view::npos)
            return failed(QStringLiteral("Premature end of document."));
        pos_ += at + s.size();
        return true;
    }

    // Decodes XML text (entities, line ends) into `out`; false on an entity it cannot.
    bool decode(std::string_view raw, std::string& out) {
        out.clear();
        out.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '\r') {
                out += '\n';
                if (i + 1 < raw.size() && raw[i + 1] == '\n')
                    ++i;
            } else if (c != '&') {
                out += c;
            } else {
                const size_t semi = raw.find(';', i);
                if (semi == std::string_view::npos)
                    return failed(QStringLiteral("Unterminated entity reference."));
                const std::string_view name = raw.substr(i + 1, semi - i - 1);
                if (name == "lt")
                    out += '<';
                else if (name == "gt")
                    out += '>';
                else if (name == "amp")
                    out += '&';
                else if (name == "quot")
                    out += '"';
                else if (name == "apos")
                    out += '\'';
                else if (!decodeReference(name, out))
                    return failed(QStringLiteral("Entity '%1' not declared.")
                                      .arg(QString::fromUtf8(name.data(), qsizetype(name.size()))));
                i = semi;
            }
        }
        return true;
    }

    static bool decodeReference(std::string_view name, std::string& out) {
        if (name.size() < 2 || name[0] != '#' || name.size() > 10)
            return false;
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty())
            return false;
        quint32 u = 0;
        for (const char d : digits) {
            int v = -1;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            if (v < 0)
                return false;
            u = u * (hex ? 16 : 10) + quint32(v);
            if (u > 0x10FFFF)
                return false;
        }
        return appendCodePoint(out, u);
    }

    bool handText(std::string_view raw, bool decoded) {
        if (!decoded) {
            if (!decode(raw, scratch_))
                return false;
            raw = scratch_;
        }
        if (path.empty()) { // outside the root only blanks may stand
            if (!std::all_of(raw.begin(), raw.end(), isXmlSpace))
                return failed(QStringLiteral("Extra content at end of document."));
            return false;
        }
        text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        // Room was made for a character a byte; a Chinese one takes three. The text is kept
        // as the cell's, so it shrinks to its size (in place).
        if (text.capacity() > text.size() + 16)
            text.squeeze();
        isText = true;
        return true;
    }

    // Text up to the next markup, or a piece of a long text ending before an entity.
    bool readText() {
        size_t at = find("<", 0, kBlock);
        if (at == std::string_view::npos) {
            at = size_ - pos_;
            if (atEnd_ && !path.empty())
                return failed(QStringLiteral("Premature end of document."));
            const size_t amp = std::string_view(data_ + pos_, at).rfind('&');
            if (amp != std::string_view::npos &&
                std::string_view(data_ + pos_ + amp, at - amp).find(';') == std::string_view::npos)
                at = amp;
            if (at > 0 && data_[pos_ + at - 1] == '\r') // a CR LF stays whole
                --at;
            if (at == 0)
                return failed(QStringLiteral("Unterminated entity reference."));
        }
        const std::string_view raw(data_ + pos_, at);
        pos_ += at;
        return handText(raw, false);
    }

    bool readCData() {
        const size_t at = find("]]>", 9, kMaxMarkup);
        if (at == std::string_view::npos)
            return failed(QStringLiteral("Premature end of document."));
        const std::string_view raw(data_ + pos_ + 9, at - 9);
        pos_ += at + 3;
        return handText(raw, true);
    }

    bool readEndTag() {
        const size_t at = find(">", 2, kMaxMarkup);
        if (at == std::string_view::npos)
            return failed(QStringLiteral("Premature end of document."));
        std::string_view name(data_ + pos_ + 2, at - 2);
        while (!name.empty() && isXmlSpace(name.back()))
            name.remove_suffix(1);
        pos_ += at + 1;
        if (nameStarts_.empty())
            return failed(QStringLiteral("Unexpected end tag."));
        if (std::string_view(names_).substr(nameStarts_.back()) != name)
            return failed(QStringLiteral("Opening and ending tag mismatch."));
        ended = true;
        return true;
    }

    // The end of a start tag: its '>' outside quoted attribute values.
    size_t tagEnd() {
        size_t i = 1;
        char quote = 0;
        for (;;) {
            if (!ensure(i + 1)) {
                return std::string_view::npos;
            }
            const char c = data_[pos_ + i];
            if (quote) {
                const void* close = std::memchr(data_ + pos_ + i, quote, size_ - pos_ - i);
                if (!close) {
                    i = size_ - pos_;
                    if (i > kMaxMarkup)
                        return std::string_view::npos;
                    continue;
                }
                i = size_t(static_cast<const char*>(close) - (data_ + pos_)) + 1;
                quote = 0;
                continue;
            }
            if (c == '>')
                return i;
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '<')
                return std::string_view::npos;
            if (++i > kMaxMarkup)
                return std::string_view::npos;
        }
    }

    bool readStartTag() {
        if (rootSeen_ && path.empty())
            return failed(QStringLiteral("Extra content at end of document."));
        const size_t end = tagEnd();
        if (end == std::string_view::npos)
            return failed(QStringLiteral("Premature end of document."));
        std::string_view tag(data_ + pos_ + 1, end - 1);
        pos_ += end + 1;
        const bool empty = !tag.empty() && tag.back() == '/';
        if (empty)
            tag.remove_suffix(1);
        size_t i = 0;
        while (i < tag.size() && isNameChar(tag[i]))
            ++i;
        const std::string_view name = tag.substr(0, i);
        if (name.empty())
            return failed(QStringLiteral("Invalid XML name."));
        const Tag kind = tagOf(name);
        // Only rows and cells have attributes the reader needs; the others are checked only.
        const bool keep = kind == Tag::Row || kind == Tag::Cell;
        attributeCount_ = 0;
        for (;;) {
            const size_t before = i;
            while (i < tag.size() && isXmlSpace(tag[i]))
                ++i;
            if (i == tag.size())
                break;
            if (i == before)
                return failed(QStringLiteral("Expected whitespace between attributes."));
            const size_t nameStart = i;
            while (i < tag.size() && isNameChar(tag[i]))
                ++i;
            const std::string_view attribute = tag.substr(nameStart, i - nameStart);
            while (i < tag.size() && isXmlSpace(tag[i]))
                ++i;
            if (attribute.empty() || i == tag.size() || tag[i] != '=')
                return failed(QStringLiteral("Expected '=' after an attribute name."));
            ++i;
            while (i < tag.size() && isXmlSpace(tag[i]))
                ++i;
            if (i == tag.size() || (tag[i] != '"' && tag[i] != '\''))
                return failed(QStringLiteral("Expected a quoted attribute value."));
            const size_t close = tag.find(tag[i], i + 1);
            if (close == std::string_view::npos)
                return failed(QStringLiteral("Unterminated attribute value."));
            const std::string_view value = tag.substr(i + 1, close - i - 1);
            if (value.find('<') != std::string_view::npos)
                return failed(QStringLiteral("'<' in an attribute value."));
            i = close + 1;
            if (keep) { // the strings of the last tag's attributes are reused
                if (attributeCount_ == attributes_.size())
                    attributes_.emplace_back();
                auto& [kept, decoded] = attributes_[attributeCount_++];
                kept.assign(attribute);
                if (!decode(value, decoded))
                    return false;
            }
        }
        rootSeen_ = true;
        path.push_back(kind);
        nameStarts_.push_back(names_.size());
        names_.append(name);
        started = true;
        closeNext_ = empty;
        return true;
    }

    QIODevice* device_ = nullptr;
    std::string own_; // the block read from the device
    const char* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool atEnd_ = false;
    bool rootSeen_ = false;
    bool begun_ = false;
    bool closeNext_ = false;
    std::string names_;              // the open elements' names, one after another
    std::vector<size_t> nameStarts_; // where each begins in names_
    std::vector<std::pair<std::string, std::string>> attributes_;
    size_t attributeCount_ = 0;
    std::string scratch_;
    QString error_;
};

// A cell while its elements are read.
struct CellDraft {
    std::string ref;
    std::string type;
    QString value;      // the text of <v>
    QString inlineText; // of <is>
};

class XlsxReader {
public:
    XlsxReader(PackageReader& package, const QString& label) : package_(package), label_(label) {}

    // Reads the sheet's rows, handing each to `take` as it ends; returns the sheet's name.
    QString read(const QString& wantedName, const SheetRowSink& take) {
        const std::string workbookPart = officeDocument();
        pugi::xml_document workbook;
        std::string workbookXml = package_.read(workbookPart);
        if (workbookXml.empty())
            throw SheetFailure{QStringLiteral("文件 %1 中没有工作簿(%2),不是有效的 .xlsx 表格。"
                                              "请用 Excel 或 WPS 重新保存后再试。")
                                   .arg(label_, QString::fromStdString(workbookPart))};
        load(workbook, workbookXml, workbookPart);
        const QHash<QString, Relationship> rels = relationships(workbookPart);

        Sheet sheet;
        std::string sheetPart;
        QStringList names;
        for (pugi::xml_node s : child(child(workbook, "workbook"), "sheets").children()) {
            if (!named(s, "sheet"))
                continue;
            const QString name = QString::fromUtf8(s.attribute("name").value());
            names << name;
            if (sheetPart.empty() && (wantedName.isEmpty() || name == wantedName)) {
                sheet.name = name;
                sheetPart = rels.value(QString::fromUtf8(attribute(s, "id").value())).target;
            }
        }
        if (names.isEmpty())
            throw SheetFailure{
                QStringLiteral("文件 %1 的工作簿中没有工作表,无法读取。").arg(label_)};
        if (sheetPart.empty() && !wantedName.isEmpty())
            throw SheetFailure{QStringLiteral("文件 %1 中没有名为“%2”的工作表;其中的工作表是:%3。")
                                   .arg(label_, wantedName, names.join(QStringLiteral("、")))};
        if (sheetPart.empty() || !package_.contains(sheetPart))
            throw SheetFailure{QStringLiteral("文件 %1 缺少工作表“%2”的内容,文件可能已损坏。"
                                              "请用 Excel 或 WPS 重新保存后再试。")
                                   .arg(label_, sheet.name)};
        for (const Relationship& rel : rels)
            if (rel.type.endsWith(QLatin1String("/sharedStrings")))
                readSharedStrings(rel.target);
        readCells(sheetPart, take);
        return sheet.name;
    }

private:
    struct Relationship {
        QString type;
        std::string target; // a part name, resolved against the source's folder
    };

    void load(pugi::xml_document& doc, std::string& xml, const std::string& part) {
        if (countXmlNodes(xml) > kXmlNodeLimit)
            throw SheetFailure{QStringLiteral("文件 %1 的 %2 过于繁杂(超过 %3 万个 XML 节点),"
                                              "不像是正常的表格,无法读取。请用 Excel 或 WPS "
                                              "重新保存后再试。")
                                   .arg(label_, QString::fromStdString(part))
                                   .arg(kXmlNodeLimit / 10000)};
        // In place: the part's bytes become the document's text, no second copy.
        const pugi::xml_parse_result result = doc.load_buffer_inplace(
            xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!result)
            throw SheetFailure{QStringLiteral("文件 %1 已损坏:其中的 %2 不是完整的 XML(%3)。"
                                              "请用 Excel 或 WPS 重新保存后再试。")
                                   .arg(label_, QString::fromStdString(part),
                                        QString::fromUtf8(result.description()))};
    }

    // The workbook part the package's root relationships name; xl/workbook.xml by default.
    std::string officeDocument() {
        for (const Relationship& rel : relationships(std::string()))
            if (rel.type.endsWith(QLatin1String("/officeDocument")))
                return rel.target;
        return "xl/workbook.xml";
    }

    // The relationships of `part` ("" for the package), by their id.
    QHash<QString, Relationship> relationships(const std::string& part) {
        // "xl/workbook.xml" splits into the folder "xl/" and the rest, giving
        // "xl/_rels/workbook.xml.rels"; the empty name gives "_rels/.rels". An empty part yields
        // no relationships rather than a failure.
        const size_t slash = part.rfind('/');
        const std::string folder =
            slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
        const std::string relsPart = folder + "_rels/" + part.substr(folder.size()) + ".rels";
        QHash<QString, Relationship> rels;
        std::string xml = package_.read(relsPart);
        if (xml.empty())
            return rels;
        pugi::xml_document doc;
        load(doc, xml, relsPart);
        for (pugi::xml_node rel : child(doc, "Relationships").children()) {
            const std::string target = rel.attribute("Target").value();
            // A target with a leading slash counts from the package root, others from the source's
            // folder: "worksheets/sheet1.xml" named by the workbook becomes
            // "xl/worksheets/sheet1.xml". cleanPath then resolves any ".." so the result can be
            // looked up as a part name.
            const std::string joined =
                target.rfind('/', 0) == 0 ? target.substr(1) : folder + target;
            rels.insert(QString::fromUtf8(rel.attribute("Id").value()),
                        {QString::fromUtf8(rel.attribute("Type").value()),
                         QDir::cleanPath(QString::fromStdString(joined)).toStdString()});
        }
        return rels;
    }

    void readSharedStrings(const std::string& part) {
        const std::string xml = package_.read(part);
        if (xml.empty())
            return;
        PartStream stream(xml);
        QString item;
        const std::vector<Tag> itemPath{Tag::Table, Tag::Item};
        while (stream.next()) {
            if (stream.path == itemPath && stream.started) {
                item.clear();
            } else if (stream.path == itemPath && stream.ended) {
                if (shared_.size() >= kMaxSharedStrings)
                    throw SheetFailure{QStringLiteral("文件 %1 的共享文字超过 %2 万条,无法读取。"
                                                      "请拆分成几个文件后再导入。")
                                           .arg(label_)
                                           .arg(kMaxSharedStrings / 10000)};
                shared_ << unescapeExcel(item);
                sharedCharacters_ += shared_.last().size();
                checkCharacters(sharedCharacters_);
            } else if (stream.inStringText(2)) {
                item += stream.text;
                if (item.size() > kMaxCellCharacters)
                    throw tooLong(QStringLiteral("共享文字第 %1 条").arg(shared_.size() + 1));
            }
        }
        stream.check(label_, part);
    }

    // `where` names the cell in a message.
    QString cellText(const CellDraft& cell, const std::function<QString()>& where) const {
        if (cell.type == "inlineStr")
            return unescapeExcel(cell.inlineText);
        const QString& value = cell.value;
        if (cell.type == "s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= shared_.size())
                throw SheetFailure{QStringLiteral("文件 %1 已损坏:单元格 %2 引用的文字不存在。"
                                                  "请用 Excel 或 WPS 重新保存后再试。")
                                       .arg(label_, where())};
            return shared_.at(index);
        }
        if (cell.type == "b")
            return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (cell.type == "str" || cell.type == "e" || cell.type == "d")
            return unescapeExcel(value);
        return value.isEmpty() ? value : numberText(value);
    }

    // The cells are read as a stream, unpacked as they are read, and each row is handed on
    // when it ends: a sheet costs the memory of what its reader keeps of it, not of its
    // markup, and every cell, empty or not, counts towards the limit.
    void readCells(const std::string& part, const SheetRowSink& take) {
        const std::unique_ptr<PackageReader::PartDevice> device = package_.openPart(part);
        PartStream stream(device.get());
        qint64 cellCount = 0;
        qint64 placed = 0;
        qint64 characters = 0;
        int rowIndex = -1;
        int column = -1;
        int rowsPlaced = 0; // rows up to the last one with a value, blank ones included
        QStringList cells;  // of the current row, up to its last value
        const auto endRow = [&] {
            if (cells.isEmpty())
                return;
            if (rowIndex >= rowsPlaced) {
                placed += rowIndex + 1 - rowsPlaced;
                rowsPlaced = rowIndex + 1;
            }
            take(rowIndex, std::exchange(cells, {}));
        };
        CellDraft cell;
        const std::vector<Tag> rowPath{Tag::Worksheet, Tag::SheetData, Tag::Row};
        const std::vector<Tag> cellPath{Tag::Worksheet, Tag::SheetData, Tag::Row, Tag::Cell};
        const std::vector<Tag> valuePath{Tag::Worksheet, Tag::SheetData, Tag::Row, Tag::Cell,
                                         Tag::Value};
        while (stream.next()) {
            if (stream.path == rowPath && stream.ended) {
                endRow();
            } else if (stream.path == rowPath && stream.started) {
                const int r = QByteArrayView(stream.attribute("r")).toInt();
                rowIndex = r > 0 ? r - 1 : rowIndex + 1;
                column = -1;
            } else if (stream.path == cellPath && stream.started) {
                if (++cellCount > kMaxCells)
                    throw tooManyCells();
                cell.ref = stream.attribute("r");
                cell.type = stream.attribute("t");
                cell.value.clear();
                cell.inlineText.clear();
            } else if (stream.path == valuePath && stream.isText) {
                cell.value += stream.text;
                if (cell.value.size() > kMaxCellCharacters)
                    throw tooLong(cellName(cell.ref));
            } else if (stream.inStringText(5) &&
                       std::equal(cellPath.begin(), cellPath.end(), stream.path.begin()) &&
                       stream.path[4] == Tag::Inline) {
                cell.inlineText += stream.text;
                if (cell.inlineText.size() > kMaxCellCharacters)
                    throw tooLong(cellName(cell.ref));
            } else if (stream.path == cellPath && stream.ended) {
                column = cell.ref.empty() ? column + 1 : columnOf(cell.ref);
                const auto where = [&] {
                    return cell.ref.empty() ? QStringLiteral("第 %1 行第 %2 列")
                                                  .arg(rowIndex + 1)
                                                  .arg(column + 1)
                                            : QString::fromStdString(cell.ref);
                };
                if (rowIndex >= kMaxRows || column < 0 || column >= kMaxColumns)
                    throw SheetFailure{QStringLiteral("文件 %1 已损坏:单元格 %2 超出了表格的范围。")
                                           .arg(label_, where())};
                const QString value = cellText(cell, where);
                if (value.isEmpty())
                    continue;
                characters += value.size();
                checkCharacters(characters);
                if (cells.size() <= column) {
                    placed += column + 1 - cells.size();
                    cells.resize(column + 1);
                }
                if (placed + (rowIndex >= rowsPlaced ? rowIndex + 1 - rowsPlaced : 0) > kMaxCells)
                    throw tooManyCells();
                cells[column] = value;
            }
        }
        if (device)
            device->finish(); // a damaged entry is told as such, not as broken XML
        stream.check(label_, part);
        endRow(); // the last row of a part cut short
    }

    static QString cellName(const std::string& ref) {
        return ref.empty() ? QStringLiteral("一个单元格")
                           : QStringLiteral("单元格 %1 ").arg(QString::fromStdString(ref));
    }

    SheetFailure tooManyCells() const {
        return SheetFailure{QStringLiteral("文件 %1 的单元格太多(超过 %2 万个,空单元格也算在内),"
                                           "无法读取。请删去多余的行和列或拆分成几个文件后再导入。")
                                .arg(label_)
                                .arg(kMaxCells / 10000)};
    }

    // `what`: the cell or shared text that is too long, as the message names it.
    SheetFailure tooLong(const QString& what) const {
        return SheetFailure{QStringLiteral("文件 %1 的%2超过 %3 个字(Excel 单元格的上限),"
                                           "文件可能已损坏。请用 Excel 或 WPS 重新保存后再试。")
                                .arg(label_, what)
                                .arg(kMaxCellCharacters)};
    }

    // The text of the sheet's cells, a shared text counted once for each cell showing it.
    void checkCharacters(qint64 characters) const {
        if (characters > kMaxSheetCharacters)
            throw SheetFailure{QStringLiteral("文件 %1 中的文字超过 %2 万个字,无法读取。"
                                              "请拆分成几个文件后再导入。")
                                   .arg(label_)
                                   .arg(kMaxSheetCharacters / 10000)};
    }

    // The column index of a cell reference ("C5" → 2); -1 when it has no column letters.
    static int columnOf(const std::string& ref) {
        int column = 0;
        int letters = 0;
        for (const char c : ref) {
            const char u = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
            if (u < 'A' || u > 'Z')
                break;
            column = column * 26 + (u - 'A' + 1);
            if (++letters > 3)
                return -1;
        }
        return letters ? column - 1 : -1;
    }

    PackageReader& package_;
    QString label_;
    QStringList shared_;
    qint64 sharedCharacters_ = 0;
};

} // namespace

Result<QString> readXlsxRows(const QByteArray& bytes, const QString& label,
                             const QString& sheetName, const SheetRowSink& take) {
    ReadBudget budget(kMaxUnpackedBytes);
    std::unique_ptr<PackageReader> package;
    try {
        package = std::make_unique<PackageReader>(bytes, label, budget);
    } catch (const ReportFailure&) {
        return fail(QStringLiteral("文件 %1 不是有效的 .xlsx 表格:无法作为压缩包打开,"
                                   "可能已损坏或没有完整下载。请用 Excel 或 WPS 重新保存后再试。")
                        .arg(label));
    }
    try {
        return XlsxReader(*package, label).read(sheetName, take);
    } catch (const SheetFailure& failure) {
        return fail(failure.text);
    } catch (const ReportFailure& failure) {
        return fail(failure.text());
    }
}

Result<Sheet> readXlsx(const QByteArray& bytes, const QString& label, const QString& sheetName) {
    Sheet sheet;
    const Result<QString> name =
        readXlsxRows(bytes, label, sheetName, [&sheet](int row, QStringList cells) {
            if (sheet.rows.size() <= row)
                sheet.rows.resize(row + 1);
            QStringList& placed = sheet.rows[row];
            if (placed.isEmpty()) {
                placed = std::move(cells);
                return;
            }
            // A row given twice (a damaged sheet): the later cells over the earlier ones.
            if (placed.size() < cells.size())
                placed.resize(cells.size());
            for (int c = 0; c < cells.size(); ++c)
                if (!cells.at(c).isEmpty())
                    placed[c] = cells.at(c);
        });
    if (!name)
        return name.failure();
    sheet.name = *name;
    return sheet;
}

} // namespace juanzi
