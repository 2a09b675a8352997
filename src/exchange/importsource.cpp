/*
 * Turns a file on disk into bytes and bytes into text, answering with a message or with no value
 * rather than with part of the content. The file is held whole in memory, so its size is checked
 * before it is read. Decoding tries UTF-16, then strict UTF-8, then GB18030; the order matters,
 * because GB18030 accepts many byte sequences that are really UTF-8.
 */
#include "importsource.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace juanzi {

namespace {

// A larger file is refused before it is read: far beyond any question bank.
constexpr qint64 kMaxFileBytes = 128ll << 20;

} // namespace

Result<QByteArray> readSourceFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件 %1:%2").arg(path, file.errorString()));
    if (file.size() > kMaxFileBytes)
        return fail(QStringLiteral("文件 %1 太大(超过 128 MB),无法读取。请拆分成几个文件后再导入。")
                        .arg(path));
    QByteArray bytes = file.readAll();
    // Checked before emptiness, so that a read that failed at the first byte is not reported as an
    // empty file.
    if (bytes.size() != file.size())
        return fail(QStringLiteral("无法读取文件 %1:%2").arg(path, file.errorString()));
    if (bytes.isEmpty())
        return fail(QStringLiteral("文件 %1 是空的,没有可读取的内容。").arg(path));
    return bytes;
}

bool isZipPackage(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

namespace {

// UTF-16 by its byte order mark, or else by the zero bytes its ASCII characters (digits,
// line breaks) have and UTF-8 or GB18030 text never has: on odd places little-endian.
std::optional<QStringDecoder::Encoding> utf16Of(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder::Utf16BE;
    if (bytes.size() % 2 != 0 || !bytes.contains('\0'))
        return std::nullopt;
    qsizetype even = 0;
    qsizetype odd = 0;
    const qsizetype sampled = std::min<qsizetype>(bytes.size(), 1 << 16);
    for (qsizetype i = 0; i < sampled; ++i)
        if (bytes.at(i) == '\0')
            ++(i % 2 ? odd : even);
    // Also reached when the zero bytes all lie beyond the sample: 0 equals 0, and decodeText goes
    // on to UTF-8.
    if (odd == even)
        return std::nullopt;
    return odd > even ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
}

} // namespace

std::optional<QString> decodeText(const QByteArray& bytes) {
    if (const auto utf16 = utf16Of(bytes)) {
        // Stateless makes a sequence cut off at the end an error. The decoding happens in the
        // conversion to QString, so hasError must be asked after it.
        QStringDecoder decoder(*utf16, QStringDecoder::Flag::Stateless);
        const bool marked = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
        QString text = decoder.decode(marked ? bytes.mid(2) : bytes);
        if (!decoder.hasError())
            return text;
        return std::nullopt;
    }
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(marked ? bytes.mid(3) : bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    if (marked || !gb.isValid())
        return std::nullopt;
    text = gb.decode(bytes);
    if (gb.hasError())
        return std::nullopt;
    return text;
}

} // namespace juanzi
