/*
 * Reads zip packages through libzip into named parts held in memory, and writes such parts back as
 * a zip. A reader lists the archive's entries first, then unpacks a part by name, whole or as a
 * stream. Before a part is unpacked, its declared size is charged both to a cap derived from the
 * packed size and to a budget that several readers can share. Bytes beyond the declared size mean
 * damage. Failures surface as ReportFailure with a message that names the file.
 */
#include "docxpackage.h"

#include "reportfailure.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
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
        // The length test comes first: for a name shorter than the extension the subtraction would
        // wrap and substr would throw. The suffix is compared in lower case, so "word/media/A.PNG"
        // is stored as it is, while "word/document.xml" is deflated.
        if (name.size() >= n &&
            QByteArray::fromStdString(name.substr(name.size() - n)).toLower() == QByteArray(ext))
            return false;
    }
    return true;
}

// libzip's default is the maximum, 9; level 6 deflates document text about three times as
// fast for files under a tenth larger.
constexpr zip_uint32_t kDeflateLevel = 6;

quint64 gDocumentReadLimit = 256ull << 20;

// What a package may unpack, by its size: a hundred times, and 16 MiB however small it is.
constexpr quint64 kInflateFactor = 100;
constexpr quint64 kInflateFloor = 16ull << 20;

// The floor decides up to about 168 KB of packed data: a 100 KB file may unpack 16 MiB, a 1 MiB
// file 100 MiB.
quint64 inflateCap(quint64 packedBytes) {
    return std::max(kInflateFloor, packedBytes * kInflateFactor);
}

// False for entry names that could lead out of a folder when unpacked, and for folders.
bool isSafePartName(const std::string& name) {
    for (const char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    // The split keeps empty pieces, so an empty name, "/a", "a//b" and the folder entry "a/" each
    // give one and are refused below.
    const QStringList pieces = QString::fromStdString(name).split(QLatin1Char('/'));
    if (pieces.first().contains(QLatin1Char(':'))) // a drive, as in "C:"
        return false;
    for (const QString& piece : pieces)
        if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String(".."))
            return false;
    return true;
}

void closeArchive(zip_t* archive) {
    zip_discard(archive); // read only: nothing to write back
}

// Opens the archive of `source`, which it then owns; throws naming `label` on failure.
zip_t* openArchive(zip_source_t* source, zip_error_t* error, const QString& label) {
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, error) : nullptr;
    if (archive) {
        zip_error_fini(error);
        return archive;
    }
    const int code = zip_error_code_zip(error);
    // The text is copied into a QString now, because zip_error_fini below releases what the error
    // holds.
    const QString reason = zipErrorText(error);
    // libzip takes over the source only when the open succeeds, so after a failure it has to be
    // freed here.
    if (source)
        zip_source_free(source);
    zip_error_fini(error);
    // These codes mean that the file itself could not be found, opened or read; any other code is
    // reported as a file that is no readable .docx.
    if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ)
        throw ReportFailure(QStringLiteral("无法读取文件 %1: %2").arg(label, reason));
    throw ReportFailure(QStringLiteral("文件 %1 不是可读的 .docx 文档 (%2)").arg(label, reason));
}

zip_source_t* bufferSource(const QByteArray& bytes, zip_error_t* error) {
    zip_error_init(error);
    // The source does not copy: the reader keeps `bytes` while the archive is open.
    return zip_source_buffer_create(bytes.constData(), size_t(bytes.size()), 0, error);
}

zip_source_t* fileSource(const QString& path, zip_error_t* error) {
    zip_error_init(error);
    return zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, error);
}

} // namespace

quint64 documentReadLimit() {
    return gDocumentReadLimit;
}

void setDocumentReadLimit(quint64 bytes) {
    gDocumentReadLimit = bytes;
}

// Takes all of `bytes` or nothing. Comparing before subtracting keeps the unsigned remainder from
// wrapping below zero.
bool ReadBudget::take(quint64 bytes) {
    if (bytes > remaining_)
        return false;
    remaining_ -= bytes;
    return true;
}

// Both amounts are tested before either is subtracted, so a refused call leaves the two counters
// as they were.
bool ReadBudget::takeXml(quint64 nodes, quint64 bytes) {
    if (nodes > nodesRemaining_ || bytes > xmlBytesRemaining_)
        return false;
    nodesRemaining_ -= nodes;
    xmlBytesRemaining_ -= bytes;
    return true;
}

// Counts elements, attributes and stretches of text in one pass, without building a tree. In `<a
// b="1">x</a>` the opening tag, the '=' and the text after '>' count one each, and the closing tag
// nothing, which makes 3. White space between two tags counts as text too.
quint64 countXmlNodes(std::string_view xml) {
    // Outside a tag, in a tag, in a quoted attribute value; '>' inside a value ends nothing.
    enum { Text, Tag, Quoted } state = Text;
    char quote = 0;
    quint64 nodes = 0;
    const char* end = xml.data() + xml.size();
    for (const char* c = xml.data(); c != end; ++c) {
        switch (state) {
        case Text:
            if (*c == '<') {
                state = Tag;
                if (c + 1 != end && c[1] != '/')
                    ++nodes;
            }
            break;
        case Tag:
            if (*c == '"' || *c == '\'') {
                state = Quoted;
                quote = *c;
            } else if (*c == '=') {
                ++nodes;
            } else if (*c == '>') {
                state = Text;
                if (c + 1 != end && c[1] != '<')
                    ++nodes;
            }
            break;
        case Quoted:
            if (*c == quote)
                state = Tag;
            break;
        }
    }
    return nodes;
}

PackageReader::PackageReader(const QByteArray& bytes, const QString& label, ReadBudget& budget)
    : bytes_(bytes), label_(label), budget_(budget), inflateCap_(inflateCap(quint64(bytes.size()))),
      archive_(nullptr, closeArchive) {
    zip_error_t error;
    // bufferSource runs while the arguments are evaluated, so `error` is initialised before
    // openArchive reads or finishes it.
    archive_.reset(openArchive(bufferSource(bytes_, &error), &error, label_));
    listEntries();
}

// The path serves as the label in messages. For a missing file the size is 0 and the cap falls to
// its floor; the failure itself is then thrown by openArchive.
PackageReader::PackageReader(const QString& path, ReadBudget& budget)
    : label_(path), budget_(budget), inflateCap_(inflateCap(quint64(QFileInfo(path).size()))),
      archive_(nullptr, closeArchive) {
    zip_error_t error;
    archive_.reset(openArchive(fileSource(path, &error), &error, label_));
    listEntries();
}

PackageReader::~PackageReader() = default;

void PackageReader::listEntries() {
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_.get(), zip_uint64_t(i), 0);
        // index_ keeps the entry's number in the archive, which differs from its place in names_
        // once an entry has been skipped. Of entries with the same name the first wins, and the
        // later ones appear in neither.
        if (name && isSafePartName(name) && index_.emplace(name, quint64(i)).second)
            names_.emplace_back(name);
    }
}

// Called for every read, so a part read twice is charged twice. The cap of this file is tested
// before the shared budget, and read_ grows only when both have room.
void PackageReader::charge(quint64 size) {
    // read_ never exceeds inflateCap_, since it grows only after this test; the subtraction
    // therefore cannot wrap.
    if (size > inflateCap_ - read_)
        throw ReportFailure(
            QStringLiteral(
                "文件 %1 解压后超过 %2,是文件本身的 %3 倍以上,不是正常的文档或表格"
                "(可能是恶意构造的压缩包),无法读取。请用 Word、Excel 或 WPS 重新保存后再试。")
                .arg(label_, QLocale::c().formattedDataSize(qint64(inflateCap_), 0))
                .arg(kInflateFactor));
    if (budget_.take(size)) {
        read_ += size;
        return;
    }
    const QString limit = QLocale::c().formattedDataSize(qint64(budget_.limit()), 0);
    // Tells a file too large on its own from a budget used up by several. With a limit of 256 MiB
    // and a part of 100 MiB, a file that has already read 200 MiB is over by itself (100 > 56).
    // One that has read 20 MiB while others took 200 MiB gets the message about the total (100 <=
    // 236).
    if (size > budget_.limit() - read_)
        throw ReportFailure(QStringLiteral("文件 %1 解压后超过 %2,无法读取。请缩小该文件后重试。")
                                .arg(label_, limit));
    throw ReportFailure(QStringLiteral("读到文件 %1 时,本次用到的文档解压后合计超过 %2,无法生成。"
                                       "请减少试卷中的题目文档或缩小这些文件后重试。")
                            .arg(label_, limit));
}

namespace {

ReportFailure damagedPart(const QString& label, const std::string& name) {
    return ReportFailure(QStringLiteral("文件 %1 已损坏,无法读取其中的 %2")
                             .arg(label, QString::fromStdString(name)));
}

} // namespace

// Gives null for a name that is not listed. The full declared size is charged at once, even if the
// caller reads only the beginning of the stream.
std::unique_ptr<PackageReader::PartDevice> PackageReader::openPart(const std::string& name) {
    const auto found = index_.find(name);
    if (found == index_.end())
        return nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_.get(), found->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw damagedPart(label_, name);
    charge(st.size);
    // When zip_fopen_index fails, the device is still made, marked as damaged by its null file:
    // reads return -1 and finish() throws.
    std::unique_ptr<PartDevice> device(
        new PartDevice(zip_fopen_index(archive_.get(), found->second, 0), st.size, label_, name));
    device->open(QIODevice::ReadOnly);
    return device;
}

PackageReader::PartDevice::PartDevice(zip_file* file, quint64 size, QString label, std::string name)
    : file_(file), size_(size), damaged_(file == nullptr), label_(std::move(label)),
      name_(std::move(name)) {}

PackageReader::PartDevice::~PartDevice() {
    if (file_)
        zip_fclose(file_);
}

bool PackageReader::PartDevice::atEnd() const {
    // QIODevice may have read ahead, so done_ can reach size_ while bytes still wait in its
    // buffer. The base class check keeps the end from being reported before those are consumed.
    return (damaged_ || done_ >= size_) && QIODevice::atEnd();
}

// Returns -1 both at the regular end and on damage, so a consumer of the stream cannot tell them
// apart; finish() does, and has to be called after reading.
qint64 PackageReader::PartDevice::readData(char* data, qint64 maxSize) {
    if (damaged_ || done_ >= size_)
        return -1;
    if (maxSize <= 0)
        return 0;
    // The request is cut to what the declared size leaves, so surplus data never reaches the
    // consumer.
    const zip_int64_t n =
        zip_fread(file_, data, std::min<quint64>(quint64(maxSize), size_ - done_));
    // Zero counts as damage as well: the data ended before the declared size was reached.
    if (n <= 0) {
        damaged_ = true;
        return -1;
    }
    done_ += zip_uint64_t(n);
    return n;
}

// Unpacks and drops whatever the consumer left unread, so that damage behind the point where it
// stopped is found too. Throws unless the entry holds exactly its declared size.
void PackageReader::PartDevice::finish() {
    // An entry that holds more than it declares is damaged; it is not unpacked further.
    char rest[4096];
    while (!damaged_ && done_ < size_)
        if (readData(rest, sizeof rest) < 0)
            break;
    char more = 0;
    if (damaged_ || done_ != size_ || zip_fread(file_, &more, 1) > 0)
        throw damagedPart(label_, name_);
}

// Gives an empty string for a name that is not listed, so the result does not distinguish a
// missing part from an empty one.
std::string PackageReader::read(const std::string& name) {
    const auto found = index_.find(name);
    if (found == index_.end())
        return {};
    auto damaged = [&] { return damagedPart(label_, name); };
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_.get(), found->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw damaged();
    // Charged before the buffer is allocated, because the declared size comes from the archive and
    // could ask for any amount of memory.
    charge(st.size);
    std::string data(size_t(st.size), '\0');
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen_index(archive_.get(), found->second, 0), zip_fclose);
    zip_uint64_t done = 0;
    while (file && done < st.size) {
        const zip_int64_t n = zip_fread(file.get(), data.data() + done, st.size - done);
        if (n <= 0)
            break;
        done += zip_uint64_t(n);
    }
    // An entry that holds more than it declares is damaged; it is not unpacked further.
    char more = 0;
    if (done != st.size || (file && zip_fread(file.get(), &more, 1) > 0))
        throw damaged();
    return data;
}

// Reads the parts in the order of the archive's entries, which becomes the order of the package.
// One unreadable part makes the whole load throw.
DocxPackage DocxPackage::readAll(PackageReader& reader) {
    DocxPackage package;
    for (const std::string& name : reader.partNames())
        package.setPart(name, reader.read(name));
    return package;
}

DocxPackage DocxPackage::fromBytes(const QByteArray& bytes, const QString& label) {
    // The reader keeps a reference to the budget, so the budget is declared before it and outlives
    // it. Being new, it holds this package to the limit on its own, whatever other packages have
    // used.
    ReadBudget budget;
    return fromBytes(bytes, label, budget);
}

DocxPackage DocxPackage::fromBytes(const QByteArray& bytes, const QString& label,
                                   ReadBudget& budget) {
    PackageReader reader(bytes, label, budget);
    return readAll(reader);
}

DocxPackage DocxPackage::fromFile(const QString& path) {
    ReadBudget budget;
    PackageReader reader(path, budget);
    return readAll(reader);
}

// A missing part gives a reference to one shared empty string. A reference to an existing part
// shows the new bytes after setPart replaces that part.
const std::string& DocxPackage::part(const std::string& name) const {
    static const std::string none;
    const auto it = index_.find(name);
    return it == index_.end() ? none : parts_[it->second].second;
}

void DocxPackage::setPart(const std::string& name, std::string bytes) {
    const auto it = index_.find(name);
    if (it != index_.end()) {
        // A replaced part keeps its place, so its index entry stays valid and the order of writing
        // does not change.
        parts_[it->second].second = std::move(bytes);
        return;
    }
    // The size is taken before the part is appended, which makes it the new part's position; the
    // two lines cannot be swapped.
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

// Builds the zip in a memory buffer owned by libzip and copies it out at the end. The parts
// themselves are not changed, so it can be called again after further edits.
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
    // Frees the extra reference taken above on every way out, including the throws below.
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> targetGuard(target, zip_source_free);

    auto fail = [&](const QString& what) {
        // The message belongs to the archive, so it is copied before zip_discard frees both.
        const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        throw ReportFailure(QStringLiteral("无法生成文档 (%1): %2").arg(what, reason));
    };
    // The content types part comes first, as office programs expect.
    std::vector<const std::pair<std::string, std::string>*> order;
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
        // Once added, the source belongs to the archive; it is freed here only when adding failed.
        if (idx < 0) {
            if (data)
                zip_source_free(data);
            fail(QString::fromStdString(p->first));
        }
        if (worthCompressing(p->first))
            zip_set_file_compression(archive, zip_uint64_t(idx), ZIP_CM_DEFLATE, kDeflateLevel);
        else
            zip_set_file_compression(archive, zip_uint64_t(idx), ZIP_CM_STORE, 0);
    }
    // The parts are read and compressed only now. When this fails the archive is still open, so
    // fail() can take its message and discard it; after success the pointer is gone, and later
    // errors throw directly.
    if (zip_close(archive) != 0)
        fail(QStringLiteral("zip"));

    QByteArray bytes;
    if (zip_source_open(target) != 0)
        throw ReportFailure(QStringLiteral("无法生成文档: 读取压缩结果失败"));
    // Moving to the end and asking for the position gives the size of the zip; the read then needs
    // the position back at the start.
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
