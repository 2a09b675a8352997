/*
 * Runs the main window: it builds the menus from a table, lists the papers and sends a menu action
 * to a command here or to a window made by a registered factory. An entry's objectName ties these
 * together, as it selects the access key, the tooltip, the factory and the open window. Document
 * and PDF output goes through callbacks inside runShowingProgress, where a non-empty busyReason_
 * marks the run and blocks closing and further runs. Factories learn the paper from the global
 * SelectedPaperName, set only around the call. An item whose callback or factory is not set does
 * nothing.
 */
#include "frmmain.h"

#include "bankbackup.h"
#include "compose/paperstore.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "core/settings.h"
#include "frmabout.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/common/programend.h"
#include "gui/common/rights.h"
#include "gui/common/windowhelpers.h"
#include "gui/exchange/exchangefiles.h"
#include "gui/report/dlgpaperlayout.h"
#include "gui/users/frmchangepassword.h"
#include "paperlistmodel.h"
#include "ui_frmmain.h"
#include "users/userstore.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTreeView>

namespace juanzi {

namespace {

// Settings key remembering whether a double-click shows the paper's content ("1") or opens
// the random paper window.
const QString kDblClickContentKey = QStringLiteral("DblClickContent");
// Stands for "no icon". SP_CustomBase begins the range Qt leaves to custom styles, so it cannot
// collide with a built-in picture named in the table.
constexpr QStyle::StandardPixmap kNoPicture = QStyle::SP_CustomBase;

// One entry of the menu bar, in the order shown. An entry whose menu names a submenu stands
// in that submenu; the submenu "mnuStart" is also the pop-up menu of the paper list.
struct MenuEntry {
    enum Kind {
        Command, // runs a command of this window
        Window,  // shows the window wired to the item with setWindowOpener
        Option,  // a checkable command
        Submenu,
        Separator,
    };
    Kind kind;
    const char* menu; // objectName of the submenu holding it; null: the menu bar
    const char* name; // objectName
    const char* caption;
    QStyle::StandardPixmap picture = kNoPicture;
    // Needed for Command and Option entries, whose action is connected straight to it. Window
    // entries leave it null because they go through showChildWindow.
    void (frmMain::*command)() = nullptr;
};

// Order matters beyond the display: a Submenu row has to stand before the rows that name it,
// because buildMenus looks the submenu up among those already made. Renaming an entry also means
// changing kMnemonics, the level list and the setWindowOpener call that use the name.
const MenuEntry kMenuBar[] = {
    {MenuEntry::Command, nullptr, "menuUser", "用户管理", kNoPicture, &frmMain::menuUser_Click},
    {MenuEntry::Command, nullptr, "mnuChangePassword", "修改密码", kNoPicture,
     &frmMain::mnuChangePassword_Click},
    {MenuEntry::Command, nullptr, "mnuBackup", "备份题库…", kNoPicture, &frmMain::mnuBackup_Click},
    {MenuEntry::Submenu, nullptr, "mnuProblem", "试题录入"},
    {MenuEntry::Window, "mnuProblem", "mnuStep", "课程录入", QStyle::SP_DirIcon},
    {MenuEntry::Window, "mnuProblem", "menLoadXZ", "选择题录入", QStyle::SP_FileDialogDetailedView},
    {MenuEntry::Window, "mnuProblem", "menLoadMulti", "多选题录入"},
    {MenuEntry::Window, "mnuProblem", "menLoadTrueFalse", "判断题录入"},
    {MenuEntry::Window, "mnuProblem", "menLoadTK", "填空题录入", QStyle::SP_FileDialogDetailedView},
    {MenuEntry::Window, "mnuProblem", "menLoadJS", "计算题录入", QStyle::SP_FileDialogDetailedView},
    {MenuEntry::Window, "mnuProblem", "menLoadJD", "简答题录入", QStyle::SP_FileDialogDetailedView},
    {MenuEntry::Window, "mnuProblem", "menLoadDesign", "设计题录入",
     QStyle::SP_FileDialogDetailedView},
    {MenuEntry::Separator, "mnuProblem", "mnuExchangeBar", "-"},
    {MenuEntry::Window, "mnuProblem", "mnuImport", "导入试题…"},
    {MenuEntry::Window, "mnuProblem", "mnuExport", "导出试题…"},
    {MenuEntry::Command, "mnuProblem", "mnuImportTemplate", "下载导入模板…", kNoPicture,
     &frmMain::mnuImportTemplate_Click},
    {MenuEntry::Window, "mnuProblem", "mnuPictures", "图片管理"},
    // The courses' knowledge trees, kept by an administrator.
    {MenuEntry::Window, "mnuProblem", "mnuKnowledge", "知识点管理"},
    {MenuEntry::Submenu, nullptr, "mnuStart", "试卷"},
    {MenuEntry::Window, "mnuStart", "mnuNew", "新建随机试卷", QStyle::SP_FileDialogNewFolder},
    {MenuEntry::Window, "mnuStart", "mnuHandMake", "手动新建试卷",
     QStyle::SP_FileDialogContentsView},
    // Papers composed to a two-way table of knowledge points and cognitive levels.
    {MenuEntry::Window, "mnuStart", "mnuTwoWayPlan", "双向细目表组卷…"},
    {MenuEntry::Command, "mnuStart", "mnuMake", "生成试卷", QStyle::SP_DialogSaveButton,
     &frmMain::mnuMake_Click},
    {MenuEntry::Command, "mnuStart", "生成答案", "生成答案", kNoPicture, &frmMain::mnuAnswer_Click},
    {MenuEntry::Command, "mnuStart", "mnuTeacher", "生成教师用卷", kNoPicture,
     &frmMain::mnuTeacher_Click},
    {MenuEntry::Command, "mnuStart", "mnuPdf", "导出 PDF", kNoPicture, &frmMain::mnuPdf_Click},
    {MenuEntry::Command, "mnuStart", "mnuAnswerPdf", "导出答案 PDF", kNoPicture,
     &frmMain::mnuAnswerPdf_Click},
    {MenuEntry::Command, "mnuStart", "mnuContent", "试卷内容", kNoPicture,
     &frmMain::mnuContent_Click},
    {MenuEntry::Option, "mnuStart", "mnuDblClickContent", "双击时查看试卷内容", kNoPicture,
     &frmMain::mnuDblClickContent_Click},
    {MenuEntry::Separator, "mnuStart", "mnuBar", "-"},
    {MenuEntry::Command, "mnuStart", "mnuDel", "删除选中试卷", QStyle::SP_TrashIcon,
     &frmMain::mnuDel_Click},
    {MenuEntry::Separator, "mnuStart", "mnuLayoutBar", "-"},
    {MenuEntry::Command, "mnuStart", "mnuLayout", "试卷版式…", kNoPicture,
     &frmMain::mnuLayout_Click},
    // Exams: their rosters and the checking of read answer sheets.
    {MenuEntry::Submenu, nullptr, "mnuExamMenu", "考试"},
    {MenuEntry::Window, "mnuExamMenu", "mnuExams", "考试管理"},
    {MenuEntry::Window, "mnuExamMenu", "mnuMarkReview", "阅卷复核"},
    // 成绩: an exam's scores typed in, and the analysis of its results.
    {MenuEntry::Submenu, nullptr, "mnuScores", "成绩"},
    {MenuEntry::Window, "mnuScores", "mnuScoreEntry", "成绩录入"},
    {MenuEntry::Window, "mnuScores", "mnuAnalysis", "试卷分析"},
    {MenuEntry::Separator, "mnuScores", "mnuRegradeBar", "-"},
    {MenuEntry::Window, "mnuScores", "mnuRegrade", "按实测难度调整难易度…"},
    {MenuEntry::Window, nullptr, "mnuAbout", "关于"},
    {MenuEntry::Command, nullptr, "mnuEnd", "退出", kNoPicture, &frmMain::mnuEnd_Click},
};

// The access key of a menu entry (by objectName), shown after its caption as "(&X)" in the
// Chinese manner; unique within each menu.
const std::pair<const char*, char> kMnemonics[] = {
    {"menuUser", 'U'},
    {"mnuChangePassword", 'P'},
    {"mnuProblem", 'T'},
    {"mnuStep", 'K'},
    {"menLoadXZ", 'X'},
    {"menLoadTK", 'T'},
    {"menLoadJS", 'J'},
    {"menLoadJD", 'D'},
    {"menLoadDesign", 'S'},
    {"mnuStart", 'S'},
    {"mnuNew", 'N'},
    {"mnuHandMake", 'H'},
    {"mnuTwoWayPlan", 'W'},
    {"mnuMake", 'M'},
    {"生成答案", 'A'},
    {"mnuTeacher", 'T'},
    {"mnuPdf", 'P'},
    {"mnuAnswerPdf", 'F'},
    {"mnuContent", 'C'},
    {"mnuDblClickContent", 'K'},
    {"mnuDel", 'D'},
    {"mnuLayout", 'L'},
    {"mnuAbout", 'A'},
    {"mnuEnd", 'X'},
    {"mnuBackup", 'B'},
    {"mnuImport", 'I'},
    {"mnuExport", 'E'},
    {"mnuImportTemplate", 'M'},
    {"menLoadMulti", 'O'},
    {"menLoadTrueFalse", 'P'},
    {"mnuPictures", 'G'},
    {"mnuKnowledge", 'Z'},
    // Exams.
    {"mnuExamMenu", 'E'},
    {"mnuExams", 'M'},
    {"mnuMarkReview", 'R'},
    {"mnuScores", 'R'},
    {"mnuAnalysis", 'A'},
    {"mnuScoreEntry", 'E'},
    {"mnuRegrade", 'D'},
};

// Looks the entry up by name and appends its key, so "mnuPdf" with 'P' gives "导出 PDF(&P)". An
// entry without a key keeps its plain caption.
QString captionOf(const MenuEntry& entry) {
    const QString caption = QString::fromUtf8(entry.caption);
    for (const auto& [name, key] : kMnemonics)
        if (qstrcmp(name, entry.name) == 0)
            return caption + QStringLiteral("(&%1)").arg(QLatin1Char(key));
    return caption;
}

} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The Ui object can be local: setupUi makes the widgets children of this window, and the
    // pointers needed later are copied into members.
    Ui::frmMain ui;
    ui.setupUi(this);
    lvw_ = ui.lvw;
    Picture1_ = ui.Picture1;
    pB_ = ui.pB;
    papers_ = new PaperListModel(style()->standardIcon(QStyle::SP_FileIcon), this);
    // The model goes in before the header is set up, since the column sections that are sized
    // below exist only once a model supplies them.
    lvw_->setModel(papers_);
    QHeaderView* header = lvw_->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(PaperListModel::Name, QHeaderView::Stretch);
    header->resizeSection(PaperListModel::Course, 160);
    header->resizeSection(PaperListModel::Questions, 60);
    header->resizeSection(PaperListModel::Total, 70);
    // Unsorted at first: the papers in the order read; a header click sorts by its column.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the current indicator, so the indicator has to be cleared
    // before this call to keep the order read.
    lvw_->setSortingEnabled(true);
    // Both filters are needed: key presses arrive at the list itself, mouse events at its
    // viewport.
    lvw_->installEventFilter(this);
    lvw_->viewport()->installEventFilter(this);
    currentUser_ = new QLabel(this);
    currentUser_->setObjectName(QStringLiteral("lblCurrentUser"));
    statusBar()->addWidget(currentUser_);
    // A level found changed when an action is tested shows at once in the status bar.
    setLevelChangedListener([window = QPointer<frmMain>(this)] {
        if (window)
            window->showCurrentUser();
    });
    // The panel shows the window's base colour; both stay hidden until a document is written.
    Picture1_->setBackgroundRole(QPalette::Base);
    Picture1_->hide();
    pB_->hide();

    buildMenus();
    ListViewLoadData();
}

void frmMain::buildMenus() {
    QHash<QString, QMenu*> submenus;
    for (const MenuEntry& entry : kMenuBar) {
        const QString name = QString::fromUtf8(entry.name);
        const QString caption = captionOf(entry);
        // An unknown submenu name gives null here, which would put an action on the menu bar and
        // leave a separator without a menu to go into.
        QMenu* menu = entry.menu ? submenus.value(QString::fromUtf8(entry.menu)) : nullptr;
        QWidget* holder = menu ? static_cast<QWidget*>(menu) : menuBar();
        // A submenu is hung on the menu bar whatever its own menu field says, so the table can
        // describe one level of nesting only.
        if (entry.kind == MenuEntry::Submenu) {
            auto* submenu = new QMenu(caption, this);
            submenu->setObjectName(name);
            menuBar()->addMenu(submenu);
            submenus.insert(name, submenu);
            continue;
        }
        if (entry.kind == MenuEntry::Separator) {
            menu->addSeparator()->setObjectName(name);
            continue;
        }
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        if (entry.picture != kNoPicture)
            action->setIcon(style()->standardIcon(entry.picture));
        holder->addAction(action);
        action->setCheckable(entry.kind == MenuEntry::Option);
        // The lambda captures the name by value because it runs long after this loop; the factory
        // is looked up at that moment, so it may be registered after the menus are built.
        if (entry.kind == MenuEntry::Command || entry.kind == MenuEntry::Option)
            connect(action, &QAction::triggered, this, entry.command);
        else
            connect(action, &QAction::triggered, this, [this, name] { showChildWindow(name); });
    }
    // Has to follow the loop, because the entries are found by objectName among this window's
    // children.
    markMenusForLevel(submenus);
    mnuStart_ = submenus.value(QStringLiteral("mnuStart"));
    mnuDblClickContent_ = findChild<QAction*>(QStringLiteral("mnuDblClickContent"));
    // Restoring the choice emits toggled but not triggered, so the setting is not written back
    // here. A missing key leaves the option unchecked unless the value read is "1".
    mnuDblClickContent_->setChecked(ReadIniValue(kDblClickContentKey) == QLatin1String("1"));
    setWindowOpener(QStringLiteral("mnuAbout"), [this] { return new frmAbout(this); });
}

// -- Menu entries the level may not use -------------------------------------------------
// They stay in the menus (the action refuses when taken) and tell which levels may use them.
void frmMain::markMenusForLevel(const QHash<QString, QMenu*>& submenus) {
    const std::pair<const char*, int> needed[] = {
        {"mnuDel", kSuperAdminLevel},    {"menuUser", kSuperAdminLevel},
        {"mnuBackup", kSuperAdminLevel}, {"mnuHandMake", kEditorLevel},
        {"mnuImport", kEditorLevel},     {"mnuPictures", kEditorLevel},
        {"mnuKnowledge", kEditorLevel},  {"mnuRegrade", kEditorLevel},
    };
    // Text that is not a number becomes 0, which counts as no level below. The level is read once,
    // during construction, so the login has to come first for the tooltips to fit.
    const int current = CurrentUserLevel.trimmed().toInt();
    for (const auto& [name, level] : needed) {
        QAction* action = findChild<QAction*>(QString::fromLatin1(name));
        // A smaller number carries more rights: with level 2, an entry needing 1 gets the tooltip
        // and an entry needing 2 does not. Below 1, every entry in the list gets it.
        if (action && (current < 1 || current > level))
            action->setToolTip(levelsAllowedText(level));
    }
    for (QMenu* menu : submenus)
        menu->setToolTipsVisible(true);
}
// ---------------------------------------------------------------------------------------

void frmMain::setWindowOpener(const QString& menuObjectName, const WindowFactory& factory) {
    // A second call for the same item replaces its factory; a window already open stays as it is.
    factories_.insert(menuObjectName, factory);
}

QWidget* frmMain::openWindow(const QString& menuObjectName) const {
    return windows_.value(menuObjectName);
}

void frmMain::showChildWindow(const QString& menuObjectName, const QString& key) {
    // The factory is chosen by the menu item but the window is remembered under the key. Thus
    // "mnuContent:A" and "mnuContent:B" are two windows from one factory, while an item without a
    // key has a single window.
    const QString windowKey = key.isEmpty() ? menuObjectName : key;
    // The map holds QPointers, so the entry of a window that was closed and deleted reads as null
    // and the factory runs again.
    QWidget* window = windows_.value(windowKey);
    if (!window) {
        const WindowFactory factory = factories_.value(menuObjectName);
        if (!factory)
            return; // not wired yet
        // The factory may read the database; if it fails, the error is shown and nothing is
        // stored, so the next choice of the item tries again.
        if (!showingDbErrors([&] { window = factory(); }))
            return;
        if (!window)
            return;
        // Deletion on close is what empties the QPointer in windows_. Without it a closed window
        // would be found again and shown with its old contents.
        window->setAttribute(Qt::WA_DeleteOnClose);
        windows_.insert(windowKey, window);
    }
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

QString frmMain::selectedPaper() const {
    const QModelIndexList selected = lvw_->selectionModel()->selectedRows();
    return selected.isEmpty() ? QString() : papers_->paperName(selected.first().row());
}

void frmMain::ListViewLoadData() {
    // The first page now, the others as the list scrolls; after a failure the list ends there.
    papers_->reload([](const QString& after, int limit) -> std::optional<QVector<PaperListLine>> {
        QVector<PaperListLine> page;
        // CurrentDb() is called for each page rather than kept, so a page fetched later uses the
        // bank open at that time. Returning nullopt tells the model of a failure, as distinct from
        // a page of papers.
        if (!showingDbErrors([&] { page = paperListLines(CurrentDb(), after, limit); }))
            return std::nullopt;
        return page;
    });
}

// This is a toggle, so calls have to come in pairs: one before the work and one after it. An odd
// number leaves the panel showing.
void frmMain::Logo() {
    Picture1_->setVisible(!Picture1_->isVisible());
    if (Picture1_->isVisible()) {
        placePanel();
        Picture1_->raise();
    }
    // Paints immediately instead of queueing an update, so the panel is seen before the slow work
    // that follows takes the thread.
    repaint();
}

void frmMain::placePanel() {
    const QWidget* area = centralWidget();
    // Centres the panel: in an area of 800 by 600 a panel of 300 by 100 goes to (250, 250). A
    // panel larger than the area gets a negative offset and is cut evenly on both sides.
    Picture1_->move((area->width() - Picture1_->width()) / 2,
                    (area->height() - Picture1_->height()) / 2);
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placePanel();
}

void frmMain::mnuDel_Click() {
    // The right is tested when the command is taken, since the menu entry stays enabled for every
    // level and only its tooltip tells the restriction.
    if (!rightsHeldNow(kSuperAdminLevel))
        return;
    const QString name = selectedPaper();
    if (name.isEmpty())
        return;
    // Anything but an explicit yes keeps the paper, and the second button is the default so that a
    // stray Enter does not delete.
    if (ShowMsg(QStringLiteral("您确认要删除试卷名为 %1对应的试卷文档吗?").arg(name),
                MsgYesNoAsk | MsgDefaultSecond) != AnswerYes)
        return;
    showingDbErrors([&] { deletePaper(CurrentDb(), name); });
    // Runs after a failed deletion too, so the list shows what the database really holds.
    ListViewLoadData();
}

void frmMain::writeDocument(bool answerMode) {
    lvw_->setFocus();
    const QString name = selectedPaper();
    // A non-empty busyReason_ means a run is under way; the test stops a second one even if the
    // call does not come through the disabled menu.
    if (name.isEmpty() || !busyReason_.isEmpty() || !documentWriter_)
        return;
    const QString question = answerMode ? QStringLiteral("您确认要生成试卷 %1对应的试卷答案文档吗?")
                                        : QStringLiteral("您确认要生成试卷 %1对应的试卷文档吗?");
    if (ShowMsg(question.arg(name), MsgYesNoAsk) == AnswerNo)
        return;
    runShowingProgress(QStringLiteral("正在生成文档，请等它完成后再关闭。"),
                       [&] { documentWriter_(name, answerMode); });
}

// Expects a non-empty busyReason, because the text serves both as the message on closing and as
// the flag for a run in progress.
void frmMain::runShowingProgress(const QString& busyReason, const std::function<void()>& write) {
    // The slow steps wait behind a dialog while the window keeps painting: the menus and
    // the list stay disabled and closing is refused, so that no second run starts inside.
    busyReason_ = busyReason;
    menuBar()->setEnabled(false);
    lvw_->setEnabled(false);
    Logo();
    try {
        // Database errors are told by showingDbErrors; other standard exceptions are caught below,
        // so that the panel, the menus and the list are restored after them as well.
        showingDbErrors(write);
    } catch (const std::exception& e) {
        showErrorBox(QString::fromUtf8(e.what()));
    }
    Logo(); // hidden again in every case
    lvw_->setEnabled(true);
    menuBar()->setEnabled(true);
    busyReason_.clear();
    // Comes after the list is enabled again, as a disabled widget cannot take the focus.
    lvw_->setFocus();
}

void frmMain::writePdf(bool answerMode) {
    lvw_->setFocus();
    const QString name = selectedPaper();
    if (name.isEmpty() || !busyReason_.isEmpty() || !pdfExport_.choosePath || !pdfExport_.write)
        return;
    // The path is asked before the panel appears and before anything is disabled, so cancelling
    // leaves nothing to undo.
    const QString pdf = pdfExport_.choosePath(name, answerMode);
    if (pdf.isEmpty())
        return;
    runShowingProgress(QStringLiteral("正在导出 PDF，请等它完成后再关闭。"),
                       [&] { pdfExport_.write(name, answerMode, pdf); });
}

void frmMain::mnuMake_Click() {
    writeDocument(false);
}

void frmMain::mnuAnswer_Click() {
    writeDocument(true);
}

void frmMain::mnuTeacher_Click() {
    lvw_->setFocus();
    const QString name = selectedPaper();
    if (name.isEmpty() || !busyReason_.isEmpty() || !teacherWriter_)
        return;
    if (ShowMsg(QStringLiteral("您确认要生成试卷 %1对应的教师用卷（答案写在题中）吗?").arg(name),
                MsgYesNoAsk) == AnswerNo)
        return;
    runShowingProgress(QStringLiteral("正在生成文档，请等它完成后再关闭。"),
                       [&] { teacherWriter_(name); });
}

void frmMain::mnuPdf_Click() {
    writePdf(false);
}

void frmMain::mnuAnswerPdf_Click() {
    writePdf(true);
}

void frmMain::mnuLayout_Click() {
    auto* dialog = new dlgPaperLayout(this);
    // open() returns at once, so the dialog cannot live on the stack; it deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void frmMain::menuUser_Click() {
    if (!rightsHeldNow(kSuperAdminLevel))
        return;
    if (userWindowOpener_)
        userWindowOpener_(this);
}

void frmMain::mnuBackup_Click() {
    if (!rightsHeldNow(kSuperAdminLevel))
        return;
    backUpOpenBank(this);
}

void frmMain::mnuImportTemplate_Click() {
    saveImportTemplate(this);
}

void frmMain::mnuChangePassword_Click() {
    showChangePasswordWindow(this);
}

void frmMain::mnuEnd_Click() {
    // The editors are asked before the program ends, while a refusal can still stop it.
    if (!editorsClosed())
        return;
    endProgram();
}

// -- Leaving with unsaved records ------------------------------------------------------
// Each open record editor is closed first: one with an unsaved change asks 保存/放弃/取消,
// and 取消 (or a save that fails) keeps it open and the program running.
bool frmMain::editorsClosed() {
    // Stops at the first editor that refuses: if the second of three is cancelled, the first is
    // already closed and the third is untouched. The class is matched by its meta-object name,
    // namespace included, so renaming frmRecordEditor means changing this string.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || !w->inherits("juanzi::frmRecordEditor"))
            continue;
        if (!w->close())
            return false;
    }
    return true;
}
// ---------------------------------------------------------------------------------------

void frmMain::mnuContent_Click() {
    const QString name = selectedPaper();
    if (name.isEmpty())
        return;
    // One window per paper: choosing a paper whose window is open brings that window up.
    SelectedPaperName = name;
    showChildWindow(QStringLiteral("mnuContent"), QStringLiteral("mnuContent:") + name);
    // Cleared right after the call, so a window opened later from the menu does not take over this
    // paper.
    SelectedPaperName.clear();
}

void frmMain::mnuDblClickContent_Click() {
    // Qt flips a checkable action before it emits triggered, so isChecked() is already the new
    // choice.
    const Status written =
        WriteIniValue(kDblClickContentKey, mnuDblClickContent_->isChecked() ? "1" : "0");
    if (!written)
        showErrorBox(written.message()); // the choice still holds for this run
}

void frmMain::lvw_DblClick() {
    if (mnuDblClickContent_->isChecked()) {
        mnuContent_Click();
        return;
    }
    const QString name = selectedPaper();
    if (name.isEmpty())
        return;
    const QString window = QStringLiteral("mnuNew");
    // An open window keeps the paper it was made with; SelectedPaperName is left alone here
    // because no factory would run to use it.
    if (windows_.value(window)) {
        showChildWindow(window); // already open: only brought to the front
        return;
    }
    SelectedPaperName = name;
    showChildWindow(window);
    SelectedPaperName.clear();
}

void frmMain::popUpAtSelection() {
    const QModelIndexList selected = lvw_->selectionModel()->selectedRows();
    const QRect row = selected.isEmpty() ? QRect() : lvw_->visualRect(selected.first());
    // Puts the menu just under the row, one row height in from the left: a row 20 high at (0, 40)
    // has its bottom left at (0, 59), so the menu opens at (20, 59). Without a valid row it is the
    // viewport's top left corner.
    const QPoint at = row.isValid() ? row.bottomLeft() + QPoint(row.height(), 0) : QPoint();
    mnuStart_->popup(lvw_->viewport()->mapToGlobal(at));
}

// Returning true consumes the event, so the list's own handling of it does not run as well;
// whatever is not matched goes on to QMainWindow.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvw_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Menu ||
            (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
            popUpAtSelection();
            return true;
        }
    }
    if (watched == lvw_->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            lvw_DblClick();
            return true;
        }
        // The menu waits for the release: the press has gone to the list by then and could select
        // the row, so the commands act on the resulting selection.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            mnuStart_->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::showCurrentUser() {
    currentUser_->setText(
        QStringLiteral("当前用户:%1(%2)").arg(CurrentUserName, levelName(CurrentUserLevel)));
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    showCurrentUser();
    // Centres on the first show only; later shows keep the place the user gave the window.
    if (placed_)
        return;
    placed_ = true;
    centreOnScreen(this);
}

// The order is deliberate: a running write refuses first, then the editors may refuse, and only
// after both are other windows closed. Until then the event can be ignored with the connection
// still open.
void frmMain::closeEvent(QCloseEvent* event) {
    if (!busyReason_.isEmpty()) {
        ShowMsg(busyReason_, MsgInformation);
        event->ignore();
        return;
    }
    if (!editorsClosed()) {
        event->ignore();
        return;
    }
    // Closing the main window closes every other window, then the connection.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible())
            continue;
        w->close();
        // A window that refuses to close is hidden, since by now the main window closes
        // regardless.
        if (w->isVisible())
            w->hide();
    }
    // Comes last so that the windows closed above can still use the connection while they close.
    closeCurrentDb();
    event->accept();
}

} // namespace juanzi
