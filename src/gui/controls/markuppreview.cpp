/*
 * Parses a text, lays it out for the strip's width and paints the result or the parse error.
 * setMarkup picks one of three states, relayout builds the layout and fixes the height for that
 * state, and paintEvent only draws what is stored. A new width or picture lookup lays out again
 * only in the Markup state, as the other two use neither.
 */
#include "markuppreview.h"

#include "markup/markuptext.h"

#include <QPaintEvent>
#include <QPainter>

namespace juanzi {

namespace {

constexpr int kMargin = 2;

} // namespace

QString describedMarkupError(const MarkupError& error) {
    return QStringLiteral("第 %1 行第 %2 列:%3")
        .arg(error.line)
        .arg(error.column)
        .arg(error.reason);
}

MarkupPreview::MarkupPreview(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFont(markupTextFont(font()));
    hide();
}

MarkupPreview::~MarkupPreview() = default;

void MarkupPreview::setPictureLookup(PictureLookup lookup) {
    pictures_ = std::move(lookup);
    laidOutWidth_ = -1;
    if (showing_ == Showing::Markup)
        relayout();
}

void MarkupPreview::setMarkup(const QString& text) {
    // The count lets the first call through even for an empty text, which equals the initial
    // text_.
    if (text == text_ && layouts_ > 0)
        return;
    text_ = text;
    document_ = parseMarkup(text);
    error_.clear();
    // paintEvent draws whatever layout_ holds outside the Error state, so the former text's layout
    // must go.
    layout_.reset();
    if (const MarkupError* error = document_.error()) {
        error_ = describedMarkupError(*error);
        showing_ = Showing::Error;
    } else {
        showing_ = document_.hasFormulaOrPicture() ? Showing::Markup : Showing::Nothing;
    }
    setToolTip(error_);
    laidOutWidth_ = -1;
    relayout();
    setVisible(showing_ != Showing::Nothing);
}

void MarkupPreview::relayout() {
    ++layouts_;
    int height = 0;
    if (showing_ == Showing::Markup) {
        MarkupLayoutOptions options;
        // The floor of 40 keeps a usable line width while the strip is still narrow: a width of 30
        // would leave only 26.
        options.maxWidth = std::max(40, width() - 2 * kMargin);
        options.pictures = pictures_;
        // A picture in the strip stays small: the box above keeps its room.
        options.maxPictureHeight = fontMetrics().height() * 4;
        layout_ = std::make_unique<MarkupLayout>(document_, font(), options);
        laidOutWidth_ = width();
        height = int(std::ceil(layout_->size().height())) + 2 * kMargin;
    } else if (showing_ == Showing::Error) {
        height = fontMetrics().height() + 2 * kMargin;
    }
    // setFixedHeight may bring on a resizeEvent. That does not lay out again, because
    // laidOutWidth_ was set above and only a changed width counts. The old height is kept to emit
    // heightChanged for real changes only.
    const int before = this->height();
    setFixedHeight(std::max(height, 0));
    update();
    if (this->height() != before)
        emit heightChanged();
}

QSize MarkupPreview::sizeHint() const {
    return {QWidget::sizeHint().width(), height()};
}

QSize MarkupPreview::minimumSizeHint() const {
    return {0, height()};
}

void MarkupPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (showing_ == Showing::Markup && width() != laidOutWidth_)
        relayout();
}

void MarkupPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (showing_ == Showing::Error) {
        painter.setPen(Qt::red);
        painter.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(error_, Qt::ElideRight, width() - 2 * kMargin));
        return;
    }
    if (!layout_)
        return;
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    layout_->draw(painter, QPointF(kMargin, kMargin + layout_->ascent()));
}

} // namespace juanzi
