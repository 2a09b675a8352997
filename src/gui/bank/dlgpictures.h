#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace juanzi {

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
