/*
 * Reads a picked table file into rows of cell texts, each row with its place. The kind comes from
 * the first bytes and must agree with the extension. Text is decoded, its separator guessed and
 * the text split into records; an .xlsx is parsed by an XlsxReader kept in a shared pointer, and
 * an .xls is read through FreeXL from its path. open passes the bytes to fromBytes, then sets the
 * path and loads sheet names again, which is the only point where an .xls gets its names.
 */
#include "exchange/TableFile.h"

#include <freexl.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <array>
#include <map>

#include "exchange/TableWriter.h"
#include "exchange/XlsxReader.h"
#include "platform/AnsiCodec.h"

namespace vt::exchange {

namespace {

// BOMs are tried first and skipped. Otherwise the whole text must be valid UTF-8: one bad sequence
// anywhere sends all of it through fromAnsi, labelled GB18030.
QString decodeText(const QByteArray& bytes, QString* encoding) {
    auto decodeWith = [&](QStringConverter::Encoding e, qsizetype skip, const char* name) {
        *encoding = QString::fromLatin1(name);
        QStringDecoder d(e, QStringConverter::Flag::Stateless);
        return QString(d.decode(QByteArrayView(bytes).sliced(skip)));
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) return decodeWith(QStringConverter::Utf8, 3, "UTF-8 BOM");
    if (bytes.startsWith("\xFF\xFE")) return decodeWith(QStringConverter::Utf16LE, 2, "UTF-16LE");
    if (bytes.startsWith("\xFE\xFF")) return decodeWith(QStringConverter::Utf16BE, 2, "UTF-16BE");
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        *encoding = QStringLiteral("UTF-8");
        return text;
    }
    *encoding = QStringLiteral("GB18030");
    return fromAnsi(bytes);
}

// Splits text into records by RFC 4180 with the given separator. Each record keeps the line
// it starts on. Returns false when a quote is left open at the end.
// A record where text follows a closing quote is marked in `malformed` when given (the
// separator guess then discounts it).
bool splitRecords(const QString& text, QChar separator, std::vector<SourceRow>& out,
                  qint64 maxRecords, qint64* openQuoteLine,
                  std::vector<bool>* malformed = nullptr) {
    const QChar* p = text.constData();
    const QChar* const end = p + text.size();
    // Line breaks inside quoted fields are counted too, so row.place is the physical line a record
    // starts on, even after a field that spans lines.
    qint64 line = 1;
    SourceRow row;
    row.place = 1;
    QString field;
    bool quoted = false;
    // This flag is set after a separator, so text ending in "a," still closes a record with an
    // empty last field, even with no line break after it.
    bool fieldStarted = false;
    bool afterQuote = false;
    bool badRecord = false;
    auto endField = [&] {
        row.cells << field;
        field.clear();
        fieldStarted = false;
    };
    auto endRecord = [&] {
        endField();
        // A record of one empty field is a blank line.
        if (row.cells.size() == 1 && row.cells.front().isEmpty()) row.cells.clear();
        out.push_back(std::move(row));
        if (malformed) malformed->push_back(badRecord);
        badRecord = false;
        row = SourceRow();
    };
    while (p < end) {
        const QChar ch = *p++;
        // Only the character right after a closing quote is checked. Example: in "ab"c,d the
        // record is marked bad, and c is still appended, giving the field abc.
        if (afterQuote && !quoted) {
            afterQuote = false;
            if (ch != separator && ch != QLatin1Char('\r') && ch != QLatin1Char('\n'))
                badRecord = true;
        }
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (p < end && *p == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++p;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                // A CRLF counts once, at its LF; a lone CR or a lone LF each count as one line.
                if (ch == QLatin1Char('\n') ||
                    (ch == QLatin1Char('\r') && !(p < end && *p == QLatin1Char('\n'))))
                    ++line;
                field += ch;
            }
            continue;
        }
        if (ch == separator) {
            endField();
            fieldStarted = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (ch == QLatin1Char('\r') && p < end && *p == QLatin1Char('\n')) ++p;
            endRecord();
            // Stops right after the record that reaches maxRecords and returns true even though
            // text remains; detectSeparator samples this way.
            if (qint64(out.size()) >= maxRecords) return true;
            ++line;
            row.place = line;
        } else if (ch == QLatin1Char('"') && field.isEmpty() && !quoted) {
            quoted = true;
            fieldStarted = true;
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    // The line reported is where the unfinished record began, not where its quote opened. The
    // partial record is not added.
    if (quoted) {
        *openQuoteLine = row.place;
        return false;
    }
    // A last record without a line break is kept. Text ending in a line break adds no empty
    // record, because nothing was started after that break.
    if (fieldStarted || !field.isEmpty() || !row.cells.isEmpty()) endRecord();
    return true;
}

// The separator that splits the most of the first lines into the same number (above one) of
// fields, among those whose quotes are well formed on the most lines.
QChar detectSeparator(const QString& text) {
    // The candidates are tried in this order, and a later one must do strictly better, so a tie
    // keeps the earlier one.
    const std::array<QChar, 3> candidates = {QLatin1Char('\t'), QLatin1Char(','), QLatin1Char(';')};
    QChar best = QLatin1Char(',');
    qint64 bestScore = 0;
    qint64 bestMalformed = 0;
    // Only the first 64K characters and 100 records are split. An open quote is ignored, because
    // the cut may fall inside a quoted field.
    const QString sample = text.left(64 * 1024);
    for (const QChar sep : candidates) {
        std::vector<SourceRow> rows;
        std::vector<bool> malformed;
        qint64 open = 0;
        splitRecords(sample, sep, rows, 100, &open, &malformed);
        std::map<qsizetype, qint64> counts;
        qint64 bad = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (malformed[i])
                ++bad;
            else if (rows[i].cells.size() > 1)
                ++counts[rows[i].cells.size()];
        }
        // The score is the most lines sharing one field count above one. A candidate scoring 0 is
        // skipped, so comma is returned when every candidate scores 0.
        qint64 score = 0;
        for (const auto& [fields, n] : counts) score = std::max(score, n);
        if (score == 0) continue;
        // Fewer malformed lines wins before a higher score. Example: tab with 20 two-field lines
        // and none malformed beats comma with 40 five-field lines and 3 malformed.
        if (bestScore == 0 || bad < bestMalformed || (bad == bestMalformed && score > bestScore)) {
            bestScore = score;
            bestMalformed = bad;
            best = sep;
        }
    }
    return best;
}

QString suffixOf(const QString& fileName) { return QFileInfo(fileName).suffix().toLower(); }

// The .xls reader: FreeXL opens the file by its path.
class XlsHandle {
  public:
    // On failure the FreeXL code goes into the message. Copying is deleted, so each opened handle
    // is closed once, by the destructor.
    explicit XlsHandle(const QString& path, const QString& fileName) {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &handle_);
        if (rc != FREEXL_OK) {
            handle_ = nullptr;
            throw ReadError(
                QStringLiteral("“%1”不是有效的 .xls "
                               "工作簿，文件可能已损坏、不完整或加了密码（FreeXL 错误 %2）")
                    .arg(fileName)
                    .arg(rc));
        }
    }
    ~XlsHandle() {
        if (handle_) freexl_close(handle_);
    }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;
    const void* get() const { return handle_; }

  private:
    const void* handle_ = nullptr;
};

// Opens the workbook just for the names. A sheet without a readable name gets "Sheet" and its
// 1-based number. Indexes stop at 65535 because they are passed as unsigned short, and a count
// left at 0 is reported as a file with no sheets.
QStringList xlsSheetNames(const QString& path, const QString& fileName) {
    XlsHandle xls(path, fileName);
    unsigned int count = 0;
    freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &count);
    QStringList names;
    for (unsigned int i = 0; i < count && i < 65535; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls.get(), static_cast<unsigned short>(i), &name) ==
                FREEXL_OK &&
            name)
            names << QString::fromUtf8(name);
        else
            names << QStringLiteral("Sheet%1").arg(i + 1);
    }
    if (names.isEmpty()) throw ReadError(QStringLiteral("“%1”里没有工作表").arg(fileName));
    return names;
}

std::vector<SourceRow> xlsRows(const QString& path, const QString& fileName, int sheet) {
    XlsHandle xls(path, fileName);
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_select_active_worksheet(xls.get(), static_cast<unsigned short>(sheet)) !=
            FREEXL_OK ||
        freexl_worksheet_dimensions(xls.get(), &rowCount, &columnCount) != FREEXL_OK)
        throw ReadError(
            QStringLiteral("“%1”的第 %2 个工作表无法读取").arg(fileName).arg(sheet + 1));
    std::vector<SourceRow> rows;
    rows.reserve(rowCount);
    for (unsigned int r = 0; r < rowCount; ++r) {
        SourceRow row;
        row.place = qint64(r) + 1;
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue v{};
            QString text;
            if (freexl_get_cell_value(xls.get(), r, c, &v) == FREEXL_OK) {
                switch (v.type) {
                    case FREEXL_CELL_INT:
                        text = QString::number(v.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        text = cellText(QVariant(v.value.double_value));
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        if (v.value.text_value) text = QString::fromUtf8(v.value.text_value);
                        break;
                    default:
                        break;
                }
            }
            row.cells << text;
        }
        while (!row.cells.isEmpty() && row.cells.back().isEmpty()) row.cells.removeLast();
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

// Only the first 1 MiB is checked for NUL bytes, and text with a UTF-16 BOM is exempt. The layout
// is set before splitting, so it is filled even when an open quote then throws.
std::vector<SourceRow> readCsv(const QByteArray& bytes, const QString& fileName,
                               TextLayout* layout) {
    // Text has no NUL characters; UTF-16 (with its BOM) is the one text that does.
    if (!bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF") &&
        bytes.left(1 << 20).contains('\0'))
        throw ReadError(QStringLiteral("“%1”不是文本文件（CSV/TSV），无法读取").arg(fileName));
    QString encoding;
    const QString text = decodeText(bytes, &encoding);
    const QChar separator = detectSeparator(text);
    if (layout) *layout = TextLayout{encoding, separator};
    std::vector<SourceRow> rows;
    qint64 openQuoteLine = 0;
    if (!splitRecords(text, separator, rows, std::numeric_limits<qint64>::max(), &openQuoteLine))
        throw ReadError(QStringLiteral("“%1”第 %2 行的引号没有闭合，文件可能不完整")
                            .arg(fileName)
                            .arg(openQuoteLine));
    return rows;
}

// A head shorter than either signature, an empty one included, is Text.
FileKind sniffKind(const QByteArray& head) {
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) return FileKind::Xlsx;
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return FileKind::Xls;
    return FileKind::Text;
}

// The whole file is read into memory. For text and .xlsx the names are loaded a second time,
// reusing the XlsxReader made in the first pass.
TableFile TableFile::open(const QString& path) {
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly))
        throw ReadError(QStringLiteral("无法打开文件“%1”：%2").arg(name, file.errorString()));
    TableFile t = fromBytes(file.readAll(), name);
    t.path_ = path;
    t.loadSheetNames();
    return t;
}

// Checks run in order: empty bytes, then an .xlsx or .xls name over text content, then workbook
// content under any other name. Example: "scores.csv" holding a zip is refused with a hint to
// rename it .xlsx. An .xls gets no sheet names here, since path_ is still empty.
TableFile TableFile::fromBytes(QByteArray bytes, const QString& fileName) {
    TableFile t;
    t.fileName_ = fileName;
    if (bytes.isEmpty()) throw ReadError(QStringLiteral("“%1”是空文件").arg(fileName));
    t.kind_ = sniffKind(bytes.left(8));
    const QString suffix = suffixOf(fileName);
    const bool excelName = suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls");
    if (excelName && t.kind_ == FileKind::Text)
        throw ReadError(
            QStringLiteral("“%1”不是 Excel 工作簿（文件内容与扩展名不符），文件可能已损坏")
                .arg(fileName));
    if (!excelName && t.kind_ != FileKind::Text)
        throw ReadError(QStringLiteral("“%1”是 Excel 工作簿而不是文本文件，请把扩展名改为 .%2")
                            .arg(fileName, t.kind_ == FileKind::Xlsx ? QStringLiteral("xlsx")
                                                                     : QStringLiteral("xls")));
    t.bytes_ = std::move(bytes);
    if (t.kind_ != FileKind::Xls) t.loadSheetNames();
    return t;
}

// A text file's one sheet is named by completeBaseName: "data.v2.csv" gives "data.v2".
void TableFile::loadSheetNames() {
    switch (kind_) {
        case FileKind::Text:
            sheets_ = {QFileInfo(fileName_).completeBaseName()};
            break;
        case FileKind::Xlsx:
            if (!xlsx_) xlsx_ = std::make_shared<const XlsxReader>(bytes_, fileName_);
            sheets_ = xlsx_->sheetNames();
            break;
        case FileKind::Xls:
            if (path_.isEmpty())
                throw ReadError(QStringLiteral("“%1”：.xls 工作簿只能从文件读取").arg(fileName_));
            sheets_ = xlsSheetNames(path_, fileName_);
            break;
    }
}

// A text file ignores `index` and is decoded and split again on each call. An .xlsx without a
// cached reader is read by a temporary one.
std::vector<SourceRow> TableFile::readSheet(int index) const {
    switch (kind_) {
        case FileKind::Text:
            return readCsv(bytes_, fileName_);
        case FileKind::Xlsx:
            return (xlsx_ ? *xlsx_ : XlsxReader(bytes_, fileName_)).readSheet(index);
        case FileKind::Xls:
            return xlsRows(path_, fileName_, index);
    }
    return {};
}

// An out-of-range sheet index gives an empty name through QStringList::value.
QString TableFile::placeText(int sheet, qint64 place) const {
    if (kind_ == FileKind::Text) return QStringLiteral("第 %1 行").arg(place);
    return QStringLiteral("工作表“%1”第 %2 行").arg(sheets_.value(sheet)).arg(place);
}

}  // namespace vt::exchange
