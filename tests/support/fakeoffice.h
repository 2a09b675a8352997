#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace juanzi::test {

// A shell script named soffice standing in for LibreOffice, in a folder of its own. It
// notes its process id and starts a `sleep` in its process group (both noted once the
// child runs), then runs `body`, where $OUT is the folder given after --outdir.
class FakeOffice {
public:
    explicit FakeOffice(const QByteArray& body);
    ~FakeOffice();
    FakeOffice(const FakeOffice&) = delete;
    FakeOffice& operator=(const FakeOffice&) = delete;

    QString program() const { return folder_.filePath(QStringLiteral("soffice")); }
    // Puts the script's folder first on PATH, until the fake goes.
    void putOnPath();

    // Both process ids are noted: the script runs its body.
    bool running() const;
    // The script and its child have ended (been killed); a zombie counts as ended.
    bool allGone() const;

private:
    QTemporaryDir folder_;
    QByteArray savedPath_;
    bool onPath_ = false;
};

} // namespace juanzi::test
