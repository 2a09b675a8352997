/*
 * Converts a batch of old Word documents to .docx through a single LibreOffice run and reports the
 * outcome file by file. Each input is checked by its leading bytes, linked into a temporary folder
 * under its index, and converted there. The staged results are then read back and written to the
 * target folder under names derived from the sources. That index ties input, link, staged output
 * and result entry together, so their order must not change during a call.
 */
#include "docconvert.h"
#include "officeprocess.h"

#include "core/filecopy.h"
#include "core/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>

namespace juanzi {

namespace {

// Word 97–2003 and Word 6/95 files are OLE compound files; old banks also hold RTF and
// .docx files saved under a .doc name. Anything else LibreOffice would take as plain text.
bool looksLikeWord(const QByteArray& bytes) {
    // The longest signature is eight bytes, which is why the caller reads just that many; a
    // shorter or empty file matches only if a whole signature fits.
    return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || bytes.startsWith("{\\rtf") ||
           bytes.startsWith("PK\x03\x04");
}

// Puts a converted file as `name` into `folder` (see ExistingDocx).
Result<QString> place(const QString& folder, const QString& name, const QByteArray& bytes,
                      ExistingDocx existing) {
    const QString path = folder + name;
    if (existing == ExistingDocx::Replace) {
        if (const Status saved = saveFileWhole(path, bytes); !saved)
            return saved.failure();
        return name;
    }
    // A file of the same name and content is reused, so converting again adds no duplicate.
    // Otherwise the returned name may differ from the one asked for, and callers must use the
    // returned one.
    if (QFileInfo(path).isFile() && holdsBytes(path, bytes))
        return name;
    return writeUnderFreeName(folder, name, bytes);
}

// Why `path` cannot go to LibreOffice; empty when it can.
QString unfitForOffice(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件 %1:%2").arg(path, file.errorString());
    return looksLikeWord(file.read(8)) ? QString() : QStringLiteral("不是 Word 文档,无法转换。");
}

} // namespace

DocConverter::DocConverter(QString program) : program_(std::move(program)) {}

// Both values are in milliseconds; the whole batch shares one limit made from them.
void DocConverter::setTimeLimit(int baseMs, int perFileMs) {
    baseMs_ = baseMs;
    perFileMs_ = perFileMs;
}

QVector<DocConversion> DocConverter::convert(const QStringList& files, const QString& outDir,
                                             ExistingDocx existing,
                                             const CancelToken* cancel) const {
    const QString target = withSlash(outDir);
    QVector<DocConversion> results;
    for (const QString& file : files)
        results.push_back({file, {}, {}});
    // The folder and all in it vanish when this object goes out of scope, so staged files must be
    // read before returning.
    QTemporaryDir work;
    const QString in = work.filePath(QStringLiteral("in/"));
    const QString out = work.filePath(QStringLiteral("out/"));
    if (!work.isValid() || !QDir().mkpath(in) || !QDir().mkpath(out) || !QDir().mkpath(target)) {
        for (DocConversion& r : results)
            r.error = QStringLiteral("无法建立转换用的文件夹,请检查磁盘空间和写入权限。");
        return results;
    }
    // Each file goes to LibreOffice through a numbered link: names that look like options
    // or share a base name cannot disturb the call, and nothing is copied.
    QStringList args{QStringLiteral("--convert-to"), QStringLiteral("docx"),
                     QStringLiteral("--outdir"), out};
    QVector<int> pending;
    for (int i = 0; i < results.size(); ++i) {
        const QString link = in + QString::number(i) + QStringLiteral(".doc");
        QString& error = results[i].error;
        error = unfitForOffice(files.at(i));
        // The link target must be absolute, as a relative one would be resolved from the temporary
        // folder.
        if (error.isEmpty() && !QFile::link(QFileInfo(files.at(i)).absoluteFilePath(), link))
            error = QStringLiteral("无法在临时文件夹中准备转换,请检查磁盘空间。");
        if (error.isEmpty()) {
            args << link;
            pending << i;
        }
    }
    if (pending.isEmpty())
        return results;
    // With a base of 60000 and 30000 per file, three pending files get 150000 ms. The sum is made
    // in 64 bits and capped, so a huge batch cannot overflow int.
    const qint64 limit = baseMs_ + qint64(perFileMs_) * pending.size();
    const Result<OfficeRun> run = runOffice({program_,
                                             args,
                                             int(std::min<qint64>(limit, INT_MAX)),
                                             officeMissingMessage(),
                                             {},
                                             cancel});
    for (const int i : pending) {
        DocConversion& r = results[i];
        // LibreOffice keeps the base name of its input, so the link 3.doc comes out as 3.docx.
        const QString staged = out + QString::number(i) + QStringLiteral(".docx");
        if (!run) {
            r.error = run.message();
        } else if (run->ended == Ended::Cancelled) {
            // Tested before the staged file, so a cancelled run delivers nothing, even for
            // documents already converted.
            r.cancelled = true;
        } else if (!QFileInfo(staged).isFile()) {
            r.error = QStringLiteral("LibreOffice 没有生成 .docx 文件。") +
                      (run->log.isEmpty() ? QString() : QStringLiteral("\n") + run->log);
        } else {
            const Result<QByteArray> converted = readFileWhole(staged);
            const Result<QString> copy =
                converted ? place(target, docxNameFor(r.source), *converted, existing)
                          : Result<QString>(converted.failure());
            r.name = copy ? *copy : QString();
            r.error = copy.message();
        }
    }
    return results;
}

QString docConversionCaption() {
    return QStringLiteral("正在把旧格式(.doc)的题目文档转换为 .docx…");
}

QString officeMissingMessage() {
    return QStringLiteral("未安装 LibreOffice,无法把 .doc 文档转换为 .docx。"
                          "请先安装:apt install libreoffice-writer-nogui");
}

bool isOldWordName(const QString& name) {
    return name.endsWith(QStringLiteral(".doc"), Qt::CaseInsensitive);
}

// Drops the folder and only the last suffix: "old/test.v2.doc" gives "test.v2.docx".
QString docxNameFor(const QString& docName) {
    return QFileInfo(docName).completeBaseName() + QStringLiteral(".docx");
}

} // namespace juanzi
