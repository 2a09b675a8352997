#include "sealline.h"

namespace juanzi {

namespace {

constexpr long long kEmuPerTwip = 635;
// Drawing ids of their own, far above those the body's pictures take.
constexpr int kFirstDrawingId = 900001;

constexpr const char* kSealText = "密 封 线 内 不 要 答 题";
constexpr const char* kFieldsText = "学校______________　　班级__________　　"
                                    "姓名__________　　考号______________";

struct Box {
    int x, y, width, height; // twips from the page's top left corner
};

// A DrawingML shape without its size: its kind ("<wps:cNvSpPr …/>"), its outline and fill
// (the rest of wps:spPr after the size) and what follows wps:spPr.
struct Shape {
    std::string kind, look, content;
};

std::string emu(int twips) {
    return std::to_string(twips * kEmuPerTwip);
}

// A shape anchored to the page, behind the text, moving nothing; `z` orders the shapes,
// `name` and the id name it.
std::string anchored(const Box& box, int id, int z, const Shape& shape,
                     const char* name = "密封线 ") {
    const std::string size = "cx=\"" + emu(box.width) + "\" cy=\"" + emu(box.height) + "\"";
    return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>"
           "<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" "
           "relativeHeight=\"" +
           std::to_string(z) +
           "\" behindDoc=\"1\" locked=\"1\" layoutInCell=\"1\" allowOverlap=\"1\">"
           "<wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"page\"><wp:posOffset>" +
           emu(box.x) +
           "</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"page\"><wp:posOffset>" +
           emu(box.y) + "</wp:posOffset></wp:positionV><wp:extent " + size +
           "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/>"
           "<wp:docPr id=\"" +
           std::to_string(id) + "\" name=\"" + name + std::to_string(id) +
           "\"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData "
           "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
           "<wps:wsp>" +
           shape.kind + "<wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " + size + "/></a:xfrm>" +
           shape.look + "</wps:spPr>" + shape.content +
           "</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
           "</mc:AlternateContent></w:r>";
}

// A text box whose text runs bottom to top, centred both ways; `opaque` hides what lies
// behind it.
Shape verticalText(const char* text, bool opaque) {
    return {
        "<wps:cNvSpPr txBox=\"1\"/>",
        std::string("<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>") +
            (opaque ? "<a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill>" : "<a:noFill/>") +
            "<a:ln><a:noFill/></a:ln>",
        std::string("<wps:txbx><w:txbxContent><w:p><w:pPr>"
                    "<w:spacing w:line=\"240\" w:lineRule=\"auto\"/><w:jc w:val=\"center\"/>"
                    "</w:pPr><w:r><w:rPr><w:sz w:val=\"21\"/></w:rPr>"
                    "<w:t xml:space=\"preserve\">") +
            text +
            "</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr rot=\"0\" "
            "vert=\"vert270\" wrap=\"square\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\" "
            "anchor=\"ctr\" anchorCtr=\"0\"><a:noAutofit/></wps:bodyPr>"};
}

Shape ruleLine(const char* dash) {
    return {
        "<wps:cNvCnPr/>",
        std::string("<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:ln w=\"9525\">"
                    "<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill><a:prstDash val=\"") +
            dash + "\"/></a:ln>",
        "<wps:bodyPr/>"};
}

} // namespace

std::string sealRuns(int pageHeight, int top, int bottom, const std::string& fields) {
    const int length = pageHeight - top - bottom;
    const int lineX = 1531;      // 2.7 cm from the page edge
    const int sealLength = 3402; // the seal text's box, centred on the line
    const Box fieldsBox{397, top, 624, length};
    const Box line{lineX, top, 0, length};
    const Box seal{lineX - 198, top + (length - sealLength) / 2, 397, sealLength};
    const std::string fieldsText = fields.empty() ? std::string(kFieldsText) : fields;
    return anchored(fieldsBox, kFirstDrawingId, 1, verticalText(fieldsText.c_str(), false)) +
           anchored(line, kFirstDrawingId + 1, 2, ruleLine("dash")) +
           anchored(seal, kFirstDrawingId + 2, 3, verticalText(kSealText, true));
}

std::string columnRuleRuns(int x, int top, int bottom, int pageHeight, int drawingId) {
    return anchored({x, top, 0, pageHeight - top - bottom}, drawingId, 1, ruleLine("solid"),
                    "分栏线 ");
}

} // namespace juanzi
