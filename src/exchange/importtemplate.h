#pragma once
#include "core/result.h"

#include <QString>

namespace juanzi {

// The file name the template is offered under.
inline const QString kImportTemplateName = QStringLiteral("导入模板.xlsx");

// Writes the import template to `path`: on the sheet "试题" the header of the import layout
// and one example row per question type, on the sheet "说明" what each column holds. An
// existing file is replaced whole. A failure names the file.
Status writeImportTemplate(const QString& path);

} // namespace juanzi
