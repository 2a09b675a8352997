/*
 * Copies the open question bank into a new file and reports the result. The target is fixed first
 * and never overwrites an existing file; the copy then runs under a progress dialog that feeds its
 * tracker. Afterwards the new file is opened once to count its papers, while the question total
 * comes from the copy's own row counts.
 */
#include "bankbackup.h"

#include "compose/paperstore.h"
#include "core/copybank.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "gui/common/dbfailures.h"
#include "gui/common/filechooser.h"
#include "gui/common/messageservice.h"
#include "gui/common/rowprogress.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace juanzi {

namespace {

// A file name not in use yet, asked until the user gives one or cancels (empty).
QString askNewBackupFile(QWidget* parent) {
    const QString offered =
        QDir::home().filePath(QStringLiteral("题库备份-%1.mdb")
                                  .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    // Loops until the path is free or empty; an existing file brings a message and the same
    // offered name again, so the caller can take a non-empty result as a new file.
    for (;;) {
        const QString path = chooseNewFile(parent, QStringLiteral("备份题库"), offered,
                                           QStringLiteral("题库文件 (*.mdb);;所有文件 (*)"));
        if (path.isEmpty() || !QFileInfo::exists(path))
            return path;
        ShowMsg(QStringLiteral("文件 %1 已经存在。备份不会覆盖已有的文件,请另选一个新的文件名。")
                    .arg(path),
                MsgInformation);
    }
}

// Adds up the copied rows of every question type, so no second read of the backup is needed.
qint64 questionsIn(const BankCopy& copy) {
    qint64 questions = 0;
    for (const QString& type : questionTypes())
        questions += copy.rowsOf(type);
    return questions;
}

} // namespace

void backUpOpenBank(QWidget* parent) {
    const QString target = askNewBackupFile(parent);
    if (target.isEmpty())
        return;
    RowProgressDialog progress(
        QStringLiteral("正在把题库备份到 %1 …").arg(QDir::toNativeSeparators(target)),
        QStringLiteral("取消"), parent);
    progress.setObjectName(QStringLiteral("dlgBackupProgress"));
    progress.setWindowTitle(QStringLiteral("备份题库"));
    progress.setMinimumDuration(300);
    // Reads the bank's own location, not the open connection: one consistent snapshot.
    const auto copy = copyBank(CurrentDb().path(), target, progress.tracker());
    progress.close();
    if (!copy) {
        showErrorBox(copy.message());
        return;
    }
    qsizetype papers = 0;
    // An open failure is thrown as DbError so that showingDbErrors reports it like a failed read;
    // the closing message then stays away.
    const bool counted = showingDbErrors([&] {
        const auto backup = clsCurrentDb::open(target);
        if (!backup)
            throw DbError(backup.message());
        papers = listPapers(**backup).size();
    });
    if (counted)
        ShowMsg(QStringLiteral("题库已备份到 %1\n共复制试题 %2 道、试卷 %3 份。")
                    .arg(QDir::toNativeSeparators(target))
                    .arg(questionsIn(*copy))
                    .arg(papers),
                MsgInformation);
}

} // namespace juanzi
