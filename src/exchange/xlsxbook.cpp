/*
 * Builds .xlsx packages with libxlsxwriter and hands them back as bytes. The caller's callback
 * fills a workbook drafted in a temporary folder; the workbook is then closed, which writes the
 * file, and the file is read back into memory. The layout sheet function suits such a callback: it
 * sends its cells through the text cell writer, and the reason it returns on failure can be passed
 * on to end the build. Standard error is redirected for the whole process while the workbook is
 * open.
 */
#include "xlsxbook.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace juanzi {

namespace {

// libxlsxwriter prints its own English diagnostics on standard error; the failure returned
// says the same in Chinese, so they are held back while a workbook is written.
class QuietStandardError {
public:
    // A failed dup leaves -1 here; then nothing is redirected and the destructor has nothing to
    // restore.
    QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0) {
            // Text buffered before this point still belongs to the real standard error, so it goes
            // out before the descriptor changes.
            std::fflush(stderr);
            ::dup2(nowhere, STDERR_FILENO);
        }
        if (nowhere >= 0)
            ::close(nowhere);
    }
    ~QuietStandardError() {
        if (saved_ < 0)
            return;
        // Flushed while still redirected; otherwise buffered diagnostics would appear once the
        // descriptor is restored.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

} // namespace

Result<QByteArray> buildXlsx(const std::function<QString(lxw_workbook*)>& fill) {
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("无法建立临时文件夹(%1)。").arg(work.errorString()));
    const QString draft = work.filePath(QStringLiteral("book.xlsx"));
    // The options hold a bare pointer into this array, so it has to outlive the workbook.
    QByteArray tmpdir = QFile::encodeName(work.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    QString stopped;
    lxw_error closed = LXW_NO_ERROR;
    {
        const QuietStandardError quiet;
        lxw_workbook* book = workbook_new_opt(QFile::encodeName(draft).constData(), &options);
        if (!book)
            return fail(QStringLiteral("内存不足。"));
        stopped = fill(book);
        // Called even when the callback stopped early, since the workbook would otherwise leak.
        closed = workbook_close(book); // frees the workbook in any case
    }
    // The callback's reason wins over an error from closing; the library's English text goes along
    // only when closing alone failed.
    if (!stopped.isEmpty() || closed != LXW_NO_ERROR)
        return fail(stopped.isEmpty() ? xlsxErrorText(closed) : stopped,
                    stopped.isEmpty() ? QString::fromUtf8(lxw_strerror(closed)) : QString());
    QFile file(draft);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // The bytes must be in memory before returning, because the folder is deleted with `work`.
    return file.readAll();
}

lxw_error writeTextCell(lxw_worksheet* sheet, int row, int column, const QString& text,
                        lxw_format* format) {
    if (text.isEmpty())
        return LXW_NO_ERROR;
    // A reader takes "_x0041_" for the character it codes; an "_" escaped so keeps the text.
    static const QRegularExpression coded(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    // "_x0041_" becomes "_x005F_x0041_": a reader turns "_x005F_" into "_" and leaves "x0041_" as
    // it is. Each escape adds six characters, which count towards the cell's length limit.
    const QString kept = QString(text).replace(coded, QStringLiteral("_x005F_\\1"));
    return worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column),
                                  kept.toUtf8().constData(), format);
}

QString addLayoutSheet(lxw_workbook* book, const QString& name, const QVector<QStringList>& rows) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.toUtf8().constData());
    // The library gives no sheet for a name Excel forbids, such as a duplicate or one that is too
    // long.
    if (!sheet)
        return QStringLiteral("工作表名称“%1”不能用于 Excel 文件。").arg(name);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    // Without rows this is an empty list, so no widths are set and the sheet stays empty.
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
            // The first failing cell ends the sheet. Indexes count from 0 and the message from 1:
            // r = 0, c = 2 reads "第1行第3列".
            if (written != LXW_NO_ERROR)
                return QStringLiteral("第%1行第%2列：%3")
                    .arg(r + 1)
                    .arg(c + 1)
                    .arg(xlsxErrorText(written));
        }
    }
    // Splits above row index 1 and before column 0: the header stays in view, no column does.
    worksheet_freeze_panes(sheet, 1, 0);
    return {};
}

QString xlsxErrorText(lxw_error error) {
    switch (error) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("单元格的文字超过了 Excel 的上限 32767 个字符。");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("行数或列数超过了 Excel 工作表的上限。");
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足。请关闭一些程序,或分几次导出较少的试题。");
    // These share one message because the package is put together in the temporary folder, whose
    // place TMPDIR sets.
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("无法写入临时文件,磁盘可能已满。请在临时文件夹(环境变量 TMPDIR "
                              "所指,通常是 /tmp)所在的磁盘上腾出空间后再试。");
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        return QStringLiteral(
            "要写出的试题超过了 .xlsx 文件的 4 GB 上限。请分几次导出较少的试题。");
    default:
        return QStringLiteral("生成 .xlsx 文件时出错(libxlsxwriter 错误 %1)。请分几次导出较少的"
                              "试题再试;仍然出错时,请把这条信息告诉维护人员。")
            .arg(int(error));
    }
}

} // namespace juanzi
