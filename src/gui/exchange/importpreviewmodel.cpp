/*
 * Turns the questions of an import preview into table cells, colours and tooltips. setQuestions
 * replaces the whole list inside a model reset, and views then pull what they need through data,
 * which picks the question by row and answers by role. The text of a cell comes from cellText,
 * which relies on the helpers above it to flatten the stem and to compose the status. Nothing is
 * cached, so cells always reflect the list last set.
 */
#include "importpreviewmodel.h"

#include <QBrush>
#include <QColor>

namespace juanzi {

namespace {

// Counted in QString units, without the ellipsis: a 60-unit stem is shown whole, a 61-unit one
// becomes its first 60 plus "…".
constexpr int kShownLength = 60;

// simplified() turns line breaks and runs of blanks into single spaces before the length is
// measured, so layout whitespace does not use up the limit.
QString oneLine(const QString& text) {
    const QString line = text.simplified();
    return line.size() > kShownLength ? line.left(kShownLength) + QStringLiteral("…") : line;
}

// The skip reason comes first, then the problems, joined by "；". A question with neither gives an
// empty text.
QString status(const ExchangeQuestion& question) {
    QStringList parts;
    if (!question.skipped.isEmpty())
        parts << QStringLiteral("不导入：") + question.skipped;
    parts << question.problems;
    return parts.join(QStringLiteral("；"));
}

QString cellText(const ExchangeQuestion& question, int column) {
    switch (column) {
    case ImportPreviewModel::Position:
        return QString::number(question.position);
    case ImportPreviewModel::Type:
        return question.type;
    case ImportPreviewModel::Difficulty:
        return question.difficulty;
    case ImportPreviewModel::Course:
        return question.course;
    case ImportPreviewModel::Stem:
        return oneLine(question.stem);
    default:
        return status(question);
    }
}

} // namespace

// The swap must stay between begin and end of the reset, so that views drop indexes into the old
// list.
void ImportPreviewModel::setQuestions(QList<ExchangeQuestion> questions) {
    beginResetModel();
    questions_ = std::move(questions);
    endResetModel();
}

// A valid parent is a cell, and cells of a flat table have no children, hence 0.
int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(questions_.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= questions_.size())
        return {};
    const ExchangeQuestion& question = questions_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(question, index.column());
    case Qt::ToolTipRole:
        if (index.column() == Stem)
            return question.stem;
        if (index.column() == Status)
            return status(question);
        return {};
    case Qt::ForegroundRole:
        if (!question.skipped.isEmpty())
            return QBrush(QColor(0xb0, 0x00, 0x20));
        return {};
    case Qt::BackgroundRole:
        // Skipped is tested before problems, so a question with both gets the red ground, not the
        // yellow one.
        if (!question.skipped.isEmpty())
            return QBrush(QColor(0xfd, 0xe8, 0xea));
        if (!question.problems.isEmpty())
            return QBrush(QColor(0xff, 0xf6, 0xd5));
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == Position)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The order must follow the Column enum, since the section number is the index here. value()
    // gives an empty text for a section beyond the list.
    static const QStringList headers{QStringLiteral("位置"),   QStringLiteral("题型"),
                                     QStringLiteral("难易度"), QStringLiteral("课程"),
                                     QStringLiteral("题目"),   QStringLiteral("问题/状态")};
    return headers.value(section);
}

} // namespace juanzi
