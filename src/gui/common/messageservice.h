#pragma once
#include <QString>
#include <memory>
#include <optional>

namespace juanzi {

// Message box styles: a button set plus an icon.
enum MsgStyle : int {
    MsgOkOnly = 0,             // OK, no icon
    MsgOkCancelAsk = 33,       // question icon, OK and Cancel
    MsgYesNoAsk = 36,          // question icon, Yes and No
    MsgSaveDiscardCancel = 35, // question icon: 保存 (AnswerYes), 放弃 (AnswerNo), 取消
    MsgInformation = 64,       // information icon, OK
    // Added to a style with two buttons: the second one (No, Cancel) is the default, so
    // that Enter does not answer a delete question with Yes.
    MsgDefaultSecond = 256,
};
// Answers.
enum MsgAnswer : int { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

// Every box the windows show goes through one service, so that tests can script answers.
class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows a modal message box; returns the answer (MsgAnswer).
    virtual int messageBox(const QString& prompt, int style, const QString& caption) = 0;
    // Shows a modal input box offering `offered`; nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& caption,
                                            const QString& offered) = 0;
    // Shows a modal input box, empty, that hides what is typed; nullopt when cancelled.
    virtual std::optional<QString> passwordBox(const QString& prompt, const QString& caption) = 0;
};

// The installed service; the dialog boxes until another one is installed.
MessageService& messageService();
// Installs a service (null: the dialog boxes); the previous one is returned so that tests
// can restore it.
std::unique_ptr<MessageService> setMessageService(std::unique_ptr<MessageService> service);

// The title twice, joined by "-": the caption of every ShowMsg box and of the input box.
QString msgCaption();
int ShowMsg(const QString& prompt, int style);
// "您确认删除对应的信息?" with Yes and No, No the default, after `warning` (what the
// deletion also affects) when one is given; true on Yes.
bool ConfirmDelete(const QString& warning = {});
// The same question naming the record to delete on a line of its own after it.
bool ConfirmDelete(const QString& warning, const QString& named);
// The plain error box: OK, no icon, the short title as caption.
void showErrorBox(const QString& description);
// The refusal of an action the user's level does not allow: "权限不足,无法完成此动作!".
QString noRightsText();
void showNoRights();

} // namespace juanzi
