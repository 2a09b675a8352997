#include "editrecordset.h"

#include "core/currentdb.h"
#include "core/engine.h"

namespace juanzi {

namespace {

const QString kChangedOnSave = QStringLiteral(
    "无法保存:该记录在您读取之后已被其他用户修改。为免覆盖别人的修改,您的更改没有保存,"
    "仍留在输入框中。请记下您的更改,取消或刷新后再重新修改。");
const QString kDeletedOnSave =
    QStringLiteral("无法保存:该记录在您读取之后已被其他用户删除。您的更改没有保存,仍留在输入框中;"
                   "请取消或刷新。");
const QString kChangedOnDelete = QStringLiteral(
    "无法删除:该记录在您读取之后已被其他用户修改,没有删除。请刷新后再确认是否删除。");
const QString kDeletedOnDelete = QStringLiteral("无法删除:该记录已被其他用户删除。请刷新记录。");

// A text field left empty stays null when it held no value.
bool sameValue(const QVariant& a, const QVariant& b) {
    auto blank = [](const QVariant& v) { return v.isNull() || v.toString().isEmpty(); };
    if (a.isNull() || b.isNull())
        return blank(a) && blank(b);
    return a == b;
}

// Marks the record set as changing its rows for the life of one structural change.
class ChangingRows {
public:
    explicit ChangingRows(bool& flag) : flag_(flag) { flag_ = true; }
    ~ChangingRows() { flag_ = false; }
    ChangingRows(const ChangingRows&) = delete;
    ChangingRows& operator=(const ChangingRows&) = delete;

private:
    bool& flag_;
};

} // namespace

EditRecordset::EditRecordset(const clsCurrentDb& db, const QString& table,
                             const QStringList& fields, const QString& keyField, QObject* parent)
    : QAbstractTableModel(parent), db_(db), table_(table), fields_(fields),
      key_(fields.indexOf(keyField)) {
    Q_ASSERT(key_ >= 0);
}

QString EditRecordset::columnList() const {
    QStringList quoted;
    for (const QString& f : fields_)
        quoted << quotedName(f);
    return quoted.join(QStringLiteral(", "));
}

QString EditRecordset::unchangedCondition() const {
    QStringList parts;
    for (const QString& f : fields_)
        parts << db_.engine().holdsExactly(f);
    return parts.join(QStringLiteral(" AND "));
}

QVariantList EditRecordset::storedValues(const Row& row) const {
    QVariantList list;
    for (const QVariant& v : row.stored)
        list << v;
    return list;
}

void EditRecordset::Requery() {
    const Recordset rs = db_.OpenRecordset(
        QStringLiteral("SELECT %1 FROM %2").arg(columnList(), quotedName(table_)));
    {
        ChangingRows changing(changingRows_);
        beginResetModel();
        rows_.clear();
        for (int r = 0; r < rs.RecordCount(); ++r) {
            Row row;
            for (int c = 0; c < fields_.size(); ++c)
                row.stored << rs.value(r, c);
            row.pending = row.stored;
            row.bookmark = nextBookmark_++;
            rows_.push_back(row);
        }
        current_ = rows_.isEmpty() ? -1 : 0;
        endResetModel();
    }
    emit currentRowChanged(current_);
}

QVariant EditRecordset::value(int row, int field) const {
    if (row < 0 || row >= RecordCount() || field < 0 || field >= fields_.size())
        return {};
    return rows_.at(row).pending.at(field);
}

void EditRecordset::setValue(int field, const QVariant& value) {
    if (current_ < 0 || field < 0 || field >= fields_.size())
        return;
    Row& row = rows_[current_];
    const QVariant& stored = row.stored.at(field);
    const QVariant next = sameValue(value, stored) ? stored : value;
    const QVariant& shown = row.pending.at(field);
    if (next.isNull() == shown.isNull() && next == shown)
        return;
    row.pending[field] = next;
    emit dataChanged(index(current_, field), index(current_, field));
    emit rowValuesChanged(current_);
}

bool EditRecordset::isDirty(int row) const {
    const Row& r = rows_.at(row);
    if (r.isNew)
        return true;
    for (int c = 0; c < fields_.size(); ++c) {
        if (!sameValue(r.pending.at(c), r.stored.at(c)))
            return true;
    }
    return false;
}

bool EditRecordset::hasPendingChanges() const {
    for (int r = 0; r < RecordCount(); ++r) {
        if (isDirty(r))
            return true;
    }
    return false;
}

int EditRecordset::rowOfBookmark(qint64 bookmark) const {
    for (int r = 0; r < RecordCount(); ++r) {
        if (rows_.at(r).bookmark == bookmark)
            return r;
    }
    return -1;
}

QVector<QVariant> EditRecordset::readRow(const QVariant& key) const {
    const Recordset rs =
        db_.OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(columnList(), quotedName(table_), quotedName(fields_.at(key_))),
                          {key});
    if (rs.isEmpty())
        throw DbError(kDeletedOnSave);
    QVector<QVariant> values;
    for (int c = 0; c < fields_.size(); ++c)
        values << rs.value(0, c);
    return values;
}

bool EditRecordset::rowExists(const QVariant& key) const {
    return !db_.LookupField(fields_.at(key_), table_,
                            quotedName(fields_.at(key_)) + QStringLiteral(" = ?"), {key})
                .isEmpty();
}

EditRecordset::Row EditRecordset::insertRow(const Row& row) const {
    // Only the fields given a value are written; the key comes from the database.
    QStringList columns;
    QVariantList values;
    for (int c = 0; c < fields_.size(); ++c) {
        if (c == key_ || row.pending.at(c).isNull())
            continue;
        columns << fields_.at(c);
        values << row.pending.at(c);
    }
    const QVariant key = db_.insertRow(table_, columns, values, fields_.at(key_));
    Row written = row;
    written.stored = readRow(key);
    written.pending = written.stored;
    written.isNew = false;
    return written;
}

void EditRecordset::updateRow(const Row& row) const {
    QStringList sets;
    QVariantList values;
    for (int c = 0; c < fields_.size(); ++c) {
        if (c == key_ || sameValue(row.pending.at(c), row.stored.at(c)))
            continue;
        sets << quotedName(fields_.at(c)) + QStringLiteral(" = ?");
        values << row.pending.at(c);
    }
    if (sets.isEmpty())
        return;
    // The row is changed only where it still holds every value as it was read.
    const int changed = db_.ExeSql(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(quotedName(table_), sets.join(QStringLiteral(", ")), unchangedCondition()),
        values + storedValues(row));
    if (changed == 0)
        throw DbError(rowExists(row.stored.at(key_)) ? kChangedOnSave : kDeletedOnSave);
}

EditRecordset::Row EditRecordset::writeRow(const Row& row) const {
    if (row.isNew)
        return insertRow(row);
    updateRow(row);
    Row written = row;
    written.stored = readRow(row.stored.at(key_));
    written.pending = written.stored;
    return written;
}

void EditRecordset::SaveCurrent() {
    if (current_ < 0 || !isDirty(current_))
        return;
    Row written;
    db_.inWriteTransaction([&] { written = writeRow(rows_.at(current_)); });
    rows_[current_] = written;
    emit dataChanged(index(current_, 0), index(current_, columnCount() - 1));
    emit rowValuesChanged(current_);
}

void EditRecordset::UpdateBatch() {
    QVector<QPair<int, Row>> written;
    db_.inWriteTransaction([&] {
        for (int r = 0; r < RecordCount(); ++r) {
            if (isDirty(r))
                written.push_back({r, writeRow(rows_.at(r))});
        }
    });
    for (const auto& [r, row] : written) {
        rows_[r] = row;
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
        emit rowValuesChanged(r);
    }
}

void EditRecordset::removeRowAt(int row) {
    ChangingRows changing(changingRows_);
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

void EditRecordset::setCurrent(int row) {
    current_ = row;
    emit currentRowChanged(current_);
}

void EditRecordset::MoveTo(int row) {
    if (row < 0 || row >= RecordCount())
        return;
    SaveCurrent();
    if (row != current_)
        setCurrent(row);
}

void EditRecordset::AddNew() {
    SaveCurrent();
    Row row;
    row.stored = QVector<QVariant>(fields_.size());
    row.pending = row.stored;
    row.isNew = true;
    row.bookmark = nextBookmark_++;
    {
        ChangingRows changing(changingRows_);
        beginInsertRows({}, RecordCount(), RecordCount());
        rows_.push_back(row);
        endInsertRows();
    }
    setCurrent(RecordCount() - 1);
}

void EditRecordset::CancelUpdate() {
    if (current_ < 0)
        return;
    if (rows_.at(current_).isNew) {
        removeRowAt(current_);
        setCurrent(-1);
        return;
    }
    Row& row = rows_[current_];
    row.pending = row.stored;
    emit dataChanged(index(current_, 0), index(current_, columnCount() - 1));
    emit rowValuesChanged(current_);
}

void EditRecordset::Delete() {
    if (current_ < 0)
        return;
    const Row& row = rows_.at(current_);
    if (!row.isNew) {
        const int deleted = db_.ExeSql(
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedName(table_), unchangedCondition()),
            storedValues(row));
        if (deleted == 0)
            throw DbError(rowExists(row.stored.at(key_)) ? kChangedOnDelete : kDeletedOnDelete);
    }
    dropCurrent();
}

void EditRecordset::dropCurrent() {
    const int at = current_;
    removeRowAt(at);
    setCurrent(rows_.isEmpty() ? -1 : std::min(at, RecordCount() - 1));
}

void EditRecordset::RequeryKeepingCurrent() {
    const QVariant key = current_ < 0 || isNew(current_) ? QVariant() : value(current_, key_);
    Requery();
    if (key.isNull())
        return;
    for (int r = 0; r < RecordCount(); ++r) {
        if (value(r, key_) == key) {
            if (r != current_)
                setCurrent(r);
            return;
        }
    }
}

void EditRecordset::ReloadCurrent() {
    if (current_ < 0)
        return;
    if (isNew(current_)) {
        CancelUpdate();
        return;
    }
    const QVariant key = rows_.at(current_).stored.at(key_);
    if (!rowExists(key)) {
        dropCurrent();
        return;
    }
    Row& row = rows_[current_];
    row.stored = readRow(key);
    row.pending = row.stored;
    emit dataChanged(index(current_, 0), index(current_, columnCount() - 1));
    emit rowValuesChanged(current_);
}

int EditRecordset::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RecordCount();
}

int EditRecordset::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields_.size());
}

QVariant EditRecordset::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return value(index.row(), index.column());
}

QVariant EditRecordset::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < fields_.size() ? QVariant(fields_.at(section))
                                                        : QVariant();
    return section + 1;
}

} // namespace juanzi
