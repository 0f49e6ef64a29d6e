#pragma once

// The plan out of the program. On paper: an A4 document with the student's score, rank and the date
// at the top, the table of choices, and the page number at the foot of every page. The same
// document goes to the printer, to the print preview and to PDF (which embeds the fonts it uses).

#include <QDate>
#include <QString>

#include "plan/PlanStore.h"

class QPagedPaintDevice;
class QTextDocument;

namespace vt::plan {

// The document's HTML.
QString planHtml(const StoredPlan& plan, const QDate& date);

// Lays the plan out on the device's pages (A4 is set on it) and paints them.
void paintPlan(const StoredPlan& plan, const QDate& date, QPagedPaintDevice* device);

// Writes the plan's table as .xlsx or .csv (by the path's suffix) through the shared table
// writer; vt::FileError when it fails or the suffix is neither.
void exportTable(const StoredPlan& plan, const QString& path);

// Writes the plan as PDF, atomically; vt::FileError when it fails.
void exportPdf(const StoredPlan& plan, const QDate& date, const QString& path);

}  // namespace vt::plan
