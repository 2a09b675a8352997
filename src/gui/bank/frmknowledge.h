#pragma once
#include <QWidget>

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace juanzi {

// 知识点管理: a course's knowledge tree with each entry's question count. 添加 puts a new
// entry (txtCode, txtName) under the entry chosen in cboTarget; 重命名 gives the selected
// entry the code and name typed; 移动 puts it under cboTarget's entry; 合并 merges it into
// cboTarget's entry (its questions follow, it is removed).
//   cboCourse, treeKnowledge, txtCode, txtName, cboTarget; cmdAdd, cmdRename, cmdMove,
//   cmdMerge, cmdClose.
class frmKnowledge : public QWidget {
    Q_OBJECT
public:
    explicit frmKnowledge(QWidget* parent = nullptr);

    // Reads the course's tree again, keeping the selected entry selected.
    void refresh();

private:
    qint64 selectedEntry() const;
    qint64 targetEntry() const;
    void add();
    void rename();
    void move();
    void merge();
    void showSelected();

    QComboBox* cboCourse_ = nullptr;
    QTreeWidget* treeKnowledge_ = nullptr;
    QLineEdit* txtCode_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QComboBox* cboTarget_ = nullptr;
};

} // namespace juanzi
