#include "accessfile.h"

#include "core/quietstderr.h"

#include "core/currentdb.h"
#include "core/engine.h"
#include "jetdate.h"

#include <QFile>
#include <charconv>
#include <cstdlib>
#include <cstring>

// mdbtools.h includes glib.h inside extern "C", which C++ glib headers do not survive.
#include <glib.h>

#include <mdbtools.h>

namespace juanzi {

namespace {

// The room a value may take is never raised past this: a longer text means a damaged file.
constexpr size_t kMostValueRoom = size_t(1) << 30;
// Flags in a row's start offset on its page.
constexpr int kRowOffsetMask = 0x1fff;

// Whether the file starts as a Jet or ACE database does.
bool hasJetHeader(QFile& file) {
    const QByteArray head = file.read(19);
    return head.size() == 19 && head.startsWith(QByteArray("\0\1\0\0", 4)) &&
           (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

} // namespace

bool isAccessFile(const QString& path) {
    if (isServerLocation(path))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && hasJetHeader(file);
}

namespace {

QString damaged(const QString& path) {
    return QStringLiteral("%1 是 Access 数据库文件,但已损坏,无法读取。请在 Access 中“压缩和修复"
                          "数据库”后再试。")
        .arg(path);
}

MdbCatalogEntry* tableEntry(MdbHandle* mdb, const QString& name) {
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE &&
            QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return nullptr;
}

// Opens the file with libmdb. Jet 3 keeps texts in the code page of the Windows that wrote
// them (936 on Chinese Windows), which libmdb takes for 1252 unless told otherwise.
MdbHandle* openJet(const QByteArray& path) {
    MdbHandle* mdb = mdb_open(path.constData(), MDB_NOFLAGS);
    const char* charset = "MDB_JET3_CHARSET";
    if (!mdb || mdb->f->jet_version != MDB_VER_JET3 || mdb->f->code_page == 0 ||
        qEnvironmentVariableIsSet(charset))
        return mdb;
    const QByteArray codePage = "CP" + QByteArray::number(mdb->f->code_page);
    mdb_close(mdb);
    qputenv(charset, codePage);
    mdb = mdb_open(path.constData(), MDB_NOFLAGS);
    qunsetenv(charset);
    return mdb;
}

// A table's definition and columns, freed at the end of the scope.
struct TableDef {
    explicit TableDef(MdbCatalogEntry* entry) : def(entry ? mdb_read_table(entry) : nullptr) {
        if (def && !mdb_read_columns(def)) {
            mdb_free_tabledef(def);
            def = nullptr;
        }
    }
    ~TableDef() {
        if (def)
            mdb_free_tabledef(def);
    }
    TableDef(const TableDef&) = delete;
    TableDef& operator=(const TableDef&) = delete;

    MdbColumn* column(int i) const {
        return static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
    }
    int columnIndex(const QString& name) const {
        for (guint i = 0; i < def->num_cols; ++i)
            if (QString::fromUtf8(column(int(i))->name).compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    MdbTableDef* def;
};

// Whether libmdb can walk the table's usage map, which it follows without checking it. A map
// is either a start page and a bitmap of the pages after it (type 0) or a list of pages each
// holding such a bitmap (type 1). An empty or short map crashes libmdb, and a listed page past
// the end of the file or of another kind makes it end the program. Data pages past the end
// are only not read: the row count then finds the rows missing.
bool usageMapWalkable(MdbHandle* mdb, MdbTableDef* def, guint32 pages) {
    unsigned char* map = def->usage_map;
    const guint32 size = def->map_sz;
    if (!map || size < 1)
        return false;
    if (map[0] == 0)
        return size >= 5;
    if (map[0] != 1)
        return false;
    for (guint32 at = 1; at + 4 <= size; at += 4) {
        const auto page = guint32(mdb_get_int32(map, int(at)));
        if (page != 0 &&
            (page >= pages || mdb_read_alt_pg(mdb, page) != ssize_t(mdb->fmt->pg_size) ||
             mdb->alt_pg_buf[0] != MDB_PAGE_MAP))
            return false;
    }
    return true;
}

// Whether libmdb can read the catalogue, the table MSysObjects whose definition is on page 2:
// libmdb walks its usage map too, unchecked, when it reads the catalogue.
bool catalogueWalkable(MdbHandle* mdb, guint32 pages) {
    MdbCatalogEntry entry{};
    entry.mdb = mdb;
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    MdbTableDef* def = mdb_read_table(&entry);
    const bool walkable = def && usageMapWalkable(mdb, def, pages);
    if (def)
        mdb_free_tabledef(def);
    return walkable;
}

// A Single as the shortest decimal that reads back as it: 0.1 stays 0.1, not 0.100000001.
double singleValue(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

// Reads one table: every column but memos bound to a buffer of the handle's bind size; OLE
// columns bound so that their data can be read. Memos are read here from their pages, as
// libmdb would quietly return a memo whose pages are damaged as empty or cut short.
class TableScan {
public:
    TableScan(MdbHandle* mdb, const TableDef& table, size_t room, guint32 pages)
        : mdb_(mdb), table_(table), room_(room), pages_(pages) {
        mdb_set_bind_size(mdb, room);
        const int columns = int(table.def->num_cols);
        buffers_.resize(columns);
        for (int i = 0; i < columns; ++i) {
            buffers_[i].resize(qsizetype(room) + 1);
            if (table.column(i)->col_type != MDB_MEMO)
                mdb_bind_column(table.def, i + 1, buffers_[i].data(), nullptr);
        }
        mdb_rewind_table(table.def);
    }
    ~TableScan() {
        // libmdb's bind call cannot unbind; the table must not point at freed buffers.
        for (guint i = 0; i < table_.def->num_cols; ++i)
            table_.column(int(i))->bind_ptr = nullptr;
    }
    TableScan(const TableScan&) = delete;
    TableScan& operator=(const TableScan&) = delete;

    // The next row in file order; false after the last.
    bool next() {
        if (!mdb_fetch_row(table_.def))
            return false;
        // libmdb hands a null and an empty text over alike; the row's null mask tells them apart.
        int start = 0;
        size_t length = 0;
        fields_.resize(table_.def->num_cols);
        if (mdb_find_row(mdb_, int(table_.def->cur_row) - 1, &start, &length) != 0 ||
            mdb_crack_row(table_.def, start & kRowOffsetMask, length, fields_.data()) < 0)
            throw DbError(QStringLiteral("这一行的数据已损坏"));
        byColumn_.fill(MdbField{}, int(table_.def->num_cols));
        for (const MdbField& field : fields_)
            if (field.colnum >= 0 && field.colnum < byColumn_.size())
                byColumn_[field.colnum] = field;
        return true;
    }

    // Whether a text value may have been cut to the room given: then the table is read again.
    bool cut() const { return cut_; }

    QVariant value(int column) {
        MdbColumn* col = table_.column(column);
        const MdbField& field = byColumn_[column];
        if (col->col_type == MDB_BOOL)
            return QVariant(!field.is_null); // a Yes/No value is kept in the null mask
        if (field.is_null)
            return QVariant();
        unsigned char* page = mdb_->pg_buf;
        switch (col->col_type) {
        case MDB_BYTE:
            return qlonglong(page[field.start]);
        case MDB_INT:
            return qlonglong(qint16(mdb_get_int16(page, field.start)));
        case MDB_LONGINT:
            return qlonglong(qint32(mdb_get_int32(page, field.start)));
        case MDB_FLOAT:
            return singleValue(mdb_get_single(page, field.start));
        case MDB_DOUBLE:
            return mdb_get_double(page, field.start);
        case MDB_DATETIME:
            return dateValue(mdb_get_double(page, field.start), col);
        case MDB_BINARY:
            return QByteArray(reinterpret_cast<const char*>(page + field.start), field.siz);
        case MDB_MEMO:
            return memoValue(field, col);
        case MDB_OLE: // an empty value has no header to follow
            return field.siz == 0 ? QByteArray("") : oleValue(col);
        default: // text, money, decimal, replication ID: libmdb's exact text
            return textValue(column);
        }
    }

private:
    static QVariant dateValue(double days, const MdbColumn* col) {
        const QString text = jetDateText(days);
        if (text.isNull())
            throw DbError(QStringLiteral("列 %1 中有无法识别的日期值 %2")
                              .arg(QString::fromUtf8(col->name))
                              .arg(days));
        return text;
    }

    // A memo's text. Its header gives its length and where it is kept: in the row itself, in
    // one row elsewhere, or in a chain of rows each naming the next. Throws when the rows
    // cannot be found or hold another number of bytes than the header says.
    QVariant memoValue(const MdbField& field, const MdbColumn* col) {
        if (field.siz == 0)
            return QString("");
        const QString name = QString::fromUtf8(col->name);
        const auto lost = [&name](qsizetype want, qsizetype found) {
            return DbError(QStringLiteral("列 %1 的长文字已损坏(应有 %2 字节,找到 %3 字节)。请在 "
                                          "Access 中“压缩和修复数据库”后再试。")
                               .arg(name)
                               .arg(want)
                               .arg(found));
        };
        if (field.siz < MDB_MEMO_OVERHEAD)
            throw lost(MDB_MEMO_OVERHEAD, qMax(field.siz, 0));
        unsigned char* page = mdb_->pg_buf;
        const auto head = guint32(mdb_get_int32(page, field.start));
        const qsizetype length = head & 0x3fffffffu;
        // No memo is longer than the file; a chain that runs in a circle stops there too.
        if (length > qsizetype(pages_) * mdb_->fmt->pg_size)
            throw lost(length, 0);
        QByteArray bytes;
        if (head & 0x80000000u) {
            bytes =
                QByteArray(reinterpret_cast<const char*>(page + field.start) + MDB_MEMO_OVERHEAD,
                           field.siz - MDB_MEMO_OVERHEAD);
        } else if (head & 0x40000000u) {
            const RowBytes row = findRow(mdb_get_int32(page, field.start + 4));
            if (!row.data)
                throw lost(length, 0);
            bytes = QByteArray(row.data, row.size);
        } else if ((head & 0xff000000u) == 0) {
            // Each row starts with the next one's place; each holds part of the text.
            long next = mdb_get_int32(page, field.start + 4);
            while (next != 0) {
                const RowBytes row = findRow(next);
                if (!row.data || row.size <= 4 || bytes.size() + row.size - 4 > length)
                    throw lost(length, bytes.size());
                bytes.append(row.data + 4, row.size - 4);
                next = mdb_get_int32(const_cast<char*>(row.data), 0);
            }
        } else {
            throw lost(length, 0);
        }
        if (bytes.size() != length)
            throw lost(length, bytes.size());
        // A Jet 4 character takes at most 3 bytes as UTF-8, and so does a Jet 3 double byte.
        QByteArray text(bytes.size() * 3 + 1, '\0');
        mdb_unicode2ascii(mdb_, bytes.constData(), size_t(bytes.size()), text.data(),
                          size_t(text.size()));
        return QString::fromUtf8(text.constData());
    }

    // A row of another page, given as its page number times 256 plus its index there; no data
    // when the page is not in the file or the row not on it.
    struct RowBytes {
        const char* data = nullptr;
        qsizetype size = 0;
    };
    RowBytes findRow(long pageRow) const {
        if (pageRow < 0 || guint32(pageRow) >> 8 >= pages_)
            return {};
        void* buffer = nullptr;
        int start = 0;
        size_t size = 0;
        if (mdb_find_pg_row(mdb_, int(pageRow), &buffer, &start, &size) != 0 || start < 0 ||
            size_t(start) + size > size_t(mdb_->fmt->pg_size))
            return {};
        return {static_cast<const char*>(buffer) + start, qsizetype(size)};
    }

    QVariant oleValue(MdbColumn* col) {
        size_t size = 0;
        void* data = mdb_ole_read_full(mdb_, col, &size);
        const QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
        g_free(data);
        return bytes;
    }

    QVariant textValue(int column) {
        const char* text = buffers_[column].constData();
        const size_t length = std::strlen(text);
        // libmdb stops short of the room by up to one UTF-8 character when it cuts.
        if (length + 4 >= room_)
            cut_ = true;
        return QString::fromUtf8(text, qsizetype(length));
    }

    MdbHandle* mdb_;
    const TableDef& table_;
    size_t room_;
    guint32 pages_;
    QVector<QByteArray> buffers_;
    std::vector<MdbField> fields_;
    QVector<MdbField> byColumn_;
    bool cut_ = false;
};

} // namespace

// The open file; closed with the AccessFile.
struct AccessFile::Handle {
    Handle(MdbHandle* handle, guint32 pageCount) : mdb(handle), pages(pageCount) {}
    ~Handle() { mdb_close(mdb); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    MdbHandle* mdb;
    guint32 pages; // how many pages the file holds
};

AccessFile::AccessFile(std::unique_ptr<Handle> handle, const QString& path)
    : handle_(std::move(handle)), path_(path) {}

AccessFile::~AccessFile() = default;

Result<std::unique_ptr<AccessFile>> AccessFile::open(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return fail(QStringLiteral("找不到文件 %1。").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取 %1: %2").arg(path, file.errorString()));
    if (!hasJetHeader(file))
        return fail(QStringLiteral("%1 不是 Access 数据库文件(.mdb),无法导入。请确认选的是原来"
                                   "程序的题库文件 Data.mdb。")
                        .arg(path));
    const QuietStderr quiet; // libmdb's own English warnings: the refusal below says it
    MdbHandle* mdb = openJet(QFile::encodeName(path));
    if (!mdb)
        return fail(damaged(path));
    const auto pages = guint32(file.size() / mdb->fmt->pg_size);
    auto handle = std::make_unique<Handle>(mdb, pages);
    // A file cut short ends inside a page; libmdb would read on and quietly miss rows.
    if (file.size() % mdb->fmt->pg_size != 0 || !catalogueWalkable(mdb, pages) ||
        !mdb_read_catalog(mdb, MDB_ANY))
        return fail(damaged(path));
    return std::unique_ptr<AccessFile>(new AccessFile(std::move(handle), path));
}

QStringList AccessFile::tableNames() const {
    QStringList names;
    for (guint i = 0; i < handle_->mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle_->mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names << QString::fromUtf8(entry->object_name);
    }
    return names;
}

QStringList AccessFile::columnNames(const QString& table) const {
    const QuietStderr quiet;
    const TableDef def(tableEntry(handle_->mdb, table));
    QStringList names;
    for (guint i = 0; def.def && i < def.def->num_cols; ++i)
        names << QString::fromUtf8(def.column(int(i))->name);
    return names;
}

QVector<QVariantList> AccessFile::readTable(const QString& table,
                                            const QStringList& columns) const {
    const QuietStderr quiet;
    const TableDef def(tableEntry(handle_->mdb, table));
    if (!def.def || !usageMapWalkable(handle_->mdb, def.def, handle_->pages))
        throw DbError(QStringLiteral("无法读取表 %1: %2").arg(table, damaged(path_)));
    QVector<int> indexes;
    for (const QString& name : columns) {
        indexes << def.columnIndex(name);
        if (indexes.last() < 0)
            throw DbError(QStringLiteral("表 %1 没有列 %2。").arg(table, name));
    }
    for (;;) {
        TableScan scan(handle_->mdb, def, valueRoom_, handle_->pages);
        QVector<QVariantList> rows;
        try {
            while (!scan.cut() && scan.next()) {
                QVariantList row;
                for (int index : indexes)
                    row << scan.value(index);
                rows << row;
            }
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("无法读取表 %1 的第 %2 行: %3")
                              .arg(table)
                              .arg(rows.size() + 1)
                              .arg(e.text()));
        }
        // Jet keeps each table's row count; fewer rows found means pages that could not be read.
        if (!scan.cut() && rows.size() != qsizetype(def.def->num_rows))
            throw DbError(QStringLiteral("表 %1 应有 %2 行,只读出 %3 行: %4")
                              .arg(table)
                              .arg(def.def->num_rows)
                              .arg(rows.size())
                              .arg(damaged(path_)));
        if (!scan.cut())
            return rows;
        if (valueRoom_ >= kMostValueRoom)
            throw DbError(QStringLiteral("表 %1 中有超过 1 GB 的文字,无法导入。").arg(table));
        valueRoom_ *= 4;
    }
}

} // namespace juanzi
