#pragma once
// The program's daily log as it stands, for a look program that waits on a line the program logs.
#include "foundation/Globals.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <string>

namespace look {

inline std::string DayLog() {
    return ax::ReadWholeFile(ax::ToPath(g_strDataFolder.Get()) / "Log" / "Day.log").value_or("");
}

} // namespace look
