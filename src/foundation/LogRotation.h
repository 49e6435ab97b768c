#pragma once
// The daily rotation of "Log/Day.log": the log of an earlier day gets that day's date as its name.
#include <ctime>
#include <string>

// Day-month-year without leading zeros, as "LastLaunch" holds it: 5-3-2014.
std::wstring DateText(const std::tm& date);

// When "Log/Day.log" exists and "LastLaunch" of Client.xml is not today, moves it to "Log/<LastLaunch>.log"
// (unless that file exists) and sets "LastLaunch" to today. Needs g_pXmlGlobalObj.
void RotateDailyLog();
void RotateDailyLog(const std::tm& today);
