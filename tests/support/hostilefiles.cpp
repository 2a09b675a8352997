/*
 * Builds .xlsx and .docx files that are small on disk but large once unpacked or parsed. The small
 * makers at the end describe a part as head, repeated piece and tail; hostileXlsx and hostileDocx
 * wrap that content in the XML around it and add the other parts of the package. zipOf then
 * deflates the parts one after another through deflatePart and writes the zip records by hand,
 * which is what allows a declared size that differs from the true one.
 */
#include "hostilefiles.h"

#include <QRandomGenerator>
#include <algorithm>
#include <zlib.h>

namespace juanzi::test {

namespace {

// Lowest byte first, as zip records need: 0x0800 in 2 bytes becomes 00 08. Bits beyond `bytes`
// bytes are dropped.
void putLE(QByteArray& out, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// The part deflated (raw, as zip stores it), with its CRC and true size.
struct Deflated {
    QByteArray data;
    quint32 crc = 0;
    quint64 size = 0;
};

// Compresses the part as one stream fed in pieces, so the unpacked content never exists as a whole
// in memory; the CRC and the size are summed up along the way.
Deflated deflatePart(const ZipPart& part) {
    Deflated out;
    z_stream z{};
    // Negative window bits make zlib leave out its own header and checksum, which a zip entry must
    // not contain.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray chunk(1 << 16, '\0');
    auto feed = [&](const QByteArray& bytes, int flush) {
        // Passing the previous value on makes the CRC cover all pieces as if they were one buffer;
        // it starts at 0.
        out.crc = quint32(
            crc32(out.crc, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
        out.size += quint64(bytes.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        z.avail_in = uInt(bytes.size());
        int status = Z_OK;
        // A full chunk means more output may be waiting, so deflate runs again. With Z_FINISH the
        // loop goes on until the end of the stream is written. An empty piece without Z_FINISH
        // adds nothing and ends after one pass.
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_out = uInt(chunk.size());
            status = deflate(&z, flush);
            out.data.append(chunk.constData(), chunk.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    };
    feed(part.head, Z_NO_FLUSH);
    // The repeated piece in blocks of about 1 MiB.
    const qint64 perBlock =
        part.repeated.isEmpty() ? 0 : std::max<qint64>(1, (1 << 20) / part.repeated.size());
    // "<si/>" has 5 bytes, so a block holds 1048576 / 5 = 209715 of them. A count of 500000 then
    // feeds two blocks and leaves 80570 for the call after the loop. A count below one block skips
    // the loop, and a piece over 1 MiB is fed one at a time.
    const QByteArray block = part.repeated.repeated(qsizetype(std::min(perBlock, part.count)));
    qint64 left = part.count;
    // An empty piece has perBlock 0; without the second test the loop would never end, as `left`
    // would not shrink.
    for (; left >= perBlock && perBlock > 0; left -= perBlock)
        feed(block, Z_NO_FLUSH);
    feed(part.repeated.repeated(qsizetype(left)), Z_NO_FLUSH);
    // Must be fed even when the tail is empty, because Z_FINISH closes the stream.
    feed(part.tail, Z_FINISH);
    deflateEnd(&z);
    return out;
}

// The text goes in unescaped, so it must hold no markup characters.
QByteArray inlineCell(const char* text) {
    return QByteArray("<c t=\"inlineStr\"><is><t>") + text + "</t></is></c>";
}

const QByteArray kColumnNames =
    "<row>" + inlineCell("题型") + inlineCell("题目") + inlineCell("答案") + "</row>";

const char* const kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

QByteArray relationship(const char* id, const char* type, const char* target) {
    return QByteArray("<Relationship Id=\"") + id + "\" Type=\"" + kRelationships + "/" + type +
           "\" Target=\"" + target + "\"/>";
}

QByteArray relationships(const QByteArray& list) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           list + "</Relationships>";
}

ZipPart whole(const std::string& name, const QByteArray& bytes) {
    return ZipPart{name, bytes, {}, 0, {}, -1};
}

// The name must match the target that hostileDocx gives to rIdZ. One zero byte is the repeated
// piece, so gigabytes cost no memory here.
ZipPart zerosPart(qint64 bytes) {
    return ZipPart{"word/media/zeros.bin", {}, QByteArray(1, '\0'), bytes, {}, -1};
}

// Shows the object through rIdZ, the relationship hostileDocx writes.
const QByteArray kObjectRun = "<w:r><w:object r:id=\"rIdZ\"/></w:r>";

} // namespace

ZipPart content(const QByteArray& head, const QByteArray& repeated, qint64 count,
                const QByteArray& tail, qint64 declaredSize) {
    return ZipPart{std::string(), head, repeated, count, tail, declaredSize};
}

// Writes a local header and the data for each part while collecting the central directory, then
// appends the directory and the end record. Part count and name length have 2 bytes, sizes and
// offsets 4, so larger values would be cut.
QByteArray zipOf(const std::vector<ZipPart>& parts) {
    QByteArray zip;
    QByteArray directory;
    for (const ZipPart& part : parts) {
        const Deflated d = deflatePart(part);
        // Only the stated unpacked size can be false; the CRC and the packed size stay true.
        const quint64 declared = part.declaredSize < 0 ? d.size : quint64(part.declaredSize);
        // Taken before the local header is written, because the directory entry must point at that
        // header.
        const quint64 offset = quint64(zip.size());
        // Both kinds of header share most fields in the same order; the central one adds its extra
        // fields at the places marked by `central`.
        auto header = [&](QByteArray& out, bool central) {
            putLE(out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central)
                putLE(out, 20, 2); // made by
            putLE(out, 20, 2);     // needed to extract
            putLE(out, 0x0800, 2); // UTF-8 names
            putLE(out, 8, 2);      // deflated
            putLE(out, 0, 4);      // time and date
            putLE(out, d.crc, 4);
            putLE(out, quint64(d.data.size()), 4);
            putLE(out, declared, 4);
            putLE(out, part.name.size(), 2);
            putLE(out, 0, 2); // extra field
            if (central) {
                putLE(out, 0, 2); // comment
                putLE(out, 0, 2); // disk
                putLE(out, 0, 2); // internal attributes
                putLE(out, 0, 4); // external attributes
                putLE(out, offset, 4);
            }
            out += QByteArray::fromStdString(part.name);
        };
        header(zip, false);
        zip += d.data;
        header(directory, true);
    }
    const quint64 directoryOffset = quint64(zip.size());
    zip += directory;
    putLE(zip, 0x06054b50, 4);
    putLE(zip, 0, 4); // disks
    // The number of entries on this disk, then in total; they are equal in a zip of one file.
    putLE(zip, parts.size(), 2);
    putLE(zip, parts.size(), 2);
    putLE(zip, quint64(directory.size()), 4);
    putLE(zip, directoryOffset, 4);
    putLE(zip, 0, 2); // comment
    return zip;
}

// The contents of `rows` and `shared` are moved into named parts between fixed XML, and their
// declared sizes go along, so a false size lands on the sheet or the shared strings.
QByteArray hostileXlsx(const ZipPart& rows, const ZipPart& shared,
                       const std::vector<ZipPart>& more) {
    std::vector<ZipPart> parts{
        whole("_rels/.rels",
              relationships(relationship("rId1", "officeDocument", "xl/workbook.xml"))),
        whole("xl/workbook.xml",
              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"" +
                  QByteArray(kRelationships) +
                  "\"><sheets><sheet name=\"题库\" sheetId=\"1\" "
                  "r:id=\"rId1\"/></sheets></workbook>"),
        whole("xl/_rels/workbook.xml.rels",
              relationships(relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                            relationship("rId2", "sharedStrings", "sharedStrings.xml"))),
        ZipPart{"xl/worksheets/sheet1.xml",
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<sheetData>" +
                    kColumnNames + rows.head,
                rows.repeated, rows.count, rows.tail + "</sheetData></worksheet>",
                rows.declaredSize}};
    // A tail alone does not count as content: the part needs a head or a count.
    if (!shared.head.isEmpty() || shared.count)
        parts.push_back(
            ZipPart{"xl/sharedStrings.xml",
                    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                        shared.head,
                    shared.repeated, shared.count, shared.tail + "</sst>", shared.declaredSize});
    parts.insert(parts.end(), more.begin(), more.end());
    return zipOf(parts);
}

ZipPart noise(const std::string& name, qint64 bytes) {
    QByteArray random(qsizetype(bytes), '\0');
    // The fixed seed gives the same bytes on every run. Whole 4-byte words are filled, so with 10
    // bytes the last 2 stay zero.
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(random.data()),
                                   random.size() / qsizetype(sizeof(quint32)));
    return ZipPart{name, random, {}, 0, {}, -1};
}

// The repeated piece is a whole row. 1000 rows of 100 cells make 100000 cells from 1000 × (11 + 4
// × 100) = 411000 bytes of XML.
QByteArray emptyCellsXlsx(qint64 rows, int cellsPerRow) {
    return hostileXlsx(
        content({}, "<row>" + QByteArray("<c/>").repeated(cellsPerRow) + "</row>", rows));
}

QByteArray sharedStringsXlsx(qint64 count) {
    return hostileXlsx(content({}), content({}, "<si/>", count));
}

// Index 1 is the type 简答题 and index 0 the long text, which two cells of each row point at. With
// 1000000 characters and 1000 rows the text is stored once, yet copying it per cell would take
// 2000000000 characters.
QByteArray sharedTextXlsx(qint64 characters, qint64 rows) {
    return hostileXlsx(
        content({},
                "<row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>0</v></c><c t=\"s\"><v>0</v></c></row>",
                rows),
        content("<si><t>", "题", characters, "</t></si><si><t>简答题</t></si>"));
}

// The blanks stand after the question row, still inside sheetData, so a reader must pass them to
// reach the closing tag.
QByteArray paddedXlsx(qint64 bytes) {
    return hostileXlsx(
        content("<row>" + inlineCell("简答题") + inlineCell("题") + "</row>", " ", bytes));
}

// The body's declared size is handed to word/document.xml. A body that uses rIdZ needs the zeros
// part in `more`, as the makers below supply.
QByteArray hostileDocx(const ZipPart& body, const std::vector<ZipPart>& more) {
    std::vector<ZipPart> parts{
        whole("[Content_Types].xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" "
              "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Default Extension=\"bin\" ContentType=\"application/octet-stream\"/>"
              "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
              "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"),
        whole("_rels/.rels",
              relationships(relationship("rId1", "officeDocument", "word/document.xml"))),
        whole("word/_rels/document.xml.rels",
              relationships(relationship("rIdZ", "oleObject", "media/zeros.bin"))),
        ZipPart{"word/document.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                "xmlns:r=\"" +
                    QByteArray(kRelationships) + "\"><w:body>" + body.head,
                body.repeated, body.count, body.tail + "</w:body></w:document>",
                body.declaredSize}};
    parts.insert(parts.end(), more.begin(), more.end());
    return zipOf(parts);
}

// The section heading and question 1 are in the head, so the repeated paragraphs all come after
// that question.
QByteArray wordBankOf(const QByteArray& paragraph, qint64 count) {
    return hostileDocx(content("<w:p><w:r><w:t>一、简答题</w:t></w:r></w:p>"
                               "<w:p><w:r><w:t>1．题</w:t></w:r></w:p>",
                               paragraph, count));
}

// The object's run sits in the same paragraph as the question text.
QByteArray zerosWordBank(qint64 bytes) {
    return hostileDocx(content("<w:p><w:r><w:t>一、计算题</w:t></w:r></w:p>"
                               "<w:p><w:r><w:t>1．题</w:t></w:r>" +
                               kObjectRun + "</w:p>"),
                       {zerosPart(bytes)});
}

QByteArray questionDocumentOf(const QByteArray& paragraph, qint64 count) {
    return hostileDocx(content({}, paragraph, count));
}

QByteArray zerosQuestionDocument(qint64 bytes) {
    return hostileDocx(content("<w:p>" + kObjectRun + "</w:p>"), {zerosPart(bytes)});
}

} // namespace juanzi::test
