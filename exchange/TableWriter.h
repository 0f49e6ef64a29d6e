#pragma once

// Writing one table (a header and rows of cells) to a file a spreadsheet program opens.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

namespace vt::exchange {

enum class TableFormat { Csv, Xlsx };

// The format a file name asks for, by its suffix (.csv / .xlsx, any case); nullopt otherwise.
std::optional<TableFormat> formatForPath(const QString& path);

// Streams one table to a file: CSV is UTF-8 with BOM (RFC 4180 quoting, CRLF);
// .xlsx through libxlsxwriter's constant-memory mode with a bold frozen header row,
// numbers as numbers, column widths that fit the text. Written to a temporary file
// beside the target and renamed over it by finish(), so a failed export never damages
// an existing file.
class TableWriter {
  public:
    static std::unique_ptr<TableWriter> open(const QString& path,
                                             TableFormat format);  // throws vt::FileError
    virtual ~TableWriter();  // without finish(): the temporary file is removed
    virtual void writeHeader(const QStringList& captions) = 0;
    // A cell: QString → text; int/qint64/double → number; null QVariant → empty cell.
    virtual void writeRow(const QVariantList& cells) = 0;

    // A cell as a result holds it, without a QVariant or a QString in between: what a source
    // that already has UTF-8 text and plain numbers hands over row after row.
    struct Cell {
        enum class Kind : quint8 { Empty, Integer, Real, Text } kind = Kind::Empty;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView utf8;
    };
    // The same row as writeRow would write from the equivalent QVariants, byte for byte; a
    // writer that can take the cells as they are overrides it.
    virtual void writeCells(const Cell* cells, qsizetype count);
    virtual void finish() = 0;  // throws vt::FileError; the file is in place after it

  protected:
    TableWriter() = default;
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;
};

// The text of a cell as both formats write it: numbers in the shortest form that reads back
// as the same value, text as it is, a null cell empty.
QString cellText(const QVariant& cell);
// Whether a cell is written as a number.
bool isNumberCell(const QVariant& cell);

}  // namespace vt::exchange
