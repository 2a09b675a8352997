/*
 * Takes picture files into the bank, reads and lists them, and finds and removes those no question
 * uses. A file first becomes a Prepared, checked and converted where needed without touching the
 * bank; only then does addPicture look for the same bytes, choose a free name and insert a row.
 * Questions refer to a picture by name inside their texts, not by ID, so use is found by searching
 * those texts. Deletion rests on that search, which makes its patterns and its choice of columns
 * critical.
 */
#include "picturestore.h"

#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"
#include "core/schema.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace juanzi {

namespace {

const QString kTable = QStringLiteral("图片");
// Ends the refusals about format or damage; those about size go without it.
const QString kSupported = QStringLiteral("请使用 PNG、JPEG、GIF、BMP、WebP 或 SVG 格式的图片。");

// An SVG is drawn with its longer side at least this many pixels, so that it prints sharply
// at a column's width, and at most kSvgMaxSide.
constexpr int kSvgMinSide = 1200;
// Also what keeps a drawn SVG within kMaxPictureSide, which the SVG path does not check itself. It
// must not fall below kSvgMinSide, as std::clamp needs its bounds in order.
constexpr int kSvgMaxSide = 4000;
// Memory a decoder may take (Qt's own default is 256 MB); an image within kMaxPictureSide
// needs at most 8000 × 8000 × 4 bytes.
constexpr int kDecodeLimitMb = 256;

// A picture ready to store.
struct Prepared {
    // The bytes that are hashed, compared and stored: the given file itself or the PNG made from
    // it.
    QByteArray content;
    QString type;
    QSize size;
};

// Counts 1024 × 1024 bytes to the MB, as kMaxPictureBytes does: 15728640 bytes read "15.0".
QString megabytes(qint64 bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// The text spells out 10 MB, so it must be changed along with kMaxPictureBytes.
Failure tooLarge(qint64 bytes, const QString& what) {
    return fail(QStringLiteral("%1有 %2 MB,超过了每张图片 10 MB 的上限。请缩小或压缩图片后"
                               "再添加。")
                    .arg(what, megabytes(bytes)));
}

// `detail` carries the decoder's own error text beside the Chinese message.
Failure unreadable(const QString& detail = {}) {
    return fail(QStringLiteral("无法读取这个图片文件:它已损坏,或不是图片。") + kSupported, detail);
}

// An image reader over bytes in memory, with the decoding memory bounded.
class BytesReader {
public:
    explicit BytesReader(const QByteArray& bytes) {
        buffer_.setData(bytes);
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        // A static setting of Qt: it holds for every QImageReader in the process, not just this
        // one.
        reader_.setAllocationLimit(kDecodeLimitMb);
    }
    QImageReader* operator->() { return &reader_; }

private:
    // Declared before reader_, so that it is destroyed after it: the reader keeps a pointer to
    // this buffer.
    QBuffer buffer_;
    QImageReader reader_;
};

QByteArray pngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Looks for "<svg" in the first 4096 bytes only, which leaves room for an XML declaration or
// comments before it. The leading "<" keeps out binary files that happen to contain that text.
bool looksLikeSvg(const QByteArray& file) {
    const QByteArray head = file.left(4096).trimmed();
    return head.startsWith('<') && head.contains("<svg");
}

Result<Prepared> preparedSvg(const QByteArray& file) {
    QSvgRenderer renderer(file);
    QSizeF size = renderer.defaultSize();
    // An SVG without a usable width and height is measured by its viewBox. If that is empty too it
    // is refused, which also keeps the division by `longer` below from dividing by zero.
    if (size.isEmpty())
        size = renderer.viewBoxF().size();
    if (!renderer.isValid() || size.isEmpty())
        return fail(QStringLiteral("无法读取这个 SVG 图片:它已损坏,或没有给出大小。") + kSupported);
    const double longer = std::max(size.width(), size.height());
    // 300×150 is scaled by 4 to 1200×600, 2000×1000 keeps its size, and 6000×3000 shrinks to
    // 4000×2000.
    const double scale = std::clamp(longer, double(kSvgMinSide), double(kSvgMaxSide)) / longer;
    // At least one pixel a side: 10000×1 scaled by 0.4 would otherwise round to a height of 0 and
    // give a null image.
    const QSize pixels(std::max(1, qRound(size.width() * scale)),
                       std::max(1, qRound(size.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, which would show wherever the SVG draws nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return Prepared{pngOf(image), QStringLiteral("png"), pixels};
}

// A picture converted to PNG, refused when that came out larger than a file may be.
Result<Prepared> withinLimit(Result<Prepared> converted) {
    // A failed conversion passes through with its own message. The wording for a large result
    // names the conversion, since the file the user gave was itself within the limit.
    if (converted && converted->content.size() > kMaxPictureBytes)
        return tooLarge(converted->content.size(), QStringLiteral("图片转换为 PNG 后"));
    return converted;
}

// The picture as it is stored: a JPEG or PNG file as given, any other format as PNG. The
// size in the header is checked before the pixels are decoded, so a small file claiming a
// huge picture costs nothing.
Result<Prepared> preparedPicture(const QByteArray& file) {
    if (file.size() > kMaxPictureBytes)
        return tooLarge(file.size(), QStringLiteral("图片文件"));
    if (looksLikeSvg(file))
        return withinLimit(preparedSvg(file));
    BytesReader reader(file);
    const QByteArray format = reader->format();
    if (format.isEmpty())
        return unreadable(reader->errorString());
    // Qt plugins may read further formats, so the list is explicit. The names are those
    // QImageReader reports, hence "jpeg" and not "jpg".
    static const QByteArrayList accepted{"png", "jpeg", "gif", "bmp", "webp"};
    if (!accepted.contains(format))
        return fail(
            QStringLiteral("不支持 %1 格式的图片。").arg(QString::fromLatin1(format).toUpper()) +
            kSupported);
    const QSize claimed = reader->size();
    if (!claimed.isValid())
        return unreadable(reader->errorString());
    // The limit itself is allowed: 8000×8000 passes, 8001×10 does not.
    if (claimed.width() > kMaxPictureSide || claimed.height() > kMaxPictureSide)
        return fail(QStringLiteral("图片有 %1×%2 像素,超过了每边 %3 像素的上限。请缩小图片后再"
                                   "添加。")
                        .arg(claimed.width())
                        .arg(claimed.height())
                        .arg(kMaxPictureSide));
    // JPEG and PNG are decoded too, though their bytes are stored as given: a good header may be
    // followed by damaged data. One read gives one frame, so an animated GIF becomes a still
    // picture.
    const QImage image = reader->read();
    if (image.isNull())
        return unreadable(reader->errorString());
    if (format == "jpeg" || format == "png")
        return Prepared{file, QString::fromLatin1(format), image.size()};
    // Checked again because a compact WebP, for one, can grow past the limit as PNG.
    return withinLimit(Prepared{pngOf(image), QStringLiteral("png"), image.size()});
}

// The name with every character that would end or break a "[图:名称]" reference (brackets,
// commas, dollars, backslashes) replaced, line breaks and other control characters dropped.
QString usableName(const QString& suggested) {
    static const QString breaking = QStringLiteral("[],，$\\");
    QString name;
    for (const QChar c : suggested)
        if (breaking.contains(c))
            name += QLatin1Char('_');
        else if (c.isPrint())
            name += c;
    // Trimmed again after the cut, which may leave a space at the end. As an example of the whole,
    // "a[1],b" becomes "a_1__b".
    name = name.simplified().left(60).trimmed();
    return name.isEmpty() ? QStringLiteral("图片") : name;
}

// Shared by nameTaken and readPicture, so that a name is taken exactly when a lookup would find
// it. It expects the name as the one bound parameter.
QString pictureCondition(const Engine& engine) {
    return engine.sameName(QStringLiteral("名称"));
}

bool nameTaken(const clsCurrentDb& db, const QString& name) {
    return !db.OpenRecordset(QStringLiteral("SELECT 1 FROM %1 WHERE %2")
                                 .arg(quotedName(kTable), pictureCondition(db.engine())),
                             {name})
                .isEmpty();
}

// The number is put after the wanted name each time, so tries run 图_2, 图_3 and not 图_2_3. It comes
// after usableName's cut and may take the name past 60 characters. Call it inside the transaction
// that inserts the row, or another copy may take the name in between.
QString freeName(const clsCurrentDb& db, const QString& wanted) {
    QString name = wanted;
    for (int n = 2; nameTaken(db, name); ++n)
        name = wanted + QStringLiteral("_%1").arg(n);
    return name;
}

// The question parts whose text may place a picture.
bool mayHoldMarkup(const SchemaColumn& column) {
    // A part missing here is not searched by pictureUses, and removeUnusedPictures would then
    // delete pictures that are used only there. Extend the list when another part may hold
    // pictures.
    switch (column.part) {
    case QuestionPart::Question:
    case QuestionPart::Answer:
    case QuestionPart::Option:
    case QuestionPart::Blank:
    case QuestionPart::Analysis:
        return true;
    default:
        return false;
    }
}

// A text for LIKE that matches itself only: the escape character, % and _ escaped by "\".
QString likeLiteral(const QString& text) {
    // "a_1" becomes "a\_1". Underscores are common in names, from usableName and freeName, and
    // unescaped each would match any character.
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

QByteArray thumbnailOf(const QByteArray& content) {
    BytesReader reader(content);
    const QSize size = reader->size();
    // Given the size before reading, a decoder that can will shrink while decoding. 1920×1080
    // becomes 96×54; a picture already within 96 pixels is not enlarged.
    if (size.isValid() && (size.width() > kThumbnailSide || size.height() > kThumbnailSide))
        reader->setScaledSize(size.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio));
    QImage image = reader->read();
    if (image.isNull())
        return {};
    // Covers a reader that could not tell the size beforehand and so decoded the full picture.
    if (image.width() > kThumbnailSide || image.height() > kThumbnailSide)
        image = image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return pngOf(image);
}

} // namespace

// Runs the same preparation as addPicture, so both judge a file alike. It costs a full decoding
// and any conversion, whose result is dropped.
QString pictureRefusal(const QByteArray& file) {
    return preparedPicture(file).message();
}

Result<AddedPicture> addPicture(clsCurrentDb& db, const QByteArray& file,
                                const QString& suggestedName, const QString& course) {
    // Done before the transaction, so that the bank is not locked for writing while a picture is
    // decoded.
    const Result<Prepared> prepared = preparedPicture(file);
    if (!prepared)
        return prepared.failure();
    // Taken over the stored bytes, not the given file, so that a converted picture is recognised
    // by its PNG.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(prepared->content, QCryptographicHash::Sha256).toHex());
    AddedPicture added;
    const Status written = dbStatus([&] {
        // In one write transaction: of two copies adding the same picture or name at once,
        // the second finds the first's row.
        db.inWriteTransaction([&] {
            const Recordset same = db.OpenRecordset(
                QStringLiteral("SELECT \"名称\", \"内容\" FROM %1 WHERE \"SHA256\" = ?")
                    .arg(quotedName(kTable)),
                {digest});
            // The digest only finds candidates; equal bytes decide.
            for (int row = 0; row < same.RecordCount(); ++row)
                if (same.value(row, 1).toByteArray() == prepared->content) {
                    // The row keeps its name and course; the suggested name and `course` are
                    // ignored. The return leaves the lambda only, ending the transaction with
                    // nothing written.
                    added = {same.value(row, 0).toString(), false};
                    return;
                }
            added = {freeName(db, usableName(suggestedName)), true};
            db.insertRow(kTable,
                         {QStringLiteral("名称"), QStringLiteral("内容"), QStringLiteral("类型"),
                          QStringLiteral("宽"), QStringLiteral("高"), QStringLiteral("SHA256"),
                          QStringLiteral("课程")},
                         {added.name, prepared->content, prepared->type, prepared->size.width(),
                          prepared->size.height(), digest,
                          course.isEmpty() ? QVariant() : QVariant(course)});
        });
    });
    // Checked before `added` is used, which may already hold a name when the insert fails.
    if (!written)
        return written.failure();
    return added;
}

std::optional<Picture> readPicture(const clsCurrentDb& db, const QString& name) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"名称\", \"内容\", \"类型\", \"宽\", \"高\", \"课程\" FROM %1 "
                       "WHERE %2")
            .arg(quotedName(kTable), pictureCondition(db.engine())),
        {name});
    if (rs.isEmpty())
        return std::nullopt;
    // The name as stored, whose letter case may differ from the one asked for.
    return Picture{rs.value(0, 0).toString(), rs.value(0, 1).toByteArray(),
                   rs.value(0, 2).toString(), rs.value(0, 3).toInt(),
                   rs.value(0, 4).toInt(),    rs.value(0, 5).toString()};
}

QVector<PictureListing> listPictures(const clsCurrentDb& db) {
    const Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT \"ID\", \"名称\", \"类型\", \"宽\", \"高\", length(\"内容\"), "
                       "\"课程\" FROM %1 ORDER BY %2")
            .arg(quotedName(kTable), db.engine().nameKey(QStringLiteral("\"名称\""))));
    QVector<PictureListing> list;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        // The contents one at a time: all of them at once could take a lot of memory.
        const Recordset content = db.OpenRecordset(
            QStringLiteral("SELECT \"内容\" FROM %1 WHERE \"ID\" = ?").arg(quotedName(kTable)),
            {rs.value(row, 0)});
        // A picture removed between the two queries, or one that cannot be decoded, is still
        // listed, with an empty thumbnail.
        list.push_back(
            {rs.value(row, 1).toString(), rs.value(row, 2).toString(), rs.value(row, 3).toInt(),
             rs.value(row, 4).toInt(), rs.value(row, 5).toLongLong(), rs.value(row, 6).toString(),
             content.isEmpty() ? QByteArray() : thumbnailOf(content.value(0, 0).toByteArray())});
    }
    return list;
}

QVector<PictureUse> pictureUses(const clsCurrentDb& db, const QString& name) {
    const Engine& engine = db.engine();
    // The character after the name belongs to the pattern: for 图1 the patterns are "%[图:图1]%" and
    // "%[图:图1,%", so a reference to 图12 does not count.
    const QString literal = QStringLiteral("%[图:") + likeLiteral(name);
    const QString closed = literal + QStringLiteral("]%");
    const QString sized = literal + QStringLiteral(",%");
    QVector<PictureUse> uses;
    for (const QString& type : questionTypes()) {
        QStringList conditions;
        QVariantList params;
        for (const SchemaColumn& column : schemaTableNamed(type).columns) {
            if (!mayHoldMarkup(column))
                continue;
            for (const QString& pattern : {closed, sized}) {
                // Column and pattern both pass through nameKey, so that a reference in another
                // letter case counts, as it does when readPicture looks the name up.
                conditions << engine.nameKey(quotedName(column.name)) + QStringLiteral(" LIKE ") +
                                  engine.nameKey(QStringLiteral("?")) +
                                  QStringLiteral(" ESCAPE '\\'");
                // One parameter per condition, in the same order: three columns give six of each.
                params << pattern;
            }
        }
        // Rows are counted, so a question showing the picture in several columns counts once.
        const int count =
            db.LookupFirstValue(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                                    .arg(quotedName(type), conditions.join(QStringLiteral(" OR "))),
                                params)
                .toInt();
        if (count > 0)
            uses.push_back({type, count});
    }
    return uses;
}

QString describedUses(const QVector<PictureUse>& uses) {
    if (uses.isEmpty())
        return QStringLiteral("未使用");
    QStringList parts;
    for (const PictureUse& use : uses)
        parts << QStringLiteral("%1 %2").arg(use.type).arg(use.questions);
    return parts.join(QStringLiteral("、"));
}

QStringList removeUnusedPictures(clsCurrentDb& db) {
    QStringList removed;
    // Search and deletion share the write transaction, so no other copy can save a question using
    // a picture after it was found unused.
    db.inWriteTransaction([&] {
        const Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT \"ID\", \"名称\" FROM %1 ORDER BY \"ID\"")
                                 .arg(quotedName(kTable)));
        for (int row = 0; row < rs.RecordCount(); ++row) {
            const QString name = rs.value(row, 1).toString();
            if (!pictureUses(db, name).isEmpty())
                continue;
            db.ExeSql(QStringLiteral("DELETE FROM %1 WHERE \"ID\" = ?").arg(quotedName(kTable)),
                      {rs.value(row, 0)});
            removed << name;
        }
    });
    return removed;
}

} // namespace juanzi
