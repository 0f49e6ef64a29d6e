/*
 * Streams a header and rows into a CSV or .xlsx file, chosen by TableWriter::open, and only puts
 * the file at its path when finish() succeeds. CsvWriter gathers UTF-8 text in a buffer that is
 * flushed to a QSaveFile in 64 KiB steps and committed at the end. XlsxWriter hands cells to
 * libxlsxwriter, which writes a uniquely named temporary file in the target's folder; finish()
 * renames that file over the target. Both render numbers through cellText, so a value reads the
 * same in either format. Callers write the header, then rows in order, then call finish();
 * destroying a writer before that discards its file.
 */
#include "exchange/TableWriter.h"

#include <sys/stat.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/Errors.h"

namespace vt::exchange {

namespace {

// A new file gets 0666 less the process umask. The umask can only be read by setting it, so it is
// set to 0 and put straight back. With a mask of 022 the mode is 0644: owner read and write, group
// and others read only.
QFileDevice::Permissions newFilePermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

FileError writeError(const QString& path) {
    return FileError(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
}

// QSaveFile keeps the target untouched until finish() commits. Commit closes the file, so the
// destructor cancels only a save that never reached finish() or failed in it.
class CsvWriter final : public TableWriter {
  public:
    explicit CsvWriter(const QString& path) : file_(path), path_(path) {
        if (!file_.open(QIODevice::WriteOnly)) throw writeError(path_);
        // Room for one flush's worth plus a typical row, so the buffer rarely grows past its first
        // allocation.
        buffer_.reserve(kFlushAt + 4096);
        // The UTF-8 byte order mark lets spreadsheet programs read the text as UTF-8; it goes
        // first into the buffer, so the first flush writes it.
        buffer_.append("\xEF\xBB\xBF");
    }
    ~CsvWriter() override {
        if (file_.isOpen()) file_.cancelWriting();
    }

    void writeHeader(const QStringList& captions) override {
        bool first = true;
        for (const QString& c : captions) {
            if (!first) buffer_.append(',');
            first = false;
            appendField(c);
        }
        endLine();
    }

    // A number cell is written bare through cellText, text is quoted as needed, and a null cell
    // leaves nothing between the commas: the row [1, "a,b", null] becomes 1,"a,b", followed by
    // CRLF.
    void writeRow(const QVariantList& cells) override {
        bool first = true;
        for (const QVariant& c : cells) {
            if (!first) buffer_.append(',');
            first = false;
            if (isNumberCell(c))
                buffer_.append(cellText(c).toUtf8());
            else if (!c.isNull())
                appendField(c.toString());
        }
        endLine();
    }

    // Writes the cells straight from their UTF-8 bytes and numbers, giving the same bytes as
    // writeRow does through QVariants: integers as digits, and reals through appendReal, which
    // follows cellText's rule for doubles.
    void writeCells(const Cell* cells, qsizetype count) override {
        for (qsizetype i = 0; i < count; ++i) {
            if (i) buffer_.append(',');
            const Cell& c = cells[i];
            switch (c.kind) {
                case Cell::Kind::Empty:
                    break;
                case Cell::Kind::Integer:
                    appendInteger(c.integer);
                    break;
                case Cell::Kind::Real:
                    appendReal(c.real);
                    break;
                case Cell::Kind::Text:
                    appendField(c.utf8);
                    break;
            }
        }
        endLine();
    }

    void finish() override {
        flush();
        if (!file_.commit()) throw writeError(path_);
    }

  private:
    static constexpr qsizetype kFlushAt = 1 << 16;

    void appendField(const QString& text) { appendField(QByteArrayView(text.toUtf8())); }

    void appendField(QByteArrayView utf8) {
        // A field is quoted when it starts or ends with a space, or holds a comma, quote, line
        // break, semicolon or tab. Inside quotes each quote is doubled, so a"b becomes "a""b". An
        // empty field is written as nothing.
        bool quote = !utf8.isEmpty() && (utf8.front() == ' ' || utf8.back() == ' ');
        for (const char ch : utf8)
            if (ch == ',' || ch == '"' || ch == '\n' || ch == '\r' || ch == ';' || ch == '\t') {
                quote = true;
                break;
            }
        if (!quote) {
            buffer_.append(utf8);
            return;
        }
        buffer_.append('"');
        for (char ch : utf8) {
            if (ch == '"') buffer_.append('"');
            buffer_.append(ch);
        }
        buffer_.append('"');
    }

    void appendInteger(qint64 value) {
        // 24 bytes hold any qint64, which needs at most 19 digits and a sign.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        buffer_.append(digits, end - digits);
    }

    // As cellText writes a double: whole values below 10^15 without a fraction, others in the
    // shortest form that reads back as the same value.
    void appendReal(double value) {
        // 3.0 is written as 3 and 0.1 as 0.1. A value of 10^15 or more, a fraction, or a
        // non-finite value takes to_chars' shortest form instead.
        if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
            appendInteger(qint64(value));
            return;
        }
        char digits[64];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        buffer_.append(digits, end - digits);
    }

    void endLine() {
        buffer_.append("\r\n");
        // A flush happens only at a line end, once the buffer has reached 64 KiB, so each write to
        // the file holds whole lines.
        if (buffer_.size() >= kFlushAt) flush();
    }

    void flush() {
        if (buffer_.isEmpty()) return;
        // A short write cancels the save, which leaves the target as it was, and then reports the
        // failure.
        if (file_.write(buffer_) != buffer_.size()) {
            file_.cancelWriting();
            throw writeError(path_);
        }
        buffer_.resize(0);  // keeps the capacity; clear() would give it back every time
    }

    QSaveFile file_;
    QString path_;
    QByteArray buffer_;
};

// Excel's column width is counted in characters of the default font; CJK characters take two.
double displayWidth(const QString& text) {
    // The widest line wins: "ab\n漢字" measures max(2, 4) = 4. Every code point from U+1100 up
    // counts 2, and a surrogate pair counts once, through its high half.
    double width = 0;
    double line = 0;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n')) {
            width = std::max(width, line);
            line = 0;
            continue;
        }
        if (ch.isLowSurrogate()) continue;
        line += ch.unicode() >= 0x1100 ? 2.0 : 1.0;
    }
    return std::max(width, line);
}

// Rows must come in order: in constant-memory mode libxlsxwriter writes each row out when the next
// one begins. For that reason row_ only moves forward, starting with the header at row 0.
class XlsxWriter final : public TableWriter {
  public:
    explicit XlsxWriter(const QString& path) : path_(path) {
        // A unique name beside the target; libxlsxwriter writes the workbook there.
        QTemporaryFile placeholder(path + QStringLiteral(".XXXXXX"));
        // The file outlives the placeholder object, so its name stays taken until libxlsxwriter
        // writes the workbook over it.
        placeholder.setAutoRemove(false);
        if (!placeholder.open()) throw writeError(path_);
        tempPath_ = placeholder.fileName();
        placeholder.close();
        const QByteArray tempName = QFile::encodeName(tempPath_);
        // libxlsxwriter's own working files go to the target's folder rather than the system
        // temporary folder.
        const QByteArray tmpDir = QFile::encodeName(QFileInfo(path).absolutePath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char*>(tmpDir.constData());
        // ZIP64 lets the archive grow past the 4 GB limit of plain zip.
        options.use_zip64 = LXW_TRUE;
        workbook_ = workbook_new_opt(tempName.constData(), &options);
        if (!workbook_) {
            QFile::remove(tempPath_);
            throw writeError(path_);
        }
        sheet_ = workbook_add_worksheet(workbook_, nullptr);
        bold_ = workbook_add_format(workbook_);
        format_set_bold(bold_);
        if (!sheet_ || !bold_) {
            // discard closes the half-built workbook and removes the temporary file.
            discard();
            throw writeError(path_);
        }
    }
    ~XlsxWriter() override { discard(); }

    void writeHeader(const QStringList& captions) override {
        lxw_col_t col = 0;
        for (const QString& c : captions) {
            writeText(col, c, bold_);
            ++col;
        }
        // Freezes the first row, so the header stays visible while scrolling.
        worksheet_freeze_panes(sheet_, 1, 0);
        ++row_;
    }

    void writeRow(const QVariantList& cells) override {
        // row_ already counts the header row, so the header takes one of the LXW_ROW_MAX rows.
        if (row_ >= LXW_ROW_MAX)
            throw FileError(QStringLiteral("行数超过 .xlsx 文件的上限 %1 行").arg(LXW_ROW_MAX));
        lxw_col_t col = 0;
        for (const QVariant& c : cells) {
            if (isNumberCell(c)) {
                // A spreadsheet number is a double: integers beyond 2^53 go in as text so no
                // digit is lost.
                const double v = c.toDouble();
                constexpr qint64 kExact = qint64(1) << 53;
                // Doubles and floats go in as numbers as they are; an integer does only within
                // ±2^53, where every integer has an exact double. 9007199254740993 (2^53 + 1)
                // therefore goes in as text. A non-finite double also goes in as its cellText.
                const bool exact = c.typeId() == QMetaType::Double ||
                                   c.typeId() == QMetaType::Float ||
                                   (c.toLongLong() <= kExact && c.toLongLong() >= -kExact);
                if (std::isfinite(v) && exact) {
                    check(worksheet_write_number(sheet_, row_, col, v, nullptr));
                    // The width is measured on cellText's form of the number, the text a reader
                    // sees.
                    noteWidth(col, cellText(c));
                } else {
                    writeText(col, cellText(c), nullptr);
                }
            } else if (!c.isNull()) {
                writeText(col, c.toString(), nullptr);
            }
            // An empty cell still takes its column, so the cells after it keep their places.
            ++col;
        }
        ++row_;
    }

    void finish() override {
        for (std::size_t col = 0; col < widths_.size(); ++col) {
            // Adds two characters of padding and clamps to 6–80: a column whose widest text is 3
            // gets 6, one of 100 gets 80.
            const double width = std::clamp(widths_[col] + 2.0, 6.0, 80.0);
            worksheet_set_column(sheet_, lxw_col_t(col), lxw_col_t(col), width, nullptr);
        }
        lxw_workbook* wb = workbook_;
        // workbook_ is cleared before closing, so the destructor never closes it a second time,
        // whether or not the close succeeds.
        workbook_ = nullptr;
        if (workbook_close(wb) != LXW_NO_ERROR) {
            QFile::remove(tempPath_);
            throw writeError(path_);
        }
        // The temporary file was made private; the export gets the permissions a new file (or
        // the file it replaces) has.
        QFile::setPermissions(
            tempPath_, QFileInfo::exists(path_) ? QFile::permissions(path_) : newFilePermissions());
        // On POSIX the rename replaces an existing target in one step, so the path holds either
        // the old file or the whole new one.
        if (std::rename(QFile::encodeName(tempPath_).constData(),
                        QFile::encodeName(path_).constData()) != 0) {
            QFile::remove(tempPath_);
            throw writeError(path_);
        }
        // The temporary name no longer exists; clearing it leaves discard nothing to remove.
        tempPath_.clear();
    }

  private:
    void writeText(lxw_col_t col, const QString& text, lxw_format* format) {
        // Header captions and text cells pass this column check; number cells are written without
        // it.
        if (col >= LXW_COL_MAX)
            throw FileError(QStringLiteral("列数超过 .xlsx 文件的上限 %1 列").arg(LXW_COL_MAX));
        const QByteArray utf8 = text.toUtf8();
        check(worksheet_write_string(sheet_, row_, col, utf8.constData(), format));
        noteWidth(col, text);
    }

    void noteWidth(lxw_col_t col, const QString& text) {
        // widths_ grows to the highest column written. A column between the written ones keeps 0
        // and gets the minimum width of 6 in finish().
        if (widths_.size() <= col) widths_.resize(std::size_t(col) + 1, 0.0);
        widths_[col] = std::max(widths_[col], displayWidth(text));
    }

    void check(lxw_error error) const {
        if (error == LXW_NO_ERROR) return;
        if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
            throw FileError(QStringLiteral("第 %1 行有超过 32767 个字符的文字，.xlsx 文件存不下")
                                .arg(row_ + 1));
        throw FileError(
            QStringLiteral("无法写入文件 %1：%2")
                .arg(QDir::toNativeSeparators(path_), QString::fromUtf8(lxw_strerror(error))));
    }

    // Used by the constructor on failure and by the destructor. After a successful finish both
    // members are empty, and it does nothing.
    void discard() {
        if (workbook_) {
            // Closing is the only way to free the workbook; its file is removed right after.
            workbook_close(workbook_);
            workbook_ = nullptr;
        }
        if (!tempPath_.isEmpty()) QFile::remove(tempPath_);
        tempPath_.clear();
    }

    QString path_;
    QString tempPath_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_row_t row_ = 0;
    std::vector<double> widths_;
};

}  // namespace

// Goes by the last suffix only: "report.XLSX" gives Xlsx, while "report.csv.txt" gives nullopt.
std::optional<TableFormat> formatForPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv")) return TableFormat::Csv;
    if (suffix == QLatin1String("xlsx")) return TableFormat::Xlsx;
    return std::nullopt;
}

TableWriter::~TableWriter() = default;

// This fallback turns each cell into the QVariant that writeRow takes (a qint64, double or
// QString), so the row comes out exactly as writeRow writes it. XlsxWriter uses it; CsvWriter
// overrides it.
void TableWriter::writeCells(const Cell* cells, qsizetype count) {
    QVariantList row;
    row.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const Cell& c = cells[i];
        switch (c.kind) {
            case Cell::Kind::Empty:
                row << QVariant();
                break;
            case Cell::Kind::Integer:
                row << QVariant(c.integer);
                break;
            case Cell::Kind::Real:
                row << QVariant(c.real);
                break;
            case Cell::Kind::Text:
                row << QVariant(QString::fromUtf8(c.utf8));
                break;
        }
    }
    writeRow(row);
}

std::unique_ptr<TableWriter> TableWriter::open(const QString& path, TableFormat format) {
    // Any format other than Csv opens an .xlsx writer.
    if (format == TableFormat::Csv) return std::make_unique<CsvWriter>(path);
    return std::make_unique<XlsxWriter>(path);
}

bool isNumberCell(const QVariant& cell) {
    switch (cell.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
            // A numeric QVariant that is null, such as one made from its type alone, counts as
            // empty rather than 0. bool and every type not listed are not numbers.
            return !cell.isNull();
        default:
            return false;
    }
}

QString cellText(const QVariant& cell) {
    if (cell.isNull()) return {};
    switch (cell.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            // A float is widened for the whole-number test but printed in float precision, so 0.1f
            // gives 0.1 rather than the 0.10000000149011612 of its double.
            const double v =
                cell.typeId() == QMetaType::Float ? double(cell.toFloat()) : cell.toDouble();
            // Whole values below 10^15 print as integers: 12.0 gives 12.
            if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
                return QString::number(qint64(v));
            // The shortest text that reads back as the same value in the cell's own precision.
            char buf[64];
            const auto r = cell.typeId() == QMetaType::Float
                               ? std::to_chars(buf, buf + sizeof buf, cell.toFloat())
                               : std::to_chars(buf, buf + sizeof buf, v);
            return QString::fromLatin1(buf, r.ptr - buf);
        }
        default:
            // Integers and text use QVariant's own conversion.
            return cell.toString();
    }
}

}  // namespace vt::exchange
