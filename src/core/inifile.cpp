#include "inifile.h"

#include "savefile.h"

#include <QFile>
#include <QVector>

namespace juanzi {

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// One line as stored: its bytes, and its line end ("\r\n", "\n", or none at the file's end).
struct RawLine {
    QByteArray text;
    QByteArray end;
};

// The file as raw lines. Only the names are decoded, to be compared; every line the writer
// does not replace goes back byte for byte.
struct RawFile {
    QByteArray byteOrderMark;
    QVector<RawLine> lines;

    // The line end a new line gets: the file's own (its first), "\n" for a file without one.
    QByteArray lineEnd() const {
        for (const RawLine& line : lines)
            if (line.end.endsWith('\n'))
                return line.end;
        return QByteArrayLiteral("\n");
    }

    void insert(int at, const QByteArray& text) {
        const QByteArray end = lineEnd();
        if (at > 0 && lines[at - 1].end.isEmpty())
            lines[at - 1].end = end; // the last line had no end: it gets one before the new
        lines.insert(at, {text, end});
    }

    QByteArray bytes() const {
        QByteArray all = byteOrderMark;
        for (const RawLine& line : lines)
            all += line.text + line.end;
        return all;
    }
};

RawFile splitLines(const QByteArray& bytes) {
    RawFile file;
    qsizetype at = 0;
    if (bytes.startsWith(kByteOrderMark)) {
        file.byteOrderMark = kByteOrderMark;
        at = kByteOrderMark.size();
    }
    while (at < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', at);
        const qsizetype next = newline < 0 ? bytes.size() : newline + 1;
        qsizetype textEnd = newline < 0 ? bytes.size() : newline;
        if (textEnd > at && bytes.at(textEnd - 1) == '\r')
            --textEnd;
        file.lines.push_back({bytes.mid(at, textEnd - at), bytes.mid(textEnd, next - textEnd)});
        at = next;
    }
    return file;
}

// The file's lines; a missing file has none. An existing file that cannot be read sets
// `error`, so that a write never replaces it with a file holding only the new line.
RawFile readRawFile(const QString& path, QString* error = nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error && file.exists())
            *error = QStringLiteral("无法读取设置文件 %1: %2").arg(path, file.errorString());
        return {};
    }
    return splitLines(file.readAll());
}

// The section name of a header line "[name]", or a null string for any other line.
QString sectionOf(const QByteArray& raw) {
    const QString t = QString::fromUtf8(raw).trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool isKeyLine(const QByteArray& raw, const QString& key, QString* value = nullptr) {
    const qsizetype eq = raw.indexOf('=');
    if (eq < 0 || QString::fromUtf8(raw.left(eq)).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = QString::fromUtf8(raw.mid(eq + 1)).trimmed();
    return true;
}

bool sameName(const QString& a, const QString& b) {
    return !a.isNull() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line break or NUL written raw would end the line early and could add lines of its own.
bool breaksLine(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
           text.contains(QChar(0));
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::value(const QString& section, const QString& key) const {
    bool inSection = false;
    for (const RawLine& line : readRawFile(path_).lines) {
        const QString name = sectionOf(line.text);
        if (!name.isNull()) {
            inSection = sameName(name, section);
            continue;
        }
        QString v;
        if (inSection && isKeyLine(line.text, key, &v))
            return v;
    }
    return {};
}

Status IniFile::setValue(const QString& section, const QString& key, const QString& value) const {
    if (breaksLine(section) || breaksLine(key) || breaksLine(value))
        return fail(QStringLiteral("设置项 %1 含有换行符或空字符,没有写入设置文件 %2。")
                        .arg(key.simplified(), path_));
    QString error;
    RawFile file = readRawFile(path_, &error);
    if (!error.isEmpty())
        return fail(error);

    const QByteArray entry = (key + QLatin1Char('=') + value).toUtf8();
    int sectionAt = -1;
    int insertAt = -1;
    for (int i = 0; i < file.lines.size(); ++i) {
        const QByteArray& text = file.lines[i].text;
        const QString name = sectionOf(text);
        if (!name.isNull()) {
            if (sectionAt >= 0)
                break; // the next section begins: add the key at the end of ours
            if (sameName(name, section))
                sectionAt = insertAt = i + 1;
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (isKeyLine(text, key)) {
            file.lines[i].text = entry; // its line end stays
            return saveFileWhole(path_, file.bytes());
        }
        if (!QString::fromUtf8(text).trimmed().isEmpty())
            insertAt = i + 1;
    }
    if (sectionAt < 0) {
        file.insert(file.lines.size(), '[' + section.toUtf8() + ']');
        insertAt = file.lines.size();
    }
    file.insert(insertAt, entry);
    return saveFileWhole(path_, file.bytes());
}

} // namespace juanzi
