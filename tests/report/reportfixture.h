#pragma once
#include "support/testenv.h"

#include "core/currentdb.h"
#include "report/wordreport.h"

#include <QDateTime>
#include <QVariantMap>
#include <QVector>

namespace juanzi::test {

// A program folder with a database, the built template and an empty doc/ folder, and
// hooks that record what the document output does.
// How a document run ended, as a test compares it.
enum class Ran { Written, Locked, Failed, Cancelled };
Ran ranAs(const Result<ReportRun>& run);

class ReportFixture {
public:
    ReportFixture();

    TestEnvironment env;
    clsCurrentDb& db() const;

    // Adds a question record; returns its ID.
    int addQuestion(const QString& type, const QVariantMap& values) const;
    void addRow(const QString& paper, const QString& type, const QVariant& id,
                const QVariant& score) const;
    // Gives the paper a 试卷信息 record with this 多选题评分.
    void setMultiChoiceScoring(const QString& paper, const QVariant& stored) const;

    // Runs MakeWordReport through the window's runWordReport, which shows what it tells.
    Ran run(const QString& paper, const QVariant& answerMode);
    QString tempPath() const { return env.folder() + QStringLiteral("temp.docx"); }
    QString templatePath() const { return env.folder() + QStringLiteral("试卷模板.docx"); }
    QString docFolder() const { return env.folder() + QStringLiteral("doc/"); }
    QByteArray output() const;
    QStringList texts() const;
    // Copies a demo question document of the build into doc/ (optionally renamed).
    void copyDemoDocument(const QString& name, const QString& as = {}) const;

    ReportHooks hooks;
    QVector<int> values;
    QVector<int> maxima;
    QVector<bool> shown;
    QStringList opened;
    bool openSucceeds = true;

    static QString programDir();
    static const QDateTime& clock();
};

// The closed paragraphs of a whole document for the fixture's clock: the title block, the
// sections given in the classic order (an empty list: none; a heading's numeral is replaced
// by its number among those printed) and the closing lines.
QStringList ExpectedDocument(const QString& paper, const QList<QStringList>& sections);
QString Stars();

// Converts `file` to `format` ("doc", "pdf" …) into `outDir` with LibreOffice headless and a
// user profile of its own; returns what LibreOffice printed. Empty `soffice`: not installed.
QString ConvertWithOffice(const QString& file, const QString& format, const QString& outDir);
QString OfficeProgram();

} // namespace juanzi::test
