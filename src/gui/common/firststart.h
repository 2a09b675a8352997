#pragma once
#include <QDialog>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace juanzi {

// The ways into an installed program that finds no bank: 新建题库, 打开已有题库, 从 Access
// 题库导入. Closes with the chosen way as its result; Rejected when the user quits.
class dlgFirstStart : public QDialog {
    Q_OBJECT
public:
    enum Way { NewBank = 2, OpenBank, ImportAccess };
    explicit dlgFirstStart(QWidget* parent = nullptr);
};

// Asks for the new bank's super administrator and creates the bank at `location`; accepted
// once it is there.
class dlgNewBank : public QDialog {
    Q_OBJECT
public:
    explicit dlgNewBank(const QString& location, QWidget* parent = nullptr);

private:
    void create();

    QString location_;
    QLineEdit* txtAdmin_;
    QLineEdit* txtPws_[2];
    QCheckBox* chkDemo_;
};

// Asks an installed program's user where an existing bank lies: a file path typed or found
// with 浏览…, or a server's address.
class dlgOpenBank : public QDialog {
    Q_OBJECT
public:
    explicit dlgOpenBank(const QString& offered, QWidget* parent = nullptr);
    QString location() const;

private:
    QLineEdit* txtLocation_;
};

// Asks, for an Access bank being imported, for what else the old program left (both may
// stay empty): its doc folder of question documents and its 试卷模板.doc. Offers those found
// beside the bank.
class dlgAccessExtras : public QDialog {
    Q_OBJECT
public:
    explicit dlgAccessExtras(const QString& accessBank, QWidget* parent = nullptr);
    QString docFolder() const;
    QString oldTemplate() const;

private:
    QLineEdit* txtDocFolder_;
    QLineEdit* txtTemplate_;
};

// The location dlgOpenBank gives; nothing when the user cancels.
std::optional<QString> askBankLocation(QWidget* window, const QString& offered);

// Offers dlgFirstStart until a way in is taken: true when the bank is in the user folder now,
// or the user chose to give its location; false when the user quits. The dialogs belong to
// `window`, so that they stay above it.
bool offerFirstStart(QWidget* window = nullptr);

} // namespace juanzi
