#pragma once
#include <QString>

#include "result.h"

namespace juanzi {

// Reader and writer of the INI format (UTF-8): section and key names compare ignoring
// letter case, values are trimmed. Writing replaces one line (or adds one) and keeps every
// other byte of the file as it was: a byte-order mark, CRLF line ends, bytes that are not
// UTF-8. The file is replaced whole, so a failed write leaves the old one.
class IniFile {
public:
    explicit IniFile(QString path);

    // The value of key in section; empty when the file, section or key is missing.
    QString value(const QString& section, const QString& key) const;
    // Writes key=value into section, creating file, section and key as needed. A line break
    // or NUL in section, key or value is refused with the file untouched. A failure is
    // described in Chinese, naming the file.
    Status setValue(const QString& section, const QString& key, const QString& value) const;

private:
    QString path_;
};

} // namespace juanzi
