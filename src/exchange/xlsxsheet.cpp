// Reading one sheet of a .xlsx package: the workbook and its relationships name the sheet's
// part; cells refer to the shared strings or hold their value inline.
#include "sheetfile.h"

#include "ooxml/docxpackage.h"
#include "ooxml/reportfailure.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <pugixml.hpp>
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
    if (!value.contains(QLatin1String("_x")))
        return value;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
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

Tag tagOf(QStringView qualifiedName) {
    static const std::pair<QStringView, Tag> tags[] = {{u"worksheet", Tag::Worksheet},
                                                       {u"sheetData", Tag::SheetData},
                                                       {u"row", Tag::Row},
                                                       {u"c", Tag::Cell},
                                                       {u"v", Tag::Value},
                                                       {u"is", Tag::Inline},
                                                       {u"sst", Tag::Table},
                                                       {u"si", Tag::Item},
                                                       {u"t", Tag::Text},
                                                       {u"r", Tag::Run}};
    const qsizetype colon = qualifiedName.indexOf(u':');
    const QStringView local = colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
    for (const auto& [name, tag] : tags)
        if (local == name)
            return tag;
    return Tag::Other;
}

// A part read as a stream of start tags, end tags and text, each with the path of the
// elements it stands in; the part's text is decoded a block at a time.
class PartStream {
public:
    explicit PartStream(const std::string& xml)
        : raw_(QByteArray::fromRawData(xml.data(), qsizetype(xml.size()))), buffer_(&raw_) {
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setNamespaceProcessing(false); // prefixes are passed over, as writers choose them
    }
    // The part unpacked as it is read.
    explicit PartStream(QIODevice* part) {
        reader_.setDevice(part);
        reader_.setNamespaceProcessing(false);
    }

    // Moves to the next start tag (`started`), end tag (`ended`, the element still last in
    // `path`) or text (`isText`, in `text`); false at the end of the part or on an error.
    bool next() {
        if (ended)
            path.pop_back();
        started = ended = isText = false;
        while (!reader_.atEnd()) {
            switch (reader_.readNext()) {
            case QXmlStreamReader::StartElement:
                path.push_back(tagOf(reader_.qualifiedName()));
                started = true;
                // Only rows and cells have attributes the reader needs; taking them costs.
                if (path.back() == Tag::Row || path.back() == Tag::Cell)
                    attributes_ = reader_.attributes();
                return true;
            case QXmlStreamReader::EndElement:
                ended = true;
                return true;
            case QXmlStreamReader::Characters:
                if (path.empty())
                    continue;
                text = reader_.text();
                isText = true;
                return true;
            default:
                continue;
            }
        }
        return false;
    }

    // An attribute of the row or cell just started, by its name without prefix.
    QStringView attribute(QStringView name) const {
        for (const QXmlStreamAttribute& a : attributes_) {
            const QStringView qualified = a.qualifiedName();
            const qsizetype colon = qualified.indexOf(u':');
            if ((colon < 0 ? qualified : qualified.mid(colon + 1)) == name)
                return a.value();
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
        if (reader_.hasError())
            throw SheetFailure{
                QStringLiteral("文件 %1 已损坏:其中的 %2 不是完整的 XML(%3)。"
                               "请用 Excel 或 WPS 重新保存后再试。")
                    .arg(label, QString::fromStdString(part), reader_.errorString())};
    }

    std::vector<Tag> path;
    bool started = false;
    bool ended = false;
    bool isText = false;
    QStringView text;

private:
    QByteArray raw_; // the part's bytes, not copied
    QBuffer buffer_;
    QXmlStreamReader reader_;
    QXmlStreamAttributes attributes_;
};

// A cell while its elements are read.
struct CellDraft {
    QString ref;
    QString type;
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

    QString cellText(const CellDraft& cell, const QString& where) const {
        if (cell.type == QLatin1String("inlineStr"))
            return unescapeExcel(cell.inlineText);
        const QString& value = cell.value;
        if (cell.type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= shared_.size())
                throw SheetFailure{QStringLiteral("文件 %1 已损坏:单元格 %2 引用的文字不存在。"
                                                  "请用 Excel 或 WPS 重新保存后再试。")
                                       .arg(label_, where)};
            return shared_.at(index);
        }
        if (cell.type == QLatin1String("b"))
            return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (cell.type == QLatin1String("str") || cell.type == QLatin1String("e") ||
            cell.type == QLatin1String("d"))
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
                const int r = stream.attribute(u"r").toInt();
                rowIndex = r > 0 ? r - 1 : rowIndex + 1;
                column = -1;
            } else if (stream.path == cellPath && stream.started) {
                if (++cellCount > kMaxCells)
                    throw tooManyCells();
                cell = CellDraft{};
                cell.ref = stream.attribute(u"r").toString();
                cell.type = stream.attribute(u"t").toString();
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
                column = cell.ref.isEmpty() ? column + 1 : columnOf(cell.ref);
                const QString where =
                    cell.ref.isEmpty()
                        ? QStringLiteral("第 %1 行第 %2 列").arg(rowIndex + 1).arg(column + 1)
                        : cell.ref;
                if (rowIndex >= kMaxRows || column < 0 || column >= kMaxColumns)
                    throw SheetFailure{QStringLiteral("文件 %1 已损坏:单元格 %2 超出了表格的范围。")
                                           .arg(label_, where)};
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

    static QString cellName(const QString& ref) {
        return ref.isEmpty() ? QStringLiteral("一个单元格") : QStringLiteral("单元格 %1 ").arg(ref);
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
    static int columnOf(const QString& ref) {
        int column = 0;
        int letters = 0;
        for (const QChar c : ref) {
            const char16_t u = c.toUpper().unicode();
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
