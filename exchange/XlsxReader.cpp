/*
 * Reads an .xlsx workbook held in memory into rows of cell text. The constructor opens the zip and
 * lists the sheets from xl/workbook.xml. It finds each sheet's part through the relationships file
 * and loads the shared strings once. readSheet then parses one sheet's XML into SourceRows,
 * looking up shared-string indices in that list. Every failure goes through fail(), which throws
 * ReadError naming the file.
 */
#include "exchange/XlsxReader.h"

#include <QXmlStreamReader>
#include <map>

#include "exchange/TableWriter.h"

namespace vt::exchange {

namespace {

constexpr int kMaxColumns = 16384;  // XFD, the last column a sheet has

ZipArchive openZip(QByteArray bytes, const QString& fileName) {
    auto zip = ZipArchive::fromBytes(std::move(bytes));
    if (!zip)
        throw ReadError(
            QStringLiteral(
                "“%1”不是有效的 .xlsx 工作簿：无法按 zip 格式打开，文件可能已损坏或不完整")
                .arg(fileName));
    return std::move(*zip);
}

// The part a relationship target names, relative to the folder of the part that refers to it.
QString resolvePart(const QString& base, const QString& target) {
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QStringList parts = base.split(QLatin1Char('/'));
    parts.removeLast();
    for (const QString& piece : target.split(QLatin1Char('/'))) {
        if (piece == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
        } else if (piece != QLatin1String(".") && !piece.isEmpty()) {
            parts << piece;
        }
    }
    return parts.join(QLatin1Char('/'));
}

// The text of a string item (<si>, <is>): every <t> of it, phonetic runs left out.
QString readStringItem(QXmlStreamReader& xml) {
    QString text;
    // The item's own element name ends the loop, so the same function serves <si> and <is>. An
    // <rPh> run holds <t> elements of its own; the depth counter skips those.
    const QString endName = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

}  // namespace

// Reads the leading letters as a base-26 number with A = 1: B12 gives 2, hence column 1, and AA1
// gives 27, hence column 26. More than three letters, or a value past 16384 (XFD), gives -1.
// Digits after the letters are not read.
int columnOfReference(QStringView reference) {
    int column = 0;
    int letters = 0;
    for (const QChar ch : reference) {
        const char16_t u = ch.unicode();
        if (u >= u'A' && u <= u'Z')
            column = column * 26 + (u - u'A' + 1);
        else if (u >= u'a' && u <= u'z')
            column = column * 26 + (u - u'a' + 1);
        else
            break;
        if (++letters > 3) return -1;
    }
    if (letters == 0 || column > kMaxColumns) return -1;
    return column - 1;
}

XlsxReader::XlsxReader(QByteArray bytes, QString fileName)
    : zip_(openZip(std::move(bytes), fileName)), fileName_(std::move(fileName)) {
    const auto workbook = zip_.read(QStringLiteral("xl/workbook.xml"));
    if (!workbook) fail(QStringLiteral("找不到工作簿（xl/workbook.xml）"));
    std::map<QString, QString> targets;
    if (const auto rels = zip_.read(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd()) {
            xml.readNext();
            // Maps each relationship Id to its Target. Without the rels part, every sheet falls
            // back to its positional part name.
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets[xml.attributes().value(QLatin1String("Id")).toString()] =
                    xml.attributes().value(QLatin1String("Target")).toString();
        }
    }
    QXmlStreamReader xml(*workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet")) continue;
        const QXmlStreamAttributes a = xml.attributes();
        QString id;
        // The relationship id is matched by local name, whatever namespace prefix it carries.
        for (const QXmlStreamAttribute& attr : a)
            if (attr.name() == QLatin1String("id")) id = attr.value().toString();
        const auto target = targets.find(id);
        QString part = target != targets.end()
                           ? resolvePart(QStringLiteral("xl/workbook.xml"), target->second)
                           : QStringLiteral("xl/worksheets/sheet%1.xml").arg(names_.size() + 1);
        // names_ and parts_ stay parallel: index i of each is the same sheet, in workbook order.
        names_ << a.value(QLatin1String("name")).toString();
        parts_ << part;
    }
    if (xml.hasError()) fail(QStringLiteral("工作簿目录已损坏（%1）").arg(xml.errorString()));
    if (names_.isEmpty()) fail(QStringLiteral("工作簿里没有工作表"));
    // Shared strings are read after the sheet list is complete, so a damaged sheet list is
    // reported before them.
    readSharedStrings();
}

void XlsxReader::fail(const QString& what) const {
    throw ReadError(QStringLiteral("“%1”不是有效的 .xlsx 工作簿：%2").arg(fileName_, what));
}

void XlsxReader::readSharedStrings() {
    const auto bytes = zip_.read(QStringLiteral("xl/sharedStrings.xml"));
    if (!bytes) return;  // a workbook without shared strings
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            shared_ << readStringItem(xml);
    }
    if (xml.hasError()) fail(QStringLiteral("共享字符串已损坏（%1）").arg(xml.errorString()));
}

std::vector<SourceRow> XlsxReader::readSheet(int index) const {
    if (index < 0 || index >= parts_.size()) fail(QStringLiteral("没有这个工作表"));
    const QString sheetName = names_.at(index);
    const auto bytes = zip_.read(parts_.at(index));
    if (!bytes) fail(QStringLiteral("工作表“%1”缺失或已损坏").arg(sheetName));

    std::vector<SourceRow> rows;
    QXmlStreamReader xml(*bytes);
    qint64 nextRow = 1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("row")) continue;
        SourceRow row;
        bool ok = false;
        const qint64 r = xml.attributes().value(QLatin1String("r")).toLongLong(&ok);
        // Row numbers only go up. A missing or invalid r, or one not beyond the last row, takes
        // the next number: rows with r=1, r=5, none, then r=3 get places 1, 5, 6, 7.
        row.place = ok && r >= nextRow ? r : nextRow;
        nextRow = row.place + 1;
        int nextColumn = 0;
        // The cells of the row.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("row")) break;
            if (!xml.isStartElement() || xml.name() != QLatin1String("c")) continue;
            const QXmlStreamAttributes a = xml.attributes();
            // A cell without a usable r takes the column after the previous cell, and one with r
            // jumps there. B5 after A5 is column 1, and a following cell without r is column 2.
            int column = nextColumn;
            if (a.hasAttribute(QLatin1String("r"))) {
                const int c = columnOfReference(a.value(QLatin1String("r")));
                if (c >= 0) column = c;
            }
            // Cells past XFD are dropped and do not move nextColumn.
            if (column >= kMaxColumns) continue;
            nextColumn = column + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            QString value;
            QString inlineText;
            bool hasInline = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c")) break;
                if (!xml.isStartElement()) continue;
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (xml.name() == QLatin1String("is")) {
                    inlineText = readStringItem(xml);
                    hasInline = true;
                } else if (xml.name() == QLatin1String("f")) {
                    // The formula itself is skipped; the cell's cached <v> supplies its value.
                    xml.skipCurrentElement();
                }
            }
            QString text;
            if (type == QLatin1String("s")) {
                bool isIndex = false;
                const qlonglong i = value.trimmed().toLongLong(&isIndex);
                // An s cell's value must be an index into shared_; anything else makes the whole
                // sheet fail.
                if (!isIndex || i < 0 || i >= shared_.size())
                    fail(QStringLiteral("工作表“%1”第 %2 行引用了不存在的共享字符串")
                             .arg(sheetName)
                             .arg(row.place));
                text = shared_.at(qsizetype(i));
            } else if (type == QLatin1String("inlineStr")) {
                text = hasInline ? inlineText : value;
            } else if (type == QLatin1String("b")) {
                // A boolean reads TRUE for 1 and FALSE for any other value. An empty value stays
                // empty, so the cell is dropped.
                text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                             : QStringLiteral("FALSE");
                if (value.isEmpty()) text.clear();
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                text = value;
            } else {
                // A number: its shortest text, as the value it is.
                bool isNumber = false;
                // This covers n cells and cells without t: "1" becomes 1, "1E-3" becomes 0.001,
                // and "0.30000000000000004" stays as it is. Text that is not a number is kept
                // unchanged.
                const double d = value.trimmed().toDouble(&isNumber);
                text = isNumber ? cellText(QVariant(d)) : value;
            }
            // Empty cells are not stored. Gaps before a stored cell fill with empty strings, so
            // cells in A and C give ["x", "", "z"], and a second cell for the same column replaces
            // the first.
            if (text.isEmpty()) continue;
            while (row.cells.size() < column) row.cells << QString();
            if (row.cells.size() == column)
                row.cells << text;
            else
                row.cells[column] = text;
        }
        // A parse error leaves the current row out; the check after the loop then throws.
        if (xml.hasError()) break;
        rows.push_back(std::move(row));
    }
    // The message names the XML line, where the parser stopped.
    if (xml.hasError())
        fail(QStringLiteral("工作表“%1”已损坏（%2，XML 第 %3 行）")
                 .arg(sheetName, xml.errorString())
                 .arg(xml.lineNumber()));
    return rows;
}

}  // namespace vt::exchange
