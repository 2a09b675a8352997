#pragma once
#include "gui/common/messageservice.h"

#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <deque>

namespace juanzi::test {

struct ShownBox {
    QString prompt;
    int style = 0;
    QString caption;
};

// A message service that records every box and gives queued answers. With no answer
// queued, a box gets its default button (OK, or Yes for a Yes/No question) and an
// input box is cancelled.
class ScriptedMessages : public MessageService {
public:
    int messageBox(const QString& prompt, int style, const QString& caption) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& caption,
                                    const QString& offered) override;
    // Answered from the same queue as the input box.
    std::optional<QString> passwordBox(const QString& prompt, const QString& caption) override;

    void queueAnswer(int answer) { answers.push_back(answer); }
    void queueInput(std::optional<QString> text) { inputs.push_back(std::move(text)); }
    QStringList prompts() const;
    void clear() {
        boxes.clear();
        inputBoxes.clear();
        passwordBoxes.clear();
    }

    QVector<ShownBox> boxes;
    QVector<ShownBox> inputBoxes; // prompt, caption; `offered` text in caption's place below
    QStringList offeredTexts;
    QVector<ShownBox> passwordBoxes; // prompt, caption
    std::deque<int> answers;
    std::deque<std::optional<QString>> inputs;

private:
    std::optional<QString> nextInput();
};

// Whether the tests run on a PostgreSQL server (JUANZI_TEST_ENGINE=postgresql), not on files.
bool onServer();

// Where a new bank may be created: Data.mdb in the folder, or on the server (onServer()) a
// fresh empty database of the test program's cluster.
QString newBankLocation(const QString& folder);

// Skips the current test on the server run: for cases about database files only.
#define JUANZI_FILES_ONLY()                                                                        \
    do {                                                                                           \
        if (juanzi::test::onServer())                                                              \
            QSKIP("只适用于数据库文件");                                                           \
    } while (false)

// One test's world: a temporary program folder, the scripted message service, program
// ends recorded instead of carried out, cheap password hashing, no open connection.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString folder() const; // ends in "/"
    ScriptedMessages& messages() { return *messages_; }
    int programEnds() const { return programEnds_; }

    // Creates a bank with the eight tables, a level-1 user "admin" with password "secret",
    // and the demo bank when asked; returns its location. On files: Data.mdb in the program
    // folder. On the server (onServer()): a fresh database on the test program's cluster,
    // remembered as DataBaseFilePath in the program folder's settings file.
    QString createDatabase(bool demo = false);

private:
    QTemporaryDir dir_;
    ScriptedMessages* messages_;
    std::unique_ptr<MessageService> previous_;
    int programEnds_ = 0;
};

} // namespace juanzi::test
