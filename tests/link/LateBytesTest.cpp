// A query the unit answers only after the program gave it up: its late verdict and answer are read by no one,
// and the next query gets its own answer, on either link.
#include <chrono>
#include <future>
#include <thread>

#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsTelnet.h"
#include "LinkFixture.h"

namespace {

class LateBytesTest : public LinkFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The version query on the link of the test.
    std::wstring Query(const std::wstring& command) {
        return GetParam() ? CEquipmentCommands_Telnet().QueryEquipmentValue(command)
                          : CEquipmentCommands().QueryEquipmentValue(command);
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLinks, LateBytesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tcp" : "Pty"; });

TEST_P(LateBytesTest, TheNextQueryGetsItsOwnAnswer) {
    ShortWaits();
    auto& instrument = GetParam() ? Ethernet("taliska.profile") : Serial("taliska.profile");
    if (GetParam()) {
        ASSERT_TRUE(OpenEthernet());
    }
    // The unit takes "*?SLOW" (XOFF) and gives its verdict and answer once the program gave up waiting.
    std::promise<void> gaveUp;
    std::shared_future<void> late = gaveUp.get_future().share();
    instrument.AddCommand({"*?SLOW", false, [late](sim::Session& s, const sim::Request& r) {
                               late.wait();
                               return sim::Reply{true, s.Answer(r.line, "LATE"), {}};
                           }});
    const std::wstring slow = Query(L"*?SLOW");
    gaveUp.set_value();
    EXPECT_EQ(slow, L"ERR");
    // The late bytes are out, and on the pty in the program's queue.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         instrument.GetTranscript().ToPc().find("LATE\r\x11") == std::string::npos &&
         std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!GetParam()) g_SerialPort.WaitEvent(nullptr, 2000);

    EXPECT_EQ(Query(L"*?VE"), L"2.05.1");
    EXPECT_EQ(Query(L"*?VE"), L"2.05.1");
    EXPECT_EQ(DayLog().find("LATE"), std::string::npos) << DayLog();
}
