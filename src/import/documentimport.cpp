/*
 * Brings old Word files into the program's folders, a whole folder of documents or the single
 * template. Documents are handled one by one: a failure becomes an entry in `problems` and the
 * rest go on. The template is all or nothing instead: its bytes are held in memory and checked,
 * then the one in place is set aside, and only then is the target written, so any earlier failure
 * leaves it untouched.
 */
#include "documentimport.h"

#include "core/filecopy.h"
#include "core/savefile.h"
#include "report/wordreport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace juanzi {

namespace {

// Copies `source` into the folder `target` under its own name, never over a different file
// (an identical one serves); the problem, or empty.
QString copyAsIs(const QString& source, const QString& target) {
    const QString name = QFileInfo(source).fileName();
    // Read once: the same bytes serve for the comparison and for the write.
    const Result<QByteArray> read = readFileWhole(source);
    if (!read)
        return read.message();
    if (QFileInfo::exists(target + name))
        return holdsBytes(target + name, *read)
                   ? QString()
                   : QStringLiteral("文档文件夹中已有内容不同的同名文件 %1,未覆盖。")
                         .arg(target + name);
    return saveFileWhole(target + name, *read).message();
}

} // namespace

DocFolderImport importDocFolder(const QString& sourceDir, const QString& docDir,
                                const DocConverter& converter, const CancelToken* cancel) {
    const QString target = withSlash(docDir);
    DocFolderImport result;
    QStringList oldFiles;
    if (!QFileInfo(sourceDir).isDir()) {
        result.problems.push_back({sourceDir, QStringLiteral("找不到这个文档文件夹。")});
        return result;
    }
    if (!QDir().mkpath(target)) {
        result.problems.push_back(
            {target, QStringLiteral("无法建立文件夹,请检查它所在文件夹的写入权限。")});
        return result;
    }
    const QFileInfoList entries = QDir(sourceDir).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QStringLiteral("~$"))) // Word's owner file of an open document
            continue;
        // Only collected here, so that the .docx files are copied first. With a.doc and a.docx
        // both in the folder, a.docx keeps its name and the converted a.doc has to give way to it;
        // the other order would make a.docx a problem.
        if (isOldWordName(name)) {
            oldFiles << entry.filePath();
            continue;
        }
        if (!name.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive))
            continue;
        const QString problem = copyAsIs(entry.filePath(), target);
        if (!problem.isEmpty())
            result.problems.push_back({name, problem});
    }
    for (const DocConversion& c :
         converter.convert(oldFiles, target, ExistingDocx::TakeFreeName, cancel)) {
        const QString name = QFileInfo(c.source).fileName();
        // Only a cancelled file is copied unconverted; one whose conversion failed is reported and
        // not copied. `keptOld` thus names just the files whose copy succeeded, and `renamed` just
        // those converted, so the bank goes on naming the others as before.
        const QString problem = c.cancelled ? copyAsIs(c.source, target) : c.error;
        if (!problem.isEmpty())
            result.problems.push_back({name, problem});
        else if (c.cancelled)
            result.keptOld << name;
        else
            result.renamed.insert(name, c.name);
    }
    return result;
}

Result<QString> importTemplate(const QString& file, const QString& programDir,
                               const DocConverter& converter, const CancelToken* cancel) {
    // This failure stands when neither branch below takes the file, that is, for any other
    // extension.
    Result<QByteArray> chosen = fail(QStringLiteral("模板 %1 不是 .doc 或 .docx 文件。").arg(file));
    // Removed with all it holds when the function returns, so the converted file is read into
    // `chosen` and not passed on by path.
    QTemporaryDir work;
    if (isOldWordName(file)) {
        const DocConversion c =
            converter
                .convert({file}, work.path() + QStringLiteral("/"), ExistingDocx::Replace, cancel)
                .value(0);
        if (c.cancelled)
            chosen = fail(QStringLiteral("转换已取消,仍使用原来的模板。"));
        else
            chosen = c.error.isEmpty() ? readFileWhole(work.filePath(c.name))
                                       : Result<QByteArray>(fail(c.error));
    } else if (file.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive)) {
        chosen = readFileWhole(file);
    }
    if (!chosen)
        return chosen.failure();
    // Checked as a document run reads it: an unusable file never replaces the template.
    if (const Status usable = checkTemplate(*chosen, file); !usable) {
        // The full stop is added only where the reason lacks one, so that the two sentences join
        // properly.
        const QString& why = usable.message();
        return fail(why + (why.endsWith(QChar(u'。')) ? QString() : QStringLiteral("。")) +
                    QStringLiteral("仍使用原来的模板。"));
    }
    QString keptAs;
    const QString folder = withSlash(programDir);
    const QString target = folder + templateFileName();
    if (QFileInfo::exists(target)) {
        const Result<QByteArray> current = readFileWhole(target);
        if (!current)
            return current.failure();
        // Identical bytes end here with an empty name: importing the same template twice leaves no
        // second copy behind.
        if (*current == *chosen)
            return keptAs;
        // The template in place is kept, under a free name, before it is replaced.
        const Result<QString> kept = writeUnderFreeName(folder, templateFileName(), *current);
        // Without a kept copy the template in place must not be overwritten.
        if (!kept)
            return kept.failure();
        keptAs = *kept;
    }
    if (const Status saved = saveFileWhole(target, *chosen); !saved)
        return saved.failure();
    return keptAs;
}

} // namespace juanzi
