#pragma once
// The folders a resource test runs in: a program folder with the installation's languages and Equipment.xml
// and a Server.xml naming the FTP store, a data folder with Client.xml and Resource.xml; and files put into
// trees.
#include <filesystem>
#include <fstream>
#include <string>

#include <cstdlib>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/Paths.h"

inline void Put(const std::filesystem::path& path, const std::string& bytes = "x") {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Whether a regular file of `folder` (and below) holds exactly `bytes`.
inline bool FolderHolds(const std::filesystem::path& folder, const std::string& bytes) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file() && ax::ReadWholeFile(entry.path()) == bytes) return true;
    return false;
}

// The servlets at `servlets` (by default a port that refuses), "Morven" the Morven resource list's.
inline void WriteServerXml(const std::filesystem::path& program, const std::string& ftpAddress,
                           const std::string& user, const std::string& password,
                           const std::string& servlets = "http://127.0.0.1:1") {
    std::ofstream(program / "Server.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << servlets
        << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n<11>Family</11>\n<12>Morven</12>\n"
           "<FtpAddress>"
        << ftpAddress << "</FtpAddress>\n<ftpuser>" << user << "</ftpuser>\n<ftppass>" << password
        << "</ftppass>\n<AccessCode0>*1234&amp;</AccessCode0>\n</Server>\n";
}

inline void MakeInstallation(const std::filesystem::path& program, const std::filesystem::path& data) {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(ARDELUX_SOURCE_DIR) / "data";
    fs::create_directories(program);
    fs::create_directories(data);
    fs::copy(source / "Language", program / "Language", fs::copy_options::recursive);
    fs::copy_file(source / "Equipment.xml", program / "Equipment.xml");
    fs::copy_file(source / "Client.xml", data / "Client.xml");
    fs::copy_file(source / "Resource.xml", data / "Resource.xml");
    WriteServerXml(program, "127.0.0.1:1", "reader", "s3cret");
}

// A fresh installation under the test's folders, with the settings object over it in English and the log on.
inline void UseInstallation(const std::filesystem::path& home, const std::filesystem::path& program,
                            const std::filesystem::path& data, Xml_GlobalObj& settings) {
    MakeInstallation(program, data);
    setenv("HOME", home.c_str(), 1);
    g_strProgramFolder = ax::FromPath(program);
    g_strDataFolder = ax::FromPath(data);
    g_bLogOn = true;
    g_pXmlGlobalObj = &settings;
    settings.LoadLanguage(L"English");
}
