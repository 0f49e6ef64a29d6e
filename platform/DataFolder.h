#pragma once

// Where the program keeps its files. A program whose own folder can be written (a build folder,
// a copy on a USB stick) keeps every file beside its executable. An installed program
// (/usr/bin/veltrano, with its read-only files in /usr/share/veltrano) keeps them in the
// user's data folder ($XDG_DATA_HOME/veltrano): the read-only files are copied there from the
// shared folder, and the settings and the scratch page are written there.

#include <QString>
#include <QStringList>

namespace vt::datafolder {

// The files the program reads that ship with it; the database is the user's own once copied.
QString databaseFileName();
QStringList shippedFileNames();  // database, cover page, background image

// ---- Decisions (pure) ----

struct FolderFacts {
    bool exeWritable = false;        // the executable's folder can be written
    bool exeHasDatabase = false;     // the database lies beside the executable
    bool sharedHasDatabase = false;  // the shared folder (../share/veltrano) holds the sample
};

// The executable's folder serves when it can be written, unless it is an installed layout (no
// database of its own, the sample in the shared folder): root can write /usr/bin, yet an
// installed program must not fill it with its files.
bool useDataFolder(const FolderFacts& facts);

// What the marker file in the data folder remembers about the sample database: the version the
// user's database was copied from, and the newest version the user was told about.
struct SampleMarker {
    QString copied;
    QString announced;
    bool operator==(const SampleMarker&) const = default;
};

struct SampleFacts {
    QString sharedVersion;  // empty: no sample in the shared folder
    bool userHasDatabase = false;
    SampleMarker marker;  // empty fields: no marker yet
};

struct SampleStep {
    bool copyDatabase = false;  // the sample becomes the user's database
    bool announce = false;      // tell the user that a newer sample exists
    SampleMarker marker;        // what the marker holds afterwards
    bool operator==(const SampleStep&) const = default;
};

// The user's database is never replaced: it is copied only when missing, and a different sample
// in the shared folder is announced once.
SampleStep sampleStep(const SampleFacts& facts);

// The marker file's text and back; unknown lines are ignored.
QByteArray markerText(const SampleMarker& marker);
SampleMarker parseMarker(const QByteArray& text);

// The message that tells the user about a newer sample.
QString newerSampleMessage(const QString& samplePath, const QString& databasePath);

// ---- Start-up ----

struct Settled {
    QString folder;        // the folder that serves as the program's folder, with trailing '/'
    QString announcement;  // a message to show once the window is up; empty: none
    QString error;         // a folder or copy that failed; empty: none
};

// Decides the folder for a program in exeFolder whose data folder would be dataFolder, and fills
// the data folder when it serves: from the shared folder, or from the executable's own folder
// when that is a read-only copy with the files beside it. Does not touch exeDir().
Settled settle(const QString& exeFolder, const QString& dataFolder);

// Makes the data folder and copies the shipped files from sourceFolder: the cover page and the
// background when missing or changed, the database only when missing (a different sample is
// announced once); updates the marker.
Settled fill(const QString& sourceFolder, const QString& dataFolder);

// The user's data folder: $XDG_DATA_HOME/veltrano, by default ~/.local/share/veltrano.
QString userDataFolder();

// At start-up: settles the folder for the running program and points exeDir() at it.
Settled settleForRunningProgram();

}  // namespace vt::datafolder
