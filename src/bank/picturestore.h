#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

#include "core/result.h"

namespace juanzi {

class clsCurrentDb;

// The limits of a picture: the file as given, and its size in pixels on each side, which
// bounds the memory its decoding takes.
constexpr qint64 kMaxPictureBytes = qint64(10) * 1024 * 1024; // 10 MB
constexpr int kMaxPictureSide = 8000;

// A picture as the bank keeps it: 内容 a PNG or a JPEG file, as 类型 ("png" or "jpeg") says.
struct Picture {
    QString name;
    QByteArray content;
    QString type;
    int width = 0;  // pixels
    int height = 0; // pixels
    QString course; // empty when none is named
};

// The outcome of adding a picture: the name it is kept under, and whether it was stored
// now or the same content was stored before (under `name`).
struct AddedPicture {
    QString name;
    bool stored = true;
};

// Stores a picture given as the bytes of a PNG, JPEG, GIF, BMP, WebP or SVG file: a JPEG
// as it is, every other format as PNG (an SVG drawn to pixels). The same stored bytes are
// kept once: adding them again gives the name they have. Else the picture takes the
// suggested name, or, when another picture holds it, the first free one of "名称_2",
// "名称_3" …; characters that would end a "[图:名称]" reference are replaced. Refused,
// saying why, when the file is larger than kMaxPictureBytes, larger than kMaxPictureSide
// on a side (told from its header, before any decoding), unreadable or of another format,
// or when the bank cannot be written.
Result<AddedPicture> addPicture(clsCurrentDb& db, const QByteArray& file,
                                const QString& suggestedName, const QString& course = {});

// Why addPicture would refuse `file` (its size, format or side; in Chinese), without
// storing it; empty when it would take it.
QString pictureRefusal(const QByteArray& file);

// The picture of that name, letter case ignored as in every name; nullopt when there is none.
// Throws DbError when the bank cannot be read.
std::optional<Picture> readPicture(const clsCurrentDb& db, const QString& name);

// One picture in the list of the bank's pictures.
struct PictureListing {
    QString name;
    QString type;
    int width = 0;
    int height = 0;
    qint64 bytes = 0; // of the stored file
    QString course;
    QByteArray thumbnail; // a PNG file of at most kThumbnailSide pixels on a side
};
constexpr int kThumbnailSide = 96;

// Every picture of the bank, sorted by name. Throws DbError when the bank cannot be read.
QVector<PictureListing> listPictures(const clsCurrentDb& db);

// Where a picture is used: per question type (in the order of questionTypes()), the number
// of questions whose texts hold "[图:名称]" or "[图:名称,…]"; types without one left out.
struct PictureUse {
    QString type;
    int questions = 0;
};
QVector<PictureUse> pictureUses(const clsCurrentDb& db, const QString& name);
// The uses in words: "选择题 12、填空题 3", or "未使用" for none.
QString describedUses(const QVector<PictureUse>& uses);

// Removes every picture no question uses, in one write transaction; returns their names.
// Only for an administrator: the caller checks the user's rights first. Throws DbError when
// the bank cannot be written.
QStringList removeUnusedPictures(clsCurrentDb& db);

} // namespace juanzi
