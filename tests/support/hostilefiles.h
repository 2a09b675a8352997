#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <string>
#include <vector>

// Small files that unpack or parse into something huge: sheets of countless cells, shared
// strings out of measure, Word documents of countless nodes, zip entries that inflate a
// thousand times or lie about their size. Each is written piece by piece, so even one that
// unpacks to gigabytes is made in little memory.
namespace juanzi::test {

// A zip entry whose bytes are `head`, `count` times `repeated`, then `tail`.
struct ZipPart {
    std::string name;
    QByteArray head;
    QByteArray repeated;
    qint64 count = 0;
    QByteArray tail;
    // The uncompressed size the zip's headers state; -1: the true one.
    qint64 declaredSize = -1;
};

// Content for hostileXlsx or hostileDocx, which name the part.
ZipPart content(const QByteArray& head, const QByteArray& repeated = {}, qint64 count = 0,
                const QByteArray& tail = {}, qint64 declaredSize = -1);

// The parts deflated into a zip file (no zip64: each part under 4 GiB).
QByteArray zipOf(const std::vector<ZipPart>& parts);

// A .xlsx whose one sheet holds the column names 题型, 题目, 答案 (inline) and then `rows`
// as sheetData content (the name of `rows` is not used); `shared`, when it has content,
// is the content of its shared strings <sst>.
QByteArray hostileXlsx(const ZipPart& rows, const ZipPart& shared = content({}),
                       const std::vector<ZipPart>& more = {});

// A part of `bytes` random bytes that nothing refers to: it does not pack, so it lets the
// rest of a file unpack to a hundred times the file's size.
ZipPart noise(const std::string& name, qint64 bytes);

// `rows` rows of `cellsPerRow` empty cells <c/> after the column names.
QByteArray emptyCellsXlsx(qint64 rows, int cellsPerRow);
// `count` empty shared strings.
QByteArray sharedStringsXlsx(qint64 count);
// One shared text of `characters` characters, shown as 题目 and 答案 of `rows` 简答题.
QByteArray sharedTextXlsx(qint64 characters, qint64 rows);
// A sheet whose XML is padded with `bytes` blanks: a part that inflates a thousand times.
QByteArray paddedXlsx(qint64 bytes);

// A .docx whose body is `body` (head, repeated, tail), with `more` parts beside it; its main
// part's relationships name word/media/zeros.bin as "rIdZ".
QByteArray hostileDocx(const ZipPart& body, const std::vector<ZipPart>& more = {});

// A Word 题库 of one 简答题 followed by `count` times `paragraph`.
QByteArray wordBankOf(const QByteArray& paragraph, qint64 count);
// A Word 题库 whose one 计算题 shows an object of `bytes` zeros (word/media/zeros.bin).
QByteArray zerosWordBank(qint64 bytes);
// A question document of `count` times `paragraph`.
QByteArray questionDocumentOf(const QByteArray& paragraph, qint64 count);
// A question document showing an object of `bytes` zeros.
QByteArray zerosQuestionDocument(qint64 bytes);

} // namespace juanzi::test
