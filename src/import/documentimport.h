#pragma once
#include "core/result.h"
#include "office/docconvert.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace juanzi {

// A file of a document folder that was not brought across, and why.
struct DocProblem {
    QString name;
    QString reason;
};

struct DocFolderImport {
    QMap<QString, QString> renamed; // bare .doc name → name of its .docx in the doc folder
    QStringList keptOld;            // .doc files left as they are: their conversion was cancelled
    QVector<DocProblem> problems;
};

// Brings the documents of `sourceDir` into `docDir`: every .doc converted
// (a different file of the converted name already there stays; the copy takes a free name),
// every .docx copied as it is (never over a different file: that is a problem), other
// files ignored. A cancel through `cancel` (may be null) stops the conversion: the .doc
// files it did not finish are copied as they are (keptOld), to be converted when a paper
// uses them.
DocFolderImport importDocFolder(const QString& sourceDir, const QString& docDir,
                                const DocConverter& converter = DocConverter(),
                                const CancelToken* cancel = nullptr);

// Makes `file` (.doc converted, .docx as it is) the template 试卷模板.docx of
// `programDir`. A different template already there is kept under a free
// name: the name it was kept under, empty when none was replaced. A cancelled conversion
// leaves the template in place (the failure says so).
Result<QString> importTemplate(const QString& file, const QString& programDir,
                               const DocConverter& converter = DocConverter(),
                               const CancelToken* cancel = nullptr);

} // namespace juanzi
