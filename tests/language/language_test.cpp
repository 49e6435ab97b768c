// The language files as the program loads them: every text the program shows has a wording in each shipped
// language, the files line their texts up alike, and the English look-up by element name finds what the
// reports compare with.
#include "InstallationData.h"

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

using namespace installation;

const char* const kLanguages[] = {"English", "Castellano"};

// Text number -> where the program shows it ("subsystem: feature"), from the fixture list.
std::map<int, std::vector<std::string>> TextUses() {
    std::map<int, std::vector<std::string>> uses;
    std::istringstream lines(
        ax::ReadWholeFile(fs::path(ARDELUX_FIXTURES) / "language_text_uses.tsv").value_or(""));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string number, subsystem, feature;
        std::getline(fields, number, '\t');
        std::getline(fields, subsystem, '\t');
        std::getline(fields, feature);
        uses[std::stoi(number)].push_back(subsystem + ": " + feature);
    }
    return uses;
}

class LanguageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        g_strProgramFolder = ax::FromPath(kData);
        g_strDataFolder = ax::FromPath(dataFolder_.path()); // the log of the loader goes there
    }
    void TearDown() override {
        g_strProgramFolder = L"";
        g_strDataFolder = L"";
    }
    TempFolder dataFolder_;
};

TEST_F(LanguageFiles, EveryTextTheProgramShowsHasAWordingInEachLanguage) {
    const auto uses = TextUses();
    ASSERT_GT(uses.size(), 500u);
    const int highest = uses.rbegin()->first;
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        Xml_GlobalObj settings;
        settings.LoadLanguage(ax::Utf8ToWideLossy(language));
        EXPECT_EQ(settings.LanguageName(), ax::Utf8ToWideLossy(language));
        const std::vector<std::wstring> texts = settings.LanguageTexts();
        ASSERT_EQ(texts.size(), static_cast<size_t>(highest + 1));
        for (int n = 0; n <= highest; ++n) {
            const auto use = uses.find(n);
            if (use != uses.end())
                EXPECT_FALSE(texts[n].empty()) << "text " << n << ", shown by " << use->second.front();
            else
                EXPECT_TRUE(texts[n].empty()) << "text " << n << " is shown nowhere";
        }
    }
}

TEST_F(LanguageFiles, BothLanguagesNameTheirTextsAlike) {
    std::vector<std::vector<std::wstring>> names;
    for (const char* language : kLanguages)
        names.push_back(ChildNames(Root(kData / "Language" / (std::string(language) + ".xml"))));
    ASSERT_FALSE(names[0].empty());
    EXPECT_EQ(names[0], names[1]);
    // Text n is looked up by the name n + 101.
    for (size_t n = 0; n < names[0].size(); ++n)
        ASSERT_EQ(names[0][n], std::to_wstring(n + 101)) << n;
}

TEST_F(LanguageFiles, EnglishLookUpByNameFindsTheWordsTheReportsCompare) {
    Xml_GlobalObj settings;
    settings.LoadLanguage(L"Castellano");
    EXPECT_EQ(settings.GetEnglishText(L"415"), L"POWER");
    EXPECT_EQ(settings.GetEnglishText(L"416"), L"LEVEL");
    EXPECT_EQ(settings.GetEnglishText(L"570"), L"All Measurement");
    EXPECT_EQ(settings.GetEnglishText(L"336"), L"Identification");
    // The reports compare measurement names with texts 314 and 315 in whatever language is loaded.
    EXPECT_EQ(settings.GetLanguageText(314), L"POWER");
    EXPECT_EQ(settings.GetLanguageText(315), L"LEVEL");
    // The certificate tells its three flat kinds apart by their texts.
    const std::wstring flat = settings.GetLanguageText(560), offAir = settings.GetLanguageText(561),
                       launch = settings.GetLanguageText(562);
    EXPECT_TRUE(flat != offAir && offAir != launch && flat != launch);
}

TEST_F(LanguageFiles, TextsJoinedWithOtherWordsCarryNoSeparatorOfTheirOwn) {
    // The program appends ":" to these texts itself.
    const int followedByColon[] = {22, 80, 195, 214, 215, 216, 217, 241, 378, 390};
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        Xml_GlobalObj settings;
        settings.LoadLanguage(ax::Utf8ToWideLossy(language));
        for (int n : followedByColon) {
            const std::wstring text = settings.GetLanguageText(n);
            EXPECT_FALSE(text.empty() || text.back() == L':' || text.back() == L' ') << n;
        }
    }
}

TEST_F(LanguageFiles, LanguageMenuOffersTheShippedLanguages) {
    EXPECT_EQ(GetLanguageName(0), L"English");
    EXPECT_EQ(GetLanguageName(1), L"Castellano");
    EXPECT_EQ(GetLanguageName(2), L"");
}

} // namespace
