/*
 * Gives each test a temporary program folder, scripted message boxes and, on request, a bank with
 * one administrator. The constructor swaps in process-wide hooks (message service, program-end
 * handler, program folder) and resets the login globals; the destructor closes the connection and
 * takes the hooks back before the folder is removed. createDatabase() takes its place from
 * newBankLocation(): a file in that folder or, on the server run, a new database on the one
 * cluster that the whole test program shares.
 */
#include "testenv.h"

#include "compose/demobank.h"
#include "core/currentdb.h"
#include "core/databasefile.h"
#include "core/globals.h"
#include "core/settings.h"
#include "gui/common/programend.h"
#include "support/pgcluster.h"
#include "users/password.h"
#include "users/userstore.h"

#include <QtGlobal>
#include <stdexcept>

namespace juanzi::test {

namespace {

// The test program's one cluster, started at its first use. A cluster that cannot start
// ends the program: the server run must never pass without a server.
PgCluster& cluster() {
    static PgCluster server;
    // Both statics are initialised once, in this order, at the first call; later calls only test
    // the stored result.
    static const bool started = server.start();
    if (!started)
        qFatal("cannot start the PostgreSQL cluster for the server run: %s",
               qPrintable(server.error()));
    return server;
}

// A fresh database on the cluster; its location.
QString newServerDatabase() {
    // Counted per process: the names run bank1, bank2 and so on, so a later test never meets the
    // tables of an earlier one.
    static int count = 0;
    const QString name = QStringLiteral("bank%1").arg(++count);
    if (!cluster().createDatabase(name))
        qFatal("cannot create database %s: %s", qPrintable(name), qPrintable(cluster().error()));
    return cluster().uri(name);
}

} // namespace

bool onServer() {
    return qEnvironmentVariable("JUANZI_TEST_ENGINE") == QLatin1String("postgresql");
}

QString newBankLocation(const QString& folder) {
    return onServer() ? newServerDatabase() : folder + QStringLiteral("/Data.mdb");
}

int ScriptedMessages::messageBox(const QString& prompt, int style, const QString& caption) {
    boxes.push_back({prompt, style, caption});
    if (answers.empty())
        return style == MsgYesNoAsk || style == MsgSaveDiscardCancel ? AnswerYes : AnswerOk;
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

// An empty queue and a queued nullopt both come back as nullopt, so a test can also place a cancel
// between two texts.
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
    // Taken before the ownership moves on; the pointer serves messages() until the destructor puts
    // the previous service back.
    messages_ = scripted.get();
    previous_ = setMessageService(std::move(scripted));
    // The handler captures this, so the destructor has to remove it.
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
    // folder() ends in a slash and newBankLocation() adds its own: "/tmp/x/" is passed on as
    // "/tmp/x".
    const QString location = newBankLocation(folder().chopped(1));
    auto created = createBank(location);
    if (!created)
        throw std::runtime_error(created.message().toStdString());
    const auto db = std::move(*created);
    addUser(*db, QStringLiteral("admin"), QStringLiteral("secret"), 1);
    if (demo)
        addDemoBank(*db);
    if (onServer()) {
        const Status written = WriteIniValue(QStringLiteral("DataBaseFilePath"), location);
        if (!written)
            throw std::runtime_error(written.message().toStdString());
    }
    return location;
}

} // namespace juanzi::test
