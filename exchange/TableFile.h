#pragma once

// Reading a table file the user picked: CSV/TSV text, an .xlsx workbook or an .xls workbook.
// Each reader gives back rows of cell texts, each row with its place in the file (the line of
// a text file, the row of a sheet), so a message can point at it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/Errors.h"

namespace vt::exchange {

// A file that cannot be read as a table; the text names the file and what is wrong.
class ReadError : public Error {
  public:
    using Error::Error;
};

struct SourceRow {
    qint64 place = 0;  // 1-based line of a text file or row of a sheet
    QStringList cells;
};

enum class FileKind { Text, Xlsx, Xls };

// What a text file was read as.
struct TextLayout {
    QString encoding;  // "UTF-8", "UTF-8 BOM", "UTF-16LE", "UTF-16BE" or "GB18030"
    QChar separator;   // ',', '\t' or ';'
};

// CSV/TSV: the encoding (a BOM, else UTF-8 when the bytes are valid UTF-8, else GB18030) and
// the separator (comma, tab or semicolon: the one that splits the most lines alike) are found
// from the bytes; quoting as in RFC 4180, also with line breaks inside quotes. Throws ReadError
// for a quote left open at the end (a cut-off file) and for bytes that are not text.
std::vector<SourceRow> readCsv(const QByteArray& bytes, const QString& fileName,
                               TextLayout* layout = nullptr);

// The file kind by its first bytes: a zip archive is .xlsx, an OLE compound file .xls, the rest
// text.
FileKind sniffKind(const QByteArray& head);

// A table file opened for reading: its sheets (a text file has one, named after the file) and
// each sheet's rows.
class XlsxReader;

class TableFile {
  public:
    // Reads the file; throws ReadError when it is missing, empty, or not what its name says
    // (an .xlsx or .xls that holds text, a .csv that holds a workbook).
    static TableFile open(const QString& path);
    // The same from bytes already read (tests, fuzzing); .xls needs a path.
    static TableFile fromBytes(QByteArray bytes, const QString& fileName);

    FileKind kind() const { return kind_; }
    QString fileName() const { return fileName_; }
    QStringList sheetNames() const { return sheets_; }
    // Throws ReadError for a damaged sheet.
    std::vector<SourceRow> readSheet(int index) const;

    // "第 12 行" for a text file, "工作表“Sheet1”第 12 行" for a workbook.
    QString placeText(int sheet, qint64 place) const;

  private:
    TableFile() = default;
    void loadSheetNames();

    FileKind kind_ = FileKind::Text;
    QString path_;
    QString fileName_;
    QByteArray bytes_;
    QStringList sheets_;
    std::shared_ptr<const XlsxReader> xlsx_;  // the workbook's parts, read once
};

}  // namespace vt::exchange
