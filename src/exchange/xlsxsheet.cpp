// Reading one sheet of a .xlsx package: the workbook and its relationships name the sheet's
// part; cells refer to the shared strings or hold their value inline.
#include "sheetfile.h"

#include "ooxml/docxpackage.h"
#include "ooxml/reportfailure.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <cstring>
#include <pugixml.hpp>

namespace juanzi {

namespace {

// Unpacked parts beyond this are refused before they are read, so memory stays bounded.
constexpr quint64 kMaxUnpackedBytes = 128ull << 20;
// Rows and columns of an Excel sheet; a cell reference beyond them is damage.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Cells placed (empty ones before a value included); keeps a sparse sheet with far-off
// cells from taking gigabytes.
constexpr qint64 kMaxCells = 5'000'000;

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

QString text(const pugi::xml_node& node) {
    return QString::fromUtf8(node.text().get());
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

// The text of a string item (<si> or <is>): its <t>, or the <t> of each rich-text run
// <r>; phonetic hints (<rPh>) are not part of the text.
QString stringItem(const pugi::xml_node& item) {
    QString value;
    for (pugi::xml_node node : item.children()) {
        if (named(node, "t"))
            value += text(node);
        else if (named(node, "r"))
            value += text(child(node, "t"));
    }
    return unescapeExcel(value);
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

class XlsxReader {
public:
    XlsxReader(PackageReader& package, const QString& label) : package_(package), label_(label) {}

    Sheet read(const QString& wantedName) {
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
        readCells(sheetPart, &sheet.rows);
        return sheet;
    }

private:
    struct Relationship {
        QString type;
        std::string target; // a part name, resolved against the source's folder
    };

    void load(pugi::xml_document& doc, std::string& xml, const std::string& part) {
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
        std::string xml = package_.read(part);
        if (xml.empty())
            return;
        pugi::xml_document doc;
        load(doc, xml, part);
        for (pugi::xml_node item : child(doc, "sst").children())
            if (named(item, "si"))
                shared_ << stringItem(item);
    }

    QString cellText(const pugi::xml_node& cell, const QString& where) const {
        const std::string type = cell.attribute("t").value();
        if (type == "inlineStr")
            return stringItem(child(cell, "is"));
        const QString value = text(child(cell, "v"));
        if (type == "s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= shared_.size())
                throw SheetFailure{QStringLiteral("文件 %1 已损坏:单元格 %2 引用的文字不存在。"
                                                  "请用 Excel 或 WPS 重新保存后再试。")
                                       .arg(label_, where)};
            return shared_.at(index);
        }
        if (type == "b")
            return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (type == "str" || type == "e" || type == "d")
            return unescapeExcel(value);
        return value.isEmpty() ? value : numberText(value);
    }

    void readCells(const std::string& part, QVector<QStringList>* rows) {
        std::string xml = package_.read(part);
        pugi::xml_document doc;
        load(doc, xml, part);
        qint64 placed = 0;
        int rowIndex = -1;
        for (pugi::xml_node row : child(child(doc, "worksheet"), "sheetData").children()) {
            if (!named(row, "row"))
                continue;
            const int r = attribute(row, "r").as_int(0);
            rowIndex = r > 0 ? r - 1 : rowIndex + 1;
            int column = -1;
            for (pugi::xml_node cell : row.children()) {
                if (!named(cell, "c"))
                    continue;
                const QString ref = QString::fromUtf8(cell.attribute("r").value());
                column = ref.isEmpty() ? column + 1 : columnOf(ref);
                const QString where =
                    ref.isEmpty()
                        ? QStringLiteral("第 %1 行第 %2 列").arg(rowIndex + 1).arg(column + 1)
                        : ref;
                if (rowIndex >= kMaxRows || column < 0 || column >= kMaxColumns)
                    throw SheetFailure{QStringLiteral("文件 %1 已损坏:单元格 %2 超出了表格的范围。")
                                           .arg(label_, where)};
                const QString value = cellText(cell, where);
                if (value.isEmpty())
                    continue;
                if (rows->size() <= rowIndex) {
                    placed += rowIndex + 1 - rows->size();
                    rows->resize(rowIndex + 1);
                }
                QStringList& cells = (*rows)[rowIndex];
                if (cells.size() <= column) {
                    placed += column + 1 - cells.size();
                    cells.resize(column + 1);
                }
                if (placed > kMaxCells)
                    throw SheetFailure{
                        QStringLiteral("文件 %1 的单元格太多(超过 500 万个),无法读取。"
                                       "请删去多余的行和列或拆分成几个文件后再导入。")
                            .arg(label_)};
                cells[column] = value;
            }
        }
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
};

} // namespace

Result<Sheet> readXlsx(const QByteArray& bytes, const QString& label, const QString& sheetName) {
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
        return XlsxReader(*package, label).read(sheetName);
    } catch (const SheetFailure& failure) {
        return fail(failure.text);
    } catch (const ReportFailure& failure) {
        return fail(failure.text());
    }
}

} // namespace juanzi
