// A device that never goes quiet, met after an exchange gave up: what the next exchange reads through before
// its write ends within that exchange's own time and at the user's stop, on either link.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/ResourceLink.h"
#include "LinkFixture.h"

namespace {

using namespace std::chrono_literals;

struct NeverQuiet {
    const char* name;
    bool ethernet;
    // The exchange after the give-up, its outcome as a text.
    std::function<std::wstring()> run;
    std::wstring failed;
    // A transfer's wait, which the transfer's stop ends; every other the main window's close.
    bool transfer = false;
};

void PrintTo(const NeverQuiet& c, std::ostream* os) {
    *os << c.name;
}

const NeverQuiet kCases[] = {
    {"PtyQuery", false, [] { return CEquipmentCommands().QueryEquipmentValue(L"*?VE"); }, L"ERR"},
    {"PtyCommandWithoutXonWait", false, [] { return CEquipmentCommands().SendCommandNoXon(L"*CLOSE"); },
     L"PROTXON"},
    {"PtyPresenceCheck", false,
     [] { return std::wstring(CEquipmentCommands().CheckEquipmentResponse() ? L"true" : L"false"); },
     L"false"},
    {"PtyTransferWait", false, [] { return ResourceLink().WaitForXon1(0); }, L"ERR", true},
    {"TcpQuery", true, [] { return CEquipmentCommands_Telnet().QueryEquipmentValue(L"*?VE"); }, L"ERR"},
    {"TcpCommandWithoutXonWait", true, [] { return CEquipmentCommands_Telnet().SendCommandNoXon(L"*CLOSE"); },
     L"PROTXON"},
};

class NeverQuietTest : public LinkFixture, public ::testing::WithParamInterface<NeverQuiet> {
protected:
    void TearDown() override {
        streaming = false;
        g_bCloseRequested = false;
        LinkFixture::TearDown();
    }

    // The unit takes "*STREAM" and from then on sends a measurement line every 20 ms, as an instrument
    // streaming its readings (or a second device on the port) does; an exchange then gives up on it.
    void StartStreamAndGiveUp() {
        const NeverQuiet& c = GetParam();
        OwnWaits();
        auto& instrument = c.ethernet ? Ethernet("taliska.profile") : Serial("taliska.profile");
        if (c.ethernet) {
            ASSERT_TRUE(OpenEthernet());
        }
        instrument.AddCommand({"*STREAM", false, [this](sim::Session&, const sim::Request&) {
                                   return sim::Reply{true, "", [this](sim::Session& s) {
                                                         while (streaming && s.Write("*LV + 235\r\x11"))
                                                             std::this_thread::sleep_for(20ms);
                                                     }};
                               }});
        g_TelnetSocket.SetReceiveTimeout(5000);
        ASSERT_EQ(c.ethernet ? CEquipmentCommands_Telnet().SendCommand(L"*STREAM")
                             : CEquipmentCommands().SendCommand(L"*STREAM"),
                  L"SUCCESS");
        g_bSendRunning = c.transfer;
        // A line of the stream where an XOFF was awaited: the exchange gives up.
        ASSERT_EQ(c.ethernet ? CEquipmentCommands_Telnet().WaitForXoff(0)
                             : CEquipmentCommands().WaitForXoff(0),
                  L"ERR");
    }

    // Runs the case's exchange; its outcome once it ended within `bound` of `from` (or of now), else empty.
    // The stream ends then in any case, so that an exchange still reading it ends too.
    std::optional<std::wstring> RunWithin(std::chrono::milliseconds bound,
                                          const std::function<void()>& from) {
        auto outcome = std::async(std::launch::async, GetParam().run);
        const auto start = std::chrono::steady_clock::now();
        from();
        const bool ended =
            outcome.wait_until(std::chrono::steady_clock::now() + bound) == std::future_status::ready;
        const auto took = std::chrono::steady_clock::now() - start;
        streaming = false;
        const std::wstring result = outcome.get();
        if (!ended)
            ADD_FAILURE() << "still reading after "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        return ended ? std::optional(result) : std::nullopt;
    }

    std::atomic<bool> streaming{true};
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Exchanges, NeverQuietTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With short time-outs of its own the exchange fails in well under a second; the bound is generous.
TEST_P(NeverQuietTest, FailsWithinItsOwnTime) {
    ASSERT_NO_FATAL_FAILURE(StartStreamAndGiveUp());
    ShortWaits();
    g_TelnetSocket.SetReceiveTimeout(100);
    EXPECT_EQ(RunWithin(10s, [] {}), GetParam().failed);
}

// With time-outs of a minute the stop ends the exchange, wherever it stands when the stop comes.
TEST_P(NeverQuietTest, EndsAtTheStop) {
    ASSERT_NO_FATAL_FAILURE(StartStreamAndGiveUp());
    g_nXonTimeout = 60000;
    g_TelnetSocket.SetReceiveTimeout(60000);
    const bool transfer = GetParam().transfer;
    EXPECT_EQ(RunWithin(10s,
                        [transfer] {
                            std::this_thread::sleep_for(300ms);
                            if (transfer)
                                g_bSendRunning = false;
                            else
                                g_bCloseRequested = true;
                        }),
              GetParam().failed);
}
