#include "frmmain.h"
#include "startup.h"

namespace juanzi {

// The windows of the record editors, the paper windows, the user window and the document
// output are connected here as they land: setWindowOpener for the menu items
// (mnuStep, menLoadXZ, menLoadTK, menLoadJS, menLoadJD, menLoadDesign, mnuNew,
// mnuHandMake), setDocumentWriter for 生成试卷/生成答案, setUserWindowOpener for 用户管理.
void WireMainWindow(frmMain& main) {
    (void)main;
}

} // namespace juanzi
