/*
 * Opens a scanned file either as a PDF through poppler or as an image through Qt, chosen by its
 * content. Counting and loading are independent calls that each open the file anew, so no state is
 * kept between pages. Failures from either library become one user message with the technical
 * detail beside it.
 */
#include "sheetimages.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <memory>

namespace juanzi {

namespace {

// Goes by the first five bytes, not the extension. A file that cannot be opened counts as no PDF,
// so the image reader reports the error.
bool isPdf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

Failure unreadable(const QString& path, const QString& detail) {
    return Failure{QStringLiteral("无法读取文件“%1”：它不是可识别的图片（PNG、JPEG、TIFF）或 PDF。")
                       .arg(QFileInfo(path).fileName()),
                   detail};
}

// The pointer is null when poppler cannot load the file; callers test it before use.
std::unique_ptr<poppler::document> openPdf(const QString& path) {
    return std::unique_ptr<poppler::document>(
        poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
}

} // namespace

Result<int> sheetFilePageCount(const QString& path) {
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("找不到文件“%1”。").arg(path), path);
    if (isPdf(path)) {
        const auto doc = openPdf(path);
        if (!doc || doc->is_locked())
            return unreadable(path, QStringLiteral("poppler cannot open the PDF"));
        return doc->pages();
    }
    QImageReader reader(path);
    if (!reader.canRead())
        return unreadable(path, reader.errorString());
    // Qt reports 0 images for formats that cannot tell their count, and a readable file holds at
    // least one.
    return std::max(1, reader.imageCount());
}

Result<QImage> sheetFilePage(const QString& path, int index, int pdfDpi) {
    if (isPdf(path)) {
        const auto doc = openPdf(path);
        if (!doc || doc->is_locked() || index < 0 || index >= doc->pages())
            return unreadable(path, QStringLiteral("no PDF page %1").arg(index + 1));
        const std::unique_ptr<poppler::page> page(doc->create_page(index));
        poppler::page_renderer renderer;
        renderer.set_image_format(poppler::image::format_gray8);
        renderer.set_render_hints(poppler::page_renderer::antialiasing |
                                  poppler::page_renderer::text_antialiasing);
        // A page that could not be created yields an invalid image, so the check below covers both
        // failures.
        const poppler::image img =
            page ? renderer.render_page(page.get(), pdfDpi, pdfDpi) : poppler::image();
        if (!img.is_valid())
            return unreadable(path, QStringLiteral("PDF page %1 did not render").arg(index + 1));
        QImage out(img.width(), img.height(), QImage::Format_Grayscale8);
        // Copied row by row because the two images may pad rows differently: QImage aligns to 4
        // bytes, so 1654 pixels take 1656.
        for (int y = 0; y < img.height(); ++y)
            memcpy(out.scanLine(y),
                   img.const_data() + static_cast<qsizetype>(y) * img.bytes_per_row(),
                   static_cast<size_t>(img.width()));
        return out;
    }
    QImageReader reader(path);
    // Applies the orientation stored in a photo's metadata; it must be set before read().
    reader.setAutoTransform(true);
    // The first image needs no jump, and formats without random access would refuse one.
    if (index > 0 && !reader.jumpToImage(index))
        return unreadable(
            path, QStringLiteral("no image %1: %2").arg(index + 1).arg(reader.errorString()));
    QImage image = reader.read();
    if (image.isNull())
        return unreadable(path, reader.errorString());
    return image;
}

} // namespace juanzi
