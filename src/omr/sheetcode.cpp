/*
 * Turns a sheet's identity into the text of its QR symbol and back. Both directions compute the
 * check over the same body, everything before ";C=", so a change to the format must be made in
 * both. Decoding tests the shape first, then the check, then the number ranges, and returns
 * nothing as soon as one fails.
 */
#include "sheetcode.h"

#include <QRegularExpression>

namespace juanzi {

namespace {

// CRC-16/CCITT-FALSE over the UTF-8 bytes.
quint16 crc16(const QByteArray& bytes) {
    quint16 crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<quint16>(static_cast<quint8>(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? static_cast<quint16>((crc << 1) ^ 0x1021)
                                      : static_cast<quint16>(crc << 1);
    }
    return crc;
}

QString checkOf(const QString& body) {
    // Padded to four digits, so 0x3F becomes "003F"; upper case because the decoder compares the
    // text exactly.
    return QStringLiteral("%1").arg(crc16(body.toUtf8()), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

bool SheetCode::operator==(const SheetCode& other) const {
    return exam == other.exam && page == other.page && version == other.version &&
           studentId == other.studentId;
}

QString encodeSheetCode(const SheetCode& code) {
    // The two strings go in through one arg call, so a "%4" inside the version is not replaced by
    // the student ID.
    const QString body = QStringLiteral("JZ1;E=%1;P=%2;V=%3;S=%4")
                             .arg(code.exam)
                             .arg(code.page)
                             .arg(code.version, code.studentId);
    return body + QStringLiteral(";C=") + checkOf(body);
}

std::optional<SheetCode> decodeSheetCode(const QString& text) {
    // Nine digits at most keep toInt from overflowing. Only codes with at most one capital as
    // version and up to 20 ASCII letters or digits as student ID survive the round trip.
    static const QRegularExpression form(QStringLiteral(
        R"(^(JZ1;E=(\d{1,9});P=(\d{1,3});V=([A-Z]?);S=([0-9A-Za-z]{0,20}));C=([0-9A-F]{4})$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch() || checkOf(m.captured(1)) != m.captured(6))
        return std::nullopt;
    SheetCode code;
    code.exam = m.captured(2).toInt();
    code.page = m.captured(3).toInt();
    code.version = m.captured(4);
    code.studentId = m.captured(5);
    // "E=0" or "P=0" with a correct check gets this far; readSheetPage indexes pages with page -
    // 1, so page 0 must not pass.
    if (code.exam <= 0 || code.page <= 0)
        return std::nullopt;
    return code;
}

} // namespace juanzi
