#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;
struct zip_file;

namespace juanzi {

// The uncompressed bytes one document run may read from its packages, the template and
// all question documents together: 256 MiB. Tests lower it to show the limit with small
// files.
quint64 documentReadLimit();
void setDocumentReadLimit(quint64 bytes);

// The XML one run may parse from its packages: nodes (elements, attributes and pieces of
// text) and bytes. A parsed node takes 40 to 60 bytes, and the text is copied into the
// tree. An import may parse 2,000,000 nodes and 64 MiB: a Word 题库 of 20,000 plainly
// formatted questions has about 1.5 million nodes in 25 MiB. A document run copies the
// question documents it parses into the paper, where they are held twice and written out
// once more: it may parse 1,000,000 nodes and 32 MiB; real question documents hold a few
// thousand nodes in some 50 KiB each.
inline constexpr quint64 kXmlNodeLimit = 2'000'000;
inline constexpr quint64 kXmlByteLimit = 64ull << 20;
inline constexpr quint64 kDocumentNodeLimit = 1'000'000;
inline constexpr quint64 kDocumentXmlByteLimit = 32ull << 20;

// What remains of the bytes that may be unpacked and of the XML that may be parsed. A
// small file packed with huge parts, or with parts of countless tiny elements, is refused
// before they are unpacked or parsed, instead of exhausting memory. By default, the limits
// of a document run.
class ReadBudget {
public:
    ReadBudget() : ReadBudget(documentReadLimit()) {}
    explicit ReadBudget(quint64 limit, quint64 nodeLimit = kDocumentNodeLimit,
                        quint64 xmlByteLimit = kDocumentXmlByteLimit)
        : limit_(limit), remaining_(limit), nodeLimit_(nodeLimit), nodesRemaining_(nodeLimit),
          xmlByteLimit_(xmlByteLimit), xmlBytesRemaining_(xmlByteLimit) {}
    // The limits of an import.
    static ReadBudget forImport() {
        return ReadBudget(documentReadLimit(), kXmlNodeLimit, kXmlByteLimit);
    }

    quint64 limit() const { return limit_; }
    quint64 nodeLimit() const { return nodeLimit_; }
    quint64 xmlByteLimit() const { return xmlByteLimit_; }
    quint64 nodesRemaining() const { return nodesRemaining_; }
    // Takes `bytes` from what remains; false, taking nothing, when fewer remain.
    bool take(quint64 bytes);
    // The same for XML of `nodes` nodes in `bytes` bytes.
    bool takeXml(quint64 nodes, quint64 bytes);

private:
    quint64 limit_;
    quint64 remaining_;
    quint64 nodeLimit_;
    quint64 nodesRemaining_;
    quint64 xmlByteLimit_;
    quint64 xmlBytesRemaining_;
};

// The nodes pugixml makes of `xml`, counted (a little over) without parsing it: each start
// tag, each attribute and each piece of text between tags.
quint64 countXmlNodes(std::string_view xml);

// A zip package (.docx) whose parts are unpacked only when asked for, each charged to a
// budget. Entries whose names could lead out of a folder when unpacked (absolute, "..",
// backslashes) are not listed. Part names have no leading "/" ("word/document.xml").
// What one package unpacks stays within 100 times its own size (16 MiB at least): office
// files pack 3 to 20 times, a zip bomb a thousand times. An entry is read no further than
// the size it declares, and one that holds more is damaged.
class PackageReader {
public:
    // Throws ReportFailure naming `label` when the bytes are no zip file.
    PackageReader(const QByteArray& bytes, const QString& label, ReadBudget& budget);
    // Reads from the file as needed; throws ReportFailure naming it when it cannot be read.
    PackageReader(const QString& path, ReadBudget& budget);
    ~PackageReader();
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    const QString& label() const { return label_; }
    bool contains(const std::string& name) const { return index_.count(name) != 0; }
    // Part names in their stored order.
    const std::vector<std::string>& partNames() const { return names_; }
    // The bytes of a part; empty when there is none. Throws ReportFailure naming the file
    // when the part is damaged or the budget does not cover it.
    std::string read(const std::string& name);

    // A part read a block at a time, for a part too large to hold whole (the cells of a
    // sheet of 100,000 rows), charged to the budget as read() charges it; null when there is
    // no such part. The device must not outlive this reader.
    class PartDevice : public QIODevice {
    public:
        ~PartDevice() override;
        bool isSequential() const override { return true; }
        bool atEnd() const override;
        // After the reading: throws ReportFailure naming the file, as read() does, when the
        // part was damaged or holds another size than it declares.
        void finish();

    protected:
        qint64 readData(char* data, qint64 maxSize) override;
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        friend class PackageReader;
        PartDevice(zip_file* file, quint64 size, QString label, std::string name);

        zip_file* file_;
        quint64 size_;
        quint64 done_ = 0;
        bool damaged_ = false;
        QString label_;
        std::string name_;
    };
    std::unique_ptr<PartDevice> openPart(const std::string& name);

private:
    void listEntries();
    void charge(quint64 size);

    QByteArray bytes_; // the archive's memory when read from bytes
    QString label_;
    ReadBudget& budget_;
    quint64 read_ = 0;       // charged by this package
    quint64 inflateCap_ = 0; // what this package may unpack, by its own size
    std::unique_ptr<zip, void (*)(zip*)> archive_;
    std::unordered_map<std::string, quint64> index_; // name → entry index
    std::vector<std::string> names_;
};

// The parts of a zip package (.docx) held in memory, in their stored order.
class DocxPackage {
public:
    // Reads every part through a PackageReader (see there for what is left out and
    // refused); without a budget, one of the run limit is used.
    static DocxPackage fromBytes(const QByteArray& bytes, const QString& label);
    static DocxPackage fromBytes(const QByteArray& bytes, const QString& label, ReadBudget& budget);
    static DocxPackage fromFile(const QString& path);

    bool contains(const std::string& name) const { return index_.count(name) != 0; }
    // The bytes of a part; empty when there is none.
    const std::string& part(const std::string& name) const;
    // Replaces a part, or adds it at the end.
    void setPart(const std::string& name, std::string bytes);
    std::vector<std::string> partNames() const;

    // The package as a zip file (text parts compressed).
    QByteArray toBytes() const;

private:
    static DocxPackage readAll(PackageReader& reader);

    std::vector<std::pair<std::string, std::string>> parts_;
    std::unordered_map<std::string, size_t> index_;
};

} // namespace juanzi
