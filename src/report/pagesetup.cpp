#include "pagesetup.h"

namespace juanzi {

void applyStandardPage(DocxDocument&, PageSize, SealPages) {}

QStringList templateFieldNames() {
    return {QStringLiteral("学校"), QStringLiteral("学期"), QStringLiteral("试卷名称"),
            QStringLiteral("考试时间"), QStringLiteral("满分")};
}

bool fillTemplateFields(DocxDocument&, const QMap<QString, QString>&) {
    return false;
}

} // namespace juanzi
