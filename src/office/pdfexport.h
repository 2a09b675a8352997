#pragma once
#include <QString>
#include <functional>

namespace juanzi {

// Converts the .docx file `docx` into the PDF `pdf` with LibreOffice headless: a temporary
// user profile of its own, the Chinese fonts a document names (宋体, 黑体, …) mapped to the
// installed Noto CJK faces, killed after `timeLimitMs`. `keepResponsive` is called while it
// runs. `officeProgram`: the LibreOffice command, looked up on PATH unless it is a path;
// empty: soffice. Empty text on success, else the Chinese description of the failure
// (pdfOfficeMissingMessage() when LibreOffice cannot be started). `pdf` is replaced only
// by a finished PDF.
QString convertDocxToPdf(const QString& docx, const QString& pdf, const QString& officeProgram,
                         const std::function<void()>& keepResponsive = {},
                         int timeLimitMs = 300000);

// The message when LibreOffice is not installed; it names the package to install.
QString pdfOfficeMissingMessage();

// The message when no temporary folder for the conversion can be made.
QString pdfWorkFailureMessage();

} // namespace juanzi
