#pragma once
#include <QString>

namespace juanzi {

// The file name the template is offered under.
inline const QString kImportTemplateName = QStringLiteral("导入模板.xlsx");

// Writes the import template to `path`: on the sheet "试题" the header of the import layout
// and one example row per question type, on the sheet "说明" what each column holds. An
// existing file is replaced whole. Empty text when written, else a Chinese description
// naming the file.
QString writeImportTemplate(const QString& path);

} // namespace juanzi
