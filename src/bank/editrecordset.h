#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace juanzi {

class clsCurrentDb;

// The rows of one table held in memory for an editor, with a current row and pending
// changes, shown to a grid as a read-only table model.
//
// Rows are listed in key order from the keys alone; their values are read a page of rows
// at a time when first needed, so that a large table opens at once. The current row's
// values are always read. A row deleted by someone else before its page was read shows
// only its key; writing or deleting it then says it was deleted.
//
// Writes are checked against the values read (optimistic locking): a change or deletion
// of a row that another window or another copy of the program changed or deleted since
// it was read fails with a DbError and overwrites nothing; the pending change stays.
// Every failing operation throws DbError and leaves the record set as it was.
class EditRecordset : public QAbstractTableModel {
    Q_OBJECT
public:
    // Checks a row's values, in the order of the fields, before they are written: it may put
    // them in their stored form, and returns why the row cannot be written (empty text when
    // it can). A refused write throws DbError with that text.
    using RowCheck = std::function<QString(QVariantList& values)>;

    // `fields` are the columns read, in order; `keyField` (one of them) is the table's integer
    // key, given by the database when a row is inserted.
    EditRecordset(clsCurrentDb& db, const QString& table, const QStringList& fields,
                  const QString& keyField = QStringLiteral("ID"), QObject* parent = nullptr);

    // Every later write of a row passes the check first.
    void setRowCheck(RowCheck check) { check_ = std::move(check); }

    // Lists every row of the table in key order (pending changes are dropped); the first
    // row, if any, becomes current.
    void Requery();

    // Requery, then the row with the key of the row that was current becomes current again
    // when it still exists (else the first row).
    void RequeryKeepingCurrent();
    // Reads the current row again from the database, dropping its pending change: a row
    // changed elsewhere shows the stored values, a row deleted elsewhere disappears (the
    // row that followed becomes current, or the new last row); a row never written
    // disappears as in CancelUpdate.
    void ReloadCurrent();

    int RecordCount() const { return int(bookmarks_.size()); }
    bool isEmpty() const { return bookmarks_.isEmpty(); }
    const QStringList& fields() const { return fields_; }
    int fieldIndex(const QString& field) const { return fields_.indexOf(field); }

    // The current row, -1 when there is none.
    int CurrentRow() const { return current_; }
    // 1 for the first row; -1 when there is no current row.
    int AbsolutePosition() const { return current_ < 0 ? -1 : current_ + 1; }
    bool isFirst() const { return current_ == 0; }
    bool isLast() const { return current_ >= 0 && current_ == RecordCount() - 1; }

    // A field's value with its pending change; null for no value, and for a row whose
    // values cannot be read now (a move to it then reports why).
    QVariant value(int row, int field) const;
    QVariant value(int field) const { return current_ < 0 ? QVariant() : value(current_, field); }
    // Changes a field of the current row (pending until written). Ignored without a current
    // row and when the value is the same.
    void setValue(int field, const QVariant& value);

    bool isNew(int row) const { return newRows_.contains(bookmarks_.at(row)); }
    bool isDirty(int row) const;
    bool hasPendingChanges() const;

    // A value naming the current row for as long as the row exists; 0 without one.
    qint64 Bookmark() const { return current_ < 0 ? 0 : bookmarks_.at(current_); }
    // The row a bookmark names; -1 when that row no longer exists.
    int rowOfBookmark(qint64 bookmark) const;

    // Makes a row current; the pending change of the current row is written first, also
    // when the move is to that same row (when the write fails, nothing moves).
    void MoveTo(int row);
    // Writes the pending change of the current row, if any.
    void SaveCurrent();
    // Writes the current row's pending change, then appends a blank row and makes it current.
    void AddNew();
    // Writes every pending change in one transaction: all of them, or none.
    void UpdateBatch();
    // Drops the pending change of the current row; a row never written disappears and
    // then no row is current.
    void CancelUpdate();
    // Deletes the current row from the table at once (a row never written is only
    // dropped). The row that followed becomes current, or the new last row.
    void Delete();

    // True while rows are being added, removed or reloaded: a view's current index moving
    // then is the model's doing, not a choice of the user.
    bool isChangingRows() const { return changingRows_; }

    // Table model: one column per field, headed by its name; nothing is editable here.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // After every change of the current row (a move, a reload, an added or removed row).
    void currentRowChanged(int row);
    // A row's values changed (pending edit, write or cancel).
    void rowValuesChanged(int row);

private:
    static constexpr int kPageRows = 256;

    int fieldCount() const { return int(fields_.size()); }
    // A row's values as read (or last written), read with its page when first needed.
    const QVariantList& storedValues(int row) const;
    const QVariant& storedValue(int row, int field) const { return storedValues(row).at(field); }
    // Reads the values of the rows around `row` that were not read yet, in one query.
    void readPageOf(int row) const;
    // The values of the rows with these keys (ascending); a key no longer in the table
    // gives a row holding only its key.
    QVector<QVariantList> readRows(const QVector<qint64>& keys) const;
    // Lists the table's rows, the row with `currentKey` current when it exists (else the
    // first); nothing changes unless the keys and the current row's values could be read.
    void requery(std::optional<qint64> currentKey);
    // The values shown for a row: its pending change, else as stored.
    QVariantList shownValues(int row) const;
    // A pending change that no longer differs from the stored values is dropped.
    void dropIfUnchanged(int row);

    // Writes a row (insert or checked update) and gives its values as read back.
    QVariantList writeRow(int row) const;
    QVariant insertRow(const QVariantList& shown) const;
    void updateRow(int row, const QVariantList& shown) const;
    // A question whose 知识点 or course was written is linked anew to its knowledge points.
    void relinkPoints(int row, const QVariantList& written) const;
    QVariantList readRow(const QVariant& key) const;
    // Takes the values read back after a write as the row's stored values.
    void storeWritten(int row, const QVariantList& values);
    bool rowExists(const QVariant& key) const;
    QString columnList() const;
    // "ID" = ? AND "a" IS ? AND ... over every field: the row is exactly as it was read.
    QString unchangedCondition() const;
    void setCurrent(int row);
    // Reads the row that becomes current when the current row goes, before it goes.
    void readFollowingRow() const;
    void removeRowAt(int row);
    // Removes the current row; the row that followed becomes current, or the new last row.
    void dropCurrent();
    void emitRowChanged(int row);

    clsCurrentDb& db_;
    QString table_;
    QStringList fields_;
    int key_;
    // Each row's values as read (or last written); empty until its page is read.
    mutable QVector<QVariantList> stored_;
    QVector<qint64> keys_;                // of each row; 0 for a row never written
    QVector<qint64> bookmarks_;           // of each row, ascending
    QHash<qint64, QVariantList> pending_; // shown values of the changed rows, by bookmark
    QSet<qint64> newRows_;                // bookmarks of rows never written yet
    RowCheck check_;
    int current_ = -1;
    qint64 nextBookmark_ = 1;
    bool changingRows_ = false;
};

} // namespace juanzi
