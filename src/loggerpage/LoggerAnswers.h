#pragma once
// What the equipment answers to the data logger page, read without a link: the start of a classic file
// answer as it arrives, and the Morven listing answers.
#include <functional>
#include <string>

namespace ax::loggerpage {

// The start of a classic file answer: blanks before it are dropped, and reads go on until its 11 header bytes
// ("*FL" and 8 hexadecimal digits) are in or a read brings nothing. `bytes` is what the first read brought.
std::string StreamStart(std::string bytes, const std::function<std::string()>& readMore);

// The number of data logger files a Morven "*?INSTALLATION CURRENT" answer announces: the number after
// "DATALOGGER=" in its first word that names "DATALOGGER"; 0 when there is none.
int DataLoggerFileCount(const std::wstring& reply);

} // namespace ax::loggerpage
