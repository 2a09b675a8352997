#pragma once
#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace juanzi {

// The filter of a file dialog choosing a picture.
inline const char* const kPictureFilter =
    "图片 (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.svg);;所有文件 (*)";

// Stores a picture in the bank, read from the file at `path` or given as a file's bytes
// with the name it is offered under. Tells the user why when it cannot be stored, and
// when the same picture was stored before or the name was taken. The name the picture is
// kept under; nullopt when it was not stored. The caller checks the user's rights.
std::optional<QString> storePictureFile(const QString& path);
std::optional<QString> storePicture(const QByteArray& file, const QString& suggested);

// "图片管理": the bank's pictures with their thumbnails, sizes and the questions using each.
// 添加图片… stores a picture chosen in a file dialog; 删除未使用的图片 removes, after a
// confirmation, every picture no question uses. Both are for administrators: the level is
// read again from the bank at each click.
class dlgPictures : public QDialog {
    Q_OBJECT
public:
    explicit dlgPictures(QWidget* parent = nullptr);

    // Reads the list again from the bank, selecting the picture named `select` if given.
    void reload(const QString& select = {});

private:
    void cmdAdd_Click();
    void cmdRemoveUnused_Click();

    QTreeWidget* lvwPictures_ = nullptr;
    QLabel* lblCount_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdRemoveUnused_ = nullptr;
    int unused_ = 0; // pictures of the list no question uses
};

} // namespace juanzi
