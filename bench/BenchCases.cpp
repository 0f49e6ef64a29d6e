// The measured cases, each run in a process of its own (vt-bench --case NAME --data DIR).
// A case builds the main window on the large database exactly as the program does, waits
// until the cover page has loaded and the window is quiet, measures the floor and then the
// program, and prints one line per table row:
//
//   ROW <row> program_ms=… floor_ms=… peak_kb=… growth_kb=… …
//
// A line "FAIL <text>" and exit code 1 mean the case could not be measured (a handler that
// did not do its work, a message box, a missing file).

#include "bench/BenchCases.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "app/Application.h"
#include "app/TForm1.h"
#include "bench/BenchData.h"
#include "bench/ExchangeCases.h"
#include "bench/Floor.h"
#include "bench/Probe.h"
#include "database/Dialect.h"
#include "database/ResultStore.h"
#include "database/Statements.h"
#include "fitting/Fitting.h"
#include "platform/ExeDir.h"
#include "platform/NumberText.h"
#include "query/GridModel.h"
#include "ui/Dialogs.h"

namespace vt::bench {

namespace {

struct CaseFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void require(bool condition, const QString& what) {
    if (!condition) throw CaseFailure(what.toStdString());
}

// Lets the event loop run until `done` holds or the time is up.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets the event loop run for a while, so work started earlier (the web engine's) settles.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class Row {
  public:
    explicit Row(const char* name) { line_ = std::string("ROW ") + name; }
    Row& add(const char* key, double value) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " %s=%.3f", key, value);
        line_ += buf;
        return *this;
    }
    void print() {
        std::printf("%s\n", line_.c_str());
        std::fflush(stdout);
    }

  private:
    std::string line_;
};

// Peak of what ran since the last resetPeak(), as growth over the resident size before it.
struct Memory {
    long before = 0;
    void start() {
        before = statusKb("VmRSS");
        resetPeak();
    }
    long peak() const { return statusKb("VmHWM"); }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
    int count = 0;
};

// The main window on the benchmark folder, shown, with the cover page loaded.
class Session {
  public:
    explicit Session(const QString& dataDir) : dataDir_(dataDir) {
        setExeDirOverride(dataDir);
        setMessageSink([this](const Message& m) { messages.append(m.text); });
        form = new TForm1;
        QObject::connect(form->CppWebBrowser1, &QWebEngineView::loadFinished,
                         [this](bool) { ++loads; });
        form->FormCreate();
        form->show();
        require(waitUntil([this] { return loads > 0; }, 60000), "the cover page did not load");
        settle(300);
    }
    ~Session() {
        delete form;
        setMessageSink({});
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::string databasePath() const {
        return (dataDir_ + QLatin1Char('/') + QString::fromUtf8(kDatabaseName)).toStdString();
    }

    // Whatever a handler said must not be an error.
    void requireNoMessages(const char* step) {
        require(messages.isEmpty(), QStringLiteral("%1: message \"%2\"")
                                        .arg(QLatin1String(step), messages.join(QLatin1Char('|'))));
    }

    TForm1* form = nullptr;
    QStringList messages;
    int loads = 0;

  private:
    QString dataDir_;
};

int columnOf(const TForm1* form, const QString& name) {
    const QAbstractItemModel* model = form->DBGrid1->model();
    for (int c = 0; model && c < model->columnCount(); ++c)
        if (form->DBGrid1Model->fieldName(c) == name) return c;
    throw CaseFailure("no grid column " + name.toStdString());
}

int gridRows(const TForm1* form) {
    const QAbstractItemModel* model = form->DBGrid1->model();
    return model ? model->rowCount() : 0;
}

// The side-bar item "专业分数线" until the first rows are painted.
double loadMajorLines(Session& s) {
    const Stopwatch clock;
    s.form->bsSkinButtonsBar1Sections0Items2Click();
    QCoreApplication::processEvents();
    s.form->DBGrid1->viewport()->grab();
    const double ms = clock.ms();
    s.requireNoMessages("load");
    require(gridRows(s.form) == kMajorLineRows,
            QStringLiteral("the grid shows %1 rows after the load").arg(gridRows(s.form)));
    return ms;
}

// Shows the data query page the way the side bar does (this loads 高校录 first).
void openQueryPage(Session& s) {
    s.form->bsSkinButtonsBar1Sections0Click();
    settle(100);
    s.requireNoMessages("query page");
    require(gridRows(s.form) > 0, QStringLiteral("the query page loaded no rows"));
}

void caseLoad(Session& s) {
    openQueryPage(s);
    FloorResult floor;
    {
        FloorConnection db(s.databasePath());
        floor = db.read(sql::kLoadMajorLines.toStdString());
    }
    Memory memory;
    memory.start();
    const double ms = loadMajorLines(s);
    const long peak = memory.peak();
    require(floor.rows == kMajorLineRows, QStringLiteral("the floor read %1 rows").arg(floor.rows));
    Row("load")
        .add("program_ms", ms)
        .add("floor_ms", floor.ms)
        .add("rows", static_cast<double>(floor.rows))
        .add("text_kb", static_cast<double>(floor.textBytes) / 1024)
        .add("peak_kb", static_cast<double>(peak))
        .add("growth_kb", static_cast<double>(peak - memory.before))
        .print();
}

void caseFilter(Session& s) {
    openQueryPage(s);
    loadMajorLines(s);
    const QString statement = s.form->QuerySql + QStringLiteral(" where 校名 like '%浙江%'");
    FloorResult floor;
    {
        FloorConnection db(s.databasePath());
        floor = db.read(statement.toStdString());
    }
    s.form->bsSkinComboBox1->setCurrentIndex(
        s.form->bsSkinComboBox1->findText(QStringLiteral("校名")));
    s.form->RadioButton1->setChecked(true);
    s.form->bsSkinEdit1->setText(QStringLiteral("浙江"));
    settle(100);
    Memory memory;
    memory.start();
    const Stopwatch clock;
    s.form->bsSkinButton1Click();
    QCoreApplication::processEvents();
    s.form->DBGrid1->viewport()->grab();
    const double ms = clock.ms();
    const long peak = memory.peak();
    s.requireNoMessages("filter");
    require(s.form->QuerySql == statement, QStringLiteral("the filter ran ") + s.form->QuerySql);
    require(gridRows(s.form) == floor.rows,
            QStringLiteral("the grid shows %1 rows, the floor read %2")
                .arg(gridRows(s.form))
                .arg(floor.rows));
    Row("filter")
        .add("program_ms", ms)
        .add("floor_ms", floor.ms)
        .add("rows", static_cast<double>(floor.rows))
        .add("peak_kb", static_cast<double>(peak))
        .add("growth_kb", static_cast<double>(peak - memory.before))
        .print();
}

void caseSort(Session& s) {
    openQueryPage(s);
    const double loadMs = loadMajorLines(s);
    settle(100);
    struct Sort {
        const char* row;
        QString column;
    };
    // The first click sorts ascending, the next descending (one direction for the whole grid).
    for (const Sort& sort : {Sort{"sort-text", QStringLiteral("校名")},
                             Sort{"sort-number", QStringLiteral("平均分")}}) {
        const int column = columnOf(s.form, sort.column);
        Memory memory;
        memory.start();
        const Stopwatch clock;
        s.form->DBGrid1TitleClick(column);
        QCoreApplication::processEvents();
        s.form->DBGrid1->viewport()->grab();
        const double ms = clock.ms();
        const long peak = memory.peak();
        s.requireNoMessages(sort.row);
        require(s.form->ADOQuery1->Sort().startsWith(sort.column),
                QStringLiteral("the channel's sort is \"%1\"").arg(s.form->ADOQuery1->Sort()));
        Row(sort.row)
            .add("program_ms", ms)
            .add("floor_ms", loadMs)
            .add("peak_kb", static_cast<double>(peak))
            .add("growth_kb", static_cast<double>(peak - memory.before))
            .print();
        settle(100);
    }
}

void caseFitting(Session& s) {
    // Current lines as the settings file would give them; the 2017 lines come from the table
    // when the page is shown.
    s.form->BatchLineNow1 = 600;
    s.form->BatchLineNow2 = 500;
    s.form->BatchLineNow3 = 380;
    s.form->bsSkinButtonsBar1Sections2Click();
    settle(100);
    s.requireNoMessages("fitting page");
    require(s.form->BatchLineFit1 != 0 && s.form->BatchLineFit2 != 0 && s.form->BatchLineFit3 != 0,
            QStringLiteral("the 2017 batch lines were not read"));
    const QString done = QStringLiteral("志愿方案拟合完成！");
    s.form->Edit2->setText(QStringLiteral("660"));
    s.form->Edit3->setText(QStringLiteral("3000"));
    // A small fitting first: the first use of ADOQuery2 opens its connection (and derives the
    // key), which the floor's connection has done before its clock starts as well.
    s.form->ComboBox3->setCurrentIndex(s.form->ComboBox3->findText(QStringLiteral("10")));
    s.form->Button1Click();
    require(s.messages == QStringList{done},
            QStringLiteral("first fitting: \"%1\"").arg(s.messages.join(QLatin1Char('|'))));
    s.messages.clear();
    const QString count = QStringLiteral("3000");
    s.form->ComboBox3->setCurrentIndex(s.form->ComboBox3->findText(count));
    require(s.form->ComboBox3->currentText() == count, QStringLiteral("no count 3000"));

    // The same statement and the same arithmetic per row, without the grid and the event loop.
    const fitting::Lines current = {s.form->BatchLineNow1, s.form->BatchLineNow2,
                                    s.form->BatchLineNow3};
    const fitting::Lines reference = {s.form->BatchLineFit1, s.form->BatchLineFit2,
                                      s.form->BatchLineFit3};
    const float e = fitting::equivalentScore(toSingle(textToNumber(s.form->Edit2->text())), current,
                                             fitting::ratios(current, reference));
    const QString rankText = s.form->Edit3->text();
    const QString statement =
        sql::toEngineDialect(fitting::fittingStatement(count, e, textToNumber(rankText)));
    FloorResult floor;
    int verdicts = 0;
    {
        FloorConnection db(s.databasePath());
        floor = db.read(statement.toStdString(), [&](const unsigned char* const* t, const int* n) {
            const float line = toSingle(
                textToNumber(QString::fromUtf8(reinterpret_cast<const char*>(t[2]), n[2])));
            const float rank = toSingle(
                textToNumber(QString::fromUtf8(reinterpret_cast<const char*>(t[3]), n[3])));
            const fitting::RowResult r = fitting::computeRow(e, textToNumber(rankText), line, rank);
            verdicts += r.verdict.isEmpty() ? 0 : 1;
        });
    }
    require(floor.rows == 3000 && verdicts == 3000,
            QStringLiteral("the floor read %1 rows").arg(floor.rows));
    settle(100);

    PaintCounter paints(s.form->StringGrid1->viewport());
    Memory memory;
    memory.start();
    const Stopwatch clock;
    s.form->Button1Click();
    const double ms = clock.ms();
    const long peak = memory.peak();
    require(s.messages == QStringList{done},
            QStringLiteral("messages \"%1\"").arg(s.messages.join(QLatin1Char('|'))));
    require(s.form->StringGrid1->rowCount() == 3002,
            QStringLiteral("the result grid has %1 rows").arg(s.form->StringGrid1->rowCount()));
    Row("fitting")
        .add("program_ms", ms)
        .add("floor_ms", floor.ms)
        .add("rows", static_cast<double>(floor.rows))
        .add("paints", paints.count)
        .add("peak_kb", static_cast<double>(peak))
        .add("growth_kb", static_cast<double>(peak - memory.before))
        .print();
}

void caseCategory(Session& s) {
    const QString statement = sql::kPolicyCategoryHead + QStringLiteral("国家政策'");
    FloorResult floor;
    {
        // Read twice: the measured page is the second of its kind, so the channel's own cache
        // holds these pages already.
        FloorConnection db(s.databasePath());
        db.read(statement.toStdString());
        floor = db.read(statement.toStdString());
    }
    require(floor.rows == kLargeDocuments,
            QStringLiteral("the floor read %1 rows").arg(floor.rows));
    int pagesLoaded = 0;
    QObject::connect(s.form->CppWebBrowser1, &QWebEngineView::loadFinished, [&](bool) {
        if (s.form->CppWebBrowser1->url().fileName() == QStringLiteral("test.html")) ++pagesLoaded;
    });
    // Shows a category from the side bar; the time until the handler returns (the page is
    // composed, written and the web view sent to it) and until the web view has loaded it.
    auto show = [&](const std::function<void()>& item, double& loadedMs) {
        const int before = pagesLoaded;
        const Stopwatch clock;
        item();
        const double ms = clock.ms();
        require(waitUntil([&] { return pagesLoaded > before; }, 60000),
                QStringLiteral("test.html did not load"));
        loadedMs = clock.ms();
        settle(200);
        return ms;
    };
    TForm1* form = s.form;
    // The first page of a session also opens the channel's connection (and derives the key).
    double firstLoadedMs = 0, otherLoadedMs = 0, loadedMs = 0;
    const double firstMs =
        show([form] { form->bsSkinButtonsBar1Sections1Items0Click(); }, firstLoadedMs);
    show([form] { form->bsSkinButtonsBar1Sections1Items1Click(); }, otherLoadedMs);
    Memory memory;
    memory.start();
    const double ms = show([form] { form->bsSkinButtonsBar1Sections1Items0Click(); }, loadedMs);
    const long peak = memory.peak();
    s.requireNoMessages("category page");
    const QFileInfo page(exeDir() + QStringLiteral("test.html"));
    require(page.exists() && page.size() > kLargeDocumentBytes,
            QStringLiteral("test.html has %1 bytes").arg(page.size()));
    Row("category")
        .add("program_ms", ms)
        .add("floor_ms", floor.ms)
        .add("page_kb", static_cast<double>(page.size()) / 1024)
        .add("peak_kb", static_cast<double>(peak))
        .add("growth_kb", static_cast<double>(peak - memory.before))
        .print();
    Row("category-first").add("program_ms", firstMs).add("floor_ms", floor.ms).print();
    Row("category-loaded").add("program_ms", loadedMs).add("floor_ms", floor.ms).print();
}

}  // namespace

const std::vector<std::string>& caseNames() {
    static const std::vector<std::string> names = {"load",     "filter", "sort",  "fitting",
                                                   "category", "export", "import"};
    return names;
}

int runCase(const std::string& name, const std::string& dataDir, char* argv0) {
    prepareApplication();
    int argc = 1;
    char* argv[] = {argv0, nullptr};
    TApplication app(argc, argv);
    try {
        Session session(QString::fromStdString(dataDir));
        if (name == "load")
            caseLoad(session);
        else if (name == "filter")
            caseFilter(session);
        else if (name == "sort")
            caseSort(session);
        else if (name == "fitting")
            caseFitting(session);
        else if (name == "category")
            caseCategory(session);
        else if (name == "export") {
            openQueryPage(session);
            FloorResult text;
            {
                FloorConnection db(session.databasePath());
                text = db.read(sql::kLoadMajorLines.toStdString());
            }
            loadMajorLines(session);
            const auto* result =
                dynamic_cast<const ResultStore*>(session.form->ADOQuery1->Result());
            require(result != nullptr, QStringLiteral("no result to export"));
            caseExport(*result, static_cast<double>(text.textBytes) / 1024);
        } else if (name == "import")
            caseImport(session.databasePath());
        else
            throw CaseFailure("unknown case " + name);
    } catch (const std::exception& e) {
        std::printf("FAIL %s: %s\n", name.c_str(), e.what());
        std::fflush(stdout);
        return 1;
    }
    return 0;
}

}  // namespace vt::bench
