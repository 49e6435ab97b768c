#pragma once
// The nine measurement screens of the monitor: template, look, start texts, bar and poll cycle of each.
#include "monitor/MeasurementScreen.h"

namespace monitor {

extern const ScreenLayout kDvbTHScreen;
extern const ScreenLayout kAnalogFmScreen;
extern const ScreenLayout kDvbSScreen; // DVB-S and DSS
extern const ScreenLayout kDvbS2Screen;
extern const ScreenLayout kDvbCScreen;
extern const ScreenLayout kVsbScreen;
extern const ScreenLayout kItuJ83Screen;
extern const ScreenLayout kTerrestrialScreen;
extern const ScreenLayout kSatelliteScreen;

} // namespace monitor
