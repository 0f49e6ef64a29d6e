/*
 * Chooses the program's folder at start-up and keeps a data folder filled from a source folder.
 * Decisions are pure functions over fact structs (useDataFolder, sampleStep); settle and fill
 * gather those facts from the disk and act on the results. The marker file remembers which sample
 * version was copied and which was announced. Without it, fill would copy or announce again at
 * every start. Failures are collected into one message rather than stopping the copy of the other
 * files.
 */
#include "platform/DataFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/AtomicFile.h"
#include "platform/ExeDir.h"

namespace vt::datafolder {

namespace {

// The name of the marker file, kept in the data folder.
const char kMarkerName[] = "sample-version";

QString withSlash(QString dir) {
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

// A sample's version is its content: a rebuilt package with the same data is no news.
QString fileVersion(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // An unreadable sample gives an empty version, which sampleStep treats as no sample at all.
    if (!hash.addData(&f)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

// ok tells a missing file from an empty one; callers that pass no ok get empty bytes for both.
QByteArray readAll(const QString& path, bool* ok = nullptr) {
    QFile f(path);
    const bool opened = f.open(QIODevice::ReadOnly);
    if (ok) *ok = opened;
    return opened ? f.readAll() : QByteArray();
}

QString copyFailure(const QString& from, const QString& to) {
    return QStringLiteral("无法把 %1 复制到 %2")
        .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
}

}  // namespace

QString databaseFileName() { return QStringLiteral("浙江省高考填报志愿筛选数据信息.mdb"); }

QStringList shippedFileNames() {
    return {databaseFileName(), QStringLiteral("封面.html"), QStringLiteral("xxgkbg.png")};
}

bool useDataFolder(const FolderFacts& facts) {
    if (!facts.exeWritable) return true;
    // A writable folder with its own database serves itself; a writable folder with no database
    // while the shared folder has one is an installed layout.
    return !facts.exeHasDatabase && facts.sharedHasDatabase;
}

// Example: marker {A,A} and shared B gives an announcement and marker {A,B}. At the next start B
// equals announced, so nothing happens. If the sample goes back to A, it equals copied and nothing
// happens either.
SampleStep sampleStep(const SampleFacts& facts) {
    SampleStep step;
    step.marker = facts.marker;
    if (facts.sharedVersion.isEmpty()) return step;
    if (!facts.userHasDatabase) {
        step.copyDatabase = true;
        step.marker = {facts.sharedVersion, facts.sharedVersion};
        return step;
    }
    if (facts.marker.copied.isEmpty()) {
        // A database of unknown origin: what lies in the shared folder now is the baseline.
        step.marker = {facts.sharedVersion, facts.sharedVersion};
        return step;
    }
    if (facts.sharedVersion != facts.marker.copied &&
        facts.sharedVersion != facts.marker.announced) {
        step.announce = true;
        step.marker.announced = facts.sharedVersion;
    }
    return step;
}

QByteArray markerText(const SampleMarker& marker) {
    return "copied=" + marker.copied.toUtf8() + "\nannounced=" + marker.announced.toUtf8() + "\n";
}

SampleMarker parseMarker(const QByteArray& text) {
    SampleMarker marker;
    // Lines without '=' are skipped, a line splits at its first '=', and a later duplicate key
    // overrides an earlier one.
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        const int eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = line.left(eq).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key == "copied")
            marker.copied = value;
        else if (key == "announced")
            marker.announced = value;
    }
    return marker;
}

QString newerSampleMessage(const QString& samplePath, const QString& databasePath) {
    return QStringLiteral(
               "有新版本的示例数据库：\n%1\n\n您自己的数据库没有被替换：\n%2\n\n"
               "如要改用新的示例数据，请先关闭程序，再把新的示例数据库复制过去。")
        .arg(QDir::toNativeSeparators(samplePath), QDir::toNativeSeparators(databasePath));
}

Settled settle(const QString& exeFolder, const QString& dataFolder) {
    const QString exe = withSlash(exeFolder);
    // The shared folder lies beside the executable's parent, e.g. /usr/bin/ gives
    // /usr/share/veltrano/.
    const QString shared = withSlash(QDir::cleanPath(exe + QStringLiteral("../share/veltrano")));

    FolderFacts facts;
    facts.exeWritable = QFileInfo(exeFolder).isWritable();
    facts.exeHasDatabase = QFileInfo::exists(exe + databaseFileName());
    facts.sharedHasDatabase = QFileInfo::exists(shared + databaseFileName());
    // The executable's own folder serves, so nothing is copied and nothing is reported.
    if (!useDataFolder(facts)) return {exe, {}, {}};
    // A read-only copy that carries its own files (a CD, a read-only mount) is their source.
    return fill(facts.sharedHasDatabase ? shared : exe, dataFolder);
}

Settled fill(const QString& sourceFolder, const QString& dataFolder) {
    const QString source = withSlash(sourceFolder);
    const QString data = withSlash(dataFolder);
    Settled result{data, {}, {}};
    if (!QDir().mkpath(data)) {
        result.error = QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(data));
        return result;
    }
    QStringList failures;

    // The cover page and the background belong to the program: a changed one replaces the copy.
    for (const QString& name : shippedFileNames().mid(1)) {
        bool ok = false;
        const QByteArray bytes = readAll(source + name, &ok);
        // A file missing from the source is skipped without a failure.
        if (!ok) continue;
        // An identical copy is left alone, so unchanged files are never rewritten.
        if (QFileInfo::exists(data + name) && readAll(data + name) == bytes) continue;
        if (!writeFileAtomically(data + name, bytes))
            failures << copyFailure(source + name, data + name);
    }

    // The database is the user's own once copied.
    const QString sample = source + databaseFileName();
    const QString database = data + databaseFileName();
    SampleFacts sampleFacts;
    sampleFacts.sharedVersion = fileVersion(sample);
    sampleFacts.userHasDatabase = QFileInfo::exists(database);
    sampleFacts.marker = parseMarker(readAll(data + QLatin1String(kMarkerName)));
    SampleStep step = sampleStep(sampleFacts);
    if (step.copyDatabase) {
        bool ok = false;
        const QByteArray bytes = readAll(sample, &ok);
        if (!ok || !writeFileAtomically(database, bytes)) {
            failures << copyFailure(sample, database);
            // A failed copy keeps the old marker, so the next start still finds no database and
            // tries the copy again.
            step.marker = sampleFacts.marker;
        }
    }
    if (step.announce) result.announcement = newerSampleMessage(sample, database);
    // The marker is written only when the step changed it.
    if (!(step.marker == sampleFacts.marker) &&
        !writeFileAtomically(data + QLatin1String(kMarkerName), markerText(step.marker))) {
        // Without the marker the news would come again at every start; say nothing instead.
        result.announcement.clear();
        failures << QStringLiteral("无法写入 %1")
                        .arg(QDir::toNativeSeparators(data + QLatin1String(kMarkerName)));
    }
    // Empty when every step worked; otherwise one line per failure.
    result.error = failures.join(QLatin1Char('\n'));
    return result;
}

QString userDataFolder() {
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("veltrano/");
}

Settled settleForRunningProgram() {
    Settled settled = settle(QCoreApplication::applicationDirPath(), userDataFolder());
    // exeDir() is moved only when the data folder serves; both sides carry a trailing '/', so the
    // comparison matches.
    if (settled.folder != withSlash(QCoreApplication::applicationDirPath()))
        setExeDirOverride(settled.folder);
    return settled;
}

}  // namespace vt::datafolder
