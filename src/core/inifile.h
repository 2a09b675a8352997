#pragma once
#include <QString>

namespace juanzi {

// Reader and writer of the INI format (UTF-8): section and key names compare ignoring
// letter case, values are trimmed. Writing keeps every other line of the file and
// replaces the file atomically.
class IniFile {
public:
    explicit IniFile(QString path);

    // The value of key in section; empty when the file, section or key is missing.
    QString value(const QString& section, const QString& key) const;
    // Writes key=value into section, creating file, section and key as needed.
    bool setValue(const QString& section, const QString& key, const QString& value) const;

private:
    QString path_;
};

} // namespace juanzi
