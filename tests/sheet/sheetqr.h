#pragma once
// Reading a sheet's QR symbol back, as the sheet tests check it: zxing-cpp over a grey image.
#include "omr/sheetcode.h"

#include <QImage>

#include <ZXing/ReadBarcode.h>

#include <optional>

namespace juanzi::test {

// The sheet code the image's QR symbol carries; none when no symbol is read or it holds
// no sheet code.
inline std::optional<SheetCode> readSheetQr(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(),
                                ZXing::ImageFormat::Lum, int(image.bytesPerLine()));
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid())
        return std::nullopt;
    return decodeSheetCode(QString::fromStdWString(result.text()));
}

} // namespace juanzi::test
