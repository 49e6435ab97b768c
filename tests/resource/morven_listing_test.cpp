// The EQUIPMENT list of a Morven unit (the simulator on a pty and on TCP): the access command goes only when
// its code is configured, a listing ends at the user's stop, and a count no unit holds is not listed.
#include "TransferFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace ax::ui;
using namespace resource_ids;

namespace {

class MorvenListingTest : public TransferTest {
protected:
    // A double click on a row of the EQUIPMENT list, as the user opens a level; `wait` for the listing's end.
    void Open(const std::wstring& item, bool wait = true) {
        const auto items = Items(kEquipmentList);
        const int row = int(std::find(items.begin(), items.end(), item) - items.begin());
        ASSERT_LT(row, int(items.size())) << ax::WideToUtf8(item);
        drv.SelectRows(page.GetDlgItem(kEquipmentList), {row});
        drv.DoubleClick(page.GetDlgItem(kEquipmentList));
        if (wait) {
            ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(60)));
        }
    }
    // The unit's "Datalogger" folder announces `files` entries and names each one asked for, `pauseMs` apart.
    void AnnounceFiles(const std::string& files, int pauseMs = 0) {
        sim->AddCommand({"*?DIR PATH=DATALOGGER/", true, [=, this](sim::Session&, const sim::Request& r) {
                             const size_t number = r.line.find("NUMBER=");
                             if (number == std::string::npos)
                                 return sim::Reply{true, "*DIR FILES=" + files + "\r\x11", {}};
                             ++asked;
                             std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                             const std::string name = "F" + r.line.substr(number + 7) + ".xml";
                             return sim::Reply{true, "*DIR NAME=" + name + "\r\x11", {}};
                         }});
    }
    std::atomic<int> asked{0}; // names asked for
};

} // namespace

// The installation knows no code for the Morven command type: instead of a bare CR (which the unit refuses)
// nothing goes before the listing, the log says why, and the listing goes on.
TEST_F(MorvenListingTest, WithoutAnAccessCodeNothingGoesInItsPlace) {
    for (const bool ethernet : {false, true}) {
        SCOPED_TRACE(ethernet ? "TCP" : "pty");
        Instrument("morven.profile", L"MORVEN", L"50", ethernet);
        settings.UpdateEquipment([](EquipmentRecord& r) { r.CommandType = 2; });
        Put(instrument / "DATALOGGER" / "ROOF.xml");
        drv.Run([this] { page.ResetEquipmentList(); });
        Open(L"Equipment");
        Open(L"Datalogger");
        EXPECT_EQ(Items(kEquipmentList), (std::vector<std::wstring>{L"..", L"ROOF.xml"}));
        const std::string sent = sim->GetTranscript().FromPc();
        EXPECT_EQ(sent.rfind("*?INSTALLATION CURRENT\r", 0), 0u) << "the listing is the first thing sent";
        EXPECT_EQ(sent.find("\r\r"), std::string::npos) << "no bare CR between the commands";
        EXPECT_NE(Log().find("No access code configured for command type 2"), std::string::npos);
        EXPECT_EQ(Log().find("NAK received for the command"), std::string::npos);
        EXPECT_TRUE(drv.Boxes().empty());
    }
}

// A count no unit holds is a garbled answer: no name is asked for and the failure is reported.
TEST_F(MorvenListingTest, AnAbsurdCountIsNotListed) {
    Instrument("morven.profile", L"MORVEN", L"50", true);
    Open(L"Equipment");
    AnnounceFiles("2147483647");
    Open(L"Datalogger");
    EXPECT_EQ(asked.load(), 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts().back(), L"MORVEN unit " + T(66));
    EXPECT_NE(Log().find("Entry count out of range for the command :*?DIR PATH=DATALOGGER/"),
              std::string::npos);
}

// Cancel during a long listing, answered Yes: the listing ends at the next name instead of asking for them
// all. The names asked for are counted from the stop, which the click has made when it returns: at most the
// one already on its way follows it, however late this thread comes to the click.
TEST_F(MorvenListingTest, TheUsersStopEndsALongListing) {
    Instrument("morven.profile", L"MORVEN", L"50");
    Open(L"Equipment");
    AnnounceFiles("5000", 5);
    Open(L"Datalogger", false);
    ASSERT_TRUE(drv.WaitFor([this] { return asked > 20; }, std::chrono::seconds(30)));
    drv.AnswerNextBox(IDYES);
    drv.Click(page.GetDlgItem(kExit));
    const int askedAtTheStop = asked;
    EXPECT_EQ(BoxTexts().back(), T(188));
    ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(10)));
    EXPECT_LE(asked.load(), askedAtTheStop + 1);
    EXPECT_EQ(BoxTexts().size(), 1u) << "a stop is no failure";
}

// A unit that gives up in the middle of a skin and idles with an XON every 10 ms until it hears from the
// program: the receive fails and the older skin stays. The listing that follows starts clean: none of the
// idle XONs, nor a late byte of one exchange, becomes part of another's answer, and the active installation
// is listed as such and opens.
TEST_F(MorvenListingTest, AListingAfterAUnitGaveUpMidFileShowsTheActiveInstallation) {
    for (const bool ethernet : {false, true}) {
        SCOPED_TRACE(ethernet ? "TCP" : "pty");
        Instrument("morven.profile", L"MORVEN", L"50", ethernet);
        g_strMorvenResources = L"Skins*SKINS/*SKINS*skn";
        std::string skin(5000, '\0');
        for (size_t i = 0; i < skin.size(); ++i)
            skin[i] = static_cast<char>(i * 7 + 3);
        Put(instrument / "CURRENT" / "SKINS" / "blue.skn", skin);
        const std::filesystem::path local = Store() / "MORVEN" / "ActiveInstallation" / "Skins" / "blue.skn";
        Put(local, "older");
        drv.Run([this] { page.ResetEquipmentList(); });
        Open(L"Equipment");
        Open(L"DEFAULT(Active)");
        Open(L"Skins");
        sim->AddFault(sim::Fault::Parse("cutframes:1500:10@cmd=blue.skn"));
        Select(kEquipmentList, {L"blue.skn"});
        drv.AnswerNextBox(IDYES);
        Run(kEquipmentToPc);
        EXPECT_EQ(ax::ReadWholeFile(local).value_or("-"), "older");

        drv.Run([this] { page.ResetEquipmentList(); });
        Open(L"Equipment");
        std::wstring listed;
        for (const std::wstring& item : Items(kEquipmentList))
            listed += item + L" ";
        for (const std::wstring& box : BoxTexts())
            listed += L"| box: " + box;
        EXPECT_NE(listed.find(L"DEFAULT(Active)"), std::wstring::npos) << ax::WideToUtf8(listed);
        Open(L"DEFAULT(Active)");
        EXPECT_EQ(Items(kEquipmentList), (std::vector<std::wstring>{L"..", L"Skins"}));
        EXPECT_EQ(Log().find("Active Installation Name :\\x13"), std::string::npos);
        EXPECT_NE(Log().find("Active Installation Name :DEFAULT"), std::string::npos);
        sim->Stop();
        g_SerialPort.Close();
        g_TelnetSocket.Close();
    }
}
