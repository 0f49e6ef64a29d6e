#pragma once

// The fitting's result grid: a string grid whose rows are added one at a time, with the
// window repainting after each. Three things in Qt's table view make such a fill repaint far
// more than changed:
// - a new row count repaints the whole viewport: this grid repaints only from the first row
//   added or removed down to the bottom of the viewport, so rows added below it cost nothing;
// - a new range repaints a scroll bar even when its handle stays where it was drawn (as it
//   does once it is at its shortest): the grid's bars then ask for no repaint;
// - every geometry update re-stacks the scroll area's two bars, which repaints both and what
//   lies under them: the view keeps only its vertical bar (a single bar is never re-stacked),
//   and the horizontal bar the user sees sits below the view, inside the frame that holds
//   both, kept in step with the view's own hidden one.
// Every change still reaches the screen at the next repaint; only unchanged pixels are spared.

#include <QFrame>
#include <QScrollBar>
#include <QTableWidget>

class TGridScrollBar : public QScrollBar {
    Q_OBJECT
  public:
    explicit TGridScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Asked for at every geometry update; it depends only on the style and the orientation,
    // so it is worked out once for each.
    QSize sizeHint() const override;

  protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Where the style draws the parts, and the states it draws them in.
    struct Look {
        QRect handle, groove;
        QSize size;
        int state = 0;
        bool atMinimum = false, atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

    Look shown_;    // the look last painted
    QPoint steps_;  // the single and page step last passed on
    mutable QSize hint_;
};

class TStringGrid : public QTableWidget {
    Q_OBJECT
  public:
    // The grid puts itself inside its frame, which takes its place under `parent`: layouts
    // hold frame(), not the grid.
    TStringGrid(int rows, int columns, QWidget* parent = nullptr);

    // The height of every row the fitting fills, and of every row by default: a row added
    // below is then already at its height and needs no resizing pass.
    static constexpr int kRowHeight = 18;

    QFrame* frame() const { return frame_; }
    // The horizontal bar the user sees (the view's own stays hidden).
    QScrollBar* columnsBar() const { return columnsBar_; }

  protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void rowCountChangedOnly(int oldCount, int newCount);
    void layOut();

    QFrame* frame_;
    TGridScrollBar* columnsBar_;
    bool layingOut_ = false;
    bool layOutAgain_ = false;
};
