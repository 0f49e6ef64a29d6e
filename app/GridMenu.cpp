/*
 * Gives each grid one menu object, kept as its direct child, that collects fillers from several
 * features and builds a fresh menu from them on every right click. The grid's context menu request
 * reaches popUp, which fills a temporary menu and shows it modally at the click point.
 */
#include "app/GridMenu.h"

#include <QAbstractItemView>
#include <QMenu>

#include "ui/HandlerGuard.h"

namespace vt {

GridMenu::GridMenu(QAbstractItemView* grid) : QObject(grid), grid_(grid) {
    setObjectName(grid->objectName() + QStringLiteral("Menu"));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            guarded([this](const QPoint& pos) { popUp(pos); }));
}

GridMenu* GridMenu::of(QAbstractItemView* grid) {
    // A second call for the same grid returns this child, so the grid never gets two menus that
    // would both pop up.
    if (auto* existing = grid->findChild<GridMenu*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new GridMenu(grid);
}

void GridMenu::addFiller(Filler filler) { fillers_.push_back(std::move(filler)); }

void GridMenu::fill(QMenu& menu) const {
    for (const Filler& filler : fillers_) {
        // No separator comes before the first entries; each later filler is preceded by one once
        // the menu holds anything.
        if (!menu.isEmpty()) menu.addSeparator();
        filler(menu);
    }
}

void GridMenu::popUp(const QPoint& pos) {
    QMenu menu(grid_);
    menu.setObjectName(objectName());
    fill(menu);
    // With no entries at all, no menu opens.
    if (menu.isEmpty()) return;
    // For a scroll area the request's position is in viewport coordinates, which is why it is
    // mapped through the viewport.
    menu.exec(grid_->viewport()->mapToGlobal(pos));
}

}  // namespace vt
