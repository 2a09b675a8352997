#include "settings.h"

#include "inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

bool isExistingFile(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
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
    if (isExistingFile(beside))
        return {beside, {}};
    const QString remembered = ReadIniValue(QStringLiteral("DataBaseFilePath"));
    if (isExistingFile(remembered))
        return {remembered, {}};
    if (!ask)
        return {};

    QString answer;
    do {
        const auto typed = ask(answer.isEmpty() ? exampleDatabasePath() : answer);
        answer = typed.value_or(QString()).trimmed();
        if (answer.isEmpty())
            return {};
    } while (!isExistingFile(answer));
    return {answer, WriteIniValue(QStringLiteral("DataBaseFilePath"), answer)};
}

} // namespace juanzi
