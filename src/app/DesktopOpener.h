#pragma once
// Opening a file, a folder or a web page with the desktop's opener. The opener may run the viewer until it is
// closed, so it is waited for on a worker; a second request opens another viewer.
#include "app/WorkerThread.h"

#include <string>

// When the opener fails (nothing installed for the file, or no opener at all), an error box shows language
// text `failedText`, a line break and the path, captioned with language text 99.
void OpenWithDesktop(WorkerThread& slot, const std::wstring& path, int failedText);

// When the address is refused or no browser can open it, an error box shows language text 640, a line break
// and the address, captioned with language text 99.
void OpenWebPage(WorkerThread& slot, const std::wstring& url);
