#pragma once
#include "paperlayout.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QPointF>
#include <QString>
#include <string>

namespace juanzi {

class DocxDocument;

// Sets the page of a standard document on its final section: A4 or 16K portrait in one
// column, or A3 or 8K landscape in two equal columns with a separating line and the gap
// centred on the fold; the 密封线 (a dashed line with "密 封 线 内 不 要 答 题" and the fields
// 学校, 班级, 姓名, 考号 written vertically outside it) in the binding margin of the first
// page, of every page, or of none; the footer "第N页（共M页）" from page fields, under each
// column of a folded sheet, its halves counted as pages. `duplex` (双面): the back sides
// mirror the margins and carry no seal.
// `sealFields`: the 密封线's line of fields (escaped XML text); empty: the default one.
void applyStandardPage(DocxDocument& document, PageSize page, SealPages seal, bool duplex = false,
                       const std::string& sealFields = {});

// Adds the footer "第N页（共M页）" to the final section unless the template has a footer.
void addPageNumbers(DocxDocument& document);

// The two passes that number the A4 halves of a folded paper in LibreOffice, which cannot
// evaluate the footer's page formulas. withBlockMarks gives a copy of the document whose
// every body block carries a bookmark at its start and its end; laid out once (to PDF with
// the bookmarks as destinations), their pages tell where each sheet begins. withSheetFooters
// then gives the document with a section per sheet, its footer the sheet's two halves'
// numbers as text ("第3页（共6页）" … "第4页（共6页）"), broken where the first layout broke;
// empty when a block runs from one sheet onto the next where the sheet begins. When the
// marks' points (in points from the page's bottom left) show the last sheet's second column
// empty, a column break before the question nearest the middle of the first shares them out.
QByteArray withBlockMarks(const QByteArray& docx);
QByteArray withSheetFooters(const QByteArray& docx, const QHash<QString, int>& pageOfMark,
                            int sheets, PageSize page, SealPages seal, bool duplex,
                            const QHash<QString, QPointF>& pointOfMark = {});

// Names 宋体 and 黑体 in the document's styles by their English names SimSun and SimHei:
// Word finds the same faces by either name, and fontconfig knows these as serif and sans,
// so LibreOffice opening the file without our font rules still prints the serif face.
void useEnglishFaceNames(DocxDocument& document);

// The width in twips of the text column that page set-up leaves: the one column of A4 or
// 16K, or one of the two of a folded sheet, less the 密封线's margin when it is there.
int textColumnTwips(PageSize page, SealPages seal);

// The placeholders a user's template may carry, without their braces: 学校, 学期,
// 试卷名称, 考试时间, 满分.
QStringList templateFieldNames();

// Replaces every "{{name}}" of `values` in the template's body, headers and footers, also
// where the word processor split a placeholder across runs; the replacement keeps the
// formatting of the placeholder's first character. True when the template held any.
bool fillTemplateFields(DocxDocument& document, const QMap<QString, QString>& values);

} // namespace juanzi
