// The fitting page: the current and reference batch lines, the checks of the five number boxes
// and the fitting with its result grid.

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QPointer>

#include "app/TForm1.h"
#include "database/GuardedLoad.h"
#include "fitting/Fitting.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

namespace {

const QString kBoxError = QStringLiteral("输入错误，请检查重新输入！");
const QString kScoreError = QStringLiteral("总分输入错误，请检查重新输入！");
const QString kRankError = QStringLiteral("位次输入错误，请检查重新输入！");
const QString kScoreRangeError = QStringLiteral("总分超出范围，请检查重新输入！");
const QString kLineRangeError = QStringLiteral("批次线超出范围，请检查重新输入！");

// Column widths of the result grid, in pixels (its rows are TStringGrid::kRowHeight high).
constexpr int kGridColumnWidths[] = {30, 180, 300, 70, 70, 180};

QColor buttonTextColor() { return QApplication::palette().color(QPalette::ButtonText); }
QColor redColor() { return QColor(Qt::red); }

void setFontColor(QLineEdit* box, const QColor& color) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, color);
    box->setPalette(palette);
}

// The as-you-type check shared by the five boxes: empty text is left alone, a number shows in
// the normal colour, anything else turns red and then tells the user.
void checkNumberBox(QLineEdit* box, const QString& message) {
    const QString text = box->text();
    if (text.isEmpty()) return;
    long double value = 0;
    if (vt::tryTextToNumber(text, value)) {
        setFontColor(box, buttonTextColor());
    } else {
        setFontColor(box, redColor());
        vt::showSystemMessage(message);
    }
}

// A confirmed batch line: the box's text as a number held in single precision. Text that is
// not a number raises the platform's conversion error; a number single precision cannot hold
// raises an error naming the text.
float confirmedLine(const QString& text) {
    const long double value = vt::textToNumber(text);
    try {
        return vt::toSingle(value);
    } catch (const vt::MathError&) {
        throw vt::MathError(QStringLiteral("'%1' 超出单精度数值范围").arg(text));
    }
}

void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    QTableWidgetItem* item = grid->item(row, column);
    if (item) {
        item->setText(text);
    } else {
        grid->setItem(row, column, new QTableWidgetItem(text));
    }
}

}  // namespace

void TForm1::setUpFittingPage() {
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    connect(Edit3, &QLineEdit::textChanged, this, [this] { Edit3Change(); });
    connect(Edit4, &QLineEdit::textChanged, this, [this] { Edit4Change(); });
    connect(Edit5, &QLineEdit::textChanged, this, [this] { Edit5Change(); });
    connect(Edit6, &QLineEdit::textChanged, this, [this] { Edit6Change(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] { RadioButton3Click(); });
    connect(RadioButton4, &QRadioButton::clicked, this, [this] { RadioButton4Click(); });
}

// ---- batch lines ----

void TForm1::bsSkinTabSheet4Show() {
    hideOtherTabs(bsSkinTabSheet4);
    GroupBox1->setTitle(CurrentYear + QStringLiteral("年批次线"));
    Edit4->setText(vt::numberToText(BatchLineNow1));
    Edit5->setText(vt::numberToText(BatchLineNow2));
    Edit6->setText(vt::numberToText(BatchLineNow3));
    // Three independent reads: a failing one reports itself and leaves its own line 0.
    const auto& batches = vt::fitting::kReferenceBatches;
    BatchLineFit1 = ReadFittingBatchLine(vt::fitting::kReferenceYear, batches[0]);
    BatchLineFit2 = ReadFittingBatchLine(vt::fitting::kReferenceYear, batches[1]);
    BatchLineFit3 = ReadFittingBatchLine(vt::fitting::kReferenceYear, batches[2]);
}

float TForm1::ReadFittingBatchLine(const QString& year, const QString& batch) {
    // The result is assigned only after a successful conversion: every failure returns 0.
    float result = 0;
    vt::guardedLoad(*ADO, vt::fitting::batchLineStatement(year, batch), [&] {
        if (!vt::requireOneRow(*ADO)) return;
        ADO->First();
        result = vt::toSingle(vt::textToNumber(ADO->FieldText(QStringLiteral("分数"))));
        ADO->Close();
    });
    return result;
}

void TForm1::Button7Click() {
    // Each box is stored before the next is read: a bad box leaves the earlier ones confirmed.
    BatchLineNow1 = confirmedLine(Edit4->text());
    BatchLineNow2 = confirmedLine(Edit5->text());
    BatchLineNow3 = confirmedLine(Edit6->text());
    SaveSettings();
}

void TForm1::Edit2Change() { checkNumberBox(Edit2, kScoreError); }
void TForm1::Edit3Change() { checkNumberBox(Edit3, kRankError); }
void TForm1::Edit4Change() { checkNumberBox(Edit4, kBoxError); }
void TForm1::Edit5Change() { checkNumberBox(Edit5, kBoxError); }
void TForm1::Edit6Change() { checkNumberBox(Edit6, kBoxError); }

// ---- the fitting ----

void TForm1::RadioButton3Click() {
    if (!RadioButton3->isChecked()) return;
    Label8->hide();
    ComboBox2->hide();
}

void TForm1::RadioButton4Click() {
    if (!RadioButton4->isChecked()) return;
    Label8->show();
    ComboBox2->show();
}

void TForm1::Button1Click() {
    if (BatchLineNow1 == 0 || BatchLineNow2 == 0 || BatchLineNow3 == 0) {
        vt::showSystemMessage(QStringLiteral("当年批次线为 0 ，请检查重新输入！"));
        return;
    }
    if (BatchLineFit1 == 0 || BatchLineFit2 == 0 || BatchLineFit3 == 0) {
        vt::showSystemMessage(QStringLiteral("历史批次线数据错误！"));
        return;
    }

    long double score = 0;
    if (!vt::tryTextToNumber(Edit2->text(), score)) {
        vt::showSystemMessage(kScoreError);
        setFontColor(Edit2, redColor());
        return;
    }

    // The score converted band by band into the reference year.
    const vt::fitting::Lines current = {BatchLineNow1, BatchLineNow2, BatchLineNow3};
    const vt::fitting::Lines reference = {BatchLineFit1, BatchLineFit2, BatchLineFit3};
    vt::fitting::Lines ratios{};
    try {
        ratios = vt::fitting::ratios(current, reference);
    } catch (const vt::MathError&) {
        vt::showSystemMessage(kLineRangeError);
        return;
    }
    float equivalent = 0;
    try {
        equivalent = vt::fitting::equivalentScore(vt::toSingle(score), current, ratios);
    } catch (const vt::MathError&) {
        vt::showSystemMessage(kScoreRangeError);
        setFontColor(Edit2, redColor());
        return;
    }

    long double rank = 0;
    if (!vt::tryTextToNumber(Edit3->text(), rank)) {
        setFontColor(Edit3, redColor());
        vt::showSystemMessage(kRankError);
        return;
    }

    const QString count = ComboBox3->currentText();
    if (count.isEmpty()) {
        vt::showSystemMessage(QStringLiteral("请检查方案数量！"));
        return;
    }

    const QString statement = vt::fitting::fittingStatement(count, equivalent, rank);

    // The fill lets pending events run after every row, so anything may happen in between: a
    // second fitting, a page change, the window closing. A second fitting (it closes and
    // reopens ADOQuery2 and rebuilds the grid) or the window closing ends this one at its next
    // row, silently, without touching the grid or the channel again; the rows filled so far
    // stay, with no completion message. A page change does not stop the fill: only the fitting
    // uses ADOQuery2 and StringGrid1.
    const quint64 run = ++FittingRun;
    const QPointer<TForm1> self(this);
    const bool shownAtStart = isVisible();
    auto interrupted = [&] {
        return !self || FittingRun != run || (shownAtStart && !isVisible()) || !ADOQuery2->Active();
    };

    vt::guardedLoad(*ADOQuery2, statement, [&] {
        FittingEquivalent = equivalent;
        QTableWidget* grid = StringGrid1;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                if (QTableWidgetItem* item = grid->item(row, column)) item->setText(QString());
        grid->setRowCount(2);
        const int fields = ADOQuery2->FieldCount();
        grid->setColumnCount(fields + 2);

        setCell(grid, 0, 0, QStringLiteral("序号"));
        for (int field = 0; field < fields; ++field)
            setCell(grid, 0, field + 1, ADOQuery2->FieldName(field));
        setCell(grid, 0, fields + 1, QStringLiteral("录取概率"));
        grid->setRowHeight(0, TStringGrid::kRowHeight);
        for (int column = 0; column < grid->columnCount() && column < 6; ++column)
            grid->setColumnWidth(column, kGridColumnWidths[column]);

        ADOQuery2->First();
        int i = 1;
        while (!ADOQuery2->Eof()) {
            grid->setRowHeight(i, TStringGrid::kRowHeight);
            const QString line = ADOQuery2->FieldText(QStringLiteral("分数线"));
            const QString lineRank = ADOQuery2->FieldText(QStringLiteral("位次"));
            setCell(grid, i, 0, QString::number(i));
            setCell(grid, i, 1, ADOQuery2->FieldText(QStringLiteral("校名")));
            setCell(grid, i, 2, ADOQuery2->FieldText(QStringLiteral("专业名称")));
            setCell(grid, i, 3, line + QStringLiteral(" (17年)"));
            setCell(grid, i, 4, lineRank);

            const float s = vt::toSingle(vt::textToNumber(line));
            const float k = vt::toSingle(vt::textToNumber(lineRank));
            // The rank is read again for every row: a rank typed during the fill applies to
            // the rows after it.
            const long double r = vt::textToNumber(Edit3->text());
            const vt::fitting::RowResult result = vt::fitting::computeRow(equivalent, r, s, k);
            setCell(grid, i, 5, result.verdict);

            grid->setRowCount(grid->rowCount() + 1);  // one empty row stays below the last
            QCoreApplication::processEvents();
            if (interrupted()) return;
            ADOQuery2->Next();
            ++i;
        }
        vt::showSystemMessage(QStringLiteral("志愿方案拟合完成！"));
    });
}
