/*
 * Stores pictures in the bank and shows them in a dialog that can add one or remove the unused
 * ones. The two store functions work without the dialog: a file's bytes go through storePicture,
 * which reports the outcome to the user and returns the name kept. Both click handlers test the
 * user's level, act on the bank and then call reload, which rebuilds the list and recounts
 * unused_. That count decides whether the remove button is enabled and is quoted in its
 * confirmation.
 */
#include "dlgpictures.h"

#include "bank/picturestore.h"
#include "core/currentdb.h"
#include "gui/common/dbfailures.h"
#include "gui/common/filechooser.h"
#include "gui/common/messageservice.h"
#include "gui/common/rights.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace juanzi {

namespace {

// Managing the bank's pictures changes the bank, as editing questions does.
constexpr int kPictureLevel = kEditorLevel;

// The order is that of the header labels set in the constructor; a new column needs its place in
// both. ColumnCount stays last, as it gives the number of columns.
enum Column { Name, Pixels, Bytes, Type, Course, Uses, ColumnCount };

constexpr int kIconSide = 64;

// The thumbnail centred on a square, so that the names of wide and tall pictures line up.
QIcon iconOf(const QByteArray& thumbnail) {
    // Data that cannot be read as PNG leaves the picture null, and the icon is then an empty
    // transparent square of the same size.
    QPixmap picture;
    picture.loadFromData(thumbnail, "PNG");
    QPixmap square(kIconSide, kIconSide);
    square.fill(Qt::transparent);
    if (!picture.isNull()) {
        const QPixmap scaled =
            picture.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The painter lives in this block so that it has finished with the square before the icon
        // is made from it. A 200×100 thumbnail is scaled to 64×32 and drawn at (0, 16).
        QPainter painter(&square);
        painter.drawPixmap((kIconSide - scaled.width()) / 2, (kIconSide - scaled.height()) / 2,
                           scaled);
    }
    return QIcon(square);
}

// Units are steps of 1024 with one decimal: 1536 bytes give "1.5 KB", and 1048576 bytes are the
// first to be shown in MB, as "1.0 MB".
QString shownBytes(qint64 bytes) {
    if (bytes < qint64(1024) * 1024)
        return QStringLiteral("%1 KB").arg(QString::number(double(bytes) / 1024.0, 'f', 1));
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1));
}

// The file's bytes, no more than one past the limit: enough for the store to refuse it.
std::optional<QByteArray> pictureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(kMaxPictureBytes + 1);
    // A read that fails may still return bytes or an empty array, so the error state is what tells
    // a failure from a short or empty file.
    if (file.error() != QFile::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QString> storePictureFile(const QString& path) {
    const std::optional<QByteArray> file = pictureFile(path);
    if (!file) {
        showErrorBox(
            QStringLiteral("无法读取文件 %1。请检查文件是否存在、是否允许读取。").arg(path));
        return std::nullopt;
    }
    // Only the last suffix is dropped from the suggested name: "fig.1.png" is offered as "fig.1".
    return storePicture(*file, QFileInfo(path).completeBaseName());
}

std::optional<QString> storePicture(const QByteArray& file, const QString& suggested) {
    const Result<AddedPicture> added = addPicture(CurrentDb(), file, suggested);
    if (!added) {
        showErrorBox(added.message());
        return std::nullopt;
    }
    // This case is tested before the names are compared: a picture already in the bank may have
    // been kept under another name, and the message about a taken name would then be wrong.
    if (!added->stored)
        ShowMsg(QStringLiteral("这张图片已在题库中,名为“%1”,没有再存一份。").arg(added->name),
                MsgInformation);
    else if (added->name != suggested)
        ShowMsg(QStringLiteral("题库中已有名为“%1”的图片,这张图片存为“%2”。")
                    .arg(suggested, added->name),
                MsgInformation);
    return added->name;
}

dlgPictures::dlgPictures(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgPictures"));
    setWindowTitle(QStringLiteral("图片管理"));
    resize(760, 480);

    lvwPictures_ = new QTreeWidget;
    lvwPictures_->setObjectName(QStringLiteral("lvwPictures"));
    lvwPictures_->setColumnCount(ColumnCount);
    lvwPictures_->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("尺寸(像素)"),
                                   QStringLiteral("大小"), QStringLiteral("类型"),
                                   QStringLiteral("课程"), QStringLiteral("使用情况")});
    lvwPictures_->setRootIsDecorated(false);
    lvwPictures_->setIconSize(QSize(kIconSide, kIconSide));
    lvwPictures_->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwPictures_->header()->setStretchLastSection(true);
    lvwPictures_->header()->resizeSection(Name, 220);
    lvwPictures_->header()->resizeSection(Pixels, 100);
    lvwPictures_->header()->resizeSection(Bytes, 80);
    lvwPictures_->header()->resizeSection(Type, 60);
    lvwPictures_->header()->resizeSection(Course, 80);

    lblCount_ = new QLabel;
    lblCount_->setObjectName(QStringLiteral("lblCount"));
    auto* hint = new QLabel(QStringLiteral("在题目、选项或答案中写 [图:名称] 即可放入图片,"
                                           "写 [图:名称,40mm] 可指定打印宽度。"));
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setWordWrap(true);

    cmdAdd_ = new QPushButton(QStringLiteral("添加图片…"));
    cmdAdd_->setObjectName(QStringLiteral("cmdAdd"));
    cmdRemoveUnused_ = new QPushButton(QStringLiteral("删除未使用的图片"));
    cmdRemoveUnused_->setObjectName(QStringLiteral("cmdRemoveUnused"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));

    auto* row = new QHBoxLayout;
    row->addWidget(cmdAdd_);
    row->addWidget(cmdRemoveUnused_);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvwPictures_);
    layout->addWidget(lblCount_);
    layout->addWidget(hint);
    layout->addLayout(row);

    connect(cmdAdd_, &QPushButton::clicked, this, &dlgPictures::cmdAdd_Click);
    connect(cmdRemoveUnused_, &QPushButton::clicked, this, &dlgPictures::cmdRemoveUnused_Click);
    // The Close button has the reject role, so its click arrives as rejected and not as accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last because it fills the list and sets the label and the button made above.
    reload();
}

void dlgPictures::reload(const QString& select) {
    lvwPictures_->clear();
    unused_ = 0;
    QVector<PictureListing> pictures;
    QVector<QString> uses;
    showingDbErrors([&] {
        pictures = listPictures(CurrentDb());
        for (const PictureListing& picture : pictures)
            uses << describedUses(pictureUses(CurrentDb(), picture.name));
    });
    // uses grows by one entry as each picture's uses are read. Running to its size keeps both
    // vectors in step if the reading stops midway: the rows shown are those whose uses are known.
    for (int i = 0; i < uses.size(); ++i) {
        const PictureListing& picture = pictures[i];
        auto* item = new QTreeWidgetItem(lvwPictures_);
        item->setIcon(Name, iconOf(picture.thumbnail));
        item->setText(Name, picture.name);
        item->setText(Pixels, QStringLiteral("%1×%2").arg(picture.width).arg(picture.height));
        item->setText(Bytes, shownBytes(picture.bytes));
        item->setText(Type, picture.type.toUpper());
        item->setText(Course, picture.course);
        item->setText(Uses, uses[i]);
        // A picture is unused when its text equals the one describedUses gives for an empty list,
        // so the count follows the text shown in the row.
        if (uses[i] == describedUses({}))
            ++unused_;
        if (picture.name == select)
            lvwPictures_->setCurrentItem(item);
    }
    lblCount_->setText(uses.isEmpty() ? QStringLiteral("题库中还没有图片。")
                                      : QStringLiteral("共 %1 张图片,其中 %2 张未被任何试题使用。")
                                            .arg(uses.size())
                                            .arg(unused_));
    cmdRemoveUnused_->setEnabled(unused_ > 0);
}

void dlgPictures::cmdAdd_Click() {
    if (!rightsHeldNow(kPictureLevel))
        return;
    const QString path =
        chooseExistingFile(this, QStringLiteral("添加图片"), QString::fromUtf8(kPictureFilter));
    if (path.isEmpty())
        return;
    // The name comes from the store, not from the path, so the right row is selected when the
    // picture was renamed or was already in the bank. After a failure the list stays as it was.
    if (const std::optional<QString> name = storePictureFile(path))
        reload(*name);
}

void dlgPictures::cmdRemoveUnused_Click() {
    if (!rightsHeldNow(kPictureLevel))
        return;
    // The count is the one from the last reload; the message at the end gives the number really
    // removed, which can differ if the bank changed in between.
    if (ShowMsg(QStringLiteral("题库中有 %1 张图片未被任何试题使用。删除后无法恢复,确认删除吗?")
                    .arg(unused_),
                MsgYesNoAsk | MsgDefaultSecond) != AnswerYes)
        return;
    QStringList removed;
    // On a database error the handler ends here, without the message of success.
    if (!showingDbErrors([&] { removed = removeUnusedPictures(CurrentDb()); }))
        return;
    // The list is read again before the message appears, so the rows behind it already lack the
    // removed pictures.
    reload();
    ShowMsg(QStringLiteral("已删除 %1 张未使用的图片。").arg(removed.size()), MsgInformation);
}

} // namespace juanzi
