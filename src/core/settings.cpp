#include "settings.h"

#include "engine.h"
#include "inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace juanzi {

namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

QString settingsFile(const QString& file) {
    return file.isEmpty() ? AppFolder() + QStringLiteral("UserDefault.ini") : file;
}

const QString kSection = QStringLiteral("UserDefault");

// A server's address serves as given; whether it answers is found when it is opened.
bool isUsableLocation(const QString& location) {
    if (isServerLocation(location))
        return true;
    const QFileInfo info(location);
    return !location.isEmpty() && info.exists() && info.isFile();
}

// The location as it may be kept in the settings file: without any password.
QString withoutPassword(const QString& location) {
    if (!isServerLocation(location))
        return location;
    QUrl url(location);
    url.setPassword(QString());
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setQuery(query);
    return url.toString();
}

} // namespace

QString AppFolder() {
    QString folder = folderOverride();
    if (folder.isEmpty())
        folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                              : QDir::currentPath();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void setAppFolder(const QString& folder) {
    folderOverride() = folder;
}

QString ReadIniValue(const QString& key, const QString& defaultValue, const QString& file) {
    const QString value = IniFile(settingsFile(file)).value(kSection, key);
    return value.isEmpty() ? defaultValue : value;
}

QString WriteIniValue(const QString& key, const QString& value, const QString& file) {
    return IniFile(settingsFile(file)).setValue(kSection, key, value);
}

QString exampleDatabasePath() {
    return QStringLiteral("/mnt/server/share/Data.mdb");
}

DatabaseLocation ResolveDatabasePath(const DatabaseLocationPrompt& ask) {
    const QString beside = AppFolder() + QStringLiteral("Data.mdb");
    if (isUsableLocation(beside))
        return {beside, {}};
    const QString remembered = ReadIniValue(QStringLiteral("DataBaseFilePath"));
    if (isUsableLocation(remembered))
        return {remembered, {}};
    if (!ask)
        return {};

    QString answer;
    do {
        const auto typed = ask(answer.isEmpty() ? exampleDatabasePath() : answer);
        answer = typed.value_or(QString()).trimmed();
        if (answer.isEmpty())
            return {};
    } while (!isUsableLocation(answer));
    return {answer, WriteIniValue(QStringLiteral("DataBaseFilePath"), withoutPassword(answer))};
}

} // namespace juanzi
