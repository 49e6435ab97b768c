/*
 * Checks the clock helpers, then starts real programs. RunProgram waits and gives the exit code,
 * or no value when the program cannot be started; StartProgram tells whether the start worked.
 */
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/TempFolder.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

using namespace ax;

TEST(Time, AsctimeLayoutIsTwentyFourCharactersWithABlankPaddedDay) {
    std::tm t{};
    t.tm_year = 2014 - 1900, t.tm_mon = 2, t.tm_mday = 5, t.tm_wday = 3, t.tm_hour = 7, t.tm_min = 4,
    t.tm_sec = 9;
    EXPECT_EQ(AsctimeText(t), "Wed Mar  5 07:04:09 2014");
    EXPECT_EQ(AsctimeText(LocalTimeNow()).size(), 24u);
}

TEST(Time, TickCountAdvancesAcrossASleep) {
    const uint64_t start = TickCount64();
    const uint32_t start32 = TickCount();
    SleepMs(20);
    EXPECT_GE(TickCount64() - start, 20u);
    // The cast keeps the difference right when the 32-bit count wraps between the two reads.
    EXPECT_GE(static_cast<uint32_t>(TickCount() - start32), 20u);
}

TEST(Process, ArgumentsReachTheProgramVerbatimWithoutAShell) {
    TempFolder tmp;
    const std::string out = (tmp.path() / "out").string();
    // Were a shell to parse this text, the $( ) part would create the file pwned.
    const std::string tricky = "a b;$(touch " + (tmp.path() / "pwned").string() + ")'\"";
    // The second sh becomes $0, so tricky is $1 and out is $2.
    EXPECT_EQ(RunProgram({"sh", "-c", "printf %s \"$1\" > \"$2\"", "sh", tricky, out}), 0);
    EXPECT_EQ(ReadWholeFile(out), tricky);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "pwned"));
    EXPECT_EQ(RunProgram({"sh", "-c", "exit 3"}), 3);
    EXPECT_FALSE(RunProgram({"no-such-program-ax"}));
    EXPECT_FALSE(StartProgram({"no-such-program-ax"}));
    EXPECT_FALSE(StartProgram({}));
    EXPECT_TRUE(StartProgram({"true"}));
}
