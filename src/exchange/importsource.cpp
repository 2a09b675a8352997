/*
 * Loads a file to import and recognises what its bytes are. readSourceFile returns either bytes or
 * an error, isZipPackage tests the opening bytes, and decodeText turns bytes into text.
 */
#include "importsource.h"

#include <QFile>
#include <QStringDecoder>

namespace juanzi {

namespace {

// A larger file is refused before it is read: far beyond any question bank.
constexpr qint64 kMaxFileBytes = 128ll << 20;

} // namespace

SourceBytes readSourceFile(const QString& path) {
    SourceBytes source;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        source.error = QStringLiteral("无法打开文件 %1:%2").arg(path, file.errorString());
        return source;
    }
    // The limit is 134,217,728 bytes; a file of exactly that size is still read.
    if (file.size() > kMaxFileBytes) {
        source.error =
            QStringLiteral("文件 %1 太大(超过 128 MB),无法读取。请拆分成几个文件后再导入。")
                .arg(path);
        return source;
    }
    source.bytes = file.readAll();
    // A length that differs from the file's size means a broken read, which must not pass as a
    // shorter file.
    if (source.bytes.size() != file.size())
        source.error = QStringLiteral("无法读取文件 %1:%2").arg(path, file.errorString());
    else if (source.bytes.isEmpty())
        source.error = QStringLiteral("文件 %1 是空的,没有可读取的内容。").arg(path);
    if (!source.error.isEmpty())
        source.bytes.clear();
    return source;
}

bool isZipPackage(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

bool decodeText(const QByteArray& bytes, QString* text) {
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    // Stateless makes a character cut off at the end an error too, so damaged UTF-8 is not
    // accepted with its tail missing.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = utf8.decode(marked ? bytes.mid(3) : bytes);
    if (!utf8.hasError())
        return true;
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    if (marked || !gb.isValid())
        return false;
    *text = gb.decode(bytes);
    return !gb.hasError();
}

} // namespace juanzi
