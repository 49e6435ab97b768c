#pragma once
// The log e-mail of the main window's Help menu comes from the tools subsystem above this layer: the program
// registers its dialog and its sender before the main window starts.
#include <functional>

class CArdelux40Dlg;

struct LogMailTools {
    std::function<void(CArdelux40Dlg&)> runDialog; // modal; its OK leaves the message in g_strMode
    std::function<void(CArdelux40Dlg&)> send;      // on the e-mail worker thread
};

void RegisterLogMailTools(LogMailTools tools);
// The registered tools; empty functions when none are registered.
LogMailTools RegisteredLogMailTools();
