#pragma once
#include "messageservice.h"

namespace juanzi {

// The program's message service: QMessageBox and QInputDialog, modal to the active window.
class DialogMessageService : public MessageService {
public:
    int messageBox(const QString& prompt, int style, const QString& caption) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& caption,
                                    const QString& offered) override;
    std::optional<QString> passwordBox(const QString& prompt, const QString& caption) override;
};

} // namespace juanzi
