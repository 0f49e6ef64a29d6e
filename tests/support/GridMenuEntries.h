#pragma once

// Reaching the entries of a grid's right-click menu without opening it. The entries belong to
// the menu they were filled into, so they are read or triggered while that menu exists.

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QStringList>

#include "app/GridMenu.h"

namespace vt::test {

// The entry of `menu` whose text is `text`, or null.
inline QAction* menuEntry(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Fills `menu` afresh with what a right click on `grid` shows now and returns the entry whose
// text is `text`, or null.
inline QAction* gridMenuEntry(QAbstractItemView* grid, QMenu& menu, const QString& text) {
    menu.clear();
    vt::GridMenu::of(grid)->fill(menu);
    return menuEntry(menu, text);
}

// The texts of the entries a right click on `grid` shows now, separators left out.
inline QStringList gridMenuTexts(QAbstractItemView* grid) {
    QMenu menu;
    vt::GridMenu::of(grid)->fill(menu);
    QStringList out;
    for (QAction* a : menu.actions())
        if (!a->isSeparator()) out << a->text();
    return out;
}

}  // namespace vt::test
