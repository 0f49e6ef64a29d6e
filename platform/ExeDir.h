#pragma once

#include <QString>

namespace vt {

// The executable's folder with its trailing separator; every file of the program is found by
// putting its bare name directly behind it. An installed program points it at the user's data
// folder at start-up (platform/DataFolder.h); tests point it at a folder of their own.
QString exeDir();
void setExeDirOverride(const QString& folder);

}  // namespace vt
