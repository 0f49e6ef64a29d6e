#pragma once

// Sets up the data grid over its model the way the data query page uses it.

class QTableView;

namespace vt {

class GridModel;

// Puts `model` into `grid` and sets the grid up: rows of one fixed height and columns of the
// default width (nothing is measured over the rows, so a million rows open at once), cell
// selection, editing started by typing, F2 or a click on the current cell (a double-click is
// left to the look-up), Insert for a new row and Ctrl+Delete for deleting the current row after
// a confirmation. A write the engine refuses reopens the cell's editor with the typed text.
void setUpGrid(QTableView* grid, GridModel* model);

}  // namespace vt
