#pragma once
// What the plan editor page shares with its dialogs and with the plan file and transfer commands: the plan
// list, whose row i shows plan i of the page's table, and the exchange texts through which every dialog
// receives its inputs and hands back its result. Both are touched by the ui thread only.
#include "ui/FileDropList.h"

#include <array>
#include <string>

inline constexpr int kPlanExchangeSize = 45;
// Index 0: the dialog mode before a dialog, its result ("OK" when confirmed) after it; the other indexes
// mirror the plan header (1-3), its defaults (4-8, 10-12, 37), a channel (13-16, 39) and its configuration
// (17-31, 35, 36, 38).
inline std::array<std::wstring, kPlanExchangeSize> g_strPlanExchange;
inline ax::ui::CFileDropListCtrl g_PlanListCtrl;

namespace plan_exchange {
inline constexpr int kMode = 0, kPlanName = 1, kBand = 2, kProtection = 3;
inline constexpr int kDefaultType = 4, kDefaultAnalogStd = 5, kDefaultBandwidth = 6, kDefaultLnb = 7,
                     kLocOscBand = 8, kLocOscLow = 10, kLocOscHigh = 11, kLocOscC = 12, kDefaultDiseqc = 37;
inline constexpr int kChannelName = 13, kFrequency = 14, kSpacing = 15, kCarrierChoice = 16, kCentre = 39;
inline constexpr int kSignalType = 17, kAnalogStd = 18, kFreqOffset = 19, kBandwidth = 20, kLnb = 21,
                     kSymbolRate = 22, kSpInv = 23, kCodeRate = 24, kConstellation = 25, kCarriers = 26,
                     kGuard = 27, kPlp = 28, kIsi = 29, kLayer = 30, kDiseqc = 31, kSatBand = 35,
                     kPolarization = 36, kDslice = 38;
// The 18 configuration indexes in the order of ChannelPlanRecord::ConfigurationLists.
inline constexpr int kConfiguration[18] = {kSignalType, kAnalogStd, kFreqOffset,   kBandwidth,    kLnb,
                                           kSymbolRate, kSpInv,     kCodeRate,     kConstellation, kCarriers,
                                           kGuard,      kPlp,       kIsi,          kDiseqc,       kLayer,
                                           kSatBand,    kPolarization, kDslice};
} // namespace plan_exchange

inline std::wstring& PlanExchange(int index) {
    return g_strPlanExchange.at(std::size_t(index));
}
