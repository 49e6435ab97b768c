// An exchange the unit answers only after the program gave it up: its late verdict and answer are read by no
// one, and the next query or listing gets its own answer, on either link.
#include <chrono>
#include <future>
#include <thread>
#include <tuple>

#include "foundation/Log.h"
#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/ResourceLink.h"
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
    EXPECT_TRUE(OnlySkipped("LATE")) << DayLog();
}

namespace {

// A listing after a send or a query whose XOFF, verdict and answer come only once the program gave up waiting
// (on either link). The listing before ended its reply with CR XON, which spares the next one its XON wait.
class LateListingTest : public LinkFixture, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLinks, LateListingTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Tcp" : "Pty") +
                                    (std::get<1>(info.param) ? "AfterASend" : "AfterAQuery");
                         });

TEST_P(LateListingTest, ShowsItsOwnInstallation) {
    const auto [ethernet, send] = GetParam();
    // Only the slow exchange's XOFF wait is meant to run out.
    OwnWaits();
    auto& instrument = ethernet ? Ethernet("morven.profile") : Serial("morven.profile");
    if (ethernet) {
        ASSERT_TRUE(OpenEthernet());
    } else {
        ResourceLink().OpenEquipmentPort();
    }
    CEquipmentCommands_Telnet telnet;
    const auto list = [&] {
        return ethernet ? telnet.QueryListReply(L"*?INSTALLATION CURRENT")
                        : ResourceLink().QueryListReply(L"*?INSTALLATION CURRENT");
    };
    const std::wstring installation = L"*INSTALLATION NAME=DEFAULT";
    ASSERT_EQ(list().rfind(installation, 0), 0u);

    // The unit takes the slow line once the program gave up its XOFF, and a little later still: the listing
    // that follows has begun by then.
    std::promise<void> gaveUp;
    std::shared_future<void> late = gaveUp.get_future().share();
    for (const char* slow : {"*SLOWSEND", "*?SLOWXOFF"})
        instrument.AddCommand({slow, false,
                               [late](sim::Session& s, const sim::Request& r) {
                                   late.wait_for(std::chrono::seconds(60));
                                   std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                   const bool query = r.line.starts_with("*?");
                                   return sim::Reply{true, query ? s.Answer(r.line, "LATE-ANSWER") : "", {}};
                               },
                               true});
    std::wstring failed;
    if (send)
        failed = ethernet ? CEquipmentCommands_Telnet().SendCommandHandshake(L"*SLOWSEND")
                          : ResourceLink().SendCommandHandshake2(L"*SLOWSEND");
    else
        failed = ethernet ? CEquipmentCommands_Telnet().QueryEquipmentValue(L"*?SLOWXOFF")
                          : CEquipmentCommands().QueryEquipmentValue(L"*?SLOWXOFF");
    gaveUp.set_value();
    EXPECT_EQ(failed, send ? L"ErrXOFF" : L"ERR");

    const std::wstring listed = list();
    EXPECT_EQ(listed.rfind(installation, 0), 0u) << ax::WideToUtf8(LoggedName(listed));
    EXPECT_TRUE(OnlySkipped("LATE")) << DayLog();
}

namespace {

// A give-up belongs to the unit on the port where it happened: the presence check of another port, as the
// port enumeration makes it, writes its "*" at once, also to a unit that has no XON waiting.
class GiveUpOnOnePortTest : public LinkFixture {};

} // namespace

TEST_F(GiveUpOnOnePortTest, LeavesThePresenceCheckOfAnotherAlone) {
    OwnWaits();
    Serial("taliska.profile");
    CEquipmentCommands commands;
    commands.OpenEquipmentPort(settings.Equipment().E_ComPort);
    ASSERT_EQ(commands.WaitForXoff(0), L"ERR");

    sim::Options options;
    options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" /
                                         "profiles" / "taliska.profile");
    auto other = sim::Simulator::OnPty(options);
    other->AddFault(sim::Fault::Parse("noxon@line=0"));
    settings.UpdateEquipment([&](EquipmentRecord& r) { r.E_ComPort = ax::AnsiToWide(other->SlavePath()); });
    g_SerialPort.Close();
    EXPECT_TRUE(commands.CheckEquipmentResponse()) << DayLog();
    g_SerialPort.Close();
    other->Stop();
}
