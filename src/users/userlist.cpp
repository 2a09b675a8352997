#include "userlist.h"

#include "core/currentdb.h"

namespace juanzi {

const QString UserListModel::kMask = QStringLiteral("******");

UserListModel::UserListModel(const clsCurrentDb& db, QObject* parent)
    : QAbstractTableModel(parent), db_(db) {}

void UserListModel::Load() {
    const QVector<UserEntry> users = readUsers(db_);
    beginResetModel();
    rows_ = users;
    endResetModel();
}

int UserListModel::rowOf(const QString& name) const {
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
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return row.name;
    case PasswordColumn:
        return kMask;
    case LevelColumn:
        return row.level;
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
    if (index.column() == PasswordColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool UserListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() != PasswordColumn)
        return false;
    const QString password = value.toString();
    // An editor closed without typing is no new password.
    if (password.isEmpty())
        return false;
    const UserEntry& row = rows_.at(index.row());
    try {
        setUserPassword(db_, row.id, password);
    } catch (const DbError& e) {
        emit writeFailed(e.text());
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

} // namespace juanzi
