#pragma once

#include <string>

namespace vt {
class ResultStore;
}

namespace vt::bench {

// Exports the result (the grid's 1,000,000 rows) to CSV and to .xlsx, each beside its floor;
// prints the rows export-csv and export-xlsx. `textKb` is the result's text size.
void caseExport(const ResultStore& result, double textKb);

// Imports the 100,000 rows of 平行投档分数线（普通类）, exported to CSV and to .xlsx first, into
// an empty database each time; prints the rows import-csv and import-xlsx.
void caseImport(const std::string& databasePath);

}  // namespace vt::bench
