// The live signal monitor page and its measurement screens, each with the texts and fonts it sets at start-up.
// The screens' template numbers are written out: their layouts are not yet built while these lines register.
#include "Gallery.h"
#include "monitor/Monitor.h"
#include "monitor/ScreenLayouts.h"

namespace {
gallery::Factory Screen(const monitor::ScreenLayout& layout, int titleText = 0) {
    return [&layout, titleText] { return std::make_unique<monitor::MeasurementScreen>(layout, nullptr, titleText); };
}
} // namespace

GALLERY_DIALOG(monitor_ids::kTemplate, [] { return std::make_unique<Monitor>(); });
GALLERY_DIALOG(320, Screen(monitor::kDvbTHScreen));
GALLERY_DIALOG(326, Screen(monitor::kAnalogFmScreen));
GALLERY_DIALOG(323, Screen(monitor::kDvbSScreen, 480));
GALLERY_DIALOG(322, Screen(monitor::kDvbS2Screen));
GALLERY_DIALOG(325, Screen(monitor::kDvbCScreen));
GALLERY_DIALOG(359, Screen(monitor::kVsbScreen));
GALLERY_DIALOG(329, Screen(monitor::kItuJ83Screen));
GALLERY_DIALOG(327, Screen(monitor::kTerrestrialScreen));
GALLERY_DIALOG(328, Screen(monitor::kSatelliteScreen));
