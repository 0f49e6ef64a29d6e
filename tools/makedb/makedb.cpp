// makedb: builds the password-protected sample database of Veltrano from the
// text sources under resources/sample and resources/policy.
//
//   makedb RESOURCES_DIR OUTPUT_FILE
//
// The small tables (universities, batch lines, reference batch lines, policy
// documents) are copied from the sources; the large ones (score lines per
// school and per major, parallel-admission lines, discipline evaluation) are
// generated from them by fixed rules and a hash-based pseudo-random source,
// so the same sources always give the same rows on every machine.
// Any problem ends the program with a message and exit code 1; the output file
// is only replaced when the whole database was written.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "tools/common/KeyedDatabase.h"

namespace fs = std::filesystem;
using vt::dbwriter::fail;
using vt::dbwriter::KeyedDatabase;
using vt::dbwriter::mix64;
using vt::dbwriter::utf8ToGb18030;
using vt::dbwriter::writeInPlace;

namespace {

// Key handed to KeyedDatabase for the output file; whatever opens the database later must supply
// the same text.
constexpr const char* kPassword = "MavrotPelgin";

// ---------------------------------------------------------------------------
// Deterministic pseudo-random numbers: a 64-bit FNV-1a hash of the key parts,
// finished with the splitmix64 mixer. Every value depends only on its key, not
// on the order in which values are drawn.

class Key {
  public:
    // Feeds each byte into the FNV-1a state (xor, then multiply), then a 0xff byte ends the part;
    // 0xff never occurs in valid UTF-8, so a text part cannot imitate the separator.
    Key& operator<<(std::string_view s) {
        for (unsigned char c : s) {
            h_ ^= c;
            h_ *= 0x100000001b3ULL;
        }
        h_ ^= 0xff;  // separator, so ("ab","c") differs from ("a","bc")
        h_ *= 0x100000001b3ULL;
        return *this;
    }
    // Numbers are hashed as their decimal text, so key(2017) and key("2017") give the same value;
    // a year may be passed either way.
    Key& operator<<(long long n) { return *this << std::string_view(std::to_string(n)); }
    Key& operator<<(double) = delete;  // hash the parts, not a derived number
    // A key for a further value drawn for the same thing.
    Key then(std::string_view part) const {
        // Works on a copy, so the parent key stays usable: k.then("平均") and k.then("最高") draw
        // independent values while k itself keeps its own.
        Key k = *this;
        k << part;
        return k;
    }
    // A number in [0, 1) with 53 random bits.
    double unit() const { return static_cast<double>(mix64(h_) >> 11) * 0x1.0p-53; }
    // A number in [lo, hi).
    double range(double lo, double hi) const { return lo + (hi - lo) * unit(); }

  private:
    // Starting value of the FNV-1a state; unit() runs the state through mix64 and keeps the top 53
    // bits scaled by 2^-53, and range() stretches that onto [lo, hi).
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

// Hashes all parts left to right into one key, each followed by the separator; for example
// key(u.name, s.year, s.name, "校线") fixes every draw for one school, year and stream.
template <typename... Parts>
Key key(const Parts&... parts) {
    Key k;
    (k << ... << parts);
    return k;
}

// ---------------------------------------------------------------------------
// Tab-separated sources: UTF-8, lines starting with '#' and empty lines are
// skipped, the first other line names the columns.

struct Table {
    std::string path;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;  // source line of each row, for messages

    // Takes a row index (not a source line) and reports the source line that row came from, as
    // path:line.
    std::string where(std::size_t row) const { return path + ":" + std::to_string(lines[row]); }
};

// Reads the whole file as raw bytes; fails when it cannot be opened or a read error sets badbit.
// An empty file yields an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot open " + path.string());
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) fail("cannot read " + path.string());
    return buffer.str();
}

// Splits on \n, \r\n or a lone \r; a terminator at the very end adds no empty line, while an empty
// line between two terminators is kept: "a\r\n\nb" gives "a", "", "b".
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
        lines.emplace_back(text.substr(i, j - i));
        if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
        i = j + 1;
    }
    return lines;
}

// Always returns at least one field; empty fields are kept, so "a\t\tb" gives three fields and a
// trailing tab gives a final empty one.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Every returned row has exactly as many fields as expectedHeader, so callers index r[0] to r[n-1]
// without further checks.
Table readTable(const fs::path& path, const std::vector<std::string>& expectedHeader) {
    Table table;
    table.path = path.string();
    std::string text = readFile(path);
    // A fixed three-byte prefix at the start of the file is dropped before splitting, so it cannot
    // become part of the first header field.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> lines = splitLines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        // Only a '#' in the first column marks a comment; a line of blanks is neither skipped nor
        // trimmed and then fails the field count.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields = splitTabs(line);
        // The first line that is neither empty nor a comment must equal the expected header
        // exactly, order and spelling included.
        if (table.header.empty()) {
            if (fields != expectedHeader) {
                std::string want;
                for (const auto& f : expectedHeader) want += (want.empty() ? "" : "\\t") + f;
                fail(table.path + ":" + std::to_string(n + 1) + ": header must be " + want);
            }
            table.header = fields;
            continue;
        }
        if (fields.size() != expectedHeader.size())
            fail(table.path + ":" + std::to_string(n + 1) + ": expected " +
                 std::to_string(expectedHeader.size()) + " tab-separated fields, found " +
                 std::to_string(fields.size()));
        table.rows.push_back(std::move(fields));
        // Line numbers count every source line from 1, comments and blank lines too, so messages
        // point at the real line.
        table.lines.push_back(static_cast<int>(n + 1));
    }
    // A file holding only comments, or only a header, ends the program.
    if (table.header.empty()) fail(table.path + ": no header line");
    if (table.rows.empty()) fail(table.path + ": no data rows");
    return table;
}

// The whole text must be a decimal integer: from_chars rejects leading blanks and '+', the end
// check rejects trailing characters, and a value beyond long long gives an error code, so "12 "
// and "99999999999999999999" both fail.
long long toInt(const std::string& text, const std::string& where) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        fail(where + ": not an integer: '" + text + "'");
    return value;
}

// Same rules as toInt; from_chars also accepts "inf" and "nan", which the isfinite test then
// rejects, and out-of-range text such as "1e400" fails through the error code.
double toDouble(const std::string& text, const std::string& where) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        fail(where + ": not a number: '" + text + "'");
    return value;
}

// ---------------------------------------------------------------------------
// Rows as they go into the database.

struct Blob {
    // Wrapping the bytes in their own type keeps blob values apart from text in the Value variant,
    // so insert() binds them with blob() rather than text().
    std::string bytes;
};
using Value = std::variant<std::string, long long, double, Blob>;
using Row = std::vector<Value>;

struct Column {
    const char* name;
    const char* type;
};

// Each row for a table must hold its values in the order of columns, with the matching variant
// type; insert() binds them by position.
struct TableSpec {
    const char* name;
    std::vector<Column> columns;
};

const TableSpec kUniversities{"高校录",
                              {{"校名", "TEXT"},
                               {"所在地", "TEXT"},
                               {"院校特色", "TEXT"},
                               {"高校隶属", "TEXT"},
                               {"办学层次", "TEXT"},
                               {"学校网址", "TEXT"}}};
const TableSpec kSchoolLines{"各高校历年分数线",
                             {{"校名", "TEXT"},
                              {"分科", "TEXT"},
                              {"年份", "INTEGER"},
                              {"最低", "REAL"},
                              {"最高", "REAL"},
                              {"平均", "REAL"},
                              {"录取人数", "INTEGER"},
                              {"录取批次", "TEXT"}}};
const TableSpec kMajorLines{"专业分数线",
                            {{"专业名称", "TEXT"},
                             {"校名", "TEXT"},
                             {"平均分", "REAL"},
                             {"最高分", "REAL"},
                             {"考生地区", "TEXT"},
                             {"科别", "TEXT"},
                             {"年份", "INTEGER"},
                             {"批次", "TEXT"}}};
const TableSpec kBatchLines{"批次线",
                            {{"年份", "INTEGER"},
                             {"考生所在地", "TEXT"},
                             {"文理分科", "TEXT"},
                             {"批次名称", "TEXT"},
                             {"最低控制分数线", "REAL"}}};
const TableSpec kEvaluation{"全国第四轮学科评估结果（2017年）",
                            {{"学科类别", "TEXT"},
                             {"学科代码", "TEXT"},
                             {"学科名称", "TEXT"},
                             {"学校代码", "TEXT"},
                             {"校名", "TEXT"},
                             {"评估结果", "TEXT"},
                             {"位次百分位", "TEXT"}}};
// 内容 holds the policy document as GB18030 bytes with CRLF line ends, built in loadPolicy.
const TableSpec kPolicy{"政策文件", {{"分类", "TEXT"}, {"文件标题", "TEXT"}, {"内容", "BLOB"}}};
// 年份 is TEXT here: rows keep the source text unparsed, unlike the INTEGER years of the other
// tables.
const TableSpec kFitLines{"拟合批次线", {{"年份", "TEXT"}, {"批次", "TEXT"}, {"分数", "REAL"}}};
const TableSpec kParallelLines{
    "平行投档分数线（普通类）",
    {{"校名", "TEXT"}, {"专业名称", "TEXT"}, {"分数线", "REAL"}, {"位次", "INTEGER"}}};

// ---------------------------------------------------------------------------
// Sources.

struct University {
    // Fields in the column order of 高校录.tsv, so the aggregate initialiser in loadUniversities
    // fills them straight from r[0] to r[7].
    std::string name, location, features, authority, level, url, code, type;
    // Between 0 and 100 after loading; drives the typical rank, the number of majors, the
    // evaluation merit and the limit on majors with score lines.
    double strength = 0;
    bool vocational = false;  // 专科
};

struct Major {
    std::string name, cls, streams;
    double heat = 0;
};

struct Discipline {
    std::string category, code, name;
    std::vector<std::pair<std::string, bool>> types;  // type, specialty
    // Schools below this strength never enter the evaluation for this discipline.
    double minStrength = 0;
};

struct BatchLine {
    long long year = 0;
    std::string region, stream, name;
    // score is the line in its own year and stream; equivalent2017 is the 2017 score that line
    // corresponds to, the x of the stream's mapping.
    double score = 0, equivalent2017 = 0;
    // True when the source column 录取批次 says 是: only such lines become admission batches in a
    // Stream.
    bool admits = false;
};

struct PolicyDoc {
    std::string category, title, file;
};

// The closed set of school types; classWeight and majorCount have an entry for each of these, and
// majorCount's at() relies on that.
const std::set<std::string> kSchoolTypes{"综合", "理工", "师范", "农林", "医药", "财经",
                                         "政法", "语言", "传媒", "艺术", "体育", "民族",
                                         "海洋", "公安", "军事", "职业"};

// Checks each school: unique non-empty name, level 本科 or 专科, web address without scheme or blank,
// optional unique five-digit code, known type, 职业 exactly for 专科, strength within 0 to 100.
std::vector<University> loadUniversities(const fs::path& dir) {
    Table t = readTable(dir / "高校录.tsv", {"校名", "所在地", "院校特色", "高校隶属", "办学层次",
                                             "学校网址", "学校代码", "类别", "强度"});
    std::vector<University> list;
    std::set<std::string> names, codes;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const auto& r = t.rows[i];
        University u{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], toDouble(r[8], t.where(i)),
                     false};
        if (u.name.empty()) fail(t.where(i) + ": empty school name");
        if (!names.insert(u.name).second) fail(t.where(i) + ": school listed twice: " + u.name);
        if (u.level != "本科" && u.level != "专科")
            fail(t.where(i) + ": 办学层次 must be 本科 or 专科");
        u.vocational = u.level == "专科";
        if (u.url.find("://") != std::string::npos || u.url.find(' ') != std::string::npos)
            fail(t.where(i) + ": web address must have no scheme and no blank");
        // The code may be empty; such a school gets score lines but never appears in the
        // evaluation table.
        if (!u.code.empty()) {
            if (u.code.size() != 5 || u.code.find_first_not_of("0123456789") != std::string::npos)
                fail(t.where(i) + ": school code must be five digits");
            if (!codes.insert(u.code).second)
                fail(t.where(i) + ": school code used twice: " + u.code);
        }
        if (!kSchoolTypes.count(u.type))
            fail(t.where(i) + ": unknown school type '" + u.type + "'");
        if (u.vocational != (u.type == "职业"))
            fail(t.where(i) + ": type 职业 goes with level 专科 and only with it");
        if (u.strength < 0 || u.strength > 100)
            fail(t.where(i) + ": strength must lie between 0 and 100");
        list.push_back(std::move(u));
    }
    return list;
}

// A major is identified by name and class together, so the same name may appear under two classes.
std::vector<Major> loadMajors(const fs::path& dir) {
    Table t = readTable(dir / "专业.tsv", {"专业名称", "类", "科类", "热度"});
    static const std::set<std::string> classes{"工", "理", "医",   "文", "外", "经", "管",
                                               "法", "教", "史",   "哲", "农", "艺", "体",
                                               "海", "传", "公安", "军", "专"};
    std::vector<Major> list;
    std::set<std::pair<std::string, std::string>> seen;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const auto& r = t.rows[i];
        Major m{r[0], r[1], r[2], toDouble(r[3], t.where(i))};
        if (m.name.empty() || !classes.count(m.cls))
            fail(t.where(i) + ": empty name or unknown class '" + m.cls + "'");
        if (m.streams != "文" && m.streams != "理" && m.streams != "文理")
            fail(t.where(i) + ": 科类 must be 文, 理 or 文理");
        if (!seen.insert({m.name, m.cls}).second)
            fail(t.where(i) + ": major listed twice: " + m.name);
        list.push_back(std::move(m));
    }
    return list;
}

std::vector<Discipline> loadDisciplines(const fs::path& dir) {
    Table t =
        readTable(dir / "学科.tsv", {"学科类别", "学科代码", "学科名称", "院校类别", "最低强度"});
    std::vector<Discipline> list;
    std::set<std::string> codes;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const auto& r = t.rows[i];
        Discipline d{r[0], r[1], r[2], {}, toDouble(r[4], t.where(i))};
        if (d.code.size() != 4 || d.code.find_first_not_of("0123456789") != std::string::npos)
            fail(t.where(i) + ": discipline code must be four digits");
        if (!codes.insert(d.code).second)
            fail(t.where(i) + ": discipline code used twice: " + d.code);
        // 院校类别 lists blank-separated types, each optionally ending in '*' for a specialty: "综合
        // 理工*" gives (综合, false) and (理工, true).
        std::istringstream types(r[3]);
        std::string type;
        while (types >> type) {
            // A lone "*" is not stripped, stays as the type "*" and fails the type check.
            bool star = type.size() > 1 && type.back() == '*';
            if (star) type.pop_back();
            if (!kSchoolTypes.count(type))
                fail(t.where(i) + ": unknown school type '" + type + "'");
            d.types.emplace_back(type, star);
        }
        if (d.types.empty()) fail(t.where(i) + ": no school type given");
        list.push_back(std::move(d));
    }
    return list;
}

std::vector<BatchLine> loadBatchLines(const fs::path& dir) {
    Table t = readTable(dir / "批次线.tsv", {"年份", "考生所在地", "文理分科", "批次名称",
                                             "最低控制分数线", "等效2017分", "录取批次"});
    std::vector<BatchLine> list;
    std::set<std::tuple<long long, std::string, std::string>> seen;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const auto& r = t.rows[i];
        // Any text other than 是 counts as false here, but the next check rejects everything except
        // 是 and 否.
        BatchLine b{toInt(r[0], t.where(i)),    r[1],        r[2], r[3], toDouble(r[4], t.where(i)),
                    toDouble(r[5], t.where(i)), r[6] == "是"};
        if (r[6] != "是" && r[6] != "否") fail(t.where(i) + ": 录取批次 must be 是 or 否");
        // Uniqueness ignores 考生所在地: two regions may not share a year, stream and batch name.
        if (!seen.insert({b.year, b.stream, b.name}).second)
            fail(t.where(i) + ": batch line listed twice");
        list.push_back(std::move(b));
    }
    return list;
}

// ---------------------------------------------------------------------------
// Score model. Ranks and scores of the reference year 2017 (ordinary category,
// total 750) are tied by one monotone table; other years and streams are
// mapped from the 2017 score through their batch lines.

struct Point {
    double x, y;
};

// Piecewise-linear through points sorted by x; straight on beyond the ends.
double interpolate(const std::vector<Point>& pts, double x) {
    // pts needs at least two points with distinct x. The loop stops at the first point with x at
    // or above the input, or at the last point, so beyond the ends the outer segment is extended:
    // 505 in kScoreToRank2017 uses (500, 112000) and (520, 93000) and gives 112000 - 19000 * 5 /
    // 20 = 107250.
    std::size_t i = 1;
    while (i + 1 < pts.size() && x > pts[i].x) ++i;
    const Point &a = pts[i - 1], &b = pts[i];
    return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
}

// Ranks fall strictly as scores rise, which keeps invert() a valid table sorted by rank.
const std::vector<Point> kScoreToRank2017{
    {250, 280000}, {300, 262000}, {344, 240000}, {380, 215000}, {420, 185000}, {460, 150000},
    {490, 122000}, {500, 112000}, {520, 93000},  {540, 76000},  {560, 60000},  {577, 48000},
    {590, 39000},  {600, 32500},  {610, 26500},  {620, 21000},  {630, 16500},  {640, 12500},
    {650, 9000},   {660, 6200},   {670, 4000},   {680, 2300},   {690, 1100},   {700, 400},
    {710, 100},    {730, 1}};

// Swaps x and y and reverses the order, so the falling ranks become ascending x values for
// interpolate.
std::vector<Point> invert(const std::vector<Point>& pts) {
    std::vector<Point> out;
    for (auto it = pts.rbegin(); it != pts.rend(); ++it) out.push_back({it->y, it->x});
    return out;
}

const std::vector<Point> kRankToScore2017 = invert(kScoreToRank2017);

// Upper bound for rank2017; extrapolation below 250 points cannot yield more ranks than this.
constexpr long long kCandidates2017 = 290000;

// Rounds to the nearest whole rank and keeps it within 1 to kCandidates2017: 740 extrapolates past
// (730, 1) to about -48.5 and becomes 1, while 240 gives 283600.
long long rank2017(double score) {
    double r = std::floor(interpolate(kScoreToRank2017, score) + 0.5);
    return std::clamp(static_cast<long long>(r), 1LL, kCandidates2017);
}

// Inverse of rank2017, bounded to 150 to 735 so extrapolation past the first or last rank cannot
// produce a score outside that band.
double score2017(double rank) {
    return std::clamp(interpolate(kRankToScore2017, rank), 150.0, 735.0);
}

// Where a school's typical line lies, as a 2017 rank, by its strength.
const std::vector<Point> kStrengthToRankUndergraduate{
    {30, 120000}, {35, 108000}, {40, 96000}, {45, 84000}, {50, 72000}, {54, 62000},
    {58, 52000},  {62, 42000},  {66, 33000}, {70, 25000}, {74, 18500}, {77, 14000},
    {80, 10500},  {82, 8200},   {84, 6300},  {86, 4700},  {88, 3300},  {90, 2200},
    {92, 1300},   {94, 700},    {96, 300},   {98, 120},   {100, 30}};
// Only three points, so a vocational strength above 30 extrapolates the last segment: 40 gives
// 165000 - 50000 = 115000, and 0 gives 275000 before schoolRank's clamp.
const std::vector<Point> kStrengthToRankVocational{{10, 245000}, {20, 215000}, {30, 165000}};

double schoolRank(const University& u) {
    double r = interpolate(u.vocational ? kStrengthToRankVocational : kStrengthToRankUndergraduate,
                           u.strength);
    // Undergraduate strength 80 lands exactly on (80, 10500), whose score2017 value is about
    // 645.7; the clamp bounds extrapolation at either end.
    return std::clamp(r, 20.0, 260000.0);
}

// Undergraduate schools admit at or above the second line, vocational ones at
// or above the third: a school's generated 2017 score never drops below it.
double floor2017(const University& u) { return u.vocational ? 344.0 : 490.0; }

// Half points occur now and then; everything else is whole points.
double roundScore(double s, const Key& k) {
    // Rounds to the nearest whole point, then with 15 % chance moves half a point towards s: 612.3
    // stays 612 or becomes 612.5, 611.7 becomes 612 or 611.5. The result stays within half a point
    // of s.
    double whole = std::floor(s + 0.5);
    if (k.unit() < 0.15) whole += (s >= whole ? 0.5 : -0.5);
    return whole;
}

// Rounds to one decimal: 612.34 gives 612.3, 612.36 gives 612.4.
double roundTenth(double s) { return std::floor(s * 10 + 0.5) / 10; }

// One year and stream of batch lines.
struct Stream {
    long long year = 0;
    std::string name;                     // 文科, 理科, 普通类
    std::vector<Point> map;               // 2017 score -> this stream's score
    std::vector<const BatchLine*> admit;  // admission batches, highest line first
};

// Groups batch lines by year and stream in first-seen order. Each line adds one point
// (equivalent2017, score) to its stream's map; lines marked as admitting also go into admit.
std::vector<Stream> buildStreams(const std::vector<BatchLine>& lines) {
    std::vector<Stream> streams;
    for (const BatchLine& b : lines) {
        auto it = std::find_if(streams.begin(), streams.end(), [&](const Stream& s) {
            return s.year == b.year && s.name == b.stream;
        });
        if (it == streams.end()) {
            streams.push_back({b.year, b.stream, {}, {}});
            it = streams.end() - 1;
        }
        it->map.push_back({b.equivalent2017, b.score});
        // admit points into `lines`, which must stay alive and unchanged as long as the streams
        // are used; run() keeps batchLines for the whole program.
        if (b.admits) it->admit.push_back(&b);
    }
    for (Stream& s : streams) {
        std::string where = "批次线.tsv: " + std::to_string(s.year) + " " + s.name;
        std::sort(s.map.begin(), s.map.end(),
                  [](const Point& a, const Point& b) { return a.x < b.x; });
        // The fixed end point (750, 750) makes the top score map to itself and gives even a
        // single-line stream a second point to interpolate to.
        s.map.push_back({750, 750});
        // A strict rise in both coordinates keeps the mapping monotone, so a higher 2017 score
        // never yields a lower score in the stream; equal x values would also divide by zero in
        // interpolate.
        for (std::size_t i = 1; i < s.map.size(); ++i)
            if (!(s.map[i].x > s.map[i - 1].x && s.map[i].y > s.map[i - 1].y))
                fail(where + ": batch lines and their 2017 equivalents must rise together");
        if (s.map.size() < 2 || s.admit.empty())
            fail(where + ": needs at least one admission batch");
        // Highest line first, as batchFor expects.
        std::sort(s.admit.begin(), s.admit.end(),
                  [](const BatchLine* a, const BatchLine* b) { return a->score > b->score; });
    }
    return streams;
}

// With one batch line the map is that line plus (750, 750); below the line the score shifts by the
// line's offset instead of extrapolating the steep segment: anchor (490, 480) maps 470 to 460, and
// 620 to 480 + 270 * 130 / 260 = 615. Results are capped at 750.
double mapScore(const Stream& s, double score17) {
    if (s.map.size() == 2 && score17 < s.map[0].x)  // one anchor: shift below it
        return score17 + s.map[0].y - s.map[0].x;
    return std::min(750.0, interpolate(s.map, score17));
}

// The batch whose line a score reaches; the lowest batch when it reaches none.
const BatchLine& batchFor(const Stream& s, double score) {
    // Checks lines from the highest down, so a score meeting several lines gets the highest batch
    // among them.
    for (const BatchLine* b : s.admit)
        if (score >= b->score) return *b;
    return *s.admit.back();
}

// ---------------------------------------------------------------------------
// Which majors a school offers.

double classWeight(const std::string& type, const std::string& cls) {
    // Share of majors of each class a school type offers, from 0 to 1; a missing type or class
    // yields 0, which majorsOf treats as not offered. Only 职业 lists 专, so 专 majors go to 职业
    // schools and those offer nothing else.
    static const std::map<std::string, std::map<std::string, double>> weights{
        {"综合",
         {{"工", 1},
          {"理", 1},
          {"医", .6},
          {"文", 1},
          {"外", 1},
          {"经", 1},
          {"管", 1},
          {"法", 1},
          {"教", .5},
          {"史", 1},
          {"哲", 1},
          {"农", .3},
          {"艺", .3},
          {"海", .2},
          {"传", .6},
          {"体", .1}}},
        {"理工",
         {{"工", 1},
          {"理", .8},
          {"经", .5},
          {"管", .7},
          {"外", .5},
          {"文", .3},
          {"法", .3},
          {"传", .3},
          {"艺", .3},
          {"海", .2}}},
        {"师范",
         {{"教", 1},
          {"文", 1},
          {"理", 1},
          {"外", 1},
          {"史", 1},
          {"哲", .6},
          {"艺", .6},
          {"体", .6},
          {"经", .4},
          {"管", .5},
          {"法", .5},
          {"工", .4},
          {"传", .5}}},
        {"农林",
         {{"农", 1},
          {"工", .6},
          {"理", .6},
          {"经", .4},
          {"管", .6},
          {"文", .2},
          {"外", .3},
          {"艺", .2},
          {"海", .4}}},
        {"医药", {{"医", 1}, {"理", .4}, {"管", .3}, {"工", .2}, {"外", .2}}},
        {"财经",
         {{"经", 1},
          {"管", 1},
          {"法", .6},
          {"外", .6},
          {"理", .4},
          {"文", .3},
          {"工", .3},
          {"传", .3}}},
        {"政法",
         {{"法", 1},
          {"管", .6},
          {"经", .5},
          {"文", .5},
          {"外", .5},
          {"传", .4},
          {"哲", .5},
          {"史", .3},
          {"公安", .3}}},
        {"语言",
         {{"外", 1}, {"文", .8}, {"经", .6}, {"管", .6}, {"法", .4}, {"传", .7}, {"教", .3}}},
        {"传媒", {{"传", 1}, {"艺", 1}, {"文", .6}, {"外", .4}, {"工", .4}, {"管", .4}}},
        {"艺术", {{"艺", 1}, {"传", .4}, {"文", .2}}},
        {"体育", {{"体", 1}, {"教", .5}, {"医", .1}, {"管", .3}, {"传", .2}}},
        {"民族",
         {{"文", 1},
          {"法", .8},
          {"经", .6},
          {"管", .6},
          {"史", .8},
          {"哲", .5},
          {"理", .5},
          {"工", .3},
          {"外", .5},
          {"教", .5},
          {"艺", .5}}},
        {"海洋",
         {{"海", 1},
          {"工", .8},
          {"理", .8},
          {"农", .5},
          {"经", .4},
          {"管", .5},
          {"外", .3},
          {"文", .2}}},
        {"公安", {{"公安", 1}, {"法", .5}, {"工", .3}}},
        {"军事", {{"工", 1}, {"理", .6}, {"军", 1}, {"管", .3}}},
        {"职业", {{"专", 1}}},
    };
    auto t = weights.find(type);
    if (t == weights.end()) return 0;
    auto c = t->second.find(cls);
    return c == t->second.end() ? 0 : c->second;
}

// Target number of majors: base plus perPoint times strength, truncated; 综合 at strength 80 gives
// 30 + 0.7 * 80 = 86. The map covers every type in kSchoolTypes.
std::size_t majorCount(const University& u) {
    static const std::map<std::string, std::pair<double, double>> sizes{
        {"综合", {30, .7}},  {"理工", {28, .55}}, {"师范", {30, .5}}, {"农林", {30, .4}},
        {"医药", {12, .2}},  {"财经", {20, .35}}, {"政法", {12, .2}}, {"语言", {18, .25}},
        {"传媒", {15, .25}}, {"艺术", {6, .1}},   {"体育", {6, .1}},  {"民族", {30, .4}},
        {"海洋", {25, .4}},  {"公安", {6, .1}},   {"军事", {12, .2}}, {"职业", {18, .4}}};
    auto [base, perPoint] = sizes.at(u.type);
    return static_cast<std::size_t>(base + perPoint * u.strength);
}

// The majors of a school, most characteristic first.
std::vector<const Major*> majorsOf(const University& u, const std::vector<Major>& majors) {
    // Each candidate scores a per-school uniform draw divided by its class weight, so weight 1
    // spreads over [0, 1) and weight 0.2 over [0, 5): favoured classes tend to sort first.
    std::vector<std::pair<double, const Major*>> ranked;
    for (const Major& m : majors) {
        double w = classWeight(u.type, m.cls);
        // The draw hashes school, major and class, so the selection for a school does not change
        // when other majors are added or removed.
        if (w > 0) ranked.push_back({key(u.name, m.name, m.cls, "开设").unit() / w, &m});
    }
    // Equal scores are ordered by major name, so the result does not depend on the input order.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->name < b.second->name;
    });
    // Fewer majors than the target when the school's type allows only a few classes.
    std::size_t n = std::min(majorCount(u), ranked.size());
    std::vector<const Major*> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(ranked[i].second);
    return out;
}

// ---------------------------------------------------------------------------
// Generated tables.

struct Generated {
    // Rows built by the generators, each in the column order of its TableSpec.
    std::vector<Row> schoolLines, majorLines, parallelLines, evaluation;
};

// The 2017 parallel-admission line of one major at one school.
double parallelLine2017(const University& u, const Major& m) {
    // A school's centre score plus the major's heat plus a ±5 draw, kept a little above the
    // school's floor and at most 735: strength 80, heat 3 and a draw of 1 give 645.7 + 3 + 1 =
    // 649.7.
    double center = score2017(schoolRank(u));
    double s = center + m.heat + key(u.name, m.name, "2017线").range(-5, 5);
    double lowest = floor2017(u) + key(u.name, m.name, "线上").range(0, 4);
    return std::min(735.0, std::max(s, lowest));
}

void generateParallelLines(const std::vector<University>& unis, const std::vector<Major>& majors,
                           Generated& g) {
    for (const University& u : unis)
        for (const Major* m : majorsOf(u, majors)) {
            // The rank stored beside the line is computed from the rounded line, so score and rank
            // agree with kScoreToRank2017.
            double line = roundScore(parallelLine2017(u, *m), key(u.name, m->name, "半分"));
            g.parallelLines.push_back({u.name, m->name, line, rank2017(line)});
        }
}

// Before 2017 a major admitted arts or science candidates (or both).
bool admitsStream(const Major& m, const Stream& s) {
    // Stream names other than 文科 and 理科, such as 普通类, admit every major.
    if (s.name == "文科") return m.streams.find("文") != std::string::npos;
    if (s.name == "理科") return m.streams.find("理") != std::string::npos;
    return true;
}

void generateMajorLines(const std::vector<University>& unis, const std::vector<Major>& majors,
                        const std::vector<Stream>& streams, Generated& g) {
    for (const University& u : unis) {
        std::vector<const Major*> offered = majorsOf(u, majors);
        // Only the first majors in majorsOf order, up to 6 + strength / 6 truncated: strength 80
        // allows 19.
        std::size_t k = std::min(offered.size(), static_cast<std::size_t>(6 + u.strength / 6));
        for (std::size_t i = 0; i < k; ++i) {
            const Major& m = *offered[i];
            double base17 = parallelLine2017(u, m);
            for (const Stream& s : streams) {
                // Only years 2015 to 2019 get major lines, whatever years the batch lines cover.
                if (s.year < 2015 || s.year > 2019) continue;
                if (!admitsStream(m, s)) continue;
                Key yk = key(u.name, m.name, s.year, s.name);
                double score17 = base17;
                // Other years move the 2017 line by up to ±6 but not below the school's floor;
                // 2017 uses the parallel line unchanged.
                if (s.year != 2017) score17 = std::max(floor2017(u), base17 + yk.range(-6, 6));
                double low = mapScore(s, score17);
                // The average lies 1 to 6 points above the mapped low score, capped at 749 so the
                // highest score still has room, then rounded to a tenth.
                double avg = roundTenth(std::min(749.0, low + yk.then("平均").range(1, 6)));
                double high = roundScore(std::min(750.0, avg + yk.then("最高").range(2, 22)),
                                         yk.then("半分"));
                // Keeps the highest score at or above the average even after rounding or the 750
                // cap.
                high = std::max(high, std::ceil(avg));
                // The literal is wrapped in std::string so the Value holds text; the region is
                // always 浙江, and the batch is chosen from the low score, which itself is not
                // stored.
                g.majorLines.push_back({m.name, u.name, avg, high, std::string("浙江"), s.name,
                                        s.year, batchFor(s, low).name});
            }
        }
    }
}

// Writes one school line from a 2017 minimum: low is the mapped minimum, high the mapped minimum
// plus 15 to 45 (capped at 735) and at least one point above low, and the average lies 25 % to 45
// % of the way from low to high.
void addSchoolLine(const University& u, const Stream& s, double min17, const std::string& suffix,
                   long long admitted, const Key& k, Generated& g) {
    double low = roundScore(mapScore(s, min17), k.then("最低半分"));
    double high = roundScore(mapScore(s, std::min(735.0, min17 + k.then("跨度").range(15, 45))),
                             k.then("最高半分"));
    high = std::max(high, low + 1);
    double avg = roundTenth(low + (high - low) * k.then("平均").range(0.25, 0.45));
    g.schoolLines.push_back(
        {u.name, s.name, s.year, low, high, avg, admitted, batchFor(s, low).name + suffix});
}

void generateSchoolLines(const std::vector<University>& unis, const std::vector<Stream>& streams,
                         Generated& g) {
    for (const University& u : unis) {
        // A school counts as local when its 所在地 begins with 浙江; local schools admit far more
        // candidates.
        bool local = u.location.rfind("浙江", 0) == 0;
        // Drawn once per school, without year or stream in the key, so a school has joint-program
        // lines in every stream or in none; about 55 % of undergraduate schools do.
        bool jointPrograms = !u.vocational && key(u.name, "中外合作").unit() < 0.55;
        // These school types also get an extra 提前批 line in every stream.
        bool earlyBatch = u.type == "师范" || u.type == "公安" || u.type == "军事";
        for (const Stream& s : streams) {
            Key k = key(u.name, s.year, s.name, "校线");
            // The school's typical rank varies by ±15 % per year and stream; a higher rank means a
            // lower score.
            double rank = schoolRank(u) * k.range(0.85, 1.15);
            double lowest = floor2017(u) + k.then("线上").range(0, 3);
            // The minimum sits 3 to 12 points under the score for that rank, but never below the
            // floor plus up to 3.
            double min17 = std::max(lowest, score2017(rank) - k.then("最低").range(3, 12));
            // Split streams (文科, 理科) each take half the intake; 普通类 takes all of it.
            double share = s.name == "普通类" ? 1.0 : 0.5;
            // Adding 0.5 before truncating rounds to nearest: share 0.5 and a draw of 101 give 51.
            // The max below guarantees at least one admitted candidate.
            long long admitted = static_cast<long long>(
                share * (local ? k.then("人数").range(600, 2600) : k.then("人数").range(15, 140)) +
                0.5);
            addSchoolLine(u, s, min17, "", std::max(1LL, admitted), k, g);
            // The joint-program line uses its own child key, sits 8 to 25 points lower but not
            // below the floor, and gets 10 to 89 admissions.
            if (jointPrograms) {
                Key jk = k.then("中外合作");
                double jointMin = std::max(lowest, min17 - jk.range(8, 25));
                addSchoolLine(u, s, jointMin, "（中外合作办学）",
                              static_cast<long long>(jk.range(10, 90)), jk, g);
            }
            // The early batch sits 3 to 15 points above the ordinary minimum (at most 730) and is
            // always labelled 提前批 rather than taken from batchFor.
            if (earlyBatch) {
                Key ek = k.then("提前批");
                double earlyMin = std::min(730.0, min17 + ek.range(3, 15));
                double low = roundScore(mapScore(s, earlyMin), ek.then("最低半分"));
                double high = roundScore(mapScore(s, std::min(735.0, earlyMin + ek.range(10, 30))),
                                         ek.then("最高半分"));
                high = std::max(high, low + 1);
                double avg = roundTenth(low + (high - low) * ek.range(0.3, 0.5));
                g.schoolLines.push_back({u.name, s.name, s.year, low, high, avg,
                                         static_cast<long long>(ek.range(10, 120)),
                                         std::string("提前批")});
            }
        }
    }
}

struct Grade {
    double upTo;  // share of all participants
    const char *grade, *percentile;
};
// Grades in ascending upTo order; the first entry whose bound reaches a school's share is taken.
const Grade kGrades[] = {
    {0.02, "A+", "前2%或前2名"}, {0.05, "A", "2%~5%"},   {0.10, "A-", "5%~10%"},
    {0.20, "B+", "10%~20%"},     {0.30, "B", "20%~30%"}, {0.40, "B-", "30%~40%"},
    {0.50, "C+", "40%~50%"},     {0.60, "C", "50%~60%"}, {0.70, "C-", "60%~70%"}};

// Cap on schools published per discipline; more qualifying schools are cut to the best of them.
constexpr std::size_t kPublishedPerDiscipline = 120;

void generateEvaluation(const std::vector<University>& unis,
                        const std::vector<Discipline>& disciplines, Generated& g) {
    for (const Discipline& d : disciplines) {
        std::vector<std::pair<double, const University*>> field;
        for (const University& u : unis) {
            // Schools without a code, weaker than the discipline's minimum, or of a type the
            // discipline does not list take no part.
            if (u.code.empty() || u.strength < d.minStrength) continue;
            auto t = std::find_if(d.types.begin(), d.types.end(),
                                  [&](const auto& p) { return p.first == u.type; });
            if (t == d.types.end()) continue;
            // A specialty type adds 8 points; the ±8 draw is keyed by school code and discipline
            // code.
            double merit =
                u.strength + (t->second ? 8 : 0) + key(u.code, d.code, "评估").range(-8, 8);
            field.push_back({merit, &u});
        }
        // Best merit first; equal merits are ordered by school code, which loadUniversities keeps
        // unique, so the order is fully determined.
        std::sort(field.begin(), field.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second->code < b.second->code;
        });
        // Only the best 70 % of the participants are published; the field
        // listed here is that 70 %, at most kPublishedPerDiscipline schools.
        if (field.size() > kPublishedPerDiscipline) field.resize(kPublishedPerDiscipline);
        // The listed schools are taken as the top 70 %, so the full field is ceil(n / 0.7): 14
        // listed schools stand for 20 participants.
        double participants = std::ceil(static_cast<double>(field.size()) / 0.7);
        for (std::size_t p = 1; p <= field.size(); ++p) {
            double share = static_cast<double>(p) / participants;
            const Grade* grade = &kGrades[std::size(kGrades) - 1];
            // The first two are always A+, matching the 前2名 part of that grade.
            if (p <= 2)
                grade = &kGrades[0];
            else
                for (const Grade& gr : kGrades)
                    if (share <= gr.upTo + 1e-12) {
                        grade = &gr;
                        break;
                    }
            const University& u = *field[p - 1].second;
            g.evaluation.push_back({d.category, d.code, d.name, u.code, u.name,
                                    std::string(grade->grade), std::string(grade->percentile)});
        }
    }
}

// ---------------------------------------------------------------------------
// Policy documents.

const std::set<std::string> kCategories{"国家政策", "浙江政策", "自招政策", "三位一体",
                                        "专家解读", "ACCESS",   "关于"};

// Rewrites every line ending as CRLF and ends the last line with one too: "a\nb" becomes
// "a\r\nb\r\n".
std::string crlfLines(const std::string& text) {
    std::string out;
    for (const std::string& line : splitLines(text)) out += line + "\r\n";
    return out;
}

// Checks the whole index first (known category, unique title without forbidden characters, every
// required category present, 软件说明 under 关于), then reads each document and checks its links, so all
// titles are known before any link is looked up.
std::vector<Row> loadPolicy(const fs::path& dir) {
    Table t = readTable(dir / "index.tsv", {"分类", "文件标题", "文件"});
    std::vector<PolicyDoc> docs;
    std::set<std::string> titles;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        PolicyDoc d{t.rows[i][0], t.rows[i][1], t.rows[i][2]};
        if (!kCategories.count(d.category))
            fail(t.where(i) + ": unknown category '" + d.category + "'");
        // A link carries the title as "_TITLE:title"; blanks, colons, quotes
        // and URL delimiters would cut it short or break the statement.
        if (d.title.empty() || d.title.find_first_of(" \t:'\"%#?&/\\<>") != std::string::npos)
            fail(t.where(i) +
                 ": title must be non-empty without blanks, colons, quotes or URL delimiters");
        if (!titles.insert(d.title).second) fail(t.where(i) + ": title used twice: " + d.title);
        docs.push_back(d);
    }
    for (const std::string& needed :
         {std::string("国家政策"), std::string("浙江政策"), std::string("自招政策"),
          std::string("三位一体"), std::string("专家解读"), std::string("ACCESS")})
        if (std::none_of(docs.begin(), docs.end(),
                         [&](const PolicyDoc& d) { return d.category == needed; }))
            fail(t.path + ": no document of category " + needed);
    if (std::none_of(docs.begin(), docs.end(), [](const PolicyDoc& d) {
            return d.category == "关于" && d.title == "软件说明";
        }))
        fail(t.path + ": the 关于 document 软件说明 is missing");

    std::vector<Row> rows;
    for (const PolicyDoc& d : docs) {
        fs::path file = dir / d.file;
        std::string html = readFile(file);
        if (html.rfind("\xEF\xBB\xBF", 0) == 0) html.erase(0, 3);
        if (html.find('\0') != std::string::npos) fail(file.string() + ": contains a NUL byte");
        // Every link between documents must name an existing title.
        for (const char* marker : {"\"_TITLE:", "\"ACCESS:"}) {
            std::size_t pos = 0;
            while ((pos = html.find(marker, pos)) != std::string::npos) {
                // Continues from just after the marker, so each search moves forward and the loop
                // ends.
                pos += std::char_traits<char>::length(marker);
                std::size_t end = html.find('"', pos);
                if (end == std::string::npos) fail(file.string() + ": unterminated link");
                std::string target = html.substr(pos, end - pos);
                if (!titles.count(target))
                    fail(file.string() + ": link to unknown document '" + target + "'");
            }
        }
        // Line ends are normalised before conversion; utf8ToGb18030 fails with the file name when
        // the text cannot be converted.
        rows.push_back({d.category, d.title, Blob{utf8ToGb18030(crlfLines(html), file.string())}});
    }
    return rows;
}

// ---------------------------------------------------------------------------
// Database.

// Creates the table of `t`, columns in order.
void create(KeyedDatabase& db, const TableSpec& t) {
    // Table and column names go inside double quotes; for kPolicy this builds CREATE TABLE "政策文件"
    // ("分类" TEXT, "文件标题" TEXT, "内容" BLOB).
    std::string sql = std::string("CREATE TABLE \"") + t.name + "\" (";
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        sql += std::string(i ? ", " : "") + "\"" + t.columns[i].name + "\" " + t.columns[i].type;
    db.exec(sql + ")");
}

void insert(KeyedDatabase& db, const TableSpec& t, const std::vector<Row>& rows) {
    // One prepared statement serves all rows of the table; the column count from the spec lets
    // row() catch a row of the wrong length.
    KeyedDatabase::Insert ins(db, t.name, t.columns.size());
    for (const Row& row : rows) {
        for (const Value& value : row)
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    // Dispatches on the variant's held type: string to text, long long to integer,
                    // double to real, Blob to blob.
                    if constexpr (std::is_same_v<T, std::string>)
                        ins.text(v);
                    else if constexpr (std::is_same_v<T, long long>)
                        ins.integer(v);
                    else if constexpr (std::is_same_v<T, double>)
                        ins.real(v);
                    else
                        ins.blob(v.bytes);
                },
                value);
        // Sends the bound values as one row; fails unless exactly as many values were bound as the
        // table has columns.
        ins.row();
    }
}

// Reads and checks every source, then generates all tables in memory, and only then writes; a bad
// source therefore ends the program before the output is touched.
int run(const fs::path& resources, const fs::path& output) {
    const fs::path sample = resources / "sample";
    const fs::path policyDir = resources / "policy";

    std::vector<University> unis = loadUniversities(sample);
    std::vector<Major> majors = loadMajors(sample);
    std::vector<Discipline> disciplines = loadDisciplines(sample);
    std::vector<BatchLine> batchLines = loadBatchLines(sample);
    // batchLines must outlive streams, since each stream points into it.
    std::vector<Stream> streams = buildStreams(batchLines);
    Table fit = readTable(sample / "拟合批次线.tsv", {"年份", "批次", "分数"});
    std::vector<Row> policy = loadPolicy(policyDir);

    std::vector<Row> uniRows;
    for (const University& u : unis)
        uniRows.push_back({u.name, u.location, u.features, u.authority, u.level, u.url});
    std::vector<Row> batchRows;
    for (const BatchLine& b : batchLines)
        batchRows.push_back({b.year, b.region, b.stream, b.name, b.score});
    std::vector<Row> fitRows;
    std::map<std::pair<std::string, std::string>, int> fitCount;
    // Reference lines are copied as given, but each score must parse and be above 0.
    for (std::size_t i = 0; i < fit.rows.size(); ++i) {
        const auto& r = fit.rows[i];
        double score = toDouble(r[2], fit.where(i));
        if (score <= 0) fail(fit.where(i) + ": a reference batch line must be above 0");
        ++fitCount[{r[0], r[1]}];
        fitRows.push_back({r[0], r[1], score});
    }
    // operator[] counts a missing pair as 0, so an absent 2017 batch fails here just like a
    // duplicated one.
    for (const char* batch : {"本科一批", "本科二批", "本科三批"})
        if (fitCount[{"2017", batch}] != 1)
            fail(fit.path + ": needs exactly one row for 2017 " + batch);

    // The order of these calls does not affect the values, as every draw depends only on its key.
    Generated g;
    generateParallelLines(unis, majors, g);
    generateMajorLines(unis, majors, streams, g);
    generateSchoolLines(unis, streams, g);
    generateEvaluation(unis, disciplines, g);

    // A throw anywhere inside leaves the previous output file in place and removes the partial
    // one.
    writeInPlace(output, [&](const fs::path& temp) {
        KeyedDatabase db(temp, kPassword);
        // One transaction around all tables and rows, so they are committed together.
        db.exec("BEGIN");
        for (const TableSpec* t : {&kUniversities, &kSchoolLines, &kMajorLines, &kBatchLines,
                                   &kEvaluation, &kPolicy, &kFitLines, &kParallelLines})
            create(db, *t);
        insert(db, kUniversities, uniRows);
        insert(db, kSchoolLines, g.schoolLines);
        insert(db, kMajorLines, g.majorLines);
        insert(db, kBatchLines, batchRows);
        insert(db, kEvaluation, g.evaluation);
        insert(db, kPolicy, policy);
        insert(db, kFitLines, fitRows);
        insert(db, kParallelLines, g.parallelLines);
        db.exec("COMMIT");
        // Closed before returning so the file is complete when writeInPlace renames it.
        db.close();
    });

    std::cout << "makedb: wrote " << output.string() << "\n"
              << "  高校录 " << uniRows.size() << ", 各高校历年分数线 " << g.schoolLines.size()
              << ", 专业分数线 " << g.majorLines.size() << ", 批次线 " << batchRows.size()
              << ",\n  全国第四轮学科评估结果（2017年） " << g.evaluation.size() << ", 政策文件 "
              << policy.size() << ", 拟合批次线 " << fitRows.size() << ", 平行投档分数线（普通类） "
              << g.parallelLines.size() << "\n";
    return 0;
}

}  // namespace

// Exit codes: 2 for wrong arguments, 1 for any std::exception including Failure, and 0 after a
// full write.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: makedb RESOURCES_DIR OUTPUT_FILE\n";
        return 2;
    }
    try {
        return run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "makedb: error: " << e.what() << "\n";
        return 1;
    }
}
