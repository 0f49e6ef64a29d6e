#pragma once

// What the benchmark database holds. Raise kBenchDataVersion whenever the generator would
// write different bytes: the cached database is kept in a folder named after it.

namespace vt::bench {

inline constexpr int kBenchDataVersion = 1;

inline constexpr long kMajorLineRows = 1'000'000;        // 专业分数线
inline constexpr long kSchoolLineRows = 1'000'000;       // 各高校历年分数线
inline constexpr long kParallelLineRows = 100'000;       // 平行投档分数线（普通类）
inline constexpr int kLargeDocuments = 10;               // documents of 国家政策
inline constexpr long kLargeDocumentBytes = 100 * 1024;  // at least this many bytes each

inline constexpr const char* kDatabaseName = "浙江省高考填报志愿筛选数据信息.mdb";
inline constexpr const char* kPassword = "MavrotPelgin";

}  // namespace vt::bench
