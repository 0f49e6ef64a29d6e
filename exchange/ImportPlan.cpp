/*
 * Turns the rows of a sheet into typed values for a database table. Header cells are compared with
 * table columns by a normalised key and by a list of synonyms for each column. defaultMapping
 * assigns file columns to table columns, and findHeaderRow picks the row, among the first 30, that
 * maps the most columns. planImport walks the rows below that header, skips blank, total and note
 * rows, and converts each mapped cell with convertCell according to the column's kind. The counts
 * of skipped rows go into the plan for summaryText.
 */
#include "exchange/ImportPlan.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/NumberText.h"

namespace vt::exchange {

namespace {

// Blanks, line breaks and the brackets official headers put around units or notes.
QString headerKey(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Drops every space, including U+3000, along with ASCII and full-width round brackets, the
    // asterisk, and ASCII and full-width colons. Text inside brackets stays, so 专业(类)名称 becomes
    // 专业类名称.
    for (const QChar ch : text) {
        if (ch.isSpace() || ch == QChar(0x3000)) continue;
        switch (ch.unicode()) {
            case u'(':
            case u')':
            case u'（':
            case u'）':
            case u'*':
            case u'：':
            case u':':
                continue;
            default:
                out += ch;
        }
    }
    return out;
}

// The first non-blank cell, trimmed; empty when all cells are blank.
QString firstText(const QStringList& cells) {
    for (const QString& c : cells)
        if (!c.trimmed().isEmpty()) return c.trimmed();
    return {};
}

int filledCells(const QStringList& cells) {
    int n = 0;
    for (const QString& c : cells)
        if (!c.trimmed().isEmpty()) ++n;
    return n;
}

// Only the first non-blank cell is checked, after headerKey, so 合 计 with a space still matches.
// The pattern is anchored at the start, so 合计（本科） matches as well.
bool isTotalRow(const QStringList& cells) {
    static const QRegularExpression total(
        QStringLiteral("^(合计|总计|小计|共计|总数|全省合计|累计)"));
    return total.match(headerKey(firstText(cells))).hasMatch();
}

// Unlike isTotalRow, the text is only trimmed, not normalised, so spaces inside a prefix prevent a
// match.
bool isNoteText(const QString& text) {
    static const QRegularExpression note(
        QStringLiteral("^(注|说明|备注|数据来源|资料来源|来源|附注|※|\\*)"));
    return note.match(text.trimmed()).hasMatch();
}

}  // namespace

// INT anywhere in the declared type wins first, then text-like names or an empty type; everything
// else is Real. For example, BIGINT is Integer, VARCHAR(20) is Text and DOUBLE is Real.
TableColumn::Kind kindOfDeclaredType(const QString& declaredType) {
    const QString t = declaredType.toUpper();
    if (t.contains(QLatin1String("INT"))) return TableColumn::Kind::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")) || t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return TableColumn::Kind::Text;
    return TableColumn::Kind::Real;
}

// The fixed set of tables an import may write into; the dialog's table box and shownImportTable
// both check it.
const QStringList& importTables() {
    static const QStringList tables = {
        QStringLiteral("高校录"),
        QStringLiteral("各高校历年分数线"),
        QStringLiteral("专业分数线"),
        QStringLiteral("批次线"),
        QStringLiteral("全国第四轮学科评估结果（2017年）"),
        QStringLiteral("拟合批次线"),
        QStringLiteral("平行投档分数线（普通类）"),
    };
    return tables;
}

// Each group's first entry is the table column it belongs to, and the rest are accepted header
// names in order of preference. A column without a group matches only its own name. The same name
// can appear in several groups, so one file header may suit different columns.
QStringList synonymsOf(const QString& column) {
    static const QList<QStringList> groups = {
        {"校名", "学校名称", "院校名称", "高校名称", "学校", "院校", "招生院校", "院校名"},
        {"专业名称", "专业(类)名称", "专业（类）名称", "专业类名称", "专业", "专业名", "招生专业"},
        {"分数线", "投档线", "投档分数线", "投档分", "最低分", "最低投档分", "分数"},
        {"位次", "投档位次", "最低位次", "最低分位次", "排名", "名次"},
        {"所在地", "所在地区", "地区", "所在省份", "省份", "所在城市", "城市"},
        {"院校特色", "特色", "学校特色", "院校类型"},
        {"高校隶属", "隶属", "主管部门", "隶属部门", "主管单位"},
        {"办学层次", "层次", "学历层次"},
        {"学校网址", "网址", "官网", "学校官网", "网站"},
        {"分科", "科类", "文理", "文理分科", "科别"},
        {"科别", "科类", "分科", "文理"},
        {"文理分科", "科类", "分科", "文理", "科别"},
        {"年份", "年度", "招生年份", "年"},
        {"最低", "最低分", "最低分数"},
        {"最高", "最高分", "最高分数"},
        {"平均", "平均分", "平均分数"},
        {"平均分", "平均", "平均分数"},
        {"最高分", "最高", "最高分数"},
        {"录取人数", "人数", "录取数", "计划数", "招生人数"},
        {"录取批次", "批次", "批次名称", "招生批次"},
        {"批次", "批次名称", "录取批次", "招生批次", "段"},
        {"批次名称", "批次", "录取批次"},
        {"考生地区", "生源地", "考生所在地", "省份", "地区"},
        {"考生所在地", "生源地", "考生地区", "省份", "地区"},
        {"最低控制分数线", "控制分数线", "分数线", "批次线", "最低控制线"},
        {"分数", "分数线", "批次线", "控制线"},
        {"学科类别", "门类", "学科门类"},
        {"学科代码", "一级学科代码"},
        {"学科名称", "一级学科", "一级学科名称", "学科"},
        {"学校代码", "院校代码", "单位代码", "学校编码"},
        {"评估结果", "结果", "评估等级", "等级"},
        {"位次百分位", "百分位", "百分位段"},
    };
    for (const QStringList& g : groups)
        if (g.front() == column) return g;
    return {column};
}

// True when the cell's key equals the key of the column name or of any of its synonyms. A cell
// that is blank after normalising names nothing.
bool headerNames(const QString& cell, const QString& column) {
    const QString key = headerKey(cell);
    if (key.isEmpty()) return false;
    for (const QString& name : synonymsOf(column))
        if (headerKey(name) == key) return true;
    return false;
}

std::vector<int> defaultMapping(const QStringList& header,
                                const std::vector<TableColumn>& columns) {
    std::vector<int> mapping(columns.size(), -1);
    std::vector<bool> used(std::size_t(header.size()), false);
    // The column's own name first, then the synonyms in order: 分数线 in a file with both 分数线
    // and 投档线 takes 分数线.
    int most = 0;
    for (const TableColumn& c : columns) most = std::max(most, int(synonymsOf(c.name).size()));
    // Pass n tries each still-unmapped column's nth name against every unused header cell,
    // leftmost first. Take a header of 投档线, 分数线 and columns 分数线 and 分数. Pass 0 maps 分数线 to index
    // 1. Column 分数 then finds 分数线 taken at pass 1 and no 批次线 or 控制线, so it stays -1.
    for (int pass = 0; pass < most; ++pass) {
        for (std::size_t t = 0; t < columns.size(); ++t) {
            if (mapping[t] >= 0) continue;
            const QStringList names = synonymsOf(columns[t].name);
            if (pass >= names.size()) continue;
            for (int f = 0; f < header.size(); ++f) {
                // A file column goes to at most one table column.
                if (used[std::size_t(f)] || headerKey(header[f]) != headerKey(names[pass]))
                    continue;
                mapping[t] = f;
                used[std::size_t(f)] = true;
                break;
            }
        }
    }
    return mapping;
}

int findHeaderRow(const std::vector<SourceRow>& rows, const std::vector<TableColumn>& columns) {
    int best = -1;
    int bestScore = 0;
    // Only the first 30 rows are scored. Ties keep the earlier row, and a sheet where no row maps
    // any column gives -1.
    for (int i = 0; i < int(rows.size()) && i < 30; ++i) {
        int score = 0;
        for (int m : defaultMapping(rows[std::size_t(i)].cells, columns))
            if (m >= 0) ++score;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

// A blank cell becomes a null QVariant whatever the kind; text is stored trimmed.
bool convertCell(const QString& raw, TableColumn::Kind kind, QVariant& value, QString& problem) {
    const QString text = raw.trimmed();
    if (text.isEmpty()) {
        value = QVariant();
        return true;
    }
    if (kind == TableColumn::Kind::Text) {
        value = text;
        return true;
    }
    long double v = 0;
    bool ok = tryTextToNumber(text, v);
    // Numbers read from a workbook carry a full stop whatever the user's decimal separator.
    if (!ok && decimalSeparator() != QLatin1Char('.') && !text.contains(decimalSeparator())) {
        // The retry happens only when the locale separator differs from a full stop and is absent
        // from the text; with a comma separator, 3.5 is tried as 3,5.
        QString local = text;
        local.replace(QLatin1Char('.'), decimalSeparator());
        ok = tryTextToNumber(local, v);
    }
    // Infinity and NaN count as not numbers.
    if (!ok || !std::isfinite(double(v))) {
        problem = QStringLiteral("“%1”不是数字").arg(text);
        return false;
    }
    if (kind == TableColumn::Kind::Integer) {
        // An integer must have no fractional part and stay within about ±9.2e18 for the qint64
        // cast; 12.0 is stored as 12, while 12.5 is refused.
        if (v != std::trunc(v) || std::fabs(v) > 9.2e18L) {
            problem = QStringLiteral("“%1”不是整数").arg(text);
            return false;
        }
        value = QVariant(qint64(v));
        return true;
    }
    value = QVariant(double(v));
    return true;
}

ImportPlan planImport(const std::vector<SourceRow>& rows, int headerRow,
                      const std::vector<int>& mapping, const std::vector<TableColumn>& columns,
                      const std::function<QString(qint64)>& placeText, qint64 limit) {
    ImportPlan plan;
    // A missing header or a mapping with no column is refused before any row is read.
    if (headerRow < 0 || headerRow >= int(rows.size()))
        throw ImportError(QStringLiteral("找不到表头：文件里没有一行的标题与本表的栏目相符"));
    int mapped = 0;
    for (int m : mapping)
        if (m >= 0) ++mapped;
    if (mapped == 0)
        throw ImportError(QStringLiteral("没有任何文件列对应到本表的栏目，请在“对应关系”中指定"));
    const QStringList& header = rows[std::size_t(headerRow)].cells;
    // Non-blank rows above the header are only counted, for the summary.
    for (int i = 0; i < headerRow; ++i)
        if (filledCells(rows[std::size_t(i)].cells) > 0) ++plan.aboveHeader;
    for (std::size_t i = std::size_t(headerRow) + 1; i < rows.size(); ++i) {
        // A negative limit means no limit. The preview passes 50 and stops once 50 rows are kept;
        // skipped rows do not count toward it.
        if (limit >= 0 && qint64(plan.values.size()) >= limit) break;
        const SourceRow& row = rows[i];
        const int filled = filledCells(row.cells);
        if (filled == 0) {
            ++plan.blank;
            continue;
        }
        if (isTotalRow(row.cells)) {
            ++plan.totals;
            continue;
        }
        // A line of one text alone (a section title, a note) where the table has more columns.
        long double number = 0;
        // A lone non-numeric cell marks a section title only when more than one column is mapped;
        // with a single mapped column, such a row is data.
        const bool oneText =
            filled == 1 && mapped > 1 && !tryTextToNumber(firstText(row.cells), number);
        // A row identical to the header row is also skipped and counted as a note.
        if (row.cells == header || oneText || isNoteText(firstText(row.cells))) {
            ++plan.notes;
            continue;
        }
        QVariantList values;
        values.reserve(qsizetype(columns.size()));
        // Unmapped table columns get a null value, so each row has one entry per table column, in
        // column order.
        for (std::size_t t = 0; t < columns.size(); ++t) {
            const int f = mapping[t];
            QVariant v;
            QString problem;
            // The first unconvertible cell aborts the whole plan. The message gives the row's
            // place text, the file column's title or its 1-based number, the table column and the
            // reason.
            if (f >= 0 && !convertCell(row.cells.value(f), columns[t].kind, v, problem)) {
                const QString fileColumn = header.value(f).trimmed();
                throw ImportError(QStringLiteral("%1，“%2”列（存入“%3”）：%4")
                                      .arg(placeText(row.place),
                                           fileColumn.isEmpty()
                                               ? QStringLiteral("第 %1 列").arg(f + 1)
                                               : fileColumn,
                                           columns[t].name, problem));
            }
            values << v;
        }
        plan.values.push_back(std::move(values));
        // places runs parallel to values: one file place per kept row.
        plan.places.push_back(row.place);
    }
    return plan;
}

// The main sentence gives the stored row count. A skipped clause follows listing only the non-zero
// counts, such as blank and total rows, and it is left out when nothing was skipped.
QString summaryText(const ImportPlan& plan, const QString& table, bool replaced) {
    QString text = QStringLiteral("已%1“%2”：%3 行。")
                       .arg(replaced ? QStringLiteral("替换") : QStringLiteral("导入"), table)
                       .arg(plan.values.size());
    QStringList skipped;
    if (plan.aboveHeader) skipped << QStringLiteral("表头以上的标题 %1 行").arg(plan.aboveHeader);
    if (plan.blank) skipped << QStringLiteral("空行 %1 行").arg(plan.blank);
    if (plan.totals) skipped << QStringLiteral("合计行 %1 行").arg(plan.totals);
    if (plan.notes) skipped << QStringLiteral("注释或分段行 %1 行").arg(plan.notes);
    if (!skipped.isEmpty())
        text +=
            QStringLiteral("跳过：") + skipped.join(QStringLiteral("，")) + QStringLiteral("。");
    return text;
}

}  // namespace vt::exchange
