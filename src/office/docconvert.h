#pragma once
#include "core/cancel.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace juanzi {

// What became of one old Word file.
struct DocConversion {
    QString source;         // the file as given
    QString name;           // name of the .docx in the output folder; empty when not converted
    QString error;          // why it was not converted, for the user
    bool cancelled = false; // the call was cancelled before it ended: neither name nor error
};

// How a converted file takes its place beside a different file of the same name.
enum class ExistingDocx {
    TakeFreeName, // an identical file serves as the copy; a different one stays and the
                  // new one is written as "name(2).docx" …
    Replace,      // the existing file is a stale converted copy and is replaced
};

// Converts old Word files (.doc) to .docx with LibreOffice headless, all files in one call
// with a temporary user profile of its own. The originals are never touched.
class DocConverter {
public:
    // `program`: the LibreOffice command, looked up on PATH unless it is a path.
    explicit DocConverter(QString program = QStringLiteral("soffice"));

    // The call is killed after `baseMs` plus `perFileMs` for each file.
    void setTimeLimit(int baseMs, int perFileMs);

    // Converts `files` into `outDir`; the new name is the base name with .docx. One entry
    // per file, in order. A cancel through `cancel` (may be null) kills LibreOffice and
    // writes nothing into `outDir`. Blocks the calling thread.
    QVector<DocConversion> convert(const QStringList& files, const QString& outDir,
                                   ExistingDocx existing,
                                   const CancelToken* cancel = nullptr) const;

private:
    QString program_;
    int baseMs_ = 60000;
    int perFileMs_ = 20000;
};

// What a progress dialog says while old Word files are converted.
QString docConversionCaption();

// The message for every file when LibreOffice cannot be started.
QString officeMissingMessage();

// True for a name ending in .doc (compared ignoring case).
bool isOldWordName(const QString& name);

// "X.doc" → "X.docx": the name of a converted copy.
QString docxNameFor(const QString& docName);

} // namespace juanzi
