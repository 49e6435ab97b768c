// The main window's dialogs. The main window itself is shown in both languages by the Ethernet look test.
#include "app/AboutBox.h"
#include "app/PendingPage.h"
#include "app/Splash.h"
#include "app/TelnetDlg.h"
#include "Gallery.h"

GALLERY_DIALOG(293, [] { return std::make_unique<ax::app::Splash1>(); });
GALLERY_DIALOG(300, [] { return std::make_unique<ax::app::CAbout>(); });
GALLERY_DIALOG(353, [] { return std::make_unique<TelnetDlg>(); });
GALLERY_DIALOG(kPendingPageTemplate, [] { return std::make_unique<PendingPage>(); });
