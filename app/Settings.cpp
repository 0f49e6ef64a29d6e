// The settings file "QMRD.ini": window bounds and the current year's batch lines.

#include <cmath>
#include <limits>

#include "app/TForm1.h"
#include "platform/ExeDir.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"

namespace {

const QString kSection = QStringLiteral("QMRD");

// A number read from the file into a single-precision field; what does not fit gives 0.
float singleOrZero(double value) {
    // Infinity, NaN and magnitudes beyond the largest float cannot be held by a float, so they
    // read as 0; values inside the range are only rounded to single precision.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return 0;
    return static_cast<float>(value);
}

}  // namespace

// The file sits beside the executable, whatever the working directory is.
QString TForm1::settingsPath() const { return vt::exeDir() + QStringLiteral("QMRD.ini"); }

void TForm1::LoadSettings() {
    const vt::IniFile ini(settingsPath());
    // Each key falls back to its default on its own: with no file, the window opens 1104 by 644 at
    // 96, 54 and all three batch lines are 0.
    WinLeft = ini.readInteger(kSection, QStringLiteral("YLeft"), 96);
    WinTop = ini.readInteger(kSection, QStringLiteral("YTop"), 54);
    WinHeight = ini.readInteger(kSection, QStringLiteral("YHeight"), 644);
    WinWidth = ini.readInteger(kSection, QStringLiteral("YWidth"), 1104);
    BatchLineNow1 = singleOrZero(ini.readFloat(kSection, QStringLiteral("NYB1"), 0));
    BatchLineNow2 = singleOrZero(ini.readFloat(kSection, QStringLiteral("NYB2"), 0));
    BatchLineNow3 = singleOrZero(ini.readFloat(kSection, QStringLiteral("NYB3"), 0));
}

void TForm1::SaveSettings() {
    vt::IniFile ini(settingsPath());
    ini.writeInteger(kSection, QStringLiteral("YLeft"), WinLeft);
    ini.writeInteger(kSection, QStringLiteral("YTop"), WinTop);
    ini.writeInteger(kSection, QStringLiteral("YHeight"), WinHeight);
    ini.writeInteger(kSection, QStringLiteral("YWidth"), WinWidth);
    ini.writeFloat(kSection, QStringLiteral("NYB1"), BatchLineNow1);
    ini.writeFloat(kSection, QStringLiteral("NYB2"), BatchLineNow2);
    ini.writeFloat(kSection, QStringLiteral("NYB3"), BatchLineNow3);
    // The file is written once, after all seven keys are set.
    ini.save();
}
