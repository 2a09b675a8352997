#include "frmmain.h"

#include "compose/randompaper.h"
#include "core/currentdb.h"
#include "core/globals.h"
#include "frmabout.h"
#include "gui/common/childform.h"
#include "gui/common/dbfailures.h"
#include "gui/common/messageservice.h"
#include "gui/common/programend.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace juanzi {

namespace {

constexpr int kKeyRole = Qt::UserRole; // the item's key: "a" followed by the paper name

// The ten items that carry a picture.
QStyle::StandardPixmap itemPicture(const QString& name) {
    static const QHash<QString, QStyle::StandardPixmap> pictures{
        {QStringLiteral("menLoadXZ"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("menLoadTK"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("menLoadJS"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("menLoadJD"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("menLoadDesign"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("mnuStep"), QStyle::SP_DirIcon},
        {QStringLiteral("mnuNew"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("mnuHandMake"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("mnuMake"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("mnuDel"), QStyle::SP_TrashIcon},
    };
    return pictures.value(name, QStyle::SP_CustomBase);
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent), lvw_(new QTreeWidget), Picture1_(new QFrame),
      lbl0_(new QLabel(QStringLiteral("正在处理数据,请等待..."), Picture1_)),
      pB_(new QProgressBar(Picture1_)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("试卷生成系统"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    lvw_->setObjectName(QStringLiteral("lvw"));
    lvw_->setColumnCount(1);
    lvw_->setHeaderLabels({QStringLiteral("考卷名称")});
    lvw_->setRootIsDecorated(false);
    lvw_->setIconSize(QSize(16, 16));
    lvw_->setSelectionMode(QAbstractItemView::SingleSelection);
    lvw_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvw_->viewport()->installEventFilter(this);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(lvw_);
    setCentralWidget(central);

    // The progress panel lies over the list, in the middle of the window.
    Picture1_->setParent(central);
    Picture1_->setObjectName(QStringLiteral("Picture1"));
    Picture1_->setFrameShape(QFrame::Box);
    Picture1_->setAutoFillBackground(true);
    Picture1_->setBackgroundRole(QPalette::Base);
    Picture1_->resize(340, 64);
    lbl0_->setObjectName(QStringLiteral("lbl_0"));
    lbl0_->setGeometry(10, 8, 320, 22);
    pB_->setObjectName(QStringLiteral("pB"));
    pB_->setGeometry(10, 38, 320, 12);
    pB_->setTextVisible(false);
    pB_->hide();
    Picture1_->hide();

    buildMenus();
    resize(720, 500);
    ListViewLoadData();
}

QAction* frmMain::addItem(QWidget* menu, const char* name, const QString& caption) {
    auto* action = new QAction(caption, this);
    const QString objectName = QString::fromUtf8(name);
    action->setObjectName(objectName);
    if (const QStyle::StandardPixmap picture = itemPicture(objectName);
        picture != QStyle::SP_CustomBase)
        action->setIcon(style()->standardIcon(picture));
    menu->addAction(action);
    return action;
}

void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    connect(addItem(bar, "menuUser", QStringLiteral("用户管理")), &QAction::triggered, this,
            &frmMain::menuUser_Click);

    auto* mnuProblem = new QMenu(QStringLiteral("试题录入"), this);
    mnuProblem->setObjectName(QStringLiteral("mnuProblem"));
    bar->addMenu(mnuProblem);
    const std::pair<const char*, const char*> editors[] = {
        {"mnuStep", "课程录入"},     {"menLoadXZ", "选择题录入"}, {"menLoadTK", "填空题录入"},
        {"menLoadJS", "计算题录入"}, {"menLoadJD", "简答题录入"}, {"menLoadDesign", "设计题录入"}};
    for (const auto& [name, caption] : editors) {
        const QString menuName = QString::fromUtf8(name);
        connect(addItem(mnuProblem, name, QString::fromUtf8(caption)), &QAction::triggered, this,
                [this, menuName] { showChildWindow(menuName); });
    }

    mnuStart_ = new QMenu(QStringLiteral("试卷"), this);
    mnuStart_->setObjectName(QStringLiteral("mnuStart"));
    bar->addMenu(mnuStart_);
    connect(addItem(mnuStart_, "mnuNew", QStringLiteral("新建随机试卷")), &QAction::triggered, this,
            [this] { showChildWindow(QStringLiteral("mnuNew")); });
    connect(addItem(mnuStart_, "mnuHandMake", QStringLiteral("手动新建试卷")), &QAction::triggered,
            this, [this] { showChildWindow(QStringLiteral("mnuHandMake")); });
    connect(addItem(mnuStart_, "mnuMake", QStringLiteral("生成试卷")), &QAction::triggered, this,
            &frmMain::mnuMake_Click);
    connect(addItem(mnuStart_, "生成答案", QStringLiteral("生成答案")), &QAction::triggered, this,
            &frmMain::mnuAnswer_Click);
    mnuStart_->addSeparator()->setObjectName(QStringLiteral("mnuBar"));
    connect(addItem(mnuStart_, "mnuDel", QStringLiteral("删除选中试卷")), &QAction::triggered, this,
            &frmMain::mnuDel_Click);

    connect(addItem(bar, "mnuAbout", QStringLiteral("关于")), &QAction::triggered, this,
            [this] { showChildWindow(QStringLiteral("mnuAbout")); });
    connect(addItem(bar, "mnuEnd", QStringLiteral("退出")), &QAction::triggered, this,
            &frmMain::mnuEnd_Click);

    setWindowOpener(QStringLiteral("mnuAbout"), [this] { return new frmAbout(this); });
}

void frmMain::setWindowOpener(const QString& menuObjectName, WindowFactory factory) {
    factories_.insert(menuObjectName, std::move(factory));
}

QWidget* frmMain::openWindow(const QString& menuObjectName) const {
    return windows_.value(menuObjectName);
}

void frmMain::showChildWindow(const QString& menuObjectName) {
    QWidget* window = windows_.value(menuObjectName);
    if (!window) {
        const WindowFactory factory = factories_.value(menuObjectName);
        if (!factory)
            return; // not wired yet
        if (!showingDbErrors([&] { window = factory(); }))
            return;
        if (!window)
            return;
        window->setAttribute(Qt::WA_DeleteOnClose);
        windows_.insert(menuObjectName, window);
    }
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

QString frmMain::SelectedPaper() const {
    const QList<QTreeWidgetItem*> selected = lvw_->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void frmMain::ListViewLoadData() {
    lvw_->clear();
    Recordset rows;
    const bool read = showingDbErrors([&] {
        rows = CurrentDb().OpenRecordset(
            QStringLiteral("SELECT \"试卷名称\" FROM \"试卷\" GROUP BY \"试卷名称\""));
    });
    if (!read)
        return;
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    QSet<QString> keys;
    for (int row = 0; row < rows.RecordCount(); ++row) {
        const QVariant name = rows.value(row, 0);
        const QString key = QLatin1Char('a') + name.toString();
        if (name.isNull() || keys.contains(key))
            continue; // a row without a name, or a key already listed, is skipped
        keys.insert(key);
        auto* item = new QTreeWidgetItem(lvw_, {name.toString()});
        item->setIcon(0, icon);
        item->setData(0, kKeyRole, key);
    }
}

void frmMain::Logo() {
    Picture1_->setVisible(!Picture1_->isVisible());
    if (Picture1_->isVisible()) {
        placePanel();
        Picture1_->raise();
    }
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmMain::placePanel() {
    const QWidget* area = centralWidget();
    Picture1_->move((area->width() - Picture1_->width()) / 2,
                    (area->height() - Picture1_->height()) / 2);
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placePanel();
}

void frmMain::mnuDel_Click() {
    if (!isSuperAdmin()) {
        showNoRights();
        return;
    }
    const QString name = SelectedPaper();
    if (name.isEmpty())
        return;
    if (ShowMsg(QStringLiteral("您确认要删除试卷名为 %1对应的试卷文档吗?").arg(name),
                MsgYesNoAsk) == AnswerNo)
        return;
    showingDbErrors([&] { DeletePaper(CurrentDb(), name); });
    ListViewLoadData();
}

void frmMain::writeDocument(bool answerMode) {
    lvw_->setFocus();
    const QString name = SelectedPaper();
    if (name.isEmpty() || !documentWriter_)
        return;
    const QString question = answerMode ? QStringLiteral("您确认要生成试卷 %1对应的试卷答案文档吗?")
                                        : QStringLiteral("您确认要生成试卷 %1对应的试卷文档吗?");
    if (ShowMsg(question.arg(name), MsgYesNoAsk) == AnswerNo)
        return;
    Logo();
    try {
        showingDbErrors([&] { documentWriter_(name, answerMode); });
    } catch (const std::exception& e) {
        showErrorBox(QString::fromUtf8(e.what()));
    }
    Logo(); // hidden again in every case
}

void frmMain::mnuMake_Click() {
    writeDocument(false);
}

void frmMain::mnuAnswer_Click() {
    writeDocument(true);
}

void frmMain::menuUser_Click() {
    if (!isSuperAdmin()) {
        showNoRights();
        return;
    }
    if (userWindowOpener_)
        userWindowOpener_(this);
}

void frmMain::mnuEnd_Click() {
    endProgram();
}

void frmMain::lvw_DblClick() {
    const QString name = SelectedPaper();
    if (name.isEmpty())
        return;
    const QString window = QStringLiteral("mnuNew");
    if (windows_.value(window)) {
        showChildWindow(window); // already open: only brought to the front
        return;
    }
    SelectedPaperName = name;
    showChildWindow(window);
    SelectedPaperName.clear();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvw_->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            lvw_DblClick();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            mnuStart_->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (placed_)
        return;
    placed_ = true; // opens centred on the screen
    if (QScreen* s = screen() ? screen() : QApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Closing the main window closes every other window, then the connection.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible())
            continue;
        w->close();
        if (w->isVisible())
            w->hide();
    }
    closeCurrentDb();
    event->accept();
}

} // namespace juanzi
