#pragma once
#include "core/settings.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace juanzi::test {

// A program laid out as installed under a temporary root: root/usr/bin is the program
// folder, root/usr/share/juanzi holds the shipped template and a demo document, and
// XDG_DATA_HOME points at root/xdg (restored afterwards).
class InstalledLayout {
public:
    static inline const QString kTemplate = QStringLiteral("试卷模板.docx");
    static inline const QString kDemoDoc = QStringLiteral("doc/单链表逆置.docx");

    InstalledLayout() {
        shipFile(kTemplate, "shipped template");
        shipFile(kDemoDoc, "shipped demo");
        QDir().mkpath(root_.filePath("usr/bin"));
        setAppFolder(root_.filePath("usr/bin"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_.filePath("xdg")));
    }
    ~InstalledLayout() {
        if (savedXdg_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedXdg_);
    }
    QString shared() const { return root_.filePath("usr/share/juanzi") + QLatin1Char('/'); }
    QString user() const { return root_.filePath("xdg/juanzi") + QLatin1Char('/'); }
    QString root() const { return root_.path() + QLatin1Char('/'); }

private:
    void shipFile(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(shared() + name).absolutePath());
        WriteFileBytes(shared() + name, bytes);
    }

    QTemporaryDir root_;
    QByteArray savedXdg_ = qgetenv("XDG_DATA_HOME");
};

} // namespace juanzi::test
