/*
 * Lays out a vertical bar of section headers in which only the open section shows its items,
 * placing every button by hand instead of with a layout. Every change (a new section or item, a
 * resize, another section opened, a scroll by wheel or arrow) recomputes all geometry in relayout,
 * which also clamps the scroll position and decides whether the two arrow buttons show. Indexes
 * are fixed at creation in object names and click handlers, and there is no removal.
 */
#include "app/SideBar.h"

#include <QWheelEvent>

#include "ui/HandlerGuard.h"

TbsSkinButtonsBar::TbsSkinButtonsBar(QWidget* parent) : QWidget(parent) {
    scrollUp_ = new QToolButton(this);
    scrollUp_->setObjectName(QStringLiteral("bsSkinButtonsBar1ScrollUp"));
    scrollUp_->setArrowType(Qt::UpArrow);
    scrollDown_ = new QToolButton(this);
    scrollDown_->setObjectName(QStringLiteral("bsSkinButtonsBar1ScrollDown"));
    scrollDown_->setArrowType(Qt::DownArrow);
    connect(scrollUp_, &QToolButton::clicked, this, vt::guarded([this] { scrollBy(-1); }));
    connect(scrollDown_, &QToolButton::clicked, this, vt::guarded([this] { scrollBy(1); }));
}

int TbsSkinButtonsBar::addSection(const QString& caption, std::function<void()> onClick) {
    const int index = int(sections_.size());
    Section s;
    s.header = new QPushButton(caption, this);
    s.header->setObjectName(QStringLiteral("bsSkinButtonsBar1Sections%1").arg(index));
    s.header->setFocusPolicy(Qt::NoFocus);
    connect(s.header, &QPushButton::clicked, this,
            vt::guarded([this, index, fn = std::move(onClick)] {
                if (fn) fn();
                setOpenSection(index);
            }));
    sections_.append(s);
    relayout();
    return index;
}

void TbsSkinButtonsBar::addItem(int section, const QString& caption,
                                std::function<void()> onClick) {
    auto* b = new QToolButton(this);
    // section must be an existing index; the item's number is its position within that section.
    b->setObjectName(QStringLiteral("bsSkinButtonsBar1Sections%1Items%2")
                         .arg(section)
                         .arg(sections_[section].items.size()));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, vt::guarded([fn = std::move(onClick)] {
                if (fn) fn();
            }));
    sections_[section].items.append(b);
    relayout();
}

void TbsSkinButtonsBar::setOpenSection(int section) {
    // Clicking the header of the open section keeps its scroll position; opening another section
    // starts at its first item.
    if (section == open_) return;
    open_ = section;
    firstItem_ = 0;
    relayout();
}

void TbsSkinButtonsBar::resizeEvent(QResizeEvent*) { relayout(); }

void TbsSkinButtonsBar::wheelEvent(QWheelEvent* event) {
    // Each wheel event moves exactly one item whatever its delta, up when the wheel turns away
    // from the user.
    scrollBy(event->angleDelta().y() > 0 ? -1 : 1);
}

void TbsSkinButtonsBar::scrollBy(int steps) {
    // No bounds here: relayout clamps firstItem_ to the open section.
    firstItem_ += steps;
    relayout();
}

void TbsSkinButtonsBar::relayout() {
    const int w = width();
    const int n = int(sections_.size());
    // The open section gets all height the headers leave: a 400-pixel bar with three sections
    // leaves 325.
    const int area = qMax(0, height() - n * kHeaderHeight);
    int y = 0;
    scrollUp_->hide();
    scrollDown_->hide();
    for (int i = 0; i < n; ++i) {
        Section& s = sections_[i];
        s.header->setGeometry(0, y, w, kHeaderHeight);
        y += kHeaderHeight;
        if (i != open_) {
            for (QToolButton* b : s.items) b->hide();
            continue;
        }
        // At least one item counts as fitting, so even a tiny area can scroll to every item; 325 /
        // 60 gives 5.
        const int fits = qMax(1, area / kItemHeight);
        const int count = int(s.items.size());
        // With 8 items and 5 fitting, firstItem_ stays within 0 to 3.
        firstItem_ = qBound(0, firstItem_, qMax(0, count - fits));
        for (int k = 0; k < count; ++k) {
            QToolButton* b = s.items[k];
            const int row = k - firstItem_;
            // An item shows only if it fits whole; a partly fitting last row is hidden.
            if (row < 0 || (row + 1) * kItemHeight > area) {
                b->hide();
                continue;
            }
            b->setGeometry(0, y + row * kItemHeight, w, kItemHeight);
            b->show();
        }
        if (firstItem_ > 0) {
            scrollUp_->setGeometry(w - 18, y + 2, 16, 16);
            scrollUp_->show();
            scrollUp_->raise();
        }
        if (firstItem_ + fits < count) {
            scrollDown_->setGeometry(w - 18, y + area - 18, 16, 16);
            scrollDown_->show();
            scrollDown_->raise();
        }
        // Headers after the open section start below its item area, which pushes them to the
        // bottom of the bar.
        y += area;
    }
}
