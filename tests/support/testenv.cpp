#include "testenv.h"

#include "compose/demobank.h"
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/globals.h"
#include "core/settings.h"
#include "gui/common/programend.h"
#include "users/password.h"
#include "users/userstore.h"

#include <stdexcept>

namespace juanzi::test {

int ScriptedMessages::messageBox(const QString& prompt, int style, const QString& caption) {
    boxes.push_back({prompt, style, caption});
    if (answers.empty())
        return style == MsgYesNoAsk ? AnswerYes : AnswerOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedMessages::inputBox(const QString& prompt, const QString& caption,
                                                  const QString& offered) {
    inputBoxes.push_back({prompt, 0, caption});
    offeredTexts << offered;
    return nextInput();
}

std::optional<QString> ScriptedMessages::passwordBox(const QString& prompt,
                                                     const QString& caption) {
    passwordBoxes.push_back({prompt, 0, caption});
    return nextInput();
}

std::optional<QString> ScriptedMessages::nextInput() {
    std::optional<QString> text;
    if (!inputs.empty()) {
        text = inputs.front();
        inputs.pop_front();
    }
    return text;
}

QStringList ScriptedMessages::prompts() const {
    QStringList list;
    for (const ShownBox& b : boxes)
        list << b.prompt;
    return list;
}

TestEnvironment::TestEnvironment() {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    auto scripted = std::make_unique<ScriptedMessages>();
    messages_ = scripted.get();
    previous_ = setMessageService(std::move(scripted));
    setProgramEndHandler([this](int) { ++programEnds_; });
    setAppFolder(dir_.path());
    useMinimalPasswordCostForTests();
    closeCurrentDb();
    LoginOk = false;
    CurrentUserLevel.clear();
    SelectedPaperName.clear();
}

TestEnvironment::~TestEnvironment() {
    closeCurrentDb();
    setAppFolder(QString());
    setProgramEndHandler(nullptr);
    setMessageService(std::move(previous_));
}

QString TestEnvironment::folder() const {
    return AppFolder();
}

QString TestEnvironment::createDatabase(bool demo) {
    const QString path = folder() + QStringLiteral("Data.mdb");
    QString error;
    auto db = createDatabaseFile(path, &error);
    if (!db)
        throw std::runtime_error(error.toStdString());
    addUser(*db, QStringLiteral("admin"), QStringLiteral("secret"), 1);
    if (demo)
        addDemoBank(*db);
    return path;
}

} // namespace juanzi::test
