/*
 * Sends messages and questions through one replaceable service. Until SetMessageService installs
 * another, a console service prints the prompt to stderr and answers by itself, so nothing waits
 * for a user.
 */
#include "messageservice.h"

#include "appinfo.h"

#include <QTextStream>

namespace juanzi {

namespace {

class ConsoleMessageService : public MessageService {
public:
    int messageBox(const QString& prompt, int style, const QString&) override {
        QTextStream(stderr) << prompt << Qt::endl;
        // A yes/no question is answered yes, so ConfirmDelete() is true without a user.
        return style == MsgYesNoAsk ? AnswerYes : AnswerOk;
    }
    std::optional<QString> inputBox(const QString& prompt, const QString&,
                                    const QString&) override {
        QTextStream(stderr) << prompt << Qt::endl;
        return std::nullopt;
    }
};

std::unique_ptr<MessageService>& current() {
    static std::unique_ptr<MessageService> service = std::make_unique<ConsoleMessageService>();
    return service;
}

} // namespace

MessageService& Messages() {
    return *current();
}

std::unique_ptr<MessageService> SetMessageService(std::unique_ptr<MessageService> service) {
    if (!service)
        service = std::make_unique<ConsoleMessageService>();
    // After the swap, service holds the former one, which goes back to the caller, who may install
    // it again later.
    current().swap(service);
    return service;
}

QString MsgCaption() {
    return AppTitle() + QLatin1Char('-') + AppTitle();
}

int ShowMsg(const QString& prompt, int style) {
    return Messages().messageBox(prompt, style, MsgCaption());
}

bool ConfirmDelete() {
    return ShowMsg(QStringLiteral("您确认删除对应的信息?"), MsgYesNoAsk) == AnswerYes;
}

void ShowErrorBox(const QString& description) {
    Messages().messageBox(description, MsgOkOnly, ShortTitle());
}

} // namespace juanzi
