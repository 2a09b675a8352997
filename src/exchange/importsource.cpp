#include "importsource.h"

#include <QFile>
#include <QStringDecoder>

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
    if (bytes.size() != file.size())
        return fail(QStringLiteral("无法读取文件 %1:%2").arg(path, file.errorString()));
    if (bytes.isEmpty())
        return fail(QStringLiteral("文件 %1 是空的,没有可读取的内容。").arg(path));
    return bytes;
}

bool isZipPackage(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

std::optional<QString> decodeText(const QByteArray& bytes) {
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
