/*
 * Converts a StoredPlan to and from indented JSON, and keeps each named plan as a file named after
 * the plan plus ".plan.json" in one folder, with a side text file that records the plan used last.
 * toJson writes every field. fromJson checks the format tag, refuses a newer version, and throws
 * FileError through damaged() when a field has the wrong type; absent fields keep their defaults.
 * PlanStore builds each path from a name and writes through the atomic file writer. When load
 * cannot open or parse a file, it moves the file aside to a time-stamped name and then throws.
 */
#include "plan/PlanStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <cmath>
#include <limits>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"

namespace vt::plan {

namespace {

// fromJson accepts a document only when its root "format" equals this tag, so any other JSON
// object is refused as not a plan.
const QString kFormat = QStringLiteral("veltrano-plan");
// A file whose "version" is higher than this is refused. A lower or missing version (toInt gives
// 0) is read as usual.
constexpr int kVersion = 1;
const QString kSuffix = QStringLiteral(".plan.json");
const QString kLastUsedFile = QStringLiteral("last-used.txt");

// Every content problem in parsing goes through here as one exception type, so load() can catch it
// and set the file aside.
[[noreturn]] void damaged(const QString& what) {
    throw FileError(QStringLiteral("志愿表文件内容有误：") + what);
}

QJsonArray linesToJson(const fitting::Lines& lines) {
    QJsonArray a;
    for (float v : lines) a.append(static_cast<double>(v));
    return a;
}

// A missing key gives value-initialised lines; a present one must be an array of exactly three
// numbers. A non-array gives an empty toArray(), so its size check fails too; for example [1,2] or
// "x" both end in damaged().
fitting::Lines linesFromJson(const QJsonValue& value) {
    if (value.isUndefined()) return {};
    const QJsonArray a = value.toArray();
    if (!value.isArray() || a.size() != 3) damaged(QStringLiteral("批次线不是三个数"));
    fitting::Lines lines{};
    for (int i = 0; i < 3; ++i) {
        // Lines are held in single precision: a number beyond it is no line.
        const double value = a[i].toDouble();
        if (!a[i].isDouble() || !std::isfinite(value) ||
            std::fabs(value) > std::numeric_limits<float>::max())
            damaged(QStringLiteral("批次线不是数"));
        lines[i] = static_cast<float>(value);
    }
    return lines;
}

QJsonObject inputsToJson(const FittingInputs& in) {
    return QJsonObject{{QStringLiteral("current"), linesToJson(in.current)},
                       {QStringLiteral("reference"), linesToJson(in.reference)},
                       {QStringLiteral("score"), in.score},
                       {QStringLiteral("rank"), in.rank}};
}

// An absent key or null gives an empty string, but any other non-string is an error; for example
// {"score": 650} is refused rather than read as "650".
QString text(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isString()) damaged(QStringLiteral("“%1”不是文字").arg(key));
    return v.toString();
}

// An absent or null "fitting" gives default-constructed inputs, so plans and choices without
// fitting data still load.
FittingInputs inputsFromJson(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return {};
    if (!value.isObject()) damaged(QStringLiteral("拟合数据不是对象"));
    const QJsonObject o = value.toObject();
    FittingInputs in;
    in.current = linesFromJson(o.value(QStringLiteral("current")));
    in.reference = linesFromJson(o.value(QStringLiteral("reference")));
    in.score = text(o, QStringLiteral("score"));
    in.rank = text(o, QStringLiteral("rank"));
    return in;
}

// An absent key keeps the fallback, which callers pass as the StoredPlan default; a present value
// must be a number from 0 to 1000, or the whole file is treated as damaged.
int part(const QJsonObject& o, const QString& key, int fallback) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 1000)
        damaged(QStringLiteral("体检设置有误"));
    return v.toInt();
}

// Turns the writer's false-plus-reason into a FileError naming the native path, so callers deal
// with a single failure path.
void writeAtomically(const QString& path, const QByteArray& bytes) {
    QString why;
    if (!writeFileAtomically(path, bytes, &why))
        throw FileError(QStringLiteral("无法保存 %1：%2").arg(QDir::toNativeSeparators(path), why));
}

}  // namespace

// The format tag and version are written on every save, which is what lets fromJson recognise its
// own files.
QByteArray toJson(const StoredPlan& plan) {
    QJsonArray choices;
    for (const Choice& c : plan.state.choices) {
        QJsonObject o{{QStringLiteral("school"), c.school}, {QStringLiteral("major"), c.major},
                      {QStringLiteral("line"), c.line},     {QStringLiteral("year"), c.year},
                      {QStringLiteral("rank"), c.rank},     {QStringLiteral("note"), c.note}};
        // Only fitting choices carry a verdict and inputs. fromJson reads "fitting" back only for
        // a choice where fromFitting() holds once its texts are read.
        if (c.fromFitting()) {
            o.insert(QStringLiteral("verdict"), c.verdict);
            o.insert(QStringLiteral("fitting"), inputsToJson(c.inputs));
        }
        choices.append(o);
    }
    QJsonObject root{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("name"), plan.name},
        {QStringLiteral("fitting"), inputsToJson(plan.state.fitting)},
        {QStringLiteral("check"), QJsonObject{{QStringLiteral("reach"), plan.check.reach},
                                              {QStringLiteral("match"), plan.check.match},
                                              {QStringLiteral("safe"), plan.check.safe},
                                              {QStringLiteral("tolerance"), plan.check.tolerance}}},
        {QStringLiteral("choices"), choices}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

StoredPlan fromJson(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // error.offset is the byte position in the raw file, which the message reports.
    if (error.error != QJsonParseError::NoError)
        damaged(QStringLiteral("第 %1 个字节处 %2").arg(error.offset).arg(error.errorString()));
    if (!doc.isObject()) damaged(QStringLiteral("不是志愿表"));
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormat)
        damaged(QStringLiteral("不是志愿表"));
    if (root.value(QStringLiteral("version")).toInt() > kVersion)
        damaged(QStringLiteral("由更新版本的程序写成"));
    StoredPlan plan;
    plan.name = text(root, QStringLiteral("name"));
    plan.state.fitting = inputsFromJson(root.value(QStringLiteral("fitting")));
    // A missing or non-object "check" gives an empty object, so every part and the tolerance keep
    // the StoredPlan defaults.
    const QJsonObject check = root.value(QStringLiteral("check")).toObject();
    plan.check.reach = part(check, QStringLiteral("reach"), plan.check.reach);
    plan.check.match = part(check, QStringLiteral("match"), plan.check.match);
    plan.check.safe = part(check, QStringLiteral("safe"), plan.check.safe);
    // Unlike the three parts, an out-of-range or non-number tolerance is ignored and the default
    // kept, rather than failing the whole file.
    const QJsonValue tolerance = check.value(QStringLiteral("tolerance"));
    if (tolerance.isDouble() && tolerance.toDouble() >= 0 && tolerance.toDouble() <= 1000)
        plan.check.tolerance = tolerance.toDouble();
    const QJsonValue list = root.value(QStringLiteral("choices"));
    // An empty array is fine and gives a plan with no choices; only a missing or non-array list is
    // an error.
    if (!list.isArray()) damaged(QStringLiteral("没有志愿列表"));
    const QJsonArray choices = list.toArray();
    for (const QJsonValue& v : choices) {
        if (!v.isObject()) damaged(QStringLiteral("志愿不是对象"));
        const QJsonObject o = v.toObject();
        Choice c;
        c.school = text(o, QStringLiteral("school"));
        c.major = text(o, QStringLiteral("major"));
        c.line = text(o, QStringLiteral("line"));
        c.year = text(o, QStringLiteral("year"));
        c.rank = text(o, QStringLiteral("rank"));
        c.note = text(o, QStringLiteral("note"));
        c.verdict = text(o, QStringLiteral("verdict"));
        if (c.fromFitting()) c.inputs = inputsFromJson(o.value(QStringLiteral("fitting")));
        plan.state.choices.append(c);
    }
    return plan;
}

// mkpath also succeeds when the folder already exists, so only a folder that cannot be made
// throws.
PlanStore::PlanStore(const QString& directory) : dir_(directory) {
    if (!QDir().mkpath(dir_))
        throw FileError(QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(dir_)));
}

QString PlanStore::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/plans");
}

// The name is used as typed, with no checks; nameProblem is where a user's name is checked before
// it reaches here.
QString PlanStore::pathOf(const QString& name) const {
    return dir_ + QLatin1Char('/') + name + kSuffix;
}

// Each matching file name loses its suffix, for example "A.plan.json" gives "A"; files set aside
// by load no longer end in the suffix, so they are not listed.
QStringList PlanStore::names() const {
    QStringList result;
    const QStringList files =
        QDir(dir_).entryList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name);
    for (const QString& f : files) result << f.left(f.size() - kSuffix.size());
    result.sort();
    return result;
}

bool PlanStore::contains(const QString& name) const { return QFileInfo::exists(pathOf(name)); }

// On success the plan is returned at once. Every failure, whether opening or parsing, falls
// through to setting the file aside and throwing.
StoredPlan PlanStore::load(const QString& name) {
    const QString path = pathOf(name);
    QFile file(path);
    QString problem;
    StoredPlan plan;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        try {
            plan = fromJson(file.readAll());
            // The name comes from the file name, not the stored "name", so a file renamed on disk
            // loads under its new name.
            plan.name = name;
            return plan;
        } catch (const FileError& e) {
            problem = e.message();
        }
    }
    // The file is closed before the rename, because some systems refuse to rename a file that is
    // still open.
    file.close();
    // Kept aside under a name no later save will touch.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The new name appends ".damaged-" and the stamp; if a file set aside in the same second
    // already has it, "-2", "-3" and so on are added until the name is free.
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int i = 2; QFileInfo::exists(aside); ++i)
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(i);
    // If the rename fails, the file stays where it was and the message says so; the exception is
    // thrown either way.
    const bool moved = QFile::rename(path, aside);
    throw FileError(
        QStringLiteral("志愿表“%1”无法读取（%2）。").arg(name, problem) +
        (moved ? QStringLiteral("原文件已原样保留为 %1。").arg(QDir::toNativeSeparators(aside))
               : QStringLiteral("原文件保留在 %1。").arg(QDir::toNativeSeparators(path))));
}

// Overwrites any existing plan of the same name without asking; nameProblem is the place that
// refuses duplicates.
void PlanStore::save(const StoredPlan& plan) { writeAtomically(pathOf(plan.name), toJson(plan)); }

// The checks run in order and the first failure is returned. " A" fails the leading or trailing
// space check, ".A" the leading dot check, and a 41-character name the length check; size() counts
// UTF-16 code units.
QString PlanStore::nameProblem(const QString& name) const {
    if (name.trimmed().isEmpty()) return QStringLiteral("名称不能为空。");
    if (name != name.trimmed()) return QStringLiteral("名称的开头和结尾不能是空格。");
    if (name.size() > 40) return QStringLiteral("名称不能超过 40 个字。");
    if (name.startsWith(QLatin1Char('.'))) return QStringLiteral("名称不能以“.”开头。");
    // Control characters and the characters Windows forbids in file names are refused, because the
    // name becomes part of the file path.
    for (QChar ch : name)
        if (ch.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(ch))
            return QStringLiteral("名称中不能有 / \\ : * ? \" < > | 这些字符。");
    if (contains(name)) return QStringLiteral("已有名为“%1”的志愿表。").arg(name);
    return {};
}

// QFile::rename does not overwrite an existing target, so renaming onto a taken name fails and
// throws.
void PlanStore::rename(const QString& from, const QString& to) {
    if (!QFile::rename(pathOf(from), pathOf(to)))
        throw FileError(QStringLiteral("无法把志愿表“%1”改名为“%2”。").arg(from, to));
}

void PlanStore::remove(const QString& name) {
    if (!QFile::remove(pathOf(name)))
        throw FileError(QStringLiteral("无法删除志愿表“%1”。").arg(name));
}

// A missing or unreadable record gives an empty name, which callers treat as none; whitespace
// around the stored name is trimmed.
QString PlanStore::lastUsed() const {
    QFile file(dir_ + QLatin1Char('/') + kLastUsedFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

void PlanStore::setLastUsed(const QString& name) {
    writeAtomically(dir_ + QLatin1Char('/') + kLastUsedFile, name.toUtf8());
}

}  // namespace vt::plan
