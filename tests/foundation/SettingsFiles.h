#pragma once
// Small settings, language and default files for the foundation tests, written UTF-16LE with a byte-order
// mark and the declaration line, as the program writes them.
#include "platform/Files.h"
#include "platform/Text.h"

#include <filesystem>
#include <string>

// The default files the data folder receives, relative to it.
inline const char* const kDefaultFiles[] = {"Client.xml",
                                            "Resource.xml",
                                            "ConfigFiles/Generic_Config.xml",
                                            "ConfigFiles/ICT_Config.xml",
                                            "ConfigFiles/Zell_Config.xml",
                                            "ConfigFiles/TDT_Config.xml"};

inline std::string ReadOrMissing(const std::filesystem::path& file) {
    return ax::ReadWholeFile(file).value_or("<missing>");
}

inline void WriteXmlFile(const std::filesystem::path& file, const std::wstring& body,
                         bool declaration = true) {
    std::filesystem::create_directories(file.parent_path());
    std::string bytes = "\xFF\xFE";
    ax::AppendUtf16Le(bytes, (declaration ? L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" : L"") + body);
    ax::ReplaceFile(file, bytes);
}

inline std::wstring ReadXmlFile(const std::filesystem::path& file) {
    const std::string bytes = ax::ReadWholeFile(file).value_or("");
    return bytes.rfind("\xFF\xFE", 0) == 0 ? ax::Utf16LeToWide(bytes.substr(2)) : L"<not UTF-16LE>";
}

// Client.xml with the given "Others" and "XON"/"ACK" elements.
inline std::wstring ClientXml(const std::wstring& others, const std::wstring& xon = L"",
                              const std::wstring& ack = L"") {
    return L"<Client>\n<Others>" + others + L"</Others>\n<XON><TimeOut>" + xon +
           L"</TimeOut></XON>\n<ACK><TimeOut>" + ack + L"</TimeOut></ACK>\n</Client>\n";
}
