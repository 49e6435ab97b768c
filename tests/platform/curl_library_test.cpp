// libcurl is loaded at its first use: a library that is missing, or is not libcurl, fails every transfer with
// the reason, leaves no file behind, and the real library is found again afterwards.
#include "platform/CurlLibrary.h"
#include "platform/Inet.h"
#include "platform/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ax;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

TEST(CurlLibrary, AnUnloadableLibraryFailsEveryTransferWithTheReason) {
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c : {Case{"libcurl-missing.so.4", "libcurl-missing.so.4"},
                          Case{"libz.so.1", "libz.so.1: no function curl_global_init"}}) {
        SCOPED_TRACE(c.file);
        CurlLibrary().SetFile(c.file);
        EXPECT_EQ(CurlLibrary().Get(), nullptr);
        EXPECT_THAT(CurlLibrary().Error(), HasSubstr(c.reason));
        EXPECT_EQ(HttpGet("http://127.0.0.1:9/", {}).status, HttpGetStatus::NotOpened);
        TempFolder tmp;
        const DownloadResult download = DownloadToFile("http://127.0.0.1:9/f.bin", tmp.path() / "f.bin", {});
        EXPECT_FALSE(download.ok);
        EXPECT_THAT(download.text, HasSubstr(c.reason));
        EXPECT_TRUE(fs::is_empty(tmp.path()));
    }
    CurlLibrary().SetFile(kCurlLibraryFile);
    ASSERT_NE(CurlLibrary().Get(), nullptr);
    EXPECT_EQ(CurlLibrary().Error(), "");
    EXPECT_EQ(HttpGet("http://127.0.0.1:9/", {}).status, HttpGetStatus::NotOpened) << "a refused connection";
}
