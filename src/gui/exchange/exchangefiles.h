#pragma once
#include <QString>

class QWidget;

namespace juanzi {

// Asks where to write a file, offering `offered`. A name given without `suffix` gets it; an
// existing file is replaced only when the user says so, else the name is asked again.
// Empty when the user cancels.
QString chooseTargetFile(QWidget* parent, const QString& caption, const QString& offered,
                         const QString& filter, const QString& suffix);

// "下载导入模板": asks where to save the import template, writes it and tells the outcome.
void saveImportTemplate(QWidget* parent);

} // namespace juanzi
