// A query's answer that the unit sends in pieces, with pauses between them, is read whole, on the pty and on
// TCP, which keeps no message boundaries: the answer ends at its CR and the XON after it, or at the query's
// own length. An XON that comes late after the CR costs a short wait, not the link's receive time.
#include <chrono>
#include <functional>

#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsMorven.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/ResourceLink.h"
#include "LinkFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Query {
    const char* name;
    bool ethernet;
    std::function<std::wstring()> run; // asks the version
    std::wstring answer;
};

void PrintTo(const Query& q, std::ostream* os) {
    *os << q.name;
}

const Query kQueries[] = {
    {"PtyValue", false, [] { return CEquipmentCommands().QueryEquipmentValue(L"*?VE"); }, L"2.05.1"},
    {"PtyShortReply", false, [] { return CEquipmentCommands().QueryShortReply(L"*?VE"); }, L"*VE2.05.1"},
    {"PtyLongReply", false, [] { return CEquipmentCommands().QueryLongReply(L"*?VE"); }, L"2.05.1"},
    {"PtyMeasurement", false, [] { return CEquipmentCommands().QueryMeasurement(L"*?VE"); }, L"*VE2.05.1"},
    {"PtyMorvenValue", false, [] { return CEquipmentCommands_Morven().QueryEquipmentValue(L"*?VE"); },
     L"2.05.1"},
    {"PtyMorvenShortReply", false, [] { return CEquipmentCommands_Morven().QueryShortReply(L"*?VE"); },
     L"*VE2.05.1"},
    {"PtyListQuery", false, [] { return ResourceLink().QueryListReply(L"*?VE"); }, L"*VE2.05.1"},
    {"TcpValue", true, [] { return CEquipmentCommands_Telnet().QueryEquipmentValue(L"*?VE"); }, L"2.05.1"},
    {"TcpShortReply", true, [] { return CEquipmentCommands_Telnet().QueryShortReply(L"*?VE"); },
     L"*VE2.05.1"},
    {"TcpLongReply", true, [] { return CEquipmentCommands_Telnet().QueryLongReply(L"*?VE"); }, L"2.05.1"},
    {"TcpListQuery", true, [] { return CEquipmentCommands_Telnet().QueryListReply(L"*?VE"); }, L"*VE2.05.1"},
};

class AnswerPiecesTest : public LinkFixture, public ::testing::WithParamInterface<Query> {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        OwnWaits();
        const Query& q = GetParam();
        q.ethernet ? Ethernet("taliska.profile") : Serial("taliska.profile");
        if (q.ethernet) {
            ASSERT_TRUE(OpenEthernet());
            g_TelnetSocket.SetReceiveTimeout(5000);
        } else {
            ResourceLink().OpenEquipmentPort(); // the list query works on an open port
        }
    }

    // The query, answered under `fault`, then once more without it: both get the whole answer.
    void AskUnder(const std::string& fault) {
        const Query& q = GetParam();
        sim->AddFault(sim::Fault::Parse(fault + "@cmd=*?VE@count=1"));
        EXPECT_EQ(q.run(), q.answer) << fault;
        EXPECT_EQ(q.run(), q.answer) << "the query after the one under " << fault;
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Queries, AnswerPiecesTest, ::testing::ValuesIn(kQueries),
                         [](const auto& info) { return std::string(info.param.name); });

// Verdict and answer in writes of two bytes, 60 ms apart: no single read holds the answer.
TEST_P(AnswerPiecesTest, AnAnswerInPiecesIsReadWhole) {
    AskUnder("split:2:60");
}

// The answer whole, its XON 400 ms later: the query neither waits the link's receive time for it nor leaves
// the next query anything but that XON.
TEST_P(AnswerPiecesTest, AnXonLateAfterTheAnswerCostsNoReceiveTime) {
    const auto start = Clock::now();
    AskUnder("apart:400");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(4500));
}
