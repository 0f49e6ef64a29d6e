// makebenchdb: writes the large database the benchmarks run on.
//
//   makebenchdb OUTPUT_FILE
//
// Same tables, column types and password as the sample database, but 1,000,000 rows in
// 专业分数线 and in 各高校历年分数线, 100,000 in 平行投档分数线（普通类）, and ten documents
// of about 100 KB in 国家政策. Every value comes from a hash of the table, the row number and
// the field, so the same version of this program always writes the same rows. The file is
// written beside OUTPUT_FILE and renamed into place only when it is complete.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchData.h"
#include "tools/common/KeyedDatabase.h"

namespace fs = std::filesystem;
using namespace vt::bench;
using vt::dbwriter::KeyedDatabase;
using vt::dbwriter::mix64;
using vt::dbwriter::utf8ToGb18030;
using vt::dbwriter::writeInPlace;

namespace {

// ---- deterministic numbers: splitmix64 over (table, row, field) ----

class Draw {
  public:
    // Folds the table number and row number into one seed, so each row of each table draws from
    // its own sequence and the same pair always gives the same values, whatever order the rows are
    // written in.
    Draw(std::uint64_t table, std::uint64_t row) : seed_(mix64(table * 0x100000001b3ULL ^ row)) {}
    // Each field number gives an independent value from the row's seed, and asking for the same
    // field twice returns the same value, so the writers below give every draw in a row its own
    // field number.
    std::uint64_t bits(std::uint64_t field) const {
        return mix64(seed_ ^ (field * 0x2545F4914F6CDD1DULL));
    }
    // An integer in [0, n).
    std::uint64_t below(std::uint64_t field, std::uint64_t n) const { return bits(field) % n; }
    // A number in [lo, hi).
    double range(std::uint64_t field, double lo, double hi) const {
        // Keeps the top 53 bits (bits >> 11) and scales them by 2^-53 into [0, 1) before
        // stretching to [lo, hi); with lo -15, hi 15 and a fraction of 0.25 the result is -7.5.
        return lo + (hi - lo) * static_cast<double>(bits(field) >> 11) * 0x1.0p-53;
    }

  private:
    // Fixed at construction; every draw of the row is derived from it.
    std::uint64_t seed_;
};

// Rounds to the nearest tenth by adding 0.5 before truncation: 523.47 becomes 5234.7 + 0.5 =
// 5235.2, truncated to 5235, giving 523.5.
double tenth(double v) { return static_cast<double>(static_cast<long long>(v * 10 + 0.5)) / 10; }
// Same scheme to the nearest half: 601.3 gives 1202.6 + 0.5 = 1203.1, truncated to 1203, giving
// 601.5.
double half(double v) { return static_cast<double>(static_cast<long long>(v * 2 + 0.5)) / 2; }

// ---- names ----

struct Place {
    // Prefix of the generated school names, e.g. 杭州 followed by 师范大学.
    const char* name;
    const char* location;
};

// Forty places; every place is paired with every kind, so the order here fixes the index, and thus
// the seed, of each school.
const Place kPlaces[] = {
    {"浙江", "浙江杭州"},       {"杭州", "浙江杭州"}, {"宁波", "浙江宁波"},
    {"温州", "浙江温州"},       {"上海", "上海"},     {"江苏", "江苏南京"},
    {"南京", "江苏南京"},       {"苏州", "江苏苏州"}, {"安徽", "安徽合肥"},
    {"合肥", "安徽合肥"},       {"福建", "福建福州"}, {"厦门", "福建厦门"},
    {"江西", "江西南昌"},       {"山东", "山东济南"}, {"青岛", "山东青岛"},
    {"河南", "河南郑州"},       {"湖北", "湖北武汉"}, {"武汉", "湖北武汉"},
    {"湖南", "湖南长沙"},       {"长沙", "湖南长沙"}, {"广东", "广东广州"},
    {"广州", "广东广州"},       {"深圳", "广东深圳"}, {"四川", "四川成都"},
    {"成都", "四川成都"},       {"重庆", "重庆"},     {"陕西", "陕西西安"},
    {"西安", "陕西西安"},       {"北京", "北京"},     {"天津", "天津"},
    {"河北", "河北石家庄"},     {"山西", "山西太原"}, {"辽宁", "辽宁沈阳"},
    {"大连", "辽宁大连"},       {"吉林", "吉林长春"}, {"黑龙江", "黑龙江哈尔滨"},
    {"哈尔滨", "黑龙江哈尔滨"}, {"云南", "云南昆明"}, {"贵州", "贵州贵阳"},
    {"广西", "广西南宁"},
};

// Its suffix completes the school name and its level fills 办学层次; the level 专科 also selects the
// lower strength range in makeSchools and the lower base in lineOf.
struct Kind {
    const char* suffix;
    const char* level;
};

const Kind kKinds[] = {
    {"大学", "本科"},       {"理工大学", "本科"},     {"师范大学", "本科"},   {"财经大学", "本科"},
    {"工业大学", "本科"},   {"医科大学", "本科"},     {"农林大学", "本科"},   {"科技大学", "本科"},
    {"工商大学", "本科"},   {"交通大学", "本科"},     {"外国语学院", "本科"}, {"传媒学院", "本科"},
    {"中医药大学", "本科"}, {"职业技术学院", "专科"},
};

// Picked by index with a uniform draw, both in the major lines and in the parallel lines.
const char* const kMajors[] = {
    "计算机科学与技术",
    "软件工程",
    "电子信息工程",
    "通信工程",
    "自动化",
    "电气工程及其自动化",
    "机械设计制造及其自动化",
    "土木工程",
    "建筑学",
    "城乡规划",
    "化学工程与工艺",
    "材料科学与工程",
    "生物医学工程",
    "临床医学",
    "口腔医学",
    "药学",
    "护理学",
    "中医学",
    "预防医学",
    "法学",
    "汉语言文学",
    "英语",
    "日语",
    "新闻学",
    "广告学",
    "历史学",
    "哲学",
    "经济学",
    "金融学",
    "国际经济与贸易",
    "会计学",
    "财务管理",
    "工商管理",
    "市场营销",
    "人力资源管理",
    "行政管理",
    "公共事业管理",
    "数学与应用数学",
    "信息与计算科学",
    "物理学",
    "应用物理学",
    "化学",
    "应用化学",
    "生物科学",
    "生物技术",
    "地理科学",
    "环境工程",
    "环境科学",
    "农学",
    "园艺",
    "动物医学",
    "林学",
    "水利水电工程",
    "交通运输",
    "车辆工程",
    "能源与动力工程",
    "测控技术与仪器",
    "光电信息科学与工程",
    "微电子科学与工程",
    "数据科学与大数据技术",
    "人工智能",
    "网络工程",
    "信息安全",
    "物联网工程",
    "统计学",
    "心理学",
    "教育学",
    "学前教育",
    "小学教育",
    "体育教育",
    "社会工作",
    "旅游管理",
    "物流管理",
    "电子商务",
    "工程管理",
    "给排水科学与工程",
    "食品科学与工程",
    "纺织工程",
    "服装设计与工程",
    "海洋科学",
};

constexpr std::size_t kPlaceCount = std::size(kPlaces);
constexpr std::size_t kKindCount = std::size(kKinds);
// 40 places × 14 kinds = 560 schools: the size of the vector makeSchools builds, and the modulus
// used to pick a school for each row.
constexpr std::size_t kSchoolCount = kPlaceCount * kKindCount;
constexpr std::size_t kMajorCount = std::size(kMajors);

struct School {
    std::string name;
    std::string location;
    std::string level;
    double strength;  // 0..100: how high its lines lie
};

// Places form the outer loop and kinds the inner one, so school p, k sits at index p × kKindCount
// + k; that index seeds its strength, its website name and its evaluation code, so reordering
// either table changes every generated value.
std::vector<School> makeSchools() {
    std::vector<School> schools;
    for (std::size_t p = 0; p < kPlaceCount; ++p)
        for (std::size_t k = 0; k < kKindCount; ++k) {
            // The current size is the index this school is about to get.
            const Draw d(1, schools.size());
            const bool vocational = std::string_view(kKinds[k].level) == "专科";
            schools.push_back({std::string(kPlaces[p].name) + kKinds[k].suffix, kPlaces[p].location,
                               kKinds[k].level,
                               vocational ? d.range(0, 0, 30) : d.range(0, 20, 100)});
        }
    return schools;
}

// Created inside the single transaction before any row is inserted; the column count passed to
// each Insert below equals the number of columns declared here for that table.
const char* const kSchema[] = {
    "CREATE TABLE \"高校录\" (\"校名\" TEXT, \"所在地\" TEXT, \"院校特色\" TEXT, \"高校隶属\" "
    "TEXT, "
    "\"办学层次\" TEXT, \"学校网址\" TEXT)",
    "CREATE TABLE \"各高校历年分数线\" (\"校名\" TEXT, \"分科\" TEXT, \"年份\" INTEGER, \"最低\" "
    "REAL, "
    "\"最高\" REAL, \"平均\" REAL, \"录取人数\" INTEGER, \"录取批次\" TEXT)",
    "CREATE TABLE \"专业分数线\" (\"专业名称\" TEXT, \"校名\" TEXT, \"平均分\" REAL, \"最高分\" "
    "REAL, "
    "\"考生地区\" TEXT, \"科别\" TEXT, \"年份\" INTEGER, \"批次\" TEXT)",
    "CREATE TABLE \"批次线\" (\"年份\" INTEGER, \"考生所在地\" TEXT, \"文理分科\" TEXT, "
    "\"批次名称\" TEXT, \"最低控制分数线\" REAL)",
    "CREATE TABLE \"全国第四轮学科评估结果（2017年）\" (\"学科类别\" TEXT, \"学科代码\" TEXT, "
    "\"学科名称\" TEXT, \"学校代码\" TEXT, \"校名\" TEXT, \"评估结果\" TEXT, \"位次百分位\" TEXT)",
    "CREATE TABLE \"政策文件\" (\"分类\" TEXT, \"文件标题\" TEXT, \"内容\" BLOB)",
    "CREATE TABLE \"拟合批次线\" (\"年份\" TEXT, \"批次\" TEXT, \"分数\" REAL)",
    "CREATE TABLE \"平行投档分数线（普通类）\" (\"校名\" TEXT, \"专业名称\" TEXT, \"分数线\" REAL, "
    "\"位次\" INTEGER)",
};

// A score line of a school in [floor, 750): stronger schools lie higher.
double lineOf(const School& s, const Draw& d, std::uint64_t field) {
    // Example: a 本科 school of strength 50 has base 490 + 105 = 595, and the jitter moves it into
    // [580, 610); a 专科 school of strength 10 has base 374.
    const double base = s.level == "专科" ? 344 + s.strength * 3 : 490 + s.strength * 2.1;
    const double v = base + d.range(field, -15, 15);
    // Only the top is capped, at 749.
    return v > 749 ? 749 : v;
}

// The stream of a year: 文科 or 理科 before 2017, 普通类 from then on.
const char* streamOf(long long year, const Draw& d, std::uint64_t field) {
    if (year >= 2017) return "普通类";
    // The caller picks the field number, so a given row always keeps the same stream.
    return d.below(field, 2) ? "理科" : "文科";
}

// Thresholds equal the central lines writeBatchLines writes (577 and 490 from 2017, 590 and 500
// before): 2010 with 595 gives 第一批, 2020 with 500 gives 二段.
const char* batchOf(long long year, double score) {
    if (year >= 2017) return score >= 577 ? "一段" : score >= 490 ? "二段" : "三段";
    return score >= 590 ? "第一批" : score >= 500 ? "第二批" : "第三批";
}

// 2017 rank of a 2017 score: one monotone curve, so a higher line never has a worse rank.
long long rankOf(double score) {
    // t runs from 0 at 750 to 1 at 344, and both terms grow with t: score 547 gives t = 0.5, then
    // 0.125 × 280000 + 0.5 × 20000 = 45000, so rank 45001.
    const double t = (750 - score) / 406;
    return 1 + static_cast<long long>(t * t * t * 280000 + t * 20000);
}

// One row per school in index order; 院校特色 is 双一流 only above strength 80 and empty otherwise, and
// 高校隶属 is 教育部 only above 70.
void writeUniversities(KeyedDatabase& db, const std::vector<School>& schools) {
    KeyedDatabase::Insert ins(db, "高校录", 6);
    for (std::size_t i = 0; i < schools.size(); ++i) {
        const School& s = schools[i];
        char url[64];
        std::snprintf(url, sizeof url, "www.s%03zu.edu.cn", i);
        ins.text(s.name)
            .text(s.location)
            .text(s.strength > 80 ? "双一流" : "")
            .text(s.strength > 70 ? "教育部" : "省属")
            .text(s.level)
            .text(url)
            .row();
    }
}

// Row i draws from Draw(2, i): field 0 picks the school, 1 the year, 2 the average, 3 the gap to
// the highest, 4 the major and 5 the stream; the region is always 浙江.
void writeMajorLines(KeyedDatabase& db, const std::vector<School>& schools) {
    KeyedDatabase::Insert ins(db, "专业分数线", 8);
    for (long i = 0; i < kMajorLineRows; ++i) {
        const Draw d(2, static_cast<std::uint64_t>(i));
        const School& s = schools[d.below(0, kSchoolCount)];
        // Nineteen years, 2005 through 2023, the same span writeBatchLines covers.
        const long long year = 2005 + static_cast<long long>(d.below(1, 19));
        const double average = tenth(lineOf(s, d, 2));
        // The highest lies 2 to 22 above the average, on a half point, and is capped at 750.
        double highest = half(average + d.range(3, 2, 22));
        if (highest > 750) highest = 750;
        ins.text(kMajors[d.below(4, kMajorCount)])
            .text(s.name)
            .real(average)
            .real(highest)
            .text("浙江")
            .text(streamOf(year, d, 5))
            .integer(year)
            .text(batchOf(year, average))
            .row();
    }
}

// Rows come from Draw(3, i); the lowest line is rounded to a half, the average lies 1 to 8 above
// it, the highest 2 to 25 above the average (capped at 750), and the admitted count is 1 to 400.
void writeSchoolLines(KeyedDatabase& db, const std::vector<School>& schools) {
    KeyedDatabase::Insert ins(db, "各高校历年分数线", 8);
    for (long i = 0; i < kSchoolLineRows; ++i) {
        const Draw d(3, static_cast<std::uint64_t>(i));
        const School& s = schools[d.below(0, kSchoolCount)];
        const long long year = 2005 + static_cast<long long>(d.below(1, 19));
        const double lowest = half(lineOf(s, d, 2));
        const double average = tenth(lowest + d.range(3, 1, 8));
        double highest = half(average + d.range(4, 2, 25));
        if (highest > 750) highest = 750;
        // About one row in ten (field 6 drawn below 10 equals 0) is labelled 中外合作办学 instead of its
        // batch by score.
        const char* batch = d.below(6, 10) == 0 ? "中外合作办学" : batchOf(year, lowest);
        ins.text(s.name)
            .text(streamOf(year, d, 5))
            .integer(year)
            .real(lowest)
            .real(highest)
            .real(average)
            .integer(1 + static_cast<long long>(d.below(7, 400)))
            .text(batch)
            .row();
    }
}

// One shift in [-12, 12) per year moves all of that year's lines alike, so the gaps between
// batches stay fixed; 2005–2016 give six rows each (three batches for each of 文科 and 理科) and
// 2017–2023 three, 93 rows in all.
void writeBatchLines(KeyedDatabase& db) {
    KeyedDatabase::Insert ins(db, "批次线", 5);
    for (long long year = 2005; year <= 2023; ++year) {
        const Draw d(4, static_cast<std::uint64_t>(year));
        const double shift = d.range(0, -12, 12);
        if (year < 2017) {
            for (const char* stream : {"文科", "理科"}) {
                ins.integer(year)
                    .text("浙江")
                    .text(stream)
                    .text("第一批")
                    .real(half(590 + shift))
                    .row();
                ins.integer(year)
                    .text("浙江")
                    .text(stream)
                    .text("第二批")
                    .real(half(500 + shift))
                    .row();
                ins.integer(year)
                    .text("浙江")
                    .text(stream)
                    .text("第三批")
                    .real(half(380 + shift))
                    .row();
            }
        } else {
            ins.integer(year)
                .text("浙江")
                .text("普通类")
                .text("一段")
                .real(half(577 + shift))
                .row();
            ins.integer(year)
                .text("浙江")
                .text("普通类")
                .text("二段")
                .real(half(490 + shift))
                .row();
            ins.integer(year)
                .text("浙江")
                .text("普通类")
                .text("三段")
                .real(half(344 + shift))
                .row();
        }
    }
}

// Covers every third school (indices 0, 3, …, 558, so 187 schools) for each of the 14 disciplines:
// 2618 rows.
void writeEvaluation(KeyedDatabase& db, const std::vector<School>& schools) {
    static const char* const kDisciplines[][3] = {
        {"哲学", "0101", "哲学"},         {"经济学", "0202", "应用经济学"},
        {"法学", "0301", "法学"},         {"教育学", "0401", "教育学"},
        {"文学", "0501", "中国语言文学"}, {"理学", "0701", "数学"},
        {"理学", "0702", "物理学"},       {"理学", "0703", "化学"},
        {"工学", "0802", "机械工程"},     {"工学", "0812", "计算机科学与技术"},
        {"工学", "0814", "土木工程"},     {"医学", "1002", "临床医学"},
        {"管理学", "1202", "工商管理"},   {"艺术学", "1305", "设计学"},
    };
    // Grade and band share the index g, so A+ always goes with 前2% and C- with 60%~70%.
    static const char* const kGrades[] = {"A+", "A", "A-", "B+", "B", "B-", "C+", "C", "C-"};
    static const char* const kBands[] = {"前2%",    "2%~5%",   "5%~10%",  "10%~20%", "20%~30%",
                                         "30%~40%", "40%~50%", "50%~60%", "60%~70%"};
    KeyedDatabase::Insert ins(db, "全国第四轮学科评估结果（2017年）", 7);
    for (const auto& disc : kDisciplines)
        for (std::size_t i = 0; i < schools.size(); i += 3) {
            // The seed mixes the school index with the character code of the last digit of the
            // discipline code.
            const Draw d(5, i * 100 + static_cast<std::uint64_t>(disc[1][3]));
            const std::size_t g = d.below(0, std::size(kGrades));
            char code[32];
            // The school code is 1 followed by the four-digit index, e.g. school 9 gets 10009.
            std::snprintf(code, sizeof code, "1%04zu", i);
            ins.text(disc[0])
                .text(disc[1])
                .text(disc[2])
                .text(code)
                .text(schools[i].name)
                .text(kGrades[g])
                .text(kBands[g])
                .row();
        }
}

// An HTML document of at least `bytes` bytes in GB18030 with CR LF line ends, linking to the
// titles in `links` the way the stored documents do.
std::string document(const std::string& title, long bytes, const std::vector<std::string>& links,
                     std::uint64_t seed) {
    static const char* const kSentences[] = {
        "考生应根据本人高考成绩和位次，结合院校往年录取情况合理填报志愿。",
        "平行志愿按照分数优先、遵循志愿的原则进行投档。",
        "专业加学校的志愿单位使考生可以更精确地表达自己的意愿。",
        "选考科目要求是高校对考生高中学业水平考试选考科目的限定。",
        "三位一体综合评价招生将高考成绩、学业水平考试成绩和综合素质评价结合起来。",
        "考生在填报志愿前应仔细阅读招生章程，了解体检要求和收费标准。",
        "分段填报志愿的考生，每段最多可以填报八十个专业志愿。",
        "投档后因考生体检或单科成绩等不符合要求被退档的，由省教育考试院补充投档。",
    };
    // The head is built in UTF-8 and converted, so the size check below counts GB18030 bytes.
    std::string html =
        "<html><head><title>" + title + "</title></head><body>\r\n<h2>" + title + "</h2>\r\n";
    std::string gb = utf8ToGb18030(html, title);
    std::uint64_t n = 0;
    // Paragraphs are appended until the converted size reaches bytes, so a document overshoots by
    // up to one paragraph plus the closing tags.
    while (static_cast<long>(gb.size()) < bytes) {
        std::string p = "<p>";
        for (int s = 0; s < 6; ++s)
            p += kSentences[mix64(seed * 1000 + n * 7 + static_cast<std::uint64_t>(s)) %
                            std::size(kSentences)];
        // Paragraphs 0, 25, 50, … carry a link, cycling through links: paragraph 0 links to
        // links[0], paragraph 25 to links[1], wrapping at the end.
        if (!links.empty() && n % 25 == 0) {
            const std::string& to = links[n / 25 % links.size()];
            p += "参见<a href=\"_TITLE:" + to + "\">" + to + "</a>。";
        }
        p += "</p>\r\n";
        gb += utf8ToGb18030(p, title);
        ++n;
    }
    gb += utf8ToGb18030("</body></html>\r\n", title);
    return gb;
}

// Each large document links to all the large ones; each small category gets two documents of about
// 2000 bytes linking to the first large one, and a final 关于 document has no links.
void writePolicy(KeyedDatabase& db) {
    KeyedDatabase::Insert ins(db, "政策文件", 3);
    std::vector<std::string> large;
    for (int i = 1; i <= kLargeDocuments; ++i)
        large.push_back("国家招生政策解读第" + std::to_string(i) + "号");
    // The large category comes first, so the overview of the first ten lists the same documents.
    for (int i = 0; i < kLargeDocuments; ++i)
        ins.text("国家政策")
            .text(large[i])
            .blob(document(large[i], kLargeDocumentBytes, large, i))
            .row();
    const char* const kSmall[] = {"浙江政策", "自招政策", "三位一体", "专家解读", "ACCESS"};
    // Small documents are seeded from 100 upward, the large ones by their index.
    std::uint64_t seed = 100;
    for (const char* category : kSmall)
        for (int i = 1; i <= 2; ++i) {
            const std::string title = std::string(category) + "说明" + std::to_string(i);
            ins.text(category).text(title).blob(document(title, 2000, {large[0]}, seed++)).row();
        }
    ins.text("关于").text("软件说明").blob(document("软件说明", 1500, {}, seed++)).row();
}

// Fixed 2017 lines, equal to the 2017 bases used by batchOf and writeBatchLines.
void writeFitLines(KeyedDatabase& db) {
    KeyedDatabase::Insert ins(db, "拟合批次线", 3);
    ins.text("2017").text("本科一批").real(577).row();
    ins.text("2017").text("本科二批").real(490).row();
    ins.text("2017").text("本科三批").real(344).row();
}

void writeParallelLines(KeyedDatabase& db, const std::vector<School>& schools) {
    KeyedDatabase::Insert ins(db, "平行投档分数线（普通类）", 4);
    for (long i = 0; i < kParallelLineRows; ++i) {
        const Draw d(6, static_cast<std::uint64_t>(i));
        const School& s = schools[d.below(0, kSchoolCount)];
        double line = lineOf(s, d, 1);
        // About 15 rows in 100 get a .5 line and the rest an integer: 601.8 becomes 601.5 or 601.
        line = d.below(2, 100) < 15 ? static_cast<long long>(line) + 0.5
                                    : static_cast<double>(static_cast<long long>(line));
        // The rank comes from the already rounded line, so equal lines get equal ranks.
        ins.text(s.name)
            .text(kMajors[d.below(3, kMajorCount)])
            .real(line)
            .integer(rankOf(line))
            .row();
    }
}

// The schools are built once and shared by every writer; all tables are filled inside one BEGIN …
// COMMIT on the temporary path, and the database is closed before the callback returns.
int run(const fs::path& output) {
    const std::vector<School> schools = makeSchools();
    writeInPlace(output, [&](const fs::path& temp) {
        KeyedDatabase db(temp, kPassword);
        db.skipJournal();
        db.exec("BEGIN");
        for (const char* sql : kSchema) db.exec(sql);
        writeUniversities(db, schools);
        writeSchoolLines(db, schools);
        writeMajorLines(db, schools);
        writeBatchLines(db);
        writeEvaluation(db, schools);
        writePolicy(db);
        writeFitLines(db);
        writeParallelLines(db, schools);
        db.exec("COMMIT");
        db.close();
    });
    // The size is reported in whole MB by integer division.
    std::cout << "makebenchdb: wrote " << output.string() << " (version " << kBenchDataVersion
              << ", " << fs::file_size(output) / (1024 * 1024) << " MB)\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Prints only the data version and exits without writing anything.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << kBenchDataVersion << "\n";
        return 0;
    }
    if (argc != 2) {
        std::cerr << "usage: makebenchdb OUTPUT_FILE | --version\n";
        return 2;
    }
    // Any std::exception while building the file gives exit code 1; usage errors give 2.
    try {
        return run(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "makebenchdb: error: " << e.what() << "\n";
        return 1;
    }
}
