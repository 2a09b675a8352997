/*
 * Answers questions about a PDF by running pdftotext, pdfinfo and pdffonts and parsing what they
 * print. Each query starts its own processes and blocks until they end. A failed run yields empty
 * text, which the callers turn into an empty result or -1.
 */
#include "pdftools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace juanzi::test {

namespace {

// Failing to start, running past two minutes, crashing and a non-zero exit code all give an empty
// string.
QString run(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The value of "Key:   value" in pdfinfo's report.
QString infoValue(const QString& pdf, const QString& key) {
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

} // namespace

QString pdfText(const QString& pdf) {
    return run(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"});
}

QStringList pdfPageTexts(const QString& pdf) {
    // Each page ends in a form feed, so "a\fb\f" splits into three pieces and the last is dropped.
    // A blank last page still keeps its own entry.
    QStringList pages = pdfText(pdf).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast(); // the text after the last page's form feed
    return pages;
}

QStringList pdfColumnTexts(const QString& pdf, int leftCut) {
    const QSizeF page = pdfPageSizePoints(pdf);
    // A landscape page is read as two columns, left before right.
    const int columns = page.width() > page.height() ? 2 : 1;
    // Rounded up so the columns cover the page: 1190.55 points give 596 each.
    const int width = int(page.width()) / columns + 1;
    QStringList texts;
    for (int p = 1; p <= pdfPageCount(pdf); ++p) {
        const QString n = QString::number(p);
        for (int c = 0; c < columns; ++c) {
            // `leftCut` trims only the first column.
            const int x = c > 0 ? c * width : leftCut;
            texts << run(QStringLiteral("pdftotext"),
                         {"-layout", "-enc", "UTF-8", "-f", n, "-l", n, "-x", QString::number(x),
                          "-y", "0", "-W", QString::number((c + 1) * width - x), "-H",
                          QString::number(int(page.height()) + 1), pdf, "-"});
        }
    }
    return texts;
}

int pdfPageCount(const QString& pdf) {
    bool ok = false;
    const int pages = infoValue(pdf, QStringLiteral("Pages")).toInt(&ok);
    return ok ? pages : -1;
}

QSizeF pdfPageSizePoints(const QString& pdf) {
    // "Page size:      841.89 x 1190.55 pts (A3)"
    const QRegularExpression size(QStringLiteral("([\\d.]+) x ([\\d.]+) pts"));
    const auto m = size.match(infoValue(pdf, QStringLiteral("Page size")));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QStringList pdfFonts(const QString& pdf) {
    QStringList names;
    const QStringList lines = run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'));
    for (const QString& line : lines.mid(2)) { // after the heading and its rule
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        // Drops the subset prefix: "ABCDEF+Name" becomes "Name".
        if (!name.isEmpty())
            names << name.section(QLatin1Char('+'), -1);
    }
    return names;
}

bool pdfToolsInstalled() {
    for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

} // namespace juanzi::test
