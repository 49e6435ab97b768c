// Downloads from the servlet double: progress to the caller, the user's stop, failures leave no file.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "foundation/Globals.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "server/Download.h"
#include "server/Servlets.h"
#include "servers/ServletDouble.h"

namespace fs = std::filesystem;

namespace {

// Records the progress it is given; stops the download through the shared flag once `abortAt` bytes came.
class RecordingCallback : public CCallback {
public:
    // The default is a byte count no download reaches, so a callback made without an argument just
    // records.
    explicit RecordingCallback(uint64_t abortAt = UINT64_MAX) : m_abortAt(abortAt) {}
    bool OnProgress(uint64_t progress, uint64_t progressMax) override {
        // Reports of zero are passed over, so one that comes late cannot wipe out the last real
        // position.
        if (progress > 0) last = {progress, progressMax};
        ++calls;
        // The flag is raised before the base class is called, and the base class's return value is
        // what the download receives; this class does not decide on the stop itself.
        if (progress >= m_abortAt) g_nDownloadAbort.exchange(1);
        return CCallback::OnProgress(progress, progressMax);
    }
    std::pair<uint64_t, uint64_t> last{0, 0};
    int calls = 0;

private:
    uint64_t m_abortAt;
};

// Serves 300000 bytes from one folder and downloads into another, so that Into() lists exactly
// what a download left behind, partial files included.
class Download : public testing::Test {
protected:
    void SetUp() override {
        // The flag is global and stays at 1 after the tests that stop a download, so the next one
        // would otherwise start out as stopped.
        g_nDownloadAbort = 0;
        std::string bytes(300000, '\0');
        // The fixed seed gives the same bytes in each run. Their irregular pattern makes a lost or
        // misplaced piece show up in the comparison.
        std::mt19937 random(7);
        for (char& c : bytes)
            c = static_cast<char>(random());
        payload = bytes;
        ASSERT_TRUE(ax::ReplaceFile(temp.path() / "served.zip", payload));
        fs::create_directories(temp.path() / "into");
    }
    std::wstring Target() const { return ax::FromPath(temp.path() / "into" / "fw.zip"); }
    std::vector<std::string> Into() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp.path() / "into"))
            names.push_back(entry.path().filename().string());
        return names;
    }
    TempFolder temp;
    std::string payload;
};

TEST_F(Download, ProgressReachesTheCallerAndTheFileArrivesWhole) {
    // The rate counts bytes per second, so the file takes about 0.3 s, time enough for several
    // progress reports.
    ServletDouble server(temp.path(), R"({"/fw.zip": {"file": ")" + (temp.path() / "served.zip").string() +
                                          R"(", "rate": 1000000}})");
    RecordingCallback callback;
    const auto result =
        URLDownloadToFile(ax::Utf8ToWideLossy(server.BaseUrl() + "/fw.zip"), Target(), &callback);
    EXPECT_TRUE(result.ok) << result.text;
    EXPECT_GT(callback.calls, 2);
    EXPECT_EQ(callback.last.first, payload.size());
    EXPECT_EQ(callback.last.second, payload.size());
    EXPECT_EQ(ax::ReadWholeFile(ax::ToPath(Target())), payload);
    EXPECT_EQ(Into(), std::vector<std::string>{"fw.zip"});
}

TEST_F(Download, StopThroughTheAbortFlagLeavesNoPartialFile) {
    // At this rate the file needs 1.5 s and the limit of 50000 bytes is reached after about a
    // quarter of a second, well before the end.
    ServletDouble server(temp.path(), R"({"/fw.zip": {"file": ")" + (temp.path() / "served.zip").string() +
                                          R"(", "rate": 200000}})");
    ax::ReplaceFile(ax::ToPath(Target()), "previous"); // an older file of that name is not destroyed
    RecordingCallback callback(/*abortAt=*/50000);
    const auto result =
        URLDownloadToFile(ax::Utf8ToWideLossy(server.BaseUrl() + "/fw.zip"), Target(), &callback);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.aborted);
    EXPECT_LT(callback.last.first, payload.size());
    // The old content can survive because the target is not overwritten until a download is
    // complete.
    EXPECT_EQ(ax::ReadWholeFile(ax::ToPath(Target())), "previous");
    EXPECT_EQ(Into(), std::vector<std::string>{"fw.zip"});
}

TEST_F(Download, StopFromAnotherThreadEndsTheDownload) {
    ServletDouble server(temp.path(), R"({"/fw.zip": {"file": ")" + (temp.path() / "served.zip").string() +
                                          R"(", "rate": 20000}})");
    // A plain callback does not raise the flag, so the stop can come from the other thread alone.
    CCallback callback;
    std::thread stopper([] {
        // After 300 ms at 20000 bytes per second about 6000 bytes have come, so the stop falls in
        // the middle of the transfer.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        g_nDownloadAbort.exchange(1);
    });
    const auto start = std::chrono::steady_clock::now();
    const auto result =
        URLDownloadToFile(ax::Utf8ToWideLossy(server.BaseUrl() + "/fw.zip"), Target(), &callback);
    stopper.join();
    EXPECT_TRUE(result.aborted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)); // 15 s for the whole file
    EXPECT_TRUE(Into().empty());
}

// Each failure leaves no file; its box says the server failed only where the server answered so.
TEST_F(Download, FailuresLeaveNoFile) {
    ServletDouble server(temp.path(), R"({"/broken": {"body": "x", "length": 1000, "drop_after": 1}})");
    // Four ways to fail. A path missing from the table gets an error answer, the one case that
    // counts as the server's failure. The second reply announces 1000 bytes and breaks off after
    // 1, the third meets a refused connection, and the fourth names a local file that exists and
    // must still not be copied.
    const std::pair<std::string, int> cases[] = {
        {server.BaseUrl() + "/missing.zip", kServerFailureText},
        {server.BaseUrl() + "/broken", kServerNotReachedText},
        {"http://127.0.0.1:" + std::to_string(RefusedPort()) + "/fw.zip", kServerNotReachedText},
        {"file://" + (temp.path() / "served.zip").string(), kServerNotReachedText}};
    for (const auto& [url, text] : cases) {
        SCOPED_TRACE(url);
        CCallback callback;
        const auto result = URLDownloadToFile(ax::Utf8ToWideLossy(url), Target(), &callback);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.aborted);
        EXPECT_NE(result.code, 0u);
        EXPECT_FALSE(result.text.empty());
        EXPECT_EQ(DownloadFailureText(result), text);
        // Checked inside the loop, so a leftover file is reported with the address that caused it.
        EXPECT_TRUE(Into().empty());
    }
}

} // namespace
