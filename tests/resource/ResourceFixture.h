#pragma once
// A program folder (Equipment.xml, languages, Server.xml naming the FTP double), a data folder (Client.xml,
// Resource.xml) and the settings object over them, in a temporary folder of the test's own; helpers to build
// file trees.
#include "ResourceFolders.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bServiceUser = false;
        g_strMorvenResources = L"";
        UseInstallation(tmp.path(), program, data, settings);
        settings.SetResourceValue(ax::FromPath(data), L"2");
    }
    void TearDown() override {
        g_bServiceUser = false;
        g_pXmlGlobalObj = nullptr;
    }

    void UseFtp(const std::string& address, const std::string& user, const std::string& password) {
        WriteServerXml(program, address, user, password);
    }
    void Detected(const std::wstring& family, const std::wstring& familyId, const std::wstring& format) {
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_Name = family;
            r.E_FamilyName = family;
            r.E_FamilyID = familyId;
            r.E_FileFormat = format;
        });
    }
    std::filesystem::path Store() const { return data / "Resource"; }
    std::string Log() const { return ax::ReadWholeFile(data / "Log" / "Day.log").value_or(""); }

    TempFolder tmp;
    std::filesystem::path program = tmp.path() / "program";
    std::filesystem::path data = tmp.path() / "data";
    Xml_GlobalObj settings;
};
