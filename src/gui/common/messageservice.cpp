/*
 * Routes the program's message and input boxes through one replaceable service and adds the
 * standard texts and captions. The helpers look the service up at each call, so a replacement
 * takes effect at once.
 */
#include "messageservice.h"

#include "dialogmessageservice.h"

#include "core/appinfo.h"

namespace juanzi {

namespace {

// Created at first use. setMessageService never stores null, so messageService() can dereference
// it unchecked.
std::unique_ptr<MessageService>& current() {
    static std::unique_ptr<MessageService> service = std::make_unique<DialogMessageService>();
    return service;
}

} // namespace

MessageService& messageService() {
    return *current();
}

std::unique_ptr<MessageService> setMessageService(std::unique_ptr<MessageService> service) {
    if (!service)
        service = std::make_unique<DialogMessageService>();
    // After the swap `service` holds the previous one, whose ownership passes to the caller;
    // dropping the result destroys it.
    current().swap(service);
    return service;
}

QString msgCaption() {
    return AppTitle() + QLatin1Char('-') + AppTitle();
}

int ShowMsg(const QString& prompt, int style) {
    return messageService().messageBox(prompt, style, msgCaption());
}

bool ConfirmDelete(const QString& warning) {
    return ConfirmDelete(warning, QString());
}

bool ConfirmDelete(const QString& warning, const QString& named) {
    const QString line = named.isEmpty() ? QString() : QStringLiteral("\n") + named;
    // The style is 36 | 256 = 292. Any answer but Yes counts as a refusal.
    return ShowMsg(warning + QStringLiteral("您确认删除对应的信息?") + line,
                   MsgYesNoAsk | MsgDefaultSecond) == AnswerYes;
}

void showErrorBox(const QString& description) {
    messageService().messageBox(description, MsgOkOnly, shortTitle());
}

QString noRightsText() {
    return QStringLiteral("权限不足,无法完成此动作!");
}

void showNoRights() {
    ShowMsg(noRightsText(), MsgInformation);
}

} // namespace juanzi
