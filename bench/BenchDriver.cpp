// The driver: makes (or reuses) the large database, runs every case in fresh processes, one
// warm-up round and then `runs` measured rounds, and writes the table of medians.

#include "bench/BenchDriver.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "bench/BenchCases.h"
#include "bench/BenchData.h"
#include "bench/Probe.h"

// Defined before the header so that SQLCipher's sqlite3.h also declares its encryption functions;
// this file calls only sqlite3_libversion, for the machine line of the report.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace vt::bench {

namespace {

// ---- processes ----

struct Outcome {
    bool ran = false;  // exited by itself, with code 0
    std::string out;   // its standard output
    // Peak resident size of the child as wait4 reports it; Linux gives ru_maxrss in kilobytes.
    long maxRssKb = 0;
    // Empty only when the process ran; otherwise the reason, followed by the output's FAIL line if
    // there is one and the error log's path.
    std::string problem;
};

// Runs `args` with standard output and errors in files under `logs` (named `tag`), at most
// `timeoutSec` seconds. The word "{START_NS}" in an argument becomes the monotonic clock read
// just before exec. The process gets a group of its own, which is killed afterwards, so helper
// processes it left behind (the web engine's) do not disturb the next measurement.
Outcome spawn(std::vector<std::string> args, const fs::path& logs, const std::string& tag,
              int timeoutSec) {
    Outcome outcome;
    const fs::path outPath = logs / (tag + ".out");
    const fs::path errPath = logs / (tag + ".err");
    const pid_t pid = fork();
    if (pid < 0) {
        outcome.problem = std::string("fork: ") + std::strerror(errno);
        return outcome;
    }
    if (pid == 0) {
        // Both the child here and the parent below make the child a group leader, so the group
        // exists before either kill(-pid), whichever process runs first after fork.
        setpgid(0, 0);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Without its log files the child ends with code 126, which the parent reports as "exit
        // code 126".
        if (out < 0 || err < 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        const std::string start = std::to_string(monotonicNs());
        for (std::string& a : args) {
            // args was taken by value, so this process rewrites its own copy, and those strings
            // back the argv pointers until execv replaces the process image.
            if (a == "{START_NS}") a = start;
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // execv does not search PATH, so the first argument must be a path to the executable; if
        // it returns, the child ends with code 127.
        execv(argv[0], argv.data());
        _exit(127);
    }
    setpgid(pid, pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
    int status = 0;
    rusage usage{};
    bool exited = false;
    while (!exited) {
        const pid_t r = wait4(pid, &status, WNOHANG, &usage);
        if (r == pid) {
            exited = true;
        } else if (std::chrono::steady_clock::now() > deadline) {
            // The negative pid signals the whole group; the blocking wait4 then reaps the child
            // and fills in its usage.
            kill(-pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            outcome.problem = "timed out after " + std::to_string(timeoutSec) + " s";
            exited = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Also after a normal exit: a group that is already gone only makes kill fail, and its result
    // is not checked.
    kill(-pid, SIGKILL);  // whatever of its group is still there
    outcome.maxRssKb = usage.ru_maxrss;
    std::ifstream in(outPath);
    std::stringstream buffer;
    buffer << in.rdbuf();
    outcome.out = buffer.str();
    // A timeout keeps its own message rather than the "signal 9" the killed child's status would
    // give.
    if (outcome.problem.empty()) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            outcome.ran = true;
        else if (WIFEXITED(status))
            outcome.problem = "exit code " + std::to_string(WEXITSTATUS(status));
        else
            outcome.problem = "signal " + std::to_string(WTERMSIG(status));
    }
    if (!outcome.ran) {
        // Quotes the first FAIL line up to its newline, or to the end if it has none: output "FAIL
        // load: no rows" with exit code 1 gives "exit code 1: FAIL load: no rows (see
        // <logs>/load.err)".
        const std::size_t fail = outcome.out.find("FAIL ");
        if (fail != std::string::npos)
            outcome.problem += ": " + outcome.out.substr(fail, outcome.out.find('\n', fail) - fail);
        outcome.problem += " (see " + errPath.string() + ")";
    }
    return outcome;
}

// "KEY a=1 b=2" lines of an output: values by key, for the lines whose first word is `kind`;
// the second word names the row for ROW lines.
using Values = std::map<std::string, double>;

// "ROW load program_ms=12.5 floor_ms=6" gives ("load", {floor_ms 6, program_ms 12.5}); for other
// kinds the name stays empty and the second word is read as a pair too. Words without '=' are
// skipped, a repeated key keeps its last value, and a value atof cannot read becomes 0.
std::vector<std::pair<std::string, Values>> parse(const std::string& out, const std::string& kind) {
    std::vector<std::pair<std::string, Values>> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word != kind) continue;
        std::string name;
        if (kind == "ROW") words >> name;
        Values values;
        while (words >> word) {
            const std::size_t eq = word.find('=');
            if (eq != std::string::npos)
                values[word.substr(0, eq)] = std::atof(word.c_str() + eq + 1);
        }
        rows.emplace_back(name, values);
    }
    return rows;
}

// ---- the table ----

enum class Target { Ratio, Milliseconds, None };

// One line of the report: row is the sample key it is looked up by (a ROW name, or a derived name
// such as load-memory or startup-shown), and target is a ratio or milliseconds as kind says,
// unused for None.
struct TableRow {
    const char* row;
    const char* label;
    const char* floor;  // what the floor column holds for this row
    Target kind;
    double target;
};

const TableRow kTableRows[] = {
    {"load", "load 1,000,000 rows of 专业分数线 into the grid, until the first rows are painted",
     "engine reads the statement", Target::Ratio, 2.0},
    {"load-memory", "load: peak memory growth (MB) vs the result's text size (MB)",
     "text size of the result", Target::Ratio, 2.0},
    {"filter", "filter 校名 like '%浙江%' on it, shown", "engine reads the statement",
     Target::Ratio, 2.0},
    {"sort-text", "sort it by 校名 (text), in memory, shown", "the load in the same process",
     Target::Ratio, 0.5},
    {"sort-number", "sort it by 平均分 (number), in memory, shown", "the load in the same process",
     Target::Ratio, 0.5},
    {"fitting", "fitting, count 3000 on 100,000 rows, events processed after every row",
     "engine reads the statement + the fitting arithmetic", Target::Ratio, 3.0},
    {"startup-shown", "start-up until the main window is shown",
     "minimal Qt program with one web view", Target::Ratio, 1.25},
    {"startup-loaded", "start-up until the cover page has loaded",
     "minimal Qt program with one web view", Target::Ratio, 1.25},
    {"startup-main", "… of which loading the libraries, until main() begins",
     "minimal Qt program with one web view", Target::None, 0},
    {"category", "compose and show a category page with ten 100 KB documents (channel connected)",
     "engine reads the statement", Target::Milliseconds, 50},
    // Opening the database derives the key from the password (SQLCipher, 64,000 PBKDF2
    // rounds), once per session since the channels share their connection: shown for what it
    // costs, not held to the page's target.
    {"category-first",
     "… the first such page of a session, which also opens the database (key derivation)",
     "engine reads the statement", Target::None, 0},
    {"category-loaded", "… until the web view has finished loading it",
     "engine reads the statement", Target::None, 0},
    {"import-csv", "import 100,000 rows of 平行投档分数线（普通类） from CSV (read, plan, write)",
     "bare prepared-insert loop over the same values, one transaction", Target::Ratio, 1.5},
    {"import-xlsx", "import the same 100,000 rows from .xlsx",
     "bare prepared-insert loop over the same values, one transaction", Target::Ratio, 1.5},
    {"export-csv", "export the 1,000,000 rows of 专业分数线 the grid shows to CSV",
     "the same bytes through one buffered stream", Target::Ratio, 1.5},
    {"export-xlsx", "export them to .xlsx",
     "libxlsxwriter's constant-memory mode fed the same values directly", Target::Ratio, 1.3},
    {"export-csv-memory", "export to CSV: peak memory growth (MB) vs the result's text size (MB)",
     "text size of the result", Target::Ratio, 0.25},
    {"export-xlsx-memory",
     "export to .xlsx: peak memory growth (MB) vs the result's text size (MB)",
     "text size of the result", Target::Ratio, 0.25},
};

// Start-up pairs (program and minimal program) per round: a start-up on two cores varies by
// several milliseconds from one to the next, so the median needs many.
constexpr int kStartupPairs = 6;

// Milliseconds of quiet before each case.
constexpr int kSettleMs = 1000;

// Takes its copy by value, so sorting leaves the samples alone: {3, 1, 2} gives 2, {4, 1, 3, 2}
// gives (2 + 3) / 2 = 2.5, and no values give 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Collects one value per key per measured round. A key absent from a round simply has fewer
// values, so medians of different keys of one row can rest on different numbers of rounds.
struct Samples {
    std::map<std::string, std::vector<double>> values;  // by key
    void add(const Values& v) {
        for (const auto& [k, x] : v) values[k].push_back(x);
    }
    bool has(const std::string& key) const { return values.count(key) && !values.at(key).empty(); }
    double median(const std::string& key) const {
        return has(key) ? bench::median(values.at(key)) : 0;
    }
    std::size_t runs() const { return has("program_ms") ? values.at("program_ms").size() : 0; }
};

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// "+12", "-3"; a value that rounds to zero is "+0".
std::string signedFixed(double v) {
    // -0.4 prints as "-0" and becomes "+0", 12.3 becomes "+12", -3.2 stays "-3"; only positive
    // values get a sign added.
    const std::string text = fixed(v, 0);
    return text == "0" || text == "-0" ? "+0" : v > 0 ? "+" + text : text;
}

// Returns what follows the first colon of the first line starting with prefix, leading blanks
// removed: "MemTotal:  16318480 kB" gives "16318480 kB". A line without a colon is returned whole;
// no match or an unreadable file gives "?".
std::string firstLineOf(const char* path, const char* prefix) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) {
            const std::size_t colon = line.find(':');
            std::string v = colon == std::string::npos ? line : line.substr(colon + 1);
            v.erase(0, v.find_first_not_of(" \t"));
            return v;
        }
    return "?";
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    // The first three fields are the 1, 5 and 15 minute averages; if the file cannot be read they
    // stay 0 and print as "0.00 0.00 0.00".
    double a = 0, b = 0, c = 0;
    in >> a >> b >> c;
    return fixed(a, 2) + " " + fixed(b, 2) + " " + fixed(c, 2);
}

std::string machine() {
    utsname u{};
    uname(&u);
    const std::string mem = firstLineOf("/proc/meminfo", "MemTotal");
    // atol reads the leading number and stops at " kB", so 16318480 becomes about 15.6 GB below; a
    // "?" gives 0.
    long kb = std::atol(mem.c_str());
    std::string engine = sqlite3_libversion();
    return std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " CPUs (nproc), " +
           firstLineOf("/proc/cpuinfo", "model name") + ", " + fixed(kb / 1048576.0, 1) +
           " GB memory; Linux " + u.release + "; Qt " + qVersion() + ", SQLCipher on SQLite " +
           engine;
}

// ---- the database ----

fs::path selfDir() {
    // The directory of the running executable, or the current directory if /proc/self/exe cannot
    // be read; the tools, logs and default data folder all hang off it.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// Makes the database unless the folder already holds the one of this generator version, and
// puts the cover page and the background picture beside it.
bool prepareData(const fs::path& dir, const fs::path& tools, const fs::path& logs) {
    fs::create_directories(dir);
    const fs::path db = dir / kDatabaseName;
    const fs::path stamp = dir / "version";
    // A missing or unreadable stamp leaves -1, which no generator version equals, so the database
    // is made again.
    int version = -1;
    {
        std::ifstream in(stamp);
        in >> version;
    }
    if (version != kBenchDataVersion || !fs::exists(db)) {
        std::cerr << "Generating the benchmark database in " << dir << " …\n";
        // The generator gets up to 1800 seconds; its output goes to makebenchdb.out and
        // makebenchdb.err under logs.
        const Outcome made =
            spawn({(tools / "makebenchdb").string(), db.string()}, logs, "makebenchdb", 1800);
        if (!made.ran) {
            std::cerr << "makebenchdb failed: " << made.problem << "\n";
            return false;
        }
        // The stamp is written only after the generator succeeded, so a failed or interrupted
        // generation is repeated on the next run.
        std::ofstream(stamp) << kBenchDataVersion << "\n";
    }
    // Copied on every run, overwriting, even when the database is reused.
    for (const char* name : {"封面.html", "xxgkbg.png"})
        fs::copy_file(fs::path(VT_BENCH_RESOURCES) / name, dir / name,
                      fs::copy_options::overwrite_existing);
    std::error_code ec;
    fs::remove(dir / "QMRD.ini", ec);  // every start begins from the default settings
    return true;
}

}  // namespace

int runDriver(const DriverOptions& options) {
    const fs::path tools = selfDir();
    // With no folder given, the data lives beside the executable in data-v plus the version,
    // data-v1 for version 1, so a new version gets a fresh folder.
    const fs::path dataDir = options.dataDir.empty()
                                 ? tools / ("data-v" + std::to_string(kBenchDataVersion))
                                 : fs::path(options.dataDir);
    const fs::path logs = tools / "logs";
    fs::create_directories(logs);
    if (!prepareData(dataDir, tools, logs)) return 1;

    // Every child runs headless, the way the tests run the program.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The platform is forced with overwrite 1; these three use 0, so values the caller already
    // exported win. The children inherit them, since execv passes the environment on.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-dev-shm-usage", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("LC_ALL", "C.UTF-8", 0);

    const std::string loadBefore = loadAverage();
    std::map<std::string, Samples> samples;
    std::vector<std::string> failures;
    const std::string self = (tools / "vt-bench").string();

    // Round 0 is the warm-up: its cases run and can fail, but add no samples; runs = 5 means six
    // rounds in all, and runs = 0 only the warm-up.
    for (int round = 0; round <= options.runs; ++round) {
        const bool measured = round > 0;
        std::cerr << (measured
                          ? "Round " + std::to_string(round) + "/" + std::to_string(options.runs)
                          : std::string("Warm-up round"))
                  << ":";
        for (const std::string& name : caseNames()) {
            // With only set, just the named case runs; "startup" names none of the cases, so only
            // the start-up pairs run.
            if (!options.only.empty() && options.only != name) continue;
            std::cerr << " " << name << std::flush;
            // A pause between cases: the one before may leave the kernel reclaiming hundreds
            // of megabytes, which would be counted against the next.
            std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
            const Outcome o = spawn({self, "--case", name, "--data", dataDir.string()}, logs, name,
                                    options.timeoutSec);
            if (!o.ran) {
                failures.push_back(name + ": " + o.problem);
                std::cerr << "(failed)";
                continue;
            }
            if (!measured) continue;
            // values is a copy, so operator[] may add keys to it: a floor_ms that was not printed
            // reads as 0 and leaves the row without a ratio.
            for (auto [row, values] : parse(o.out, "ROW")) {
                if (values["floor_ms"] > 0)
                    values["ratio"] = values["program_ms"] / values["floor_ms"];
                samples[row].add(values);
                // Derives the memory row in MB: growth_kb 512000 and text_kb 256000 give program
                // 500, floor 250 and ratio 2.0, kept under program_ms and floor_ms so the table
                // treats it like any row.
                if ((row == "load" || row.rfind("export-", 0) == 0) && values["text_kb"] > 0) {
                    const double growth = values["growth_kb"] / 1024,
                                 text = values["text_kb"] / 1024;
                    samples[row + "-memory"].add(
                        {{"program_ms", growth}, {"floor_ms", text}, {"ratio", growth / text}});
                }
            }
        }
        if (options.only.empty() || options.only == "startup") {
            std::cerr << " startup" << std::flush;
            // A start-up is short and noisy: several pairs per round. Which of the two starts
            // first alternates, so neither always meets the warmer cache.
            for (int pair = 0; pair < kStartupPairs; ++pair) {
                Outcome program, minimal;
                for (int i = 0; i < 2; ++i) {
                    // Pair 0 starts the program first and pair 1 the minimal program first: (i ==
                    // 0) == (pair is even) holds for i = 0 on even pairs and for i = 1 on odd
                    // ones.
                    const bool programTurn = (i == 0) == (pair % 2 == 0);
                    const std::string exe =
                        (tools / (programTurn ? "vt-bench-startup" : "vt-bench-minimal")).string();
                    (programTurn ? program : minimal) = spawn(
                        {exe, dataDir.string(), "{START_NS}"}, logs,
                        programTurn ? "startup-program" : "startup-minimal", options.timeoutSec);
                }
                const auto p = parse(program.out, "STARTUP"), m = parse(minimal.out, "STARTUP");
                const auto loaded = [](const auto& lines) {
                    return !lines.empty() && lines[0].second.count("ok") &&
                           lines[0].second.at("ok") == 1;
                };
                // One failed pair ends the start-up part of this round; the message says for each
                // side whether it failed, did not load, or was ok.
                if (!program.ran || !minimal.ran || !loaded(p) || !loaded(m)) {
                    failures.push_back(
                        "startup: program " +
                        (program.ran ? loaded(p) ? "ok" : "did not load the cover page"
                                     : program.problem) +
                        ", minimal " +
                        (minimal.ran ? loaded(m) ? "ok" : "did not load the cover page"
                                     : minimal.problem));
                    std::cerr << "(failed)";
                    break;
                }
                if (!measured) continue;
                // Each pair adds one sample to startup-main, startup-shown and startup-loaded; the
                // peaks are the whole processes' maximum resident sizes from wait4, the same for
                // all three rows.
                for (const char* what : {"main", "shown", "loaded"}) {
                    const double a = p[0].second.at(std::string(what) + "_ms");
                    const double b = m[0].second.at(std::string(what) + "_ms");
                    samples[std::string("startup-") + what].add(
                        {{"program_ms", a},
                         {"floor_ms", b},
                         {"ratio", a / b},
                         {"peak_kb", static_cast<double>(program.maxRssKb)},
                         {"floor_peak_kb", static_cast<double>(minimal.maxRssKb)}});
                }
            }
        }
        std::cerr << "\n";
    }
    const std::string loadAfter = loadAverage();

    // ---- the table ----
    std::ostringstream table;
    table << "| Case | Program | Floor (same run) | Ratio | Target | Peak memory | Result |\n"
          << "|---|---:|---:|---:|---|---|---|\n";
    int missed = 0;
    for (const TableRow& line : kTableRows) {
        const auto it = samples.find(line.row);
        // A row with no program_ms values is shown as NOT MEASURED and counted as missed only when
        // no case was singled out; with only set it is left out silently.
        if (it == samples.end() || it->second.runs() == 0) {
            if (options.only.empty())
                table << "| " << line.label << " | – | – | – | | | NOT MEASURED |\n";
            if (options.only.empty()) ++missed;
            continue;
        }
        const Samples& s = it->second;
        const std::string rowName = line.row;
        // The suffix test uses 7 characters, the length of "-memory"; such rows hold MB, all
        // others milliseconds.
        const bool memoryRow =
            rowName.size() > 7 && rowName.compare(rowName.size() - 7, 7, "-memory") == 0;
        const std::string unit = memoryRow ? " MB" : " ms";
        const double program = s.median("program_ms");
        const double floor = s.median("floor_ms");
        const double ratio = s.median("ratio");
        std::string target = "–", result = "–";
        // Ratio targets are checked against the median of the per-round ratios, not the ratio of
        // the medians; millisecond targets against the program's median alone, and None rows get
        // no verdict.
        if (line.kind == Target::Ratio) {
            target = "≤ " + fixed(line.target, 2) + "×";
            result = ratio <= line.target ? "met" : "MISSED";
        } else if (line.kind == Target::Milliseconds) {
            target = "≤ " + fixed(line.target, 0) + " ms";
            result = program <= line.target ? "met" : "MISSED";
        }
        if (result == "MISSED") ++missed;
        std::string memory = "–";
        // Start-up rows carry floor_peak_kb and show both processes' peaks; other rows with
        // growth_kb show the peak and its signed growth, such as "812 MB (+300 MB)".
        if (s.has("floor_peak_kb"))
            memory = fixed(s.median("peak_kb") / 1024, 0) +
                     " MB (minimal: " + fixed(s.median("floor_peak_kb") / 1024, 0) + " MB)";
        else if (s.has("growth_kb"))
            memory = fixed(s.median("peak_kb") / 1024, 0) + " MB (" +
                     signedFixed(s.median("growth_kb") / 1024) + " MB)";
        // Millisecond rows with a positive floor show the program median over the floor median, so
        // 30 and 12 give 2.50×; every other row shows the median ratio.
        table << "| " << line.label << " | " << fixed(program, 1) << unit << " | "
              << fixed(floor, 1) << unit << " (" << line.floor << ") | "
              << (line.kind == Target::Milliseconds && floor > 0 ? fixed(program / floor, 2) + "×"
                                                                 : fixed(ratio, 2) + "×")
              << " | " << target << " | " << memory << " | " << result << " |\n";
    }

    std::time_t now = std::time(nullptr);
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", std::localtime(&now));
    std::ostringstream report;
    report << "## Benchmark results\n\n"
           << "Run " << when << "; " << options.runs
           << " measured rounds after one warm-up round, every case in a fresh process ("
           << kStartupPairs
           << " start-up pairs per round); medians. A ratio is the median of the per-round "
              "ratios: program and floor measured in the same process, the two start-ups one "
              "after the other. Peak memory is the process's peak resident size during the "
              "measured step, its growth during the step in brackets (for the start-ups: the "
              "whole main process).\n\n"
           << "Machine: " << machine() << ".  \n"
           << "Load average (1, 5, 15 min) before: " << loadBefore << ", after: " << loadAfter
           << ".\n\n"
           << table.str();
    // The count holds every MISSED row and, when no case was singled out, every NOT MEASURED row.
    report << "\nTargets missed: " << missed << ".\n";
    if (!failures.empty()) {
        report << "\nFailures:\n\n";
        for (const std::string& f : failures) report << "- " << f << "\n";
    }

    // The report goes to standard output while progress goes to standard error, so the report can
    // be redirected on its own.
    std::cout << "\n" << report.str() << std::flush;
    if (!options.resultsFile.empty()) {
        const fs::path results(options.resultsFile);
        if (results.has_parent_path()) fs::create_directories(results.parent_path());
        std::ofstream(results) << report.str();
        std::cerr << "Written to " << results.string() << "\n";
    }
    // Missed targets are the result, not an error of the run; failures are.
    return failures.empty() ? 0 : 1;
}

}  // namespace vt::bench
