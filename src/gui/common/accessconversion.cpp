/*
 * Turns an Access question bank into the program's own format, either in place at the database
 * location or from a chosen file into a separate target. Both routes check the file kind, build a
 * request with programMigrationRequest, run it through migrateShowingProgress and take
 * outcome.bank as the verdict. Only the in-place route renames the original first, so only it has
 * to restore a file after a failure.
 */
#include "accessconversion.h"

#include "messageservice.h"
#include "rowprogress.h"
#include "slowwork.h"

#include "import/accessfile.h"
#include "import/jetoriginal.h"
#include "import/programmigration.h"

#include <QDir>

namespace juanzi {

namespace {

// The name offered here is computed before anything is renamed; the closing message shows the one
// keepOriginalAside returned.
bool userWantsConversion(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    return ShowMsg(QStringLiteral("发现 Access 格式的题库 %1, 是否转换?\n"
                                  "原来的文件不会改动,将保存为 %2。")
                       .arg(shown, QDir::toNativeSeparators(freeJetName(path))),
                   MsgYesNoAsk) == AnswerYes;
}

// Writes the new bank at `path` from the original kept aside, under a progress bar that
// cannot be cancelled: a half-converted bank is never left.
AccessMigration migrateShowingProgress(const AccessMigrationRequest& request) {
    RowProgressDialog progress(
        QStringLiteral("正在转换 Access 题库 %1 …").arg(QDir::toNativeSeparators(request.target)),
        QString());
    progress.setObjectName(QStringLiteral("dlgAccessProgress"));
    progress.setWindowTitle(msgCaption());
    // Zero makes the dialog appear without the usual delay for short tasks.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // The tracker and the runner both work on this dialog, so it must outlive the call.
    const AccessMigration outcome =
        migrateAccessBank(request, progress.tracker(), DocConverter(), windowSlowRunner(&progress));
    progress.close();
    return outcome;
}

} // namespace

bool convertAccessBankAtStart(const QString& path) {
    if (!isAccessFile(path))
        return true;
    if (!userWantsConversion(path))
        return false;
    // This must come before the migration, since `path` is both the original's name and the
    // target.
    const Result<QString> kept = keepOriginalAside(path);
    if (!kept) {
        showErrorBox(kept.message());
        return false;
    }
    const AccessMigration outcome = migrateShowingProgress(programMigrationRequest(*kept, path));
    if (!outcome.bank) {
        // The original is put back before the error box opens; if that fails too, its message
        // follows the migration error on a second line.
        const Status back = putOriginalBack(*kept, path);
        const QString& error = outcome.bank.message();
        showErrorBox(back ? error : error + QLatin1Char('\n') + back.message());
        return false;
    }
    ShowMsg(QStringLiteral("Access 题库已转换,原来的文件保存为 %1。\n")
                    .arg(QDir::toNativeSeparators(*kept)) +
                migrationSummary(outcome),
            MsgInformation);
    return true;
}

bool importAccessBank(const QString& source, const QString& target, const QString& oldDocFolder,
                      const QString& oldTemplate) {
    if (!isAccessFile(source)) {
        showErrorBox(QStringLiteral("%1 不是 Access 格式的题库,请选择 .mdb 或 .accdb 文件。")
                         .arg(QDir::toNativeSeparators(source)));
        return false;
    }
    AccessMigrationRequest request = programMigrationRequest(source, target);
    // Each override stands alone: giving just a folder replaces oldDocFolder and leaves the
    // request's oldTemplate as programMigrationRequest set it.
    if (!oldDocFolder.isEmpty())
        request.oldDocFolder = oldDocFolder;
    if (!oldTemplate.isEmpty())
        request.oldTemplate = oldTemplate;
    const AccessMigration outcome = migrateShowingProgress(request);
    if (!outcome.bank) {
        showErrorBox(outcome.bank.message());
        return false;
    }
    ShowMsg(QStringLiteral("Access 题库已导入,原来的文件没有改动。\n") + migrationSummary(outcome),
            MsgInformation);
    return true;
}

} // namespace juanzi
