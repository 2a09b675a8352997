/*
 * Settles the path of a file to be written and saves the import template through it. The question
 * about a path comes back until the user cancels, gives a name not in use or agrees to a
 * replacement; only then does the caller write.
 */
#include "exchangefiles.h"

#include "exchange/importtemplate.h"
#include "gui/common/filechooser.h"
#include "gui/common/messageservice.h"

#include <QDir>
#include <QFileInfo>

namespace juanzi {

QString chooseTargetFile(QWidget* parent, const QString& caption, const QString& offered,
                         const QString& filter, const QString& suffix) {
    for (;;) {
        QString path = chooseNewFile(parent, caption, offered, filter);
        if (path.isEmpty())
            return path;
        // Must come before the existence check, so that the name tested is the one written. Only
        // the last suffix counts: for xlsx, "a.v2" becomes "a.v2.xlsx", while "a.XLSX" stays as it
        // is.
        if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
            path += QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(path))
            return path;
        if (ShowMsg(QStringLiteral("文件 %1 已经存在，要替换它吗？")
                        .arg(QDir::toNativeSeparators(path)),
                    MsgYesNoAsk | MsgDefaultSecond) == AnswerYes)
            return path;
    }
}

void saveImportTemplate(QWidget* parent) {
    const QString path = chooseTargetFile(
        parent, QStringLiteral("下载导入模板"), QDir::home().filePath(kImportTemplateName),
        QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    if (const Status written = writeImportTemplate(path); !written) {
        showErrorBox(written.message());
        return;
    }
    ShowMsg(QStringLiteral("导入模板已保存到 %1\n在表格程序中填好试题后，用“导入试题…”导入。")
                .arg(QDir::toNativeSeparators(path)),
            MsgInformation);
}

} // namespace juanzi
