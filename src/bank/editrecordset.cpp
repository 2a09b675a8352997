/*
 * Loads the keys of one table, reads row values page by page when they are needed, and writes
 * edits back only where the database still holds what was read. keys_, stored_ and bookmarks_ run
 * parallel by row number, while pending_ and newRows_ go by bookmark, so they stay right when rows
 * shift. An edit passes through setValue into pending_; SaveCurrent or UpdateBatch then calls
 * writeRow inside a write transaction, and storeWritten takes the values read back into memory
 * afterwards. Database work comes before changes in memory, so a thrown DbError leaves the rows as
 * they were. There are no rows until Requery or AddNew is called.
 */
#include "editrecordset.h"

#include "core/currentdb.h"
#include "core/engine.h"
#include "core/knowledgelinks.h"
#include "core/questiontypes.h"

#include <algorithm>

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
    // Blankness counts only when one side is null: null and "" are the same value, but null and 0
    // differ, because 0 reads as the text "0".
    if (a.isNull() || b.isNull())
        return blank(a) && blank(b);
    return a == b;
}

// Marks the record set as changing its rows for the life of one structural change.
class ChangingRows {
public:
    // The flag is cleared also when the block is left by an exception. It is cleared rather than
    // restored, so two of these must not be nested.
    explicit ChangingRows(bool& flag) : flag_(flag) { flag_ = true; }
    ~ChangingRows() { flag_ = false; }
    ChangingRows(const ChangingRows&) = delete;
    ChangingRows& operator=(const ChangingRows&) = delete;

private:
    bool& flag_;
};

} // namespace

EditRecordset::EditRecordset(clsCurrentDb& db, const QString& table, const QStringList& fields,
                             const QString& keyField, QObject* parent)
    : QAbstractTableModel(parent), db_(db), table_(table), fields_(fields),
      key_(fields.indexOf(keyField)) {
    // Every query and key access indexes the fields with key_, so the key field has to be among
    // them. No rows are read here.
    Q_ASSERT(key_ >= 0);
}

// The names keep the order of fields_, so column c of a result belongs to field c. readRows and
// readRow rely on this.
QString EditRecordset::columnList() const {
    QStringList quoted;
    for (const QString& f : fields_)
        quoted << quotedName(f);
    return quoted.join(QStringLiteral(", "));
}

QString EditRecordset::unchangedCondition() const {
    // The key is never null: matched with "=", the engine finds the row by its primary key.
    QStringList parts;
    // The placeholders come in field order, key included, so callers bind storedValues(row)
    // unchanged, after any values of their own. Another order here would compare values with the
    // wrong columns.
    for (int c = 0; c < fieldCount(); ++c)
        parts << (c == key_ ? quotedName(fields_.at(c)) + QStringLiteral(" = ?")
                            : db_.engine().holdsExactly(fields_.at(c)));
    return parts.join(QStringLiteral(" AND "));
}

const QVariantList& EditRecordset::storedValues(int row) const {
    // An empty list means the row was not read yet; a row that was read holds one entry per field.
    // The returned reference points into stored_ and must not be kept across a change of the rows.
    if (stored_.at(row).isEmpty())
        readPageOf(row);
    return stored_.at(row);
}

void EditRecordset::readPageOf(int row) const {
    // Integer division finds the start of the page: row 300 gives 300 / 256 * 256 = 256. With 400
    // rows the page then covers rows 256 to 399.
    const int first = row / kPageRows * kPageRows;
    const int end = std::min(first + kPageRows, RecordCount());
    // Rows not read yet all come from the last listing, so their keys ascend.
    QVector<int> rows;
    QVector<qint64> keys;
    for (int r = first; r < end; ++r) {
        // Rows already read keep their values, because pending changes and the check before a
        // write are based on them. A new row has key 0 but already holds a full list of nulls, so
        // it never gets among the keys and they stay ascending.
        if (stored_.at(r).isEmpty()) {
            rows << r;
            keys << keys_.at(r);
        }
    }
    // All values are fetched before any is stored, so a failed query leaves the page unread and a
    // later call tries again.
    const QVector<QVariantList> values = readRows(keys);
    for (int i = 0; i < rows.size(); ++i)
        stored_[rows.at(i)] = values.at(i);
}

QVector<QVariantList> EditRecordset::readRows(const QVector<qint64>& keys) const {
    QVector<QVariantList> rows(keys.size());
    if (keys.isEmpty())
        return rows;
    const QString keyName = quotedName(fields_.at(key_));
    // A range over the first and last key needs two parameters however many keys there are. It
    // depends on the keys being ascending, as does the binary search below.
    const Recordset rs =
        db_.OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ?")
                              .arg(columnList(), quotedName(table_), keyName),
                          {keys.first(), keys.last()});
    // Rows added inside the range since the listing are not among the keys: left out.
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const qint64 key = rs.value(r, key_).toLongLong();
        const auto found = std::lower_bound(keys.cbegin(), keys.cend(), key);
        if (found == keys.cend() || *found != key)
            continue;
        // The position of the key in the list is also the position of its row in the result,
        // whatever order the query returns.
        QVariantList& values = rows[found - keys.cbegin()];
        values.reserve(fieldCount());
        for (int c = 0; c < fieldCount(); ++c)
            values << rs.value(r, c);
    }
    for (int i = 0; i < keys.size(); ++i) {
        if (rows.at(i).isEmpty()) { // deleted since the listing
            // The full-length list also marks the row as read, so it is not queried again each
            // time it is shown.
            rows[i] = QVariantList(fieldCount());
            rows[i][key_] = keys.at(i);
        }
    }
    return rows;
}

QVariantList EditRecordset::shownValues(int row) const {
    // A pending entry holds the whole row, not just the edited fields, so it can replace the
    // stored values outright.
    const auto found = pending_.constFind(bookmarks_.at(row));
    return found == pending_.constEnd() ? storedValues(row) : *found;
}

void EditRecordset::dropIfUnchanged(int row) {
    const auto found = pending_.constFind(bookmarks_.at(row));
    if (found == pending_.constEnd())
        return;
    // One differing field keeps the entry. Text typed and then put back as it was makes the row
    // clean again, and nothing is written for it.
    for (int c = 0; c < fieldCount(); ++c)
        if (!sameValue(found->at(c), storedValue(row, c)))
            return;
    pending_.erase(found);
}

void EditRecordset::Requery() {
    requery(std::nullopt);
}

void EditRecordset::requery(std::optional<qint64> currentKey) {
    const QString keyName = quotedName(fields_.at(key_));
    // One column is selected, so the flat list of values has one key per row.
    const QVector<QVariant> keyValues =
        db_.OpenRecordset(
               QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(keyName, quotedName(table_)))
            .takeValues();
    QVector<qint64> keys(keyValues.size());
    std::transform(keyValues.cbegin(), keyValues.cend(), keys.begin(),
                   [](const QVariant& key) { return key.toLongLong(); });
    int current = keys.isEmpty() ? -1 : 0;
    if (currentKey) {
        // The binary search works because the query orders by key. A key that is gone leaves the
        // first row current.
        const auto found = std::lower_bound(keys.cbegin(), keys.cend(), *currentKey);
        if (found != keys.cend() && *found == *currentKey)
            current = int(found - keys.cbegin());
    }
    // The current row's page is read before anything changes.
    const int first = std::max(current, 0) / kPageRows * kPageRows;
    const QVector<QVariantList> page = readRows(keys.mid(first, kPageRows));
    {
        ChangingRows changing(changingRows_);
        beginResetModel();
        keys_ = std::move(keys);
        stored_ = QVector<QVariantList>(keys_.size());
        std::copy(page.cbegin(), page.cend(), stored_.begin() + first);
        pending_.clear();
        newRows_.clear();
        bookmarks_.resize(keys_.size());
        // The counter is not reset, so a bookmark taken before the requery matches no row
        // afterwards. Rising numbers also keep the list sorted for rowOfBookmark.
        for (qint64& bookmark : bookmarks_)
            bookmark = nextBookmark_++;
        // Set before the reset ends, so that a view reacting to the reset already finds a valid
        // current row.
        current_ = current;
        endResetModel();
    }
    // Sent after the flag is cleared, so receivers see isChangingRows() as false.
    emit currentRowChanged(current_);
}

QVariant EditRecordset::value(int row, int field) const {
    if (row < 0 || row >= RecordCount() || field < 0 || field >= fieldCount())
        return {};
    if (!pending_.isEmpty()) {
        const auto found = pending_.constFind(bookmarks_.at(row));
        if (found != pending_.constEnd())
            return found->at(field);
    }
    // data() calls this on behalf of views, and an exception must not pass through Qt's event
    // handling. The row stays unread, so the next call tries the query again.
    try {
        return storedValue(row, field);
    } catch (const DbError&) {
        return {}; // shown blank; only the current row is needed whole, and it is read
    }
}

void EditRecordset::setValue(int field, const QVariant& value) {
    if (current_ < 0 || field < 0 || field >= fieldCount())
        return;
    const QVariant& stored = storedValue(current_, field);
    // An emptied box over a stored null becomes null again instead of "", so it does not count as
    // a change.
    const QVariant next = sameValue(value, stored) ? stored : value;
    const QVariant shown = this->value(current_, field);
    // Null and empty text can compare equal, so nullness is compared separately.
    if (next.isNull() == shown.isNull() && next == shown)
        return;
    const qint64 bookmark = bookmarks_.at(current_);
    // The first edit of a row copies all its stored values; later edits alter that copy, and
    // stored_ keeps what the database held.
    if (!pending_.contains(bookmark))
        pending_.insert(bookmark, storedValues(current_));
    pending_[bookmark][field] = next;
    // This can remove the entry just changed: with null stored and "abc" shown, clearing the box
    // sets null, the row equals the stored one and is no longer dirty.
    dropIfUnchanged(current_);
    emit dataChanged(index(current_, field), index(current_, field));
    emit rowValuesChanged(current_);
}

bool EditRecordset::isDirty(int row) const {
    const qint64 bookmark = bookmarks_.at(row);
    // A new row is dirty even with nothing typed, so SaveCurrent tries to insert it.
    return pending_.contains(bookmark) || newRows_.contains(bookmark);
}

bool EditRecordset::hasPendingChanges() const {
    return !pending_.isEmpty() || !newRows_.isEmpty();
}

int EditRecordset::rowOfBookmark(qint64 bookmark) const {
    // Bookmarks ascend because new rows are appended with the next number and removals keep the
    // order.
    const auto found = std::lower_bound(bookmarks_.cbegin(), bookmarks_.cend(), bookmark);
    return found != bookmarks_.cend() && *found == bookmark ? int(found - bookmarks_.cbegin()) : -1;
}

QVariantList EditRecordset::readRow(const QVariant& key) const {
    Recordset rs =
        db_.OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(columnList(), quotedName(table_), quotedName(fields_.at(key_))),
                          {key});
    if (rs.isEmpty())
        throw DbError(kDeletedOnSave);
    QVariantList values = rs.takeValues();
    values.resize(fieldCount()); // the first row only
    return values;
}

bool EditRecordset::rowExists(const QVariant& key) const {
    // Called after a checked write matched no row, this tells a changed row from a deleted one and
    // so picks the message.
    return !db_.LookupField(fields_.at(key_), table_,
                            quotedName(fields_.at(key_)) + QStringLiteral(" = ?"), {key})
                .isEmpty();
}

QVariant EditRecordset::insertRow(const QVariantList& shown) const {
    // Only the fields given a value are written; the key comes from the database.
    QStringList columns;
    QVariantList values;
    for (int c = 0; c < fieldCount(); ++c) {
        // A column left out of the insert takes its default from the table. writeRow reads the row
        // back, so such values show up in the editor.
        if (c == key_ || shown.at(c).isNull())
            continue;
        columns << fields_.at(c);
        values << shown.at(c);
    }
    return db_.insertRow(table_, columns, values, fields_.at(key_));
}

void EditRecordset::updateRow(int row, const QVariantList& shown) const {
    QStringList sets;
    QVariantList values;
    for (int c = 0; c < fieldCount(); ++c) {
        if (c == key_ || sameValue(shown.at(c), storedValue(row, c)))
            continue;
        sets << quotedName(fields_.at(c)) + QStringLiteral(" = ?");
        values << shown.at(c);
    }
    // Reached when the row check has turned the values back into the stored ones, for instance. No
    // statement runs, and writeRow just reads the row again.
    if (sets.isEmpty())
        return;
    // The row is changed only where it still holds every value as it was read.
    const int changed = db_.ExeSql(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(quotedName(table_), sets.join(QStringLiteral(", ")), unchangedCondition()),
        values + storedValues(row));
    if (changed == 0)
        throw DbError(rowExists(keys_.at(row)) ? kChangedOnSave : kDeletedOnSave);
}

QVariantList EditRecordset::writeRow(int row) const {
    // The check may alter this copy. pending_ keeps what the user typed, so a refused or failed
    // write loses nothing.
    QVariantList values = shownValues(row);
    if (check_) {
        if (const QString refusal = check_(values); !refusal.isEmpty())
            throw DbError(refusal);
    }
    QVariantList written;
    if (isNew(row)) {
        written = readRow(insertRow(values));
    } else {
        updateRow(row, values);
        written = readRow(keys_.at(row));
    }
    // stored_ must still hold the old values here, as relinkPoints compares them with the written
    // ones. That is why storeWritten comes only after the transaction.
    relinkPoints(row, written);
    return written;
}

void EditRecordset::relinkPoints(int row, const QVariantList& written) const {
    const int point = fieldIndex(QStringLiteral("知识点"));
    if (!isQuestionType(table_) || point < 0)
        return;
    const int course = fieldIndex(QStringLiteral("课程"));
    const auto changed = [&](int field) {
        // A field the record set lacks has index -1 and counts as unchanged; in a new row every
        // field it has counts as changed.
        return field >= 0 && (isNew(row) || !sameValue(written.at(field), storedValue(row, field)));
    };
    if (!changed(point) && !changed(course))
        return;
    // When the course is not among the fields, it is looked up in the row just written.
    const QString courseName =
        course >= 0 ? written.at(course).toString()
                    : db_.LookupField(QStringLiteral("课程"), table_, QStringLiteral("\"ID\" = ?"),
                                      {written.at(key_)});
    relinkQuestion(db_, table_, written.at(key_).toLongLong(), courseName,
                   written.at(point).toString());
}

void EditRecordset::storeWritten(int row, const QVariantList& values) {
    stored_[row] = values;
    // A new row changes here from key 0 to the key the database gave it. Its bookmark stays the
    // same, so whoever holds it still finds the row.
    keys_[row] = values.at(key_).toLongLong();
    pending_.remove(bookmarks_.at(row));
    newRows_.remove(bookmarks_.at(row));
    emitRowChanged(row);
}

void EditRecordset::emitRowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit rowValuesChanged(row);
}

void EditRecordset::SaveCurrent() {
    if (current_ < 0 || !isDirty(current_))
        return;
    QVariantList written;
    db_.inWriteTransaction([&] { written = writeRow(current_); });
    // Reached only when the transaction did not throw; otherwise the pending change stays for
    // another attempt.
    storeWritten(current_, written);
}

void EditRecordset::UpdateBatch() {
    QVector<int> dirty;
    // An edited new row is in both lists and so appears twice. Rows 5, 2, 5 become 2, 5 after
    // sorting and removing duplicates, so each row is written once, in row order.
    for (const qint64 bookmark : pending_.keys() + newRows_.values())
        dirty << rowOfBookmark(bookmark);
    std::sort(dirty.begin(), dirty.end());
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    QVector<QVariantList> written;
    db_.inWriteTransaction([&] {
        for (const int r : dirty)
            written << writeRow(r);
    });
    // Memory changes only after every row was written. If one row fails, all of them stay pending.
    for (int i = 0; i < dirty.size(); ++i)
        storeWritten(dirty.at(i), written.at(i));
}

// current_ is not adjusted here, so each caller must call setCurrent afterwards.
void EditRecordset::removeRowAt(int row) {
    ChangingRows changing(changingRows_);
    beginRemoveRows({}, row, row);
    const qint64 bookmark = bookmarks_.at(row);
    pending_.remove(bookmark);
    newRows_.remove(bookmark);
    bookmarks_.removeAt(row);
    keys_.removeAt(row);
    stored_.removeAt(row);
    endRemoveRows();
}

void EditRecordset::setCurrent(int row) {
    current_ = row;
    // Sent even when the number stays the same, because after a removal the same number can name a
    // different row.
    emit currentRowChanged(current_);
}

void EditRecordset::MoveTo(int row) {
    if (row < 0 || row >= RecordCount())
        return;
    storedValues(row); // read first: a failed read neither writes nor moves
    SaveCurrent();
    // SaveCurrent neither adds nor removes rows, so the row number checked above is still valid.
    if (row != current_)
        setCurrent(row);
}

void EditRecordset::AddNew() {
    SaveCurrent();
    {
        ChangingRows changing(changingRows_);
        beginInsertRows({}, RecordCount(), RecordCount());
        // The list of nulls has full length, so the row counts as read and is never looked up
        // under key 0.
        stored_.push_back(QVariantList(fieldCount()));
        keys_.push_back(0);
        bookmarks_.push_back(nextBookmark_);
        newRows_.insert(nextBookmark_++);
        endInsertRows();
    }
    setCurrent(RecordCount() - 1);
}

void EditRecordset::CancelUpdate() {
    if (current_ < 0)
        return;
    if (isNew(current_)) {
        removeRowAt(current_);
        setCurrent(-1);
        return;
    }
    pending_.remove(bookmarks_.at(current_));
    emitRowChanged(current_);
}

void EditRecordset::Delete() {
    if (current_ < 0)
        return;
    // Read before the deletion: if this fails, nothing has been deleted yet.
    readFollowingRow();
    if (!isNew(current_)) {
        db_.inWriteTransaction([&] {
            const int deleted = db_.ExeSql(QStringLiteral("DELETE FROM %1 WHERE %2")
                                               .arg(quotedName(table_), unchangedCondition()),
                                           storedValues(current_));
            if (deleted == 0)
                throw DbError(rowExists(keys_.at(current_)) ? kChangedOnDelete : kDeletedOnDelete);
            // The links go in the same transaction as the question, and only once its own deletion
            // has succeeded.
            if (isQuestionType(table_))
                db_.ExeSql(QStringLiteral(
                               "DELETE FROM \"题目知识点\" WHERE \"题型\" = ? AND \"题目\" = ?"),
                           {table_, keys_.at(current_)});
        });
    }
    dropCurrent();
}

// Of rows 0 to 4, current row 2 makes it read row 3, and current row 4 makes it read row 3 as
// well. A single row has no neighbour to read.
void EditRecordset::readFollowingRow() const {
    if (current_ + 1 < RecordCount())
        storedValues(current_ + 1);
    else if (current_ > 0)
        storedValues(current_ - 1);
}

void EditRecordset::dropCurrent() {
    const int at = current_;
    removeRowAt(at);
    // The following row has moved up into the same number. Removing row 4 of five leaves four
    // rows, and min(4, 3) makes row 3 current.
    setCurrent(isEmpty() ? -1 : std::min(at, RecordCount() - 1));
}

void EditRecordset::RequeryKeepingCurrent() {
    // A new row has no key in the table to find again, so the first row becomes current.
    requery(current_ < 0 || isNew(current_) ? std::nullopt
                                            : std::optional<qint64>(keys_.at(current_)));
}

void EditRecordset::ReloadCurrent() {
    if (current_ < 0)
        return;
    if (isNew(current_)) {
        CancelUpdate();
        return;
    }
    const qint64 key = keys_.at(current_);
    if (!rowExists(key)) {
        // The neighbour is read while the row is still there, so a failed read leaves the rows
        // untouched.
        readFollowingRow();
        dropCurrent();
        return;
    }
    // No write took place; storeWritten serves here to replace the stored values and drop the
    // pending change.
    storeWritten(current_, readRow(key));
}

int EditRecordset::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gives 0, as Qt's table models require.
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
    // Rows are numbered from 1, in line with AbsolutePosition.
    return section + 1;
}

} // namespace juanzi
