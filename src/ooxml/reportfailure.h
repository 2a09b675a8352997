#pragma once
#include <QString>
#include <stdexcept>

namespace juanzi {

// A failure while a document is built; text() is the description shown to the user.
class ReportFailure : public std::runtime_error {
public:
    explicit ReportFailure(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// Thrown when the user cancelled a slow step of the document; the run ends without a word.
struct ReportCancelled {};

} // namespace juanzi
