/*
 * Renders a stored plan for the user. It builds one HTML page with the plan's name, score, rank,
 * date, batch lines when a fitting is set, and the table from PlanTableModel's captions and
 * rowTexts. paintPlan lays that page out on any paged device, and exportPdf points it at a PDF
 * file. exportTable writes the same rows to a spreadsheet or CSV through TableWriter. File
 * problems come out as FileError.
 */
#include "plan/PlanPrint.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include "exchange/TableWriter.h"
#include "plan/Explain.h"
#include "plan/PlanTableModel.h"
#include "platform/Errors.h"

namespace vt::plan {

// User texts are HTML-escaped; the captions go in as they stand. A missing score or rank shows as
// a dash.
QString planHtml(const StoredPlan& plan, const QDate& date) {
    const FittingInputs& f = plan.state.fitting;
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h2>我的志愿表：%1</h2>").arg(plan.name.toHtmlEscaped());
    QStringList facts;
    facts << QStringLiteral("总分：%1")
                 .arg(f.score.isEmpty() ? QStringLiteral("—") : f.score.toHtmlEscaped());
    facts << QStringLiteral("位次：%1")
                 .arg(f.rank.isEmpty() ? QStringLiteral("—") : f.rank.toHtmlEscaped());
    facts << QStringLiteral("日期：%1").arg(date.toString(QStringLiteral("yyyy-MM-dd")));
    html += QStringLiteral("<p>") + facts.join(QStringLiteral("　　")) + QStringLiteral("</p>");
    // The batch lines appear only when the plan keeps fitting inputs.
    if (f.isSet())
        html +=
            QStringLiteral("<p>今年批次线 %1 / %2 / %3，%4 年批次线 %5 / %6 / %7</p>")
                .arg(numberText(f.current[0]), numberText(f.current[1]), numberText(f.current[2]),
                     fitting::kReferenceYear, numberText(f.reference[0]),
                     numberText(f.reference[1]), numberText(f.reference[2]));
    html += QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><thead><tr>");
    for (const QString& caption : PlanTableModel::captions())
        html += QStringLiteral("<th>%1</th>").arg(caption);
    html += QStringLiteral("</tr></thead>");
    for (int i = 0; i < plan.state.choices.size(); ++i) {
        html += QStringLiteral("<tr>");
        for (const QString& text : rowTexts(plan.state.choices[i], i + 1))
            html += QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    html += QStringLiteral(
        "<p><small>估算只是按分数线和位次粗略估出的参考，不是统计意义上的"
        "录取概率。</small></p></body></html>");
    return html;
}

void paintPlan(const StoredPlan& plan, const QDate& date, QPagedPaintDevice* device) {
    // A4 portrait with 15 mm margins on every side, set before any text is laid out.
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    QTextDocument doc;
    QFont font;
    // The families are tried in order, so a system without the first CJK font still gets one of
    // the others.
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("sans-serif")});
    font.setPointSize(9);
    doc.setDefaultFont(font);
    doc.setHtml(planHtml(plan, date));
    // No page size of its own: printing breaks it into the device's pages and puts the page
    // number at the foot of each.
    doc.print(device);
}

void exportTable(const StoredPlan& plan, const QString& path) {
    // formatForPath picks the format from the path. An unknown one throws before any file is
    // opened.
    const auto format = exchange::formatForPath(path);
    if (!format)
        throw FileError(
            QStringLiteral("请选择 .xlsx 或 .csv 文件：%1").arg(QDir::toNativeSeparators(path)));
    auto writer = exchange::TableWriter::open(path, *format);
    writer->writeHeader(PlanTableModel::captions());
    // Figures go out as numbers where they are numbers, so a spreadsheet can sort by them.
    auto figure = [](const QString& text) -> QVariant {
        bool ok = false;
        // Only text that parses whole becomes a number; anything else goes out as text.
        const double value = text.trimmed().toDouble(&ok);
        return ok ? QVariant(value) : QVariant(text);
    };
    for (int i = 0; i < plan.state.choices.size(); ++i) {
        const QStringList texts = rowTexts(plan.state.choices[i], i + 1);
        QVariantList cells;
        for (int c = 0; c < texts.size(); ++c) {
            // The number column is written from the loop index as an integer, not from its text.
            if (c == PlanTableModel::Number)
                cells << QVariant(i + 1);
            else if (c == PlanTableModel::Line || c == PlanTableModel::Rank)
                cells << figure(texts[c]);
            else
                cells << QVariant(texts[c]);
        }
        writer->writeRow(cells);
    }
    writer->finish();
}

void exportPdf(const StoredPlan& plan, const QDate& date, const QString& path) {
    // QSaveFile writes aside and replaces the target only on commit. An exception before that
    // leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("无法写入 %1：%2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("我的志愿表：") + plan.name);
        writer.setCreator(QStringLiteral("Veltrano"));
        // 300 dpi resolution for the PDF output.
        writer.setResolution(300);
        paintPlan(plan, date, &writer);
    }
    // The inner scope has already destroyed the PDF writer, so its output is in the file before
    // flush and commit.
    if (!file.flush() || !file.commit())
        throw FileError(QStringLiteral("无法写入 %1：%2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
}

}  // namespace vt::plan
