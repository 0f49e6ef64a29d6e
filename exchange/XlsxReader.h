#pragma once

// Reading the cells of an .xlsx workbook: the zip archive through minizip, its XML parts with
// QXmlStreamReader. Shared and inline strings, numbers (as their shortest text), booleans,
// error values and the cached results of formulas are read; styles are not (a date stays its
// serial number).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "exchange/TableFile.h"
#include "exchange/ZipArchive.h"

namespace vt::exchange {

class XlsxReader {
  public:
    // Throws ReadError when the bytes are not a workbook.
    XlsxReader(QByteArray bytes, QString fileName);

    QStringList sheetNames() const { return names_; }
    // Throws ReadError for a damaged sheet.
    std::vector<SourceRow> readSheet(int index) const;

  private:
    void readSharedStrings();
    [[noreturn]] void fail(const QString& what) const;

    ZipArchive zip_;
    QString fileName_;
    QStringList names_;
    QStringList parts_;  // each sheet's part name in the archive
    QStringList shared_;
};

// The column of a cell reference ("B12" → 1); -1 when it has no letters or is beyond XFD.
int columnOfReference(QStringView reference);

}  // namespace vt::exchange
