#pragma once
#include <QString>
#include <QTemporaryDir>

namespace juanzi::test {

// A small file system of the test's own (tmpfs mounted on a temporary folder) that the test
// fills to the last byte, to see what a write does on a full disk. Mounting needs root:
// when it is refused, isMounted() is false and whyNot() says why (the test then skips
// with that reason). Unmounted when the object goes, also when the test fails.
class FullDisk {
public:
    explicit FullDisk(qint64 bytes = 2 << 20);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isMounted() const { return mounted_; }
    QString whyNot() const { return whyNot_; }
    QString folder() const; // ends in "/"

    // Takes every free byte with a filler file; release() gives them back.
    void fill();
    void release();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString whyNot_;
};

} // namespace juanzi::test
