/*
 * Writes a sheet's layout as JSON and reads it back. Both directions share the same shape: page,
 * then cell arrays, then a rect per cell, with CellKind choosing the keys a cell carries. Reading
 * is strict about the JSON syntax, the unit, the pages array and the four locators of each page;
 * other missing values fall back to defaults. A key renamed on one side must be renamed on the
 * other, or its value is silently lost.
 */
#include "sheetgeometry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace juanzi {

namespace {

QJsonObject rectObject(const QRectF& r) {
    return {{QStringLiteral("x"), r.x()},
            {QStringLiteral("y"), r.y()},
            {QStringLiteral("w"), r.width()},
            {QStringLiteral("h"), r.height()}};
}

// A missing or non-numeric key counts as 0, so an absent object becomes an empty rect. The
// "absent" bubble relies on this: a page without one writes zeros, reads back an empty rect, and
// readSheetPage then skips it.
QRectF rectOf(const QJsonObject& o) {
    return {o.value(QStringLiteral("x")).toDouble(), o.value(QStringLiteral("y")).toDouble(),
            o.value(QStringLiteral("w")).toDouble(), o.value(QStringLiteral("h")).toDouble()};
}

// A cell as an object of its rect plus the keys that say what it is.
enum class CellKind { Id, Version, Bubble, Score };

// The kind decides the keys beside the rect: Id writes digit and value, Version only value, Bubble
// question and option, Score question and value.
QJsonObject cellObject(const SheetCell& cell, CellKind kind) {
    QJsonObject o = rectObject(cell.rect);
    if (kind == CellKind::Id)
        o.insert(QStringLiteral("digit"), cell.digit);
    if (kind == CellKind::Bubble || kind == CellKind::Score)
        o.insert(QStringLiteral("question"), cell.question);
    // A bubble's value is stored under "option", the other kinds' under "value"; cellOf makes the
    // same choice, so the kind passed for reading must be the one used for writing.
    o.insert(kind == CellKind::Bubble ? QStringLiteral("option") : QStringLiteral("value"),
             cell.value);
    return o;
}

// Reads digit and question whatever the kind: a key cellObject left out gives 0, which is also the
// field's default in SheetCell.
SheetCell cellOf(const QJsonObject& o, CellKind kind) {
    SheetCell cell;
    cell.rect = rectOf(o);
    cell.digit = o.value(QStringLiteral("digit")).toInt();
    cell.question = o.value(QStringLiteral("question")).toInt();
    cell.value =
        o.value(kind == CellKind::Bubble ? QStringLiteral("option") : QStringLiteral("value"))
            .toString();
    return cell;
}

QJsonArray cellArray(const QVector<SheetCell>& cells, CellKind kind) {
    QJsonArray a;
    for (const SheetCell& c : cells)
        a.append(cellObject(c, kind));
    return a;
}

// A missing key or a value that is no array gives an empty list, so a page without such cells is
// no error.
QVector<SheetCell> cellsOf(const QJsonValue& v, CellKind kind) {
    QVector<SheetCell> cells;
    for (const auto& c : v.toArray())
        cells << cellOf(c.toObject(), kind);
    return cells;
}

} // namespace

QByteArray toJson(const SheetGeometry& geometry) {
    QJsonArray students;
    for (const SheetStudent& s : geometry.students)
        students.append(QJsonObject{{QStringLiteral("考号"), s.id},
                                    {QStringLiteral("姓名"), s.name},
                                    {QStringLiteral("班级"), s.className}});
    QJsonArray pages;
    for (const SheetPageGeometry& p : geometry.pages) {
        QJsonArray locators;
        for (const QRectF& r : p.locators)
            locators.append(rectObject(r));
        pages.append(QJsonObject{
            {QStringLiteral("page"), p.page},
            {QStringLiteral("width"), p.width},
            {QStringLiteral("height"), p.height},
            {QStringLiteral("locators"), locators},
            {QStringLiteral("qr"), rectObject(p.qr)},
            {QStringLiteral("id_cells"), cellArray(p.idCells, CellKind::Id)},
            {QStringLiteral("version_cells"), cellArray(p.versionCells, CellKind::Version)},
            {QStringLiteral("absent"), rectObject(p.absent)},
            {QStringLiteral("bubbles"), cellArray(p.bubbles, CellKind::Bubble)},
            {QStringLiteral("score_cells"), cellArray(p.scoreCells, CellKind::Score)}});
    }
    // pages_per_student is derived from the page list for other readers of the file;
    // geometryFromJson ignores it and counts the pages itself.
    const QJsonObject root{{QStringLiteral("unit"), QStringLiteral("mm")},
                           {QStringLiteral("exam"), geometry.exam},
                           {QStringLiteral("pages_per_student"), geometry.pagesPerStudent()},
                           {QStringLiteral("students"), students},
                           {QStringLiteral("pages"), pages}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Result<SheetGeometry> geometryFromJson(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // On a parse error the document is null and this object merely empty, so taking it before the
    // check below does no harm.
    const QJsonObject root = doc.object();
    // Valid JSON whose top level is an array parses without error, hence the separate isObject
    // test.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("答题卡位置文件不是 JSON 文件,请用 answer-sheet --geometry "
                                   "重新生成。"),
                    error.errorString());
    // Coordinates are taken as millimetres without conversion, so another unit would put every
    // cell in the wrong place. An empty pages array passes; readSheetPage refuses such a geometry.
    if (root.value(QStringLiteral("unit")).toString() != QStringLiteral("mm") ||
        !root.value(QStringLiteral("pages")).isArray())
        return fail(QStringLiteral("答题卡位置文件缺少单位(mm)或页面,请用 answer-sheet "
                                   "--geometry 重新生成。"));
    SheetGeometry geometry;
    geometry.exam = root.value(QStringLiteral("exam")).toString();
    for (const auto& v : root.value(QStringLiteral("students")).toArray()) {
        const QJsonObject s = v.toObject();
        geometry.students << SheetStudent{s.value(QStringLiteral("考号")).toString(),
                                          s.value(QStringLiteral("姓名")).toString(),
                                          s.value(QStringLiteral("班级")).toString()};
    }
    for (const auto& v : root.value(QStringLiteral("pages")).toArray()) {
        const QJsonObject o = v.toObject();
        SheetPageGeometry p;
        // Without these keys the page is taken as page 1 in A4 portrait, 210 by 297 mm, the same
        // defaults as SheetPageGeometry.
        p.page = o.value(QStringLiteral("page")).toInt(1);
        p.width = o.value(QStringLiteral("width")).toDouble(210);
        p.height = o.value(QStringLiteral("height")).toDouble(297);
        // The order in the file is kept and matters: pageLocators picks corners by index, with 2
        // as bottom left and 3 as bottom right.
        for (const auto& r : o.value(QStringLiteral("locators")).toArray())
            p.locators << rectOf(r.toObject());
        p.qr = rectOf(o.value(QStringLiteral("qr")).toObject());
        p.idCells = cellsOf(o.value(QStringLiteral("id_cells")), CellKind::Id);
        p.versionCells = cellsOf(o.value(QStringLiteral("version_cells")), CellKind::Version);
        p.absent = rectOf(o.value(QStringLiteral("absent")).toObject());
        p.bubbles = cellsOf(o.value(QStringLiteral("bubbles")), CellKind::Bubble);
        p.scoreCells = cellsOf(o.value(QStringLiteral("score_cells")), CellKind::Score);
        // The page's homography is computed from exactly four point pairs. One page with another
        // count fails the whole file, so no partial geometry is returned.
        if (p.locators.size() != 4)
            return fail(QStringLiteral("答题卡位置文件第 %1 页的定位标记不是 4 个,请用 "
                                       "answer-sheet --geometry 重新生成。")
                            .arg(p.page));
        geometry.pages << p;
    }
    return geometry;
}

} // namespace juanzi
