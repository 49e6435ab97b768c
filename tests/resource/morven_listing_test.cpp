// The EQUIPMENT list of a Morven unit (the simulator on a pty and on TCP): the access command goes only when
// its code is configured.
#include "TransferFixture.h"

#include <chrono>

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
        if (wait)
            ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(60)));
    }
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
