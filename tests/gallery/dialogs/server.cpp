// The dialogs of the maker's server: the technician login and the program update offer.
#include "Gallery.h"
#include "server/UpdateSoftware.h"
#include "server/UserLogin.h"

GALLERY_DIALOG(363, [] { return std::make_unique<UserLogin>(); });
GALLERY_DIALOG(277,
               [] { return std::make_unique<UpdateSoftware>(nullptr, L"http://127.0.0.1:9/setup.exe"); });
