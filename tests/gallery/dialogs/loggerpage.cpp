// The data logger page of the Advanced utilities window.
#include "Gallery.h"
#include "loggerpage/DataLoggerDlg.h"

GALLERY_DIALOG(datalogger_ids::kTemplate, [] { return std::make_unique<CDataLoggerDlg>(); });
