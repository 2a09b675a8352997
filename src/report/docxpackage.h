#pragma once
#include <QByteArray>
#include <QString>
#include <string>
#include <unordered_map>
#include <vector>

namespace juanzi {

// The parts of a zip package (.docx) held in memory, in their stored order.
// Part names are zip entry names without a leading "/" ("word/document.xml").
class DocxPackage {
public:
    // Reads a package; throws ReportFailure naming `label` when the bytes are no zip file.
    static DocxPackage fromBytes(const QByteArray& bytes, const QString& label);
    // Reads a package file; throws ReportFailure naming the file when it cannot be read.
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
    std::vector<std::pair<std::string, std::string>> parts_;
    std::unordered_map<std::string, size_t> index_;
};

} // namespace juanzi
