/*
 * Serves a snapshot of the users to Qt views and carries cell edits back to the database. Load
 * fills rows_, and the reading methods work on that copy alone, so a change made elsewhere shows
 * only after another Load. An edit enters through setData, which picks setPassword or setLevel by
 * column. These write through the functions of userstore.h first, and only a stored change is
 * announced with dataChanged.
 */
#include "userlist.h"

#include "core/currentdb.h"

namespace juanzi {

const QString UserListModel::kMask = QStringLiteral("******");

UserListModel::UserListModel(clsCurrentDb& db, QObject* parent)
    : QAbstractTableModel(parent), db_(db) {}

void UserListModel::Load() {
    // Read before the reset starts: a DbError thrown here leaves the old rows in place and no
    // beginResetModel without its endResetModel.
    const QVector<UserEntry> users = readUsers(db_);
    beginResetModel();
    rows_ = users;
    endResetModel();
}

int UserListModel::rowOf(const QString& name) const {
    // The comparison is exact, letter case included, unlike the lookups by name in the database.
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_.at(r).name == name)
            return r;
    return -1;
}

int UserListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int UserListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant UserListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const UserEntry& row = rows_.at(index.row());
    if (role == Qt::EditRole && index.column() == PasswordColumn)
        return QString(); // the editor starts empty: the stored value is never shown
    if (role == Qt::EditRole && index.column() == LevelColumn)
        return row.level;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return row.name;
    case PasswordColumn:
        return kMask;
    case LevelColumn:
        return levelName(row.level);
    }
    return {};
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return QStringLiteral("用户名");
    case PasswordColumn:
        return QStringLiteral("密码");
    case LevelColumn:
        return QStringLiteral("用户级别");
    }
    return {};
}

Qt::ItemFlags UserListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() != NameColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool UserListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    bool stored = false;
    if (index.column() == PasswordColumn)
        stored = setPassword(index.row(), value.toString());
    else if (index.column() == LevelColumn)
        stored = setLevel(index.row(), value.toInt());
    // Views repaint the cell only after a stored change; after false they keep showing what data()
    // still returns.
    if (stored)
        emit dataChanged(index, index);
    return stored;
}

bool UserListModel::setPassword(int row, const QString& password) {
    // An editor closed without typing is no new password.
    if (password.isEmpty())
        return false;
    try {
        setUserPassword(db_, rows_.at(row).id, password);
    } catch (const DbError& e) {
        emit writeFailed(e.text());
        return false;
    }
    return true;
}

bool UserListModel::setLevel(int row, int level) {
    UserEntry& user = rows_[row];
    // A text that is no number arrives from toInt as 0 and stops at this range. Choosing the level
    // the user already has ends here too, without a write or a signal.
    if (level < 1 || level > 3 || user.level.toInt() == level)
        return false;
    UserChangeResult result = UserChangeResult::Done;
    try {
        result = setUserLevel(db_, user.id, level);
    } catch (const DbError& e) {
        emit writeFailed(e.text());
        return false;
    }
    // A refusal by rule and a failed write go out on different signals, so a receiver can present
    // them differently.
    if (result == UserChangeResult::LastSuperAdmin)
        emit refused(QStringLiteral("不能更改唯一一个超级管理员的级别!"));
    if (result == UserChangeResult::NotFound)
        emit writeFailed(QStringLiteral("该用户已被删除,级别没有修改。"));
    if (result != UserChangeResult::Done)
        return false;
    // The snapshot follows only once the database has the new level, so data() shows it without a
    // reload.
    user.level = level;
    return true;
}

} // namespace juanzi
