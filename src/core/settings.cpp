#include "settings.h"

#include "engine.h"
#include "inifile.h"
#include "savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <mutex>
#include <unistd.h>

namespace juanzi {

namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

QString settingsFile(const QString& file) {
    return file.isEmpty() ? UserFolder() + QStringLiteral("UserDefault.ini") : file;
}

QString withSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString sharedBesideProgram() {
    return QDir::cleanPath(AppFolder() + QStringLiteral("../share/juanzi")) + QLatin1Char('/');
}

// Copies the shipped file `name` into `folder` unless a file of that name is there.
void copyWhenMissing(const QString& from, const QString& folder, const QString& name) {
    if (QFileInfo::exists(folder + name))
        return;
    QFile shipped(from + name);
    if (shipped.open(QIODevice::ReadOnly))
        (void)saveFileWhole(folder + name, shipped.readAll());
}

// A file that cannot be copied (a full disk) is missing later, where it is used; that use
// says what is wrong.
void giveShippedFiles(const QString& folder) {
    const QString shared = SharedFolder();
    QDir().mkpath(folder);
    const QDir sharedDir(shared);
    for (const QString& name : sharedDir.entryList(QDir::Files))
        copyWhenMissing(shared, folder, name);
    const QString docs = QStringLiteral("doc/");
    if (QFileInfo::exists(folder + docs) || !QDir().mkpath(folder + docs))
        return;
    for (const QString& name : QDir(shared + docs).entryList(QDir::Files))
        copyWhenMissing(shared + docs, folder + docs, name);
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
    return withSlash(folder);
}

void setAppFolder(const QString& folder) {
    folderOverride() = folder;
}

// access() rather than the permission bits: a read-only file system refuses root as well.
bool isInstalledProgram() {
    const QString program = AppFolder();
    return ::access(QFile::encodeName(program).constData(), W_OK) != 0 ||
           QFileInfo(sharedBesideProgram()).isDir();
}

QString SharedFolder() {
    const QString beside = sharedBesideProgram();
    return QFileInfo(beside).isDir() ? beside : QStringLiteral("/usr/share/juanzi/");
}

QString UserFolder() {
    if (!isInstalledProgram())
        return AppFolder();
    const QString folder =
        withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
        QStringLiteral("juanzi/");
    // Once a run (and again should the folder move, as in tests).
    static std::mutex mutex;
    static QString given;
    const std::lock_guard<std::mutex> lock(mutex);
    if (given != folder) {
        giveShippedFiles(folder);
        given = folder;
    }
    return folder;
}

QString ReadIniValue(const QString& key, const QString& defaultValue, const QString& file) {
    const QString value = IniFile(settingsFile(file)).value(kSection, key);
    return value.isEmpty() ? defaultValue : value;
}

Status WriteIniValue(const QString& key, const QString& value, const QString& file) {
    return IniFile(settingsFile(file)).setValue(kSection, key, value);
}

QString exampleDatabasePath() {
    return QStringLiteral("/mnt/server/share/Data.mdb");
}

DatabaseLocation ResolveDatabasePath(const DatabaseLocationPrompt& ask) {
    const QString beside = UserFolder() + QStringLiteral("Data.mdb");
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
    return {answer,
            WriteIniValue(QStringLiteral("DataBaseFilePath"), withoutPassword(answer)).message()};
}

} // namespace juanzi
