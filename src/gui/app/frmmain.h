#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QFrame;
class QMenu;
class QLabel;
class QProgressBar;
class QTreeView;

namespace juanzi {

class PaperListModel;

// The main window: the list of papers, the menus that open every other window, the
// commands on the selected paper, the progress panel of the document output and a status
// line naming the logged-in user.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    using WindowFactory = std::function<QWidget*()>;
    using DocumentWriter = std::function<void(const QString& paperName, bool answerMode)>;
    using ModalOpener = std::function<void(QWidget* parent)>;
    // "导出 PDF" and "导出答案 PDF": `choosePath` asks where the PDF goes (empty: nothing
    // to do), then `write` writes it between the two Logo() calls.
    struct PdfExport {
        std::function<QString(const QString& paperName, bool answerMode)> choosePath;
        std::function<void(const QString& paperName, bool answerMode, const QString& pdf)> write;
    };

    explicit frmMain(QWidget* parent = nullptr);

    // Wiring of the windows built elsewhere. A menu item (by its objectName) opens the
    // window the factory makes: once, without being modal; choosing it again while the
    // window is open only brings that window to the front. The paper list's double-click
    // opens the "mnuNew" window with SelectedPaperName set, or, when the user chose so, the
    // "mnuContent" window. "mnuContent" opens one window per paper, each made with
    // SelectedPaperName set to its paper.
    void setWindowOpener(const QString& menuObjectName, const WindowFactory& factory);
    // "生成试卷" and "生成答案" call this between the two Logo() calls.
    void setDocumentWriter(DocumentWriter writer) { documentWriter_ = std::move(writer); }
    // "生成教师用卷" calls this (the standard layout's paper with the answers in place).
    using TeacherWriter = std::function<void(const QString& paperName)>;
    void setTeacherWriter(TeacherWriter writer) { teacherWriter_ = std::move(writer); }
    // While a document or a PDF is written the window keeps painting, with the menus and
    // the list disabled and closing refused, so that no second run starts inside this one.
    void setPdfExport(PdfExport pdfExport) { pdfExport_ = std::move(pdfExport); }
    // "用户管理" calls this for a level-1 user; it shows the user window modally.
    void setUserWindowOpener(ModalOpener opener) { userWindowOpener_ = std::move(opener); }
    // The window a menu item has open, or null.
    QWidget* openWindow(const QString& menuObjectName) const;

    QTreeView* list() const { return lvw_; }
    QProgressBar* progressBar() const { return pB_; }
    // The selected paper's name; empty when none is selected.
    QString selectedPaper() const;

public slots:
    // Reloads the paper list from the database.
    void ListViewLoadData();
    // Shows the progress panel if hidden, hides it if shown, and paints the change at once.
    void Logo();

    void mnuDel_Click();
    void mnuMake_Click();
    void mnuAnswer_Click();  // the item 生成答案
    void mnuTeacher_Click(); // the item 生成教师用卷
    void mnuPdf_Click();
    void mnuAnswerPdf_Click();
    void mnuLayout_Click(); // the 试卷版式 dialog
    void menuUser_Click();
    void mnuChangePassword_Click(); // every user changes their own password
    void mnuBackup_Click();         // level 1: a copy of the open bank to a new file
    void mnuImportTemplate_Click(); // every level: saves the import template
    void mnuEnd_Click();
    void mnuContent_Click();
    void mnuDblClickContent_Click(); // remembers the double-click choice
    void lvw_DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Closes the record editors, each asking about its unsaved change; false when one of
    // them stays open.
    bool editorsClosed();
    // Tooltips on the menu entries the logged-in level may not use.
    void markMenusForLevel(const QHash<QString, QMenu*>& submenus);
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menu bar and the list's pop-up menu, built from the table of menu entries.
    void buildMenus();
    // Shows the window of the menu item, kept under `key` (empty: the item's objectName).
    void showChildWindow(const QString& menuObjectName, const QString& key = {});
    void writeDocument(bool answerMode);
    void writePdf(bool answerMode);
    // Runs `write` with the progress panel shown, telling a failure.
    void runShowingProgress(const QString& busyReason, const std::function<void()>& write);
    void placePanel();
    // Opens the pop-up menu at the selected paper's row (the top of the list when none is).
    void popUpAtSelection();
    void showCurrentUser();

    QTreeView* lvw_ = nullptr;
    PaperListModel* papers_ = nullptr;
    QLabel* currentUser_ = nullptr;
    QFrame* Picture1_ = nullptr;
    QProgressBar* pB_ = nullptr;
    QMenu* mnuStart_ = nullptr;
    QAction* mnuDblClickContent_ = nullptr;
    bool placed_ = false;
    QHash<QString, WindowFactory> factories_;
    QHash<QString, QPointer<QWidget>> windows_;
    DocumentWriter documentWriter_;
    TeacherWriter teacherWriter_;
    PdfExport pdfExport_;
    QString busyReason_; // while a document or PDF is written: why closing is refused
    ModalOpener userWindowOpener_;
};

} // namespace juanzi
