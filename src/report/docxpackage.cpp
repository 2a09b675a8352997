/*
 * Turns a zip archive into an in-memory list of named parts and back again, using libzip on memory
 * buffers in both directions. fromFile hands a file's bytes to fromBytes, which passes the entries
 * it keeps to setPart; toBytes writes the list out as a new archive. parts_ holds the order and
 * the bytes while index_ maps a name to its position there, so the two must change together.
 */
#include "docxpackage.h"

#include "reportfailure.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <zip.h>

namespace juanzi {

namespace {

QString zipErrorText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// Stored media are compressed already; recompressing them only costs time.
bool worthCompressing(const std::string& name) {
    static const char* const packed[] = {".png", ".jpg", ".jpeg", ".gif", ".zip", ".docx", ".xlsx"};
    for (const char* ext : packed) {
        const size_t n = std::char_traits<char>::length(ext);
        // The length test keeps the subtraction from wrapping on names shorter than the extension.
        // Lower-casing lets "image1.PNG" match ".png".
        if (name.size() >= n &&
            QByteArray::fromStdString(name.substr(name.size() - n)).toLower() == QByteArray(ext))
            return false;
    }
    return true;
}

} // namespace

DocxPackage DocxPackage::fromBytes(const QByteArray& bytes, const QString& label) {
    zip_error_t error;
    zip_error_init(&error);
    // The source does not copy: `bytes` outlives the archive.
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), size_t(bytes.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        // Copied out first, because zip_error_fini releases what the error holds.
        const QString reason = zipErrorText(&error);
        // A successful open takes the source over; after a failed one it is still ours to free.
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        throw ReportFailure(
            QStringLiteral("文件 %1 不是可读的 .docx 文档 (%2)").arg(label, reason));
    }
    // From here the archive is closed on every way out, including the throws in the loop, and
    // closing it also releases the source.
    std::unique_ptr<zip_t, int (*)(zip_t*)> guard(archive, zip_close);
    zip_error_fini(&error);

    DocxPackage package;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !st.name)
            continue;
        std::string name = st.name;
        // Directory entries carry no bytes and are not parts.
        if (name.empty() || name.back() == '/')
            continue;
        // "/word/document.xml" is kept as "word/document.xml", the form that lookups use.
        if (name.front() == '/')
            name.erase(0, 1);
        // Far beyond any question document: refused rather than exhausting memory.
        constexpr zip_uint64_t kLargestPart = 256ull << 20;
        // The declared size is checked before the buffer is allocated from it. A part of exactly
        // 256 MiB still passes.
        if (st.size > kLargestPart)
            throw ReportFailure(QStringLiteral("文件 %1 中的 %2 过大,无法读取")
                                    .arg(label, QString::fromStdString(name)));
        std::string data(size_t(st.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        const zip_int64_t read = file ? zip_fread(file, data.data(), st.size) : -1;
        if (file)
            zip_fclose(file);
        // An entry that cannot be opened gives -1 and a truncated one a smaller count, so both end
        // here; an empty entry reads 0 of 0 and is kept.
        if (read != zip_int64_t(st.size))
            throw ReportFailure(QStringLiteral("文件 %1 已损坏,无法读取其中的 %2")
                                    .arg(label, QString::fromStdString(name)));
        package.setPart(name, std::move(data));
    }
    return package;
}

DocxPackage DocxPackage::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportFailure(QStringLiteral("无法读取文件 %1: %2").arg(path, file.errorString()));
    return fromBytes(file.readAll(), path);
}

const std::string& DocxPackage::part(const std::string& name) const {
    // Static because a reference is returned and must outlive the call. A stored part may be empty
    // too; contains() tells the two cases apart.
    static const std::string none;
    const auto it = index_.find(name);
    return it == index_.end() ? none : parts_[it->second].second;
}

void DocxPackage::setPart(const std::string& name, std::string bytes) {
    const auto it = index_.find(name);
    if (it != index_.end()) {
        // Only the bytes change, so the part keeps its place and index_ stays right. When an
        // archive holds a name twice, the later entry's bytes win at the earlier position.
        parts_[it->second].second = std::move(bytes);
        return;
    }
    // The size before appending is the new part's position: with three parts stored, the next gets
    // 3.
    index_.emplace(name, parts_.size());
    parts_.emplace_back(name, std::move(bytes));
}

std::vector<std::string> DocxPackage::partNames() const {
    std::vector<std::string> names;
    names.reserve(parts_.size());
    for (const auto& p : parts_)
        names.push_back(p.first);
    return names;
}

QByteArray DocxPackage::toBytes() const {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        const QString reason = zipErrorText(&error);
        if (target)
            zip_source_free(target);
        zip_error_fini(&error);
        throw ReportFailure(QStringLiteral("无法生成文档: %1").arg(reason));
    }
    zip_error_fini(&error);
    zip_source_keep(target); // read the written bytes after zip_close
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> targetGuard(target, zip_source_free);

    // Nothing guards the archive here, so each failure must discard it by hand, after copying the
    // reason that belongs to it. This always throws, so callers need no return after it.
    auto fail = [&](const QString& what) {
        const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        throw ReportFailure(QStringLiteral("无法生成文档 (%1): %2").arg(what, reason));
    };
    // The content types part comes first, as office programs expect.
    std::vector<const std::pair<std::string, std::string>*> order;
    // Two passes put one part in front and leave the others in stored order. The pointers stay
    // valid because parts_ does not change during this method.
    for (const auto& p : parts_)
        if (p.first == "[Content_Types].xml")
            order.push_back(&p);
    for (const auto& p : parts_)
        if (p.first != "[Content_Types].xml")
            order.push_back(&p);
    for (const auto* p : order) {
        // The part bytes stay alive in parts_ until zip_close below.
        zip_source_t* data = zip_source_buffer(archive, p->second.data(), p->second.size(), 0);
        const zip_int64_t idx =
            data ? zip_file_add(archive, p->first.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        // The archive owns the data source only once the entry was added.
        if (idx < 0) {
            if (data)
                zip_source_free(data);
            fail(QString::fromStdString(p->first));
        }
        zip_set_file_compression(archive, zip_uint64_t(idx),
                                 worthCompressing(p->first) ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // libzip compresses and writes the entries here, not when they are added. A failed close
    // leaves the archive open, which is why fail may still discard it.
    if (zip_close(archive) != 0)
        fail(QStringLiteral("zip"));

    QByteArray bytes;
    if (zip_source_open(target) != 0)
        throw ReportFailure(QStringLiteral("无法生成文档: 读取压缩结果失败"));
    // Seeking to the end and asking for the position gives the finished archive's length.
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    bytes.resize(qsizetype(size));
    const zip_int64_t read = zip_source_read(target, bytes.data(), zip_uint64_t(size));
    zip_source_close(target);
    if (read != size)
        throw ReportFailure(QStringLiteral("无法生成文档: 读取压缩结果失败"));
    return bytes;
}

} // namespace juanzi
