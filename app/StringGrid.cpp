#include "app/StringGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

#include "ui/HandlerGuard.h"

TGridScrollBar::TGridScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    // Painted whole (background first), so nothing under it is painted again with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize TGridScrollBar::sizeHint() const {
    if (!hint_.isValid()) hint_ = QScrollBar::sizeHint();
    return hint_;
}

TGridScrollBar::Look TGridScrollBar::look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look l;
    l.handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    l.groove =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    l.size = size();
    l.state = int(option.state);
    l.atMinimum = value() == minimum();
    l.atMaximum = value() == maximum();
    return l;
}

void TGridScrollBar::sliderChange(SliderChange change) {
    if (change == SliderOrientationChange) hint_ = QSize();
    // The view sets the steps at every geometry update, mostly to what they were.
    if (change == SliderStepsChange) {
        const QPoint steps(singleStep(), pageStep());
        if (steps == steps_) return;
        steps_ = steps;
    }
    // A new range or page step that leaves the handle where it is drawn changes nothing on
    // screen; a new value or orientation repaints as usual.
    const bool steps = change == SliderRangeChange || change == SliderStepsChange;
    if (steps && look() == shown_) return;
    QScrollBar::sliderChange(change);
}

void TGridScrollBar::paintEvent(QPaintEvent* event) {
    shown_ = look();
    QPainter background(this);
    background.fillRect(rect(), palette().window());
    background.end();
    QScrollBar::paintEvent(event);
}

void TGridScrollBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::StyleChange) hint_ = QSize();
    QScrollBar::changeEvent(event);
}

TStringGrid::TStringGrid(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, new QFrame(parent)),
      frame_(static_cast<QFrame*>(parentWidget())),
      columnsBar_(new TGridScrollBar(Qt::Horizontal, frame_)) {
    // The frame looks as the view's own would (the view's own is turned off).
    frame_->setFrameStyle(frameStyle());
    setFrameShape(QFrame::NoFrame);
    frame_->installEventFilter(this);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);

    setVerticalScrollBar(new TGridScrollBar(Qt::Vertical, this));
    // The vertical bar fills the container the scroll area keeps it in, and it is the
    // container that the area's layout repaints: marked opaque, it spares what lies under it.
    verticalScrollBar()->parentWidget()->setAttribute(Qt::WA_OpaquePaintEvent);

    // The view's horizontal bar stays hidden and keeps doing the view's arithmetic; the
    // visible one mirrors it and scrolls it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnsBar_->hide();
    QScrollBar* viewBar = horizontalScrollBar();
    connect(viewBar, &QScrollBar::valueChanged, columnsBar_, &QScrollBar::setValue);
    connect(columnsBar_, &QScrollBar::valueChanged, viewBar, &QScrollBar::setValue);

    // The table view's own reaction to a new row count (geometry, header offset, whole
    // viewport repainted) is replaced by the same steps with a narrower repaint.
    QHeaderView* rowsHeader = verticalHeader();
    disconnect(rowsHeader, &QHeaderView::sectionCountChanged, this, nullptr);
    connect(rowsHeader, &QHeaderView::sectionCountChanged, this,
            vt::guarded(
                [this](int oldCount, int newCount) { rowCountChangedOnly(oldCount, newCount); }));
    layOut();
}

void TStringGrid::updateGeometries() {
    QTableWidget::updateGeometries();
    const QScrollBar* viewBar = horizontalScrollBar();
    columnsBar_->setRange(viewBar->minimum(), viewBar->maximum());
    if (columnsBar_->pageStep() != viewBar->pageStep())
        columnsBar_->setPageStep(viewBar->pageStep());
    if (columnsBar_->singleStep() != viewBar->singleStep())
        columnsBar_->setSingleStep(viewBar->singleStep());
    columnsBar_->setValue(viewBar->value());
    // The bar takes its room from the bottom of the frame while the columns are wider than
    // the view; the lower view may then need the vertical bar, which only narrows it further.
    const bool needed = viewBar->maximum() > viewBar->minimum();
    if (needed == columnsBar_->isHidden()) {
        columnsBar_->setVisible(needed);
        layOut();
    }
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
    // Also reached when the viewport alone changes size (the vertical bar came or went).
    QTableWidget::resizeEvent(event);
    layOut();
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frame_ && event->type() == QEvent::Resize) layOut();
    return QTableWidget::eventFilter(watched, event);
}

void TStringGrid::layOut() {
    // Resizing the view may itself show or hide the bar (the columns now fit, or no longer
    // do); that asks for the layout again, which is done once this one is through.
    if (layingOut_) {
        layOutAgain_ = true;
        return;
    }
    layingOut_ = true;
    // Showing the bar only narrows what the columns get, so the bar settles within two turns.
    for (int turn = 0; turn < 3; ++turn) {
        layOutAgain_ = false;
        const QRect inside = frame_->contentsRect();
        const int bar = columnsBar_->isHidden() ? 0 : columnsBar_->sizeHint().height();
        setGeometry(inside.adjusted(0, 0, 0, -bar));
        if (bar > 0) {
            // As wide as the view: the corner below the vertical bar stays empty.
            const QWidget* view = viewport();
            columnsBar_->setGeometry(inside.left() + view->x(), inside.bottom() + 1 - bar,
                                     view->width(), bar);
        }
        if (!layOutAgain_) break;
    }
    layingOut_ = false;
}

void TStringGrid::rowCountChangedOnly(int oldCount, int newCount) {
    updateGeometries();
    QHeaderView* rowsHeader = verticalHeader();
    if (verticalScrollMode() == ScrollPerItem)
        rowsHeader->setOffsetToSectionPosition(verticalScrollBar()->value());
    else
        rowsHeader->setOffset(verticalScrollBar()->value());

    // Rows above the first one added or removed keep their pixels.
    const int first = std::min(oldCount, newCount);
    int top = 0;
    if (first > 0) top = std::max(0, rowViewportPosition(first - 1) + rowHeight(first - 1));
    QWidget* area = viewport();
    if (top < area->height()) area->update(0, top, area->width(), area->height() - top);
}
