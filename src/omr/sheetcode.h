#pragma once
#include <QString>

#include <optional>

namespace juanzi {

// What an answer sheet's QR symbol carries: which exam, which of a student's pages, the
// version printed on it and the student it was printed for, with a check value so that a
// misread or foreign symbol is told apart from a sheet of this program.
struct SheetCode {
    int exam = 0;      // the exam's ID in the bank
    int page = 1;      // 1… within one student's pages
    QString version;   // "A", "B", …; empty when the sheet names none
    QString studentId; // 考号 of a pre-printed sheet; empty on a blank sheet

    bool operator==(const SheetCode& other) const;
};

// "JZ1;E=12;P=1;V=A;S=20270101;C=3F2A": fields in this order, V and S empty when unknown,
// C four hex digits of a CRC-16 over everything before ";C=".
QString encodeSheetCode(const SheetCode& code);
// The code of a text encodeSheetCode made; nothing for any other text or a wrong check.
std::optional<SheetCode> decodeSheetCode(const QString& text);

} // namespace juanzi
