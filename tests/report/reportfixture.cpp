/*
 * Prepares the folder, database and hooks that report tests run against, and builds the text they
 * expect. A test constructs the fixture, adds questions and paper rows, calls run and then
 * compares texts() with ExpectedDocument. The clock is fixed, and ExpectedDocument has the same
 * time written into its title line, so the two must change together. output() reads temp.docx from
 * the environment's folder, so a run has to come before it.
 */
#include "reportfixture.h"

#include "docxtext.h"

#include "bank/bankstore.h"
#include "compose/paperstore.h"
#include "gui/report/desktopreport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace juanzi::test {

ReportFixture::ReportFixture() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    env.createDatabase(false);
    // programDir() ends the process when the template is absent, so the source of this copy
    // exists.
    QFile::copy(programDir() + QStringLiteral("/试卷模板.docx"), templatePath());
    QDir().mkpath(docFolder());
    // The hooks capture this, so the fixture must stay where it was built: hooks of a copy would
    // still record into the first object.
    hooks.showProgress = [this](bool v) { shown << v; };
    hooks.setProgressMaximum = [this](int m) { maxima << m; };
    hooks.setProgressValue = [this](int v) { values << v; };
    hooks.now = [] { return clock(); };
    hooks.openDocument = [this](const QString& path) {
        opened << path;
        return openSucceeds;
    };
}

clsCurrentDb& ReportFixture::db() const {
    return CurrentDb();
}

int ReportFixture::addQuestion(const QString& type, const QVariantMap& values) const {
    return int(juanzi::addQuestion(db(), type, values));
}

void ReportFixture::addRow(const QString& paper, const QString& type, const QVariant& id,
                           const QVariant& score) const {
    juanzi::addPaperRow(db(), paper, type, id, score);
}

void ReportFixture::setMultiChoiceScoring(const QString& paper, const QVariant& stored) const {
    db().ExeSql(QStringLiteral("INSERT INTO \"试卷信息\" (\"试卷名称\", \"创建时间\", "
                               "\"多选题评分\") VALUES (?, ?, ?)"),
                {paper, QStringLiteral("2026-03-01 08:00:00"), stored});
}

// A failed result holds no ReportRun, so failure is settled before run-> is used. Locked is the
// one refusal kept apart.
Ran ranAs(const Result<ReportRun>& run) {
    if (!run)
        return run.failure().is(ReportRefusal::Locked) ? Ran::Locked : Ran::Failed;
    return run->ended == Ended::Cancelled ? Ran::Cancelled : Ran::Written;
}

Ran ReportFixture::run(const QString& paper, const QVariant& answerMode) {
    return ranAs(runWordReport(
        db(), paper, isAnswerMode(answerMode) ? ReportMode::Answers : ReportMode::Paper, hooks));
}

QByteArray ReportFixture::output() const {
    return ReadFile(tempPath());
}

QStringList ReportFixture::texts() const {
    return BodyTexts(output());
}

void ReportFixture::copyDemoDocument(const QString& name, const QString& as) const {
    QFile::copy(programDir() + QStringLiteral("/doc/") + name,
                docFolder() + (as.isEmpty() ? name : as));
}

// The environment variable wins over the folder compiled in, which serves when the variable is
// unset or empty.
QString ReportFixture::programDir() {
    QString dir = qEnvironmentVariable("JUANZI_PROGRAM_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(JUANZI_BUILD_PROGRAM_DIR);
    if (!QFile::exists(dir + QStringLiteral("/试卷模板.docx")))
        qFatal("JUANZI_PROGRAM_DIR does not hold the built template");
    return dir;
}

const QDateTime& ReportFixture::clock() {
    static const QDateTime time(QDate(2026, 3, 5), QTime(8, 9, 10));
    return time;
}

QString Stars() {
    return QString(70, QLatin1Char('*'));
}

QStringList ExpectedDocument(const QString& paper, const QList<QStringList>& sections) {
    QStringList lines{
        Stars(),   paper + QStringLiteral("试卷 生成时间:2026/3/5 08:09:10"),
        Stars(),   QStringLiteral("学校___________ 班级________  姓名___________ 得分_____"),
        QString(), QString()};
    // Only the sections given are printed, their headings numbered in order in one style:
    // "四.设计题…" given alone prints as "一、设计题…".
    int printed = 0;
    for (const QStringList& given : sections) {
        if (given.isEmpty())
            continue;
        if (printed > 0)
            lines << QString();
        QStringList section = given;
        // mid(2) drops the given numeral and the one character after it, so a heading must start
        // with exactly those two. "四.设计题" as the second section printed becomes "二、设计题". There are
        // seven numerals, so at most seven sections may be non-empty.
        section[0] = QStringLiteral("一二三四五六七").at(printed++) + QStringLiteral("、") +
                     section[0].mid(2);
        lines << section;
    }
    return lines << QString() << QString() << QString() << QString();
}

QString OfficeProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString ConvertWithOffice(const QString& file, const QString& format, const QString& outDir) {
    // Declared before the process so that it is destroyed after it: the profile folder stays in
    // place while the process may still use it.
    QTemporaryDir profile;
    QProcess p;
    // Error output is merged in, so the returned text also tells why a conversion failed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(OfficeProgram(),
            {"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
             "--headless", "--convert-to", format, "--outdir", outDir, file});
    p.waitForFinished(180000);
    return QString::fromUtf8(p.readAll());
}

} // namespace juanzi::test
