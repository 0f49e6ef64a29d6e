#pragma once

// The right-click menu of a grid. Several features add entries to the same grid; each adds a
// filler that puts its actions into the menu every time the menu opens, so entries can depend
// on the selection. Fillers run in the order they were added, separated by a line.

#include <QObject>
#include <functional>
#include <vector>

class QAbstractItemView;
class QMenu;

namespace vt {

class GridMenu : public QObject {
    Q_OBJECT
  public:
    using Filler = std::function<void(QMenu& menu)>;

    // The menu of this grid, made on first use (the grid then asks for custom context menus).
    static GridMenu* of(QAbstractItemView* grid);

    void addFiller(Filler filler);

    // Puts every filler's entries into the menu (what a right click shows; tests use it to
    // reach the entries without opening a modal menu).
    void fill(QMenu& menu) const;

  private:
    explicit GridMenu(QAbstractItemView* grid);
    void popUp(const QPoint& pos);

    QAbstractItemView* grid_;
    std::vector<Filler> fillers_;
};

}  // namespace vt
