/*
 * Implements the message service with Qt's own dialogs, mapping the numeric box styles to icons
 * and buttons and the pressed button back to an answer code. Text and password input share one
 * helper and differ only in echo mode and offered text. Each call builds its dialog on the stack
 * and blocks until the user closes it, so nothing is kept between calls.
 */
#include "dialogmessageservice.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace juanzi {

int DialogMessageService::messageBox(const QString& prompt, int style, const QString& caption) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(prompt);
    // The default flag is taken out so that the switch sees the bare button set: 36 + 256 = 292
    // becomes 36, MsgYesNoAsk.
    const int buttons = style & ~MsgDefaultSecond;
    switch (buttons) {
    case MsgYesNoAsk:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        break;
    case MsgSaveDiscardCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("保存(&S)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("放弃(&D)"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        box.setDefaultButton(QMessageBox::Yes);
        // Esc and the window's close button count as 取消, so neither saves nor discards.
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MsgOkCancelAsk:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        break;
    case MsgInformation:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // button() gives null for a button the set lacks, as with the yes-no styles.
    if (box.button(QMessageBox::Ok))
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    if (style & MsgDefaultSecond) {
        // With a lone OK button the lookup of Cancel yields null and the flag has no effect.
        if (QAbstractButton* second =
                box.button(buttons == MsgYesNoAsk ? QMessageBox::No : QMessageBox::Cancel))
            box.setDefaultButton(static_cast<QPushButton*>(second));
    }
    // Windows set up by InitChildForm are topmost, so the box needs the same hint to rank with
    // them.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    case QMessageBox::Cancel:
        return AnswerCancel;
    default:
        // OK arrives here, and so does a result that is no listed button. For a question that asks
        // for a choice, the latter must not pass as consent, hence Cancel or No; the other styles
        // give AnswerOk.
        if (buttons == MsgSaveDiscardCancel)
            return AnswerCancel;
        return buttons == MsgYesNoAsk ? AnswerNo : AnswerOk;
    }
}

namespace {

std::optional<QString> askText(const QString& prompt, const QString& caption,
                               const QString& offered, QLineEdit::EchoMode echo) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(offered);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The height hint is taken after the texts are set, so that it accounts for the prompt; only
    // the width is fixed.
    dialog.resize(480, dialog.sizeHint().height());
    // Cancelling gives nullopt, which callers can tell from OK on an empty box.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

std::optional<QString> DialogMessageService::inputBox(const QString& prompt, const QString& caption,
                                                      const QString& offered) {
    return askText(prompt, caption, offered, QLineEdit::Normal);
}

std::optional<QString> DialogMessageService::passwordBox(const QString& prompt,
                                                         const QString& caption) {
    return askText(prompt, caption, QString(), QLineEdit::Password);
}

} // namespace juanzi
