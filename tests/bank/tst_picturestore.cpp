// The bank's pictures: stored, read back, kept once, named, refused, found in questions and
// removed, on either engine.
#include "bank/bankstore.h"
#include "bank/picturestore.h"
#include "core/currentdb.h"
#include "core/questiontypes.h"
#include "support/resultvalue.h"
#include "support/testenv.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <QtTest>

using namespace juanzi;

namespace {

// A picture of a few colours in blocks, so that GIF's palette and lossless WebP keep it.
QImage drawnPicture(int width = 40, int height = 30, QColor colour = Qt::red) {
    // Top left is the given colour, bottom right is blue and the rest stays white. Tests vary the
    // size or the colour to get different content, since equal content is stored once.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, colour);
    painter.fillRect(width / 2, height / 2, width / 2, height / 2, Qt::blue);
    return image;
}

// A GIF file of an image of at most four colours (Qt reads GIF but writes none). Its codes
// stay three bits wide: a clear code follows every two pixels, before the table grows.
QByteArray gifOf(const QImage& image) {
    // The palette is gathered in order of appearance and each pixel becomes its index, row by row.
    // drawnPicture has three colours, which is within the limit.
    QVector<QRgb> palette;
    QByteArray pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            if (!palette.contains(rgb))
                palette << rgb;
            pixels.append(char(palette.indexOf(rgb)));
        }
    Q_ASSERT(palette.size() <= 4);
    // The header written below announces a table of fixed size, so unused entries are filled up to
    // four.
    palette.resize(4);
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    // Codes are packed from the lowest bit up. After 4, 0, 0 there are nine bits: the byte 0x04
    // goes out and one bit waits for the next code.
    auto put = [&](int code) {
        bits |= quint32(code) << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8)
            codes.append(char(bits & 0xff));
    };
    // Pixels use the codes 0 to 3, with 4 for clear and 5 for the end, so three bits hold them
    // all. A decoder widens its codes as its table fills; clearing this often prevents that.
    for (int i = 0; i < pixels.size(); ++i) {
        if (i % 2 == 0)
            put(4); // clear
        put(pixels[i]);
    }
    put(5); // end
    // The last bits rarely fill a byte. For 40×30 there are 1200 pixels, 600 clears and an end:
    // 5403 bits, which is 675 bytes and three bits over.
    if (count > 0)
        codes.append(char(bits & 0xff));
    // GIF stores numbers with the low byte first. The same four bytes serve for the screen and for
    // the image.
    char size[4];
    qToLittleEndian(quint16(image.width()), size);
    qToLittleEndian(quint16(image.height()), size + 2);
    QByteArray gif("GIF89a");
    // The length is given because the bytes contain zeros, at which an append without one would
    // stop.
    gif.append(size, 4).append("\xf1\x00\x00", 3);
    for (const QRgb rgb : palette)
        gif.append(char(qRed(rgb))).append(char(qGreen(rgb))).append(char(qBlue(rgb)));
    gif.append(",\x00\x00\x00\x00", 5).append(size, 4).append('\0').append('\x02');
    // GIF data comes in blocks of at most 255 bytes, each after its length. The 676 bytes of a
    // 40×30 picture become blocks of 255, 255 and 166; the empty block written after the loop ends
    // them.
    for (int i = 0; i < codes.size(); i += 255)
        gif.append(char(qMin(255, int(codes.size() - i)))).append(codes.mid(i, 255));
    return gif.append('\0').append(';');
}

// Qt needs a writer for the format asked for. If one is missing, qFatal ends the whole run, so a
// row can't pass on empty bytes.
QByteArray encoded(const QImage& image, const char* format) {
    if (qstrcmp(format, "GIF") == 0)
        return gifOf(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, 100)) // WebP at 100 is lossless
        qFatal("cannot write %s", format);
    return bytes;
}

// Red on the left and a blue circle on the right, so that it passes the same colour checks as
// drawnPicture. Drawn at 1200×600 it is six times as large: the points checked are (25, 25) in the
// square and (175, 75), about 35 from the circle's centre and so within its radius of 40.
const QByteArray kSvg = "<?xml version=\"1.0\"?>\n"
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" "
                        "viewBox=\"0 0 200 100\">\n"
                        "  <rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#ff0000\"/>\n"
                        "  <circle cx=\"150\" cy=\"50\" r=\"40\" fill=\"#0000ff\"/>\n"
                        "</svg>\n";
// The checksum PNG uses, worked out bit by bit without a table. The subtraction gives a mask of
// all ones when the lowest bit is set and zero otherwise, so the constant is applied only then.
quint32 crc32Of(const QByteArray& bytes) {
    quint32 crc = 0xffffffffU;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

// The length counts the data alone, while the checksum covers type and data. PNG stores both with
// the high byte first, unlike GIF.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    char length[4];
    char crc[4];
    qToBigEndian(quint32(data.size()), length);
    qToBigEndian(crc32Of(type + data), crc);
    return QByteArray(length, 4) + type + data + QByteArray(crc, 4);
}

// A small PNG file whose header claims that size: its few pixel bytes would decode to far
// more memory than it is worth.
QByteArray pngHeaderClaiming(quint32 width, quint32 height) {
    // Width fills the first four bytes and height the next four. pngChunk then computes the
    // checksum over the claimed size, so the header chunk itself is intact and the size is what
    // stands out.
    char header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0}; // 8-bit RGB
    qToBigEndian(width, header);
    qToBigEndian(height, header + 4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", QByteArray(header, 13)) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
           pngChunk("IEND", {});
}

// The start of a GIF file whose screen and first image claim that size.
QByteArray gifHeaderClaiming(quint16 width, quint16 height) {
    char size[4];
    // No pixel data follows the image header, so the size must be refused from the header alone;
    // decoding would give another message.
    qToLittleEndian(width, size);
    qToLittleEndian(height, size + 2);
    QByteArray gif("GIF89a");
    gif.append(size, 4).append("\x00\x00\x00", 3);                   // no colour table
    gif.append(",\x00\x00\x00\x00", 5).append(size, 4).append('\0'); // the image
    return gif;
}

// Returns the name the bank settled on, which may differ from the one asked for when the content
// or the name is already there. A refusal gives an empty string and a warning with the reason.
QString stored(clsCurrentDb& db, const QByteArray& file, const QString& name) {
    const Result<AddedPicture> added = addPicture(db, file, name);
    if (!added)
        qWarning("%s", qPrintable(added.message()));
    return added ? added->name : QString();
}

} // namespace

class TestPictureStore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row too, so a row starts with a bank that
    // holds no demo questions and no pictures. The counts in the tests rest on that.
    void init() {
        env_ = std::make_unique<test::TestEnvironment>();
        env_->createDatabase(false);
    }
    void cleanup() { env_.reset(); }

    void eachFormatStoredAsPngOrJpeg_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("type");
        // True where the bank must keep the file's own bytes, false where it must convert them to
        // PNG.
        QTest::addColumn<bool>("keptAsGiven");
        QTest::addColumn<QSize>("size");
        const QImage picture = drawnPicture();
        QTest::newRow("png") << encoded(picture, "PNG") << "png" << true << QSize(40, 30);
        QTest::newRow("jpeg") << encoded(picture, "JPEG") << "jpeg" << true << QSize(40, 30);
        QTest::newRow("gif") << encoded(picture, "GIF") << "png" << false << QSize(40, 30);
        QTest::newRow("bmp") << encoded(picture, "BMP") << "png" << false << QSize(40, 30);
        QTest::newRow("webp") << encoded(picture, "WEBP") << "png" << false << QSize(40, 30);
        // Drawn with its longer side at 1200 pixels, to print sharply.
        QTest::newRow("svg") << kSvg << "png" << false << QSize(1200, 600);
    }
    void eachFormatStoredAsPngOrJpeg() {
        QFETCH(QByteArray, file);
        QFETCH(QString, type);
        QFETCH(bool, keptAsGiven);
        QFETCH(QSize, size);
        clsCurrentDb& db = CurrentDb();
        const Result<AddedPicture> added = addPicture(db, file, "电路图", "物理");
        QVERIFY2(added.ok(), qPrintable(added.message()));
        QCOMPARE(added->name, QString("电路图"));
        // stored tells that a new picture was written; it is false when the same content was
        // found, as in sameContentIsStoredOnce.
        QVERIFY(added->stored);

        const std::optional<Picture> picture = readPicture(db, "电路图");
        QVERIFY(picture);
        QCOMPARE(picture->type, type);
        QCOMPARE(QSize(picture->width, picture->height), size);
        QCOMPARE(picture->course, QString("物理"));
        if (keptAsGiven)
            QCOMPARE(picture->content, file);
        // The first bytes must agree with the recorded type, so a converted file can't be kept
        // under the wrong one.
        QVERIFY(picture->content.startsWith(type == "png" ? "\x89PNG" : "\xff\xd8"));
        const QImage back = QImage::fromData(picture->content);
        QCOMPARE(back.size(), size);
        // The pixels came through: the top left block red, the bottom right one blue.
        const QColor topLeft = back.pixelColor(size.width() / 8, size.height() / 4);
        // For 40×30 the points are (5, 7) and (35, 22), well inside the red and the blue block,
        // away from edges that JPEG or scaling would blur.
        const QColor bottomRight = back.pixelColor(size.width() * 7 / 8, size.height() * 3 / 4);
        // The limits are wide because JPEG shifts colours a little.
        QVERIFY2(topLeft.red() > 200 && topLeft.blue() < 60, qPrintable(topLeft.name()));
        QVERIFY2(bottomRight.blue() > 200 && bottomRight.red() < 60,
                 qPrintable(bottomRight.name()));

        const QVector<PictureListing> list = listPictures(db);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].name, QString("电路图"));
        QCOMPARE(list[0].type, type);
        QCOMPARE(list[0].bytes, qint64(picture->content.size()));
        // Read as PNG whatever the picture's own type, since thumbnails have one format for all.
        const QImage thumbnail = QImage::fromData(list[0].thumbnail, "PNG");
        QVERIFY(!thumbnail.isNull());
        QVERIFY(thumbnail.width() <= kThumbnailSide && thumbnail.height() <= kThumbnailSide);
    }

    // A file of exactly the limit is taken, and its bytes come back unchanged.
    void fileOfTheLimitKeepsItsBytes() {
        QByteArray file = encoded(drawnPicture(), "PNG");
        // A PNG reader stops at IEND, so the file is still a picture, while its size reaches the
        // limit to the byte.
        file.append(QByteArray(int(kMaxPictureBytes - file.size()), '\x5a')); // after IEND
        QCOMPARE(qint64(file.size()), kMaxPictureBytes);
        clsCurrentDb& db = CurrentDb();
        QCOMPARE(stored(db, file, "大图"), QString("大图"));
        // The padding must come back as well: a PNG that was written anew would have lost it.
        QCOMPARE(readPicture(db, "大图")->content, file);
    }

    void sameContentIsStoredOnce() {
        clsCurrentDb& db = CurrentDb();
        const QByteArray png = encoded(drawnPicture(), "PNG");
        QCOMPARE(stored(db, png, "甲"), QString("甲"));
        const Result<AddedPicture> again = addPicture(db, png, "乙");
        QVERIFY(again.ok());
        // The second name is not used: the caller gets the first one and must put that into the
        // text.
        QCOMPARE(again->name, QString("甲"));
        QVERIFY(!again->stored);
        // A GIF turns into the same PNG each time.
        const QByteArray gif = encoded(drawnPicture(40, 30, Qt::green), "GIF");
        // Green, so that the converted picture differs from the red PNG stored above and counts as
        // new content.
        QCOMPARE(stored(db, gif, "丙"), QString("丙"));
        QCOMPARE(stored(db, gif, "丁"), QString("丙"));
        // Four additions with two different contents leave two rows.
        QCOMPARE(db.CountRecords("图片"), 2);
        QCOMPARE(readPicture(db, "乙"), std::nullopt);
    }

    void takenNameGivesAFreeOne_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("expected");
        // Numbering starts at 2, the picture without a number being the first.
        QTest::newRow("same name") << "图1"
                                   << "图1"
                                   << "图1_2";
        // Names are compared without regard to letter case, but the new name keeps the case that
        // was suggested.
        QTest::newRow("other letter case") << "Fig"
                                           << "FIG"
                                           << "FIG_2";
        // Each bracket, comma of either width and dollar becomes one underscore, and neighbours
        // are not merged: "]," gives two.
        QTest::newRow("characters ending a reference") << "甲"
                                                       << "a[b],c，d$e"
                                                       << "a_b__c_d_e";
        QTest::newRow("line break dropped") << "甲"
                                            << "上\n下"
                                            << "上下";
        // With nothing but white space a general name is used, so a picture is never left without
        // one.
        QTest::newRow("nothing left") << "甲"
                                      << " \t"
                                      << "图片";
    }
    void takenNameGivesAFreeOne() {
        QFETCH(QString, first);
        QFETCH(QString, suggested);
        QFETCH(QString, expected);
        clsCurrentDb& db = CurrentDb();
        // The pictures are 10 and 11 pixels wide. With equal content the second would simply get
        // the first one's name and the naming rule would not be reached.
        QCOMPARE(stored(db, encoded(drawnPicture(10, 10), "PNG"), first), first);
        QCOMPARE(stored(db, encoded(drawnPicture(11, 10), "PNG"), suggested), expected);
        QVERIFY(readPicture(db, expected));
    }

    void thirdOfANameTakesTheNextNumber() {
        clsCurrentDb& db = CurrentDb();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(stored(db, encoded(drawnPicture(10 + i, 10), "PNG"), "图"),
                     i == 0 ? QString("图") : QString("图_%1").arg(i + 1));
        // The widths are 10, 11 and 12, so 12 shows that the third name belongs to the third
        // picture.
        QCOMPARE(readPicture(db, "图_3")->width, 12);
    }

    void refusedWithTheReason_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        // A readable picture, one byte too long. The same padding to exactly the limit is accepted
        // in fileOfTheLimitKeepsItsBytes, so the two tests hold the limit from both sides.
        QByteArray big = encoded(drawnPicture(), "PNG");
        big.append(QByteArray(int(kMaxPictureBytes + 1 - big.size()), '\0'));
        QTest::newRow("10 MB and one byte") << big << "超过了每张图片 10 MB 的上限";
        QTest::newRow("PNG header claiming 100000 pixels")
            << pngHeaderClaiming(100000, 100000) << "100000×100000 像素,超过了每边 8000 像素";
        QTest::newRow("GIF header claiming 60000 pixels")
            << gifHeaderClaiming(60000, 9000) << "60000×9000 像素,超过了每边 8000 像素";
        // A real picture just one pixel over the limit; one bit per pixel and a single row keep it
        // small.
        QTest::newRow("8001 pixels wide")
            << encoded(QImage(8001, 1, QImage::Format_Mono), "PNG") << "每边 8000 像素";
        QTest::newRow("no picture") << QByteArray("这不是图片") << "无法读取这个图片文件";
        QTest::newRow("empty") << QByteArray() << "无法读取这个图片文件";
        // Sixty bytes still contain the signature and the header with its size, so the failure
        // comes from the missing pixel data.
        QTest::newRow("cut short")
            << encoded(drawnPicture(), "PNG").left(60) << "无法读取这个图片文件";
        // Qt can write this picture here, so it is refused for its format and not for being
        // broken.
        QTest::newRow("TIFF") << encoded(drawnPicture(), "TIFF") << "不支持 TIFF 格式的图片";
        QTest::newRow("SVG without a size")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>") << "无法读取这个 SVG 图片";
    }
    void refusedWithTheReason() {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        clsCurrentDb& db = CurrentDb();
        const Result<AddedPicture> added = addPicture(db, file, "图");
        QVERIFY(!added.ok());
        QVERIFY2(added.message().contains(reason), qPrintable(added.message()));
        // A refusal must leave no row behind.
        QCOMPARE(db.CountRecords("图片"), 0);
    }

    void usesAreFoundInEveryTextOfEveryType() {
        clsCurrentDb& db = CurrentDb();
        // The names are chosen to mislead a search: _ and % are wildcards in SQL's LIKE, and Fig
        // is asked for in other letter cases. Widths follow the names' byte lengths (14, 15, 17
        // and 13), so the four contents differ.
        for (const char* name : {"图1", "图_1", "百分%", "Fig"})
            QVERIFY(!stored(db, encoded(drawnPicture(10 + int(qstrlen(name)), 10), "PNG"), name)
                         .isEmpty());
        const QString course = "数学";
        // Both places of one question count it once; 图11 and 图X1 are other names.
        addQuestion(db, kChoice,
                    {{"题目", "如[图:图1]所示"}, {"A", "[图:图1,40mm]"}, {"课程", course}});
        // As a wildcard pattern 图_1 would match 图X1, and a search for the start of a name would
        // take 图11 for 图1. The bare 图1 at the end is text, not a reference.
        addQuestion(db, kChoice, {{"题目", "[图:图11] [图:图X1] 图1"}, {"课程", course}});
        addQuestion(db, kFillIn, {{"题目", "填空"}, {"K2", "见[图:图1]"}});
        // The name ends at the comma, so a reference with a width still counts, and so does one in
        // 解析.
        addQuestion(db, kCalculation, {{"题目", "x"}, {"解析", "[图:百分%,30mm]"}});
        addQuestion(db, kShortAnswer, {{"题目", "[图:fig]"}});
        // A document name and a knowledge point place no picture.
        addQuestion(db, kDesign,
                    {{"题目", "x"}, {"题目文档名", "[图:Fig]"}, {"知识点", "[图:Fig]"}});

        const QVector<PictureUse> uses = pictureUses(db, "图1");
        // Questions are counted by type, not references: the choice question that uses 图1 twice
        // adds one.
        QCOMPARE(describedUses(uses), QString("选择题 1、填空题 1"));
        QCOMPARE(describedUses(pictureUses(db, "图_1")), QString("未使用"));
        QCOMPARE(describedUses(pictureUses(db, "百分%")), QString("计算题 1"));
        // Finds [图:fig] in spite of the letter case, while the design question, which names the
        // picture in two other fields, is left out.
        QCOMPARE(describedUses(pictureUses(db, "FIG")), QString("简答题 1"));

        // Removal relies on the same idea of use: a use missed above would delete a picture that a
        // question still shows.
        QCOMPARE(removeUnusedPictures(db), QStringList{"图_1"});
        QCOMPARE(db.CountRecords("图片"), 3);
        QVERIFY(!readPicture(db, "图_1"));
        QVERIFY(readPicture(db, "图1") && readPicture(db, "百分%") && readPicture(db, "Fig"));
        // A second run finds nothing more to remove, as the three left are all in use.
        QCOMPARE(removeUnusedPictures(db), QStringList());
    }

    // A school's bank on a server shows every teacher the same picture.
    void anotherConnectionSeesThePicture() {
        clsCurrentDb& db = CurrentDb();
        const QByteArray jpeg = encoded(drawnPicture(), "JPEG");
        QCOMPARE(stored(db, jpeg, "共用"), QString("共用"));
        // Opens the same bank a second time, so what is read through it must come from the
        // database and not from anything the first connection holds.
        const auto other = test::valueOf(clsCurrentDb::open(db.path()));
        QVERIFY(other);
        QCOMPARE(readPicture(*other, "共用")->content, jpeg);
        QCOMPARE(listPictures(*other).size(), 1);
        // Added on the other side, the same bytes are found stored.
        const Result<AddedPicture> again = addPicture(*other, jpeg, "另一个");
        QVERIFY(again.ok());
        // Equal content is recognised across connections, so the other side gets the existing name
        // instead of a second copy.
        QCOMPARE(again->name, QString("共用"));
    }

private:
    // Made in init and released in cleanup; a reference from CurrentDb() must not be kept beyond
    // one test.
    std::unique_ptr<test::TestEnvironment> env_;
};

QTEST_MAIN(TestPictureStore)
#include "tst_picturestore.moc"
