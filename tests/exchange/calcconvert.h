#pragma once
#include "support/files.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace juanzi::test {

// The spreadsheet at `path` converted by LibreOffice Calc with the filter (e.g. "xlsx", or
// "csv:Text - txt - csv (StarCalc):44,34,76"): the bytes of the file it writes. Empty with
// the reason in *skipped when Calc is not installed; empty with *failure set when the
// conversion fails.
inline QByteArray convertedByLibreOffice(const QString& path, const QString& filter,
                                         const QString& suffix, QString* skipped,
                                         QString* failure) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        *skipped = QStringLiteral("LibreOffice (soffice) is not installed");
        return {};
    }
    // Calc is a package of its own (libreoffice-calc-nogui); without it soffice cannot load .xlsx.
    if (!QFile::exists(QFileInfo(soffice).canonicalPath() + QStringLiteral("/libscfiltlo.so"))) {
        *skipped = QStringLiteral("LibreOffice Calc (libreoffice-calc-nogui) is not installed");
        return {};
    }
    QTemporaryDir out;
    QProcess process;
    process.start(
        soffice,
        {"-env:UserInstallation=" + QUrl::fromLocalFile(out.filePath("profile")).toString(),
         "--headless", "--convert-to", filter, "--outdir", out.filePath("out"), path});
    process.waitForFinished(120000);
    const QString converted =
        out.filePath("out/" + QFileInfo(path).completeBaseName() + "." + suffix);
    if (!QFile::exists(converted))
        *failure = QString::fromLocal8Bit(process.readAllStandardError());
    return ReadFileBytes(converted);
}

// The first sheet of the spreadsheet at `path` as LibreOffice Calc saves it as CSV (UTF-8,
// comma, double quotes).
inline QByteArray csvByLibreOffice(const QString& path, QString* skipped, QString* failure) {
    return convertedByLibreOffice(path, "csv:Text - txt - csv (StarCalc):44,34,76", "csv", skipped,
                                  failure);
}

} // namespace juanzi::test
