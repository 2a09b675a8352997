#pragma once
#include "markup/mathpainter.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace juanzi {

// A strip under a text box that shows its markup as a reader sees it: formulas drawn,
// pictures of the bank in place. Laid out once per change of the text (or of the strip's
// width) and then only painted. A text without formula or picture hides the strip, so the
// box of a plain question looks as it always did; a text that does not parse shows, in
// red, where and why ("第 1 行第 5 列:缺少 }").
class MarkupPreview : public QWidget {
    Q_OBJECT
public:
    explicit MarkupPreview(QWidget* parent = nullptr);
    ~MarkupPreview() override;

    // Where [图:名称] finds its picture; without it a framed name stands in its place.
    void setPictureLookup(PictureLookup lookup);
    void setMarkup(const QString& text);

    // What the strip shows: nothing (hidden), a drawn text, or an error.
    enum class Showing { Nothing, Markup, Error };
    Showing showing() const { return showing_; }
    // The error in words, empty when the text parsed.
    QString errorText() const { return error_; }
    // How many times the text was laid out (once per change).
    int layoutCount() const { return layouts_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The strip's height changed: laid out again for another text or width.
    void heightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    PictureLookup pictures_;
    QString text_;
    MarkupDocument document_;
    std::unique_ptr<MarkupLayout> layout_;
    qreal laidOutWidth_ = -1;
    Showing showing_ = Showing::Nothing;
    QString error_;
    int layouts_ = 0;
};

// "第 2 行第 5 列:缺少 }": where a text stops parsing and why.
QString describedMarkupError(const MarkupError& error);

} // namespace juanzi
