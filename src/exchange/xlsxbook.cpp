#include "xlsxbook.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace juanzi {

Result<QByteArray> buildXlsx(const std::function<QString(lxw_workbook*)>& fill) {
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("无法建立临时文件夹(%1)。").arg(work.errorString()));
    const QString draft = work.filePath(QStringLiteral("book.xlsx"));
    QByteArray tmpdir = QFile::encodeName(work.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(draft).constData(), &options);
    if (!book)
        return fail(QStringLiteral("内存不足。"));
    const QString stopped = fill(book);
    const lxw_error closed = workbook_close(book); // frees the workbook in any case
    if (!stopped.isEmpty() || closed != LXW_NO_ERROR)
        return fail(stopped.isEmpty() ? xlsxErrorText(closed) : stopped);
    QFile file(draft);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    return file.readAll();
}

lxw_error writeTextCell(lxw_worksheet* sheet, int row, int column, const QString& text,
                        lxw_format* format) {
    if (text.isEmpty())
        return LXW_NO_ERROR;
    // A reader takes "_x0041_" for the character it codes; an "_" escaped so keeps the text.
    static const QRegularExpression coded(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    const QString kept = QString(text).replace(coded, QStringLiteral("_x005F_\\1"));
    return worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column),
                                  kept.toUtf8().constData(), format);
}

QString addLayoutSheet(lxw_workbook* book, const QString& name, const QVector<QStringList>& rows) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.toUtf8().constData());
    if (!sheet)
        return QStringLiteral("工作表名称“%1”不能用于 Excel 文件。").arg(name);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    const QStringList header = rows.value(0);
    for (int c = 0; c < header.size(); ++c) {
        const bool wide =
            header.at(c) == QLatin1String("题目") || header.at(c) == QLatin1String("答案");
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), wide ? 40 : 12, nullptr);
    }
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& cells = rows.at(r);
        for (int c = 0; c < cells.size(); ++c) {
            const lxw_error written =
                writeTextCell(sheet, r, c, cells.at(c), r == 0 ? bold : nullptr);
            if (written != LXW_NO_ERROR)
                return QStringLiteral("第%1行第%2列：%3")
                    .arg(r + 1)
                    .arg(c + 1)
                    .arg(xlsxErrorText(written));
        }
    }
    worksheet_freeze_panes(sheet, 1, 0);
    return {};
}

QString xlsxErrorText(lxw_error error) {
    switch (error) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("单元格的文字超过了 Excel 的上限 32767 个字符。");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("行数或列数超过了 Excel 工作表的上限。");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("无法写入临时文件,磁盘可能已满。");
    default:
        return QString::fromUtf8(lxw_strerror(error));
    }
}

} // namespace juanzi
