#pragma once
#include "userstore.h"

#include <QAbstractTableModel>
#include <QVector>

namespace juanzi {

class clsCurrentDb;

// The users of tblUser as a table: 用户名, 密码 and 用户级别. The stored password is never
// read: its column shows a fixed mask, and a text written into it becomes that user's new
// password, stored hashed at once. The level shows by name; its edit value is the number,
// and a number written into it is stored at once, unless it would leave no super
// administrator. The name cannot be edited.
class UserListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, PasswordColumn = 1, LevelColumn = 2 };
    static const QString kMask;

    explicit UserListModel(clsCurrentDb& db, QObject* parent = nullptr);

    // Reads every user again; a DbError when the table cannot be read.
    void Load();
    QVariant userId(int row) const { return rows_.at(row).id; }
    QString userName(int row) const { return rows_.at(row).name; }
    // The row of the user with that name, -1 when there is none.
    int rowOf(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column 1: stores the hashed form of a non-empty text as the user's password.
    // Column 2: stores a level from 1 to 3.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // A change could not be stored; the text says why.
    void writeFailed(const QString& description);
    // A level change was refused: it would leave no super administrator.
    void refused(const QString& message);

private:
    bool setPassword(int row, const QString& password);
    bool setLevel(int row, int level);

    clsCurrentDb& db_;
    QVector<UserEntry> rows_;
};

} // namespace juanzi
