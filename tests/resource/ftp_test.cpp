// The FTP store against a real FTP server on loopback: listings in both modes, downloads read to their end
// and checked against the listed size, a stop and a lost server leaving no partial file, explicit TLS with a
// certificate the store trusts or refuses; and the two listing layouts with names that must not become local
// paths.
#include "ResourceFixture.h"
#include "platform/FileNames.h"
#include "platform/Text.h"
#include "resource/FtpStore.h"
#include "servers/FtpDouble.h"

#include <algorithm>
#include <cstdlib>
#include <curl/curl.h>
#include <fstream>
#include <stdexcept>
#include <thread>

using namespace ax::resource;
namespace fs = std::filesystem;

namespace {

// The parameter is the passive flag. Only the TEST_P test may call GetParam(); the TEST_F tests on
// this fixture pass the mode themselves.
class FtpTest : public ResourceTest, public ::testing::WithParamInterface<bool> {
protected:
    // The sizes matter below: plan.can has 7 bytes, empty.can 0 and big.can 300000, and the tests
    // repeat these numbers as listed sizes. Fonts stays empty and gives the family folder a second
    // entry.
    void SetUp() override {
        ResourceTest::SetUp();
        server = tmp.path() / "store";
        Put(server / "TALISKA-II" / "Sat" / "plan.can", "SATPLAN");
        Put(server / "TALISKA-II" / "Sat" / "empty.can", "");
        Put(server / "TALISKA-II" / "Sat" / "big.can", std::string(300000, 'b'));
        fs::create_directories(server / "TALISKA-II" / "Fonts");
    }
    // Returns a fresh value on each call, so the TLS tests can set caFile on their own copy.
    FtpSettings Settings(const FtpDouble& ftp, bool passive) const {
        return {ftp.Address(), "reader", "s3cret", passive, {}};
    }
    fs::path server;
};

// A self-signed certificate for 127.0.0.1 made here: the file with the certificate alone (what a client trusts)
// and the file with the certificate and its key (what the server presents).
struct Certificate {
    fs::path trusted, served;
};
// Needs the openssl command and throws if it fails. The subjectAltName carries the IP address
// because the client connects by address and checks the certificate against it. With -nodes the
// key is unencrypted, so it can be loaded without a passphrase.
Certificate MakeCertificate(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path cert = folder / "cert.pem", key = folder / "key.pem";
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                                "subjectAltName=IP:127.0.0.1 -keyout " + key.string() + " -out " + cert.string() +
                                " 2>/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl req failed");
    const fs::path served = folder / "served.pem";
    // The temporary stream closes at the end of this statement, so the joined file is complete on
    // disk before its path is returned.
    std::ofstream(served) << ax::ReadWholeFile(cert).value_or("") << ax::ReadWholeFile(key).value_or("");
    return {cert, served};
}

// The pointer refers into the caller's vector and is valid only while that vector lives unchanged.
// A name that is not listed gives nullptr.
const FtpEntry* Find(const std::vector<FtpEntry>& entries, const std::wstring& name) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const FtpEntry& e) { return e.name == name; });
    return it == entries.end() ? nullptr : &*it;
}

} // namespace

TEST_P(FtpTest, ListsAndFetchesByteExact) {
    FtpDouble ftp(server, "reader", "s3cret");
    FtpStore store(Settings(ftp, GetParam()));
    FtpError error;
    const auto family = store.List(L"/TALISKA-II", error);
    ASSERT_TRUE(family) << ax::WideToUtf8(error.text);
    // Sat and Fonts only: the folder's own entry and its parent must not be counted.
    ASSERT_EQ(family->size(), 2u);
    EXPECT_TRUE(Find(*family, L"Fonts")->folder);
    const auto files = store.List(L"/TALISKA-II/Sat", error);
    ASSERT_TRUE(files);
    for (const char* name : {"plan.can", "empty.can", "big.can"}) {
        const FtpEntry* entry = Find(*files, ax::AnsiToWide(name));
        ASSERT_TRUE(entry && !entry->folder) << name;
        const fs::path local = tmp.path() / name;
        uint64_t last = 0;
        // The callback stores the running byte count and returns true to continue. After the
        // download, last must equal the listed size, for instance 7 for plan.can; for empty.can it
        // is 0 whether or not the callback ran.
        EXPECT_EQ(store.Download(L"/TALISKA-II/Sat/" + entry->name, ax::FromPath(local), entry->size,
                                 [&](uint64_t n) { return (last = n), true; }, error),
                  FtpDownload::Done);
        EXPECT_EQ(ax::ReadWholeFile(local), ax::ReadWholeFile(server / "TALISKA-II" / "Sat" / name));
        EXPECT_EQ(last, entry->size);
    }
}

// Runs the TEST_P test twice, false as "Active" and true as "Passive".
INSTANTIATE_TEST_SUITE_P(Modes, FtpTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

TEST_F(FtpTest, ASizeOtherThanListedAStopAndALostServerLeaveNoFile) {
    FtpDouble ftp(server, "reader", "s3cret", 20000);
    FtpStore store(Settings(ftp, true));
    FtpError error;
    const std::wstring local = ax::FromPath(tmp.path() / "big.can");
    // The file has 7 bytes but 8 are announced, so a transfer that ends normally still counts as
    // failed. All three downloads in this test use the same local path, so each existence check
    // looks at the same place.
    EXPECT_EQ(store.Download(L"/TALISKA-II/Sat/plan.can", local, 8, {}, error), FtpDownload::SizeMismatch);
    EXPECT_FALSE(fs::exists(tmp.path() / "big.can"));
    // The callback returns false once 4000 bytes or more have arrived, far short of 300000, which
    // stops the transfer midway.
    EXPECT_EQ(store.Download(L"/TALISKA-II/Sat/big.can", local, 300000, [](uint64_t n) { return n < 4000; }, error),
              FtpDownload::Stopped);
    EXPECT_FALSE(fs::exists(tmp.path() / "big.can"));
    std::thread killer;
    const FtpDownload lost = store.Download(
        L"/TALISKA-II/Sat/big.can", local, 300000,
        [&](uint64_t n) {
            // Waiting for n > 0 makes sure the transfer has begun before the server goes away.
            // Stop runs on its own thread so that the callback can return. The joinable check
            // starts it only once, since assigning to a running std::thread ends the program.
            if (n > 0 && !killer.joinable()) killer = std::thread([&] { ftp.Stop(); });
            return true;
        },
        error);
    // The thread uses ftp by reference and must end before ftp is destroyed. Joining works only if
    // the callback saw some bytes, as otherwise no thread was started.
    killer.join();
    EXPECT_EQ(lost, FtpDownload::ReadFailed);
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(fs::exists(tmp.path() / "big.can"));
    // With the server stopped, a new listing on the same store has to fail too.
    EXPECT_FALSE(store.List(L"/", error));
}

TEST_F(FtpTest, ExplicitTlsIsUsedWhenTheServerOffersIt) {
    // The server refuses every command before AUTH TLS and every data connection without TLS, so a listing
    // and a download that arrive went over TLS; the same store still speaks plain FTP to a plain server.
    // Passive only: the double opens an active data connection before the command, which no TLS client
    // handshake follows.
    const Certificate certificate = MakeCertificate(tmp.path() / "tls");
    FtpDouble secure(server, "reader", "s3cret", 0, certificate.served);
    FtpDouble plain(server, "reader", "s3cret");
    // Both servers get the same settings, CA file included, so the use of TLS follows from what
    // the server offers and not from a setting.
    for (const FtpDouble* ftp : {&secure, &plain}) {
        FtpSettings settings = Settings(*ftp, true);
        settings.caFile = certificate.trusted.string();
        FtpStore store(settings);
        FtpError error;
        const auto files = store.List(L"/TALISKA-II/Sat", error);
        ASSERT_TRUE(files) << ax::WideToUtf8(error.text);
        EXPECT_EQ(files->size(), 3u);
        const fs::path local = tmp.path() / "plan.can";
        // The second pass downloads over the file left by the first, so it is the Done result that
        // proves the second transfer.
        EXPECT_EQ(store.Download(L"/TALISKA-II/Sat/plan.can", ax::FromPath(local), 7, {}, error), FtpDownload::Done);
        EXPECT_EQ(ax::ReadWholeFile(local), "SATPLAN");
    }
}

TEST_F(FtpTest, AServerCertificateTheStoreDoesNotTrustFailsTheConnection) {
    const Certificate served = MakeCertificate(tmp.path() / "served");
    const Certificate other = MakeCertificate(tmp.path() / "other");
    FtpDouble ftp(server, "reader", "s3cret", 0, served.served);
    for (const std::string& caFile : {other.trusted.string(), std::string()}) {
        FtpSettings settings = Settings(ftp, true);
        settings.caFile = caFile;
        FtpStore store(settings);
        FtpError error;
        EXPECT_FALSE(store.List(L"/TALISKA-II/Sat", error)) << caFile;
        // This libcurl code shows that the certificate check failed, and not the login or the
        // path.
        EXPECT_EQ(error.code, int(CURLE_PEER_FAILED_VERIFICATION)) << ax::WideToUtf8(error.text);
        const fs::path local = tmp.path() / "plan.can";
        EXPECT_NE(store.Download(L"/TALISKA-II/Sat/plan.can", ax::FromPath(local), 7, {}, error), FtpDownload::Done);
        EXPECT_FALSE(fs::exists(local));
    }
}

TEST_F(FtpTest, WrongPasswordAndMissingFileFailWithoutNamingTheSecret) {
    FtpDouble ftp(server, "reader", "s3cret");
    FtpError error;
    FtpStore wrong({ftp.Address(), "reader", "other", true, {}});
    EXPECT_FALSE(wrong.List(L"/", error));
    // The rejected password itself must not appear in the error text, which may be shown or
    // logged.
    EXPECT_EQ(ax::WideToUtf8(error.text).find("other"), std::string::npos);
    FtpStore store(Settings(ftp, true));
    // A file missing on the server is reported as OpenFailed, not as a size mismatch, and no empty
    // local file is left behind.
    EXPECT_EQ(store.Download(L"/TALISKA-II/Sat/none.can", ax::FromPath(tmp.path() / "n"), 1, {}, error),
              FtpDownload::OpenFailed);
    EXPECT_FALSE(fs::exists(tmp.path() / "n"));
}

TEST(FtpListing, BothLayoutsWithNamesThatAreNoLocalNames) {
    // Six lines give three entries: cdir, pdir and the line with an empty name are dropped. Fact
    // names and values match in any case, as "Type=File" shows, and the name keeps its inner
    // space.
    const auto mlsd = ParseMlsd("type=cdir;size=0; .\r\ntype=pdir; ..\r\ntype=dir;size=4096; Sat\r\n"
                                "type=file;size=12; a b.can\r\nType=File;Size=3; ../evil.can\r\n"
                                "type=file;size=1; \r\n");
    ASSERT_EQ(mlsd.size(), 3u);
    EXPECT_EQ(mlsd[0].name, L"Sat");
    EXPECT_TRUE(mlsd[0].folder);
    EXPECT_EQ(mlsd[1].name, L"a b.can");
    EXPECT_EQ(mlsd[1].size, 12u);
    // The parser keeps "../evil.can" as an entry; it is IsBareFileName that rejects the name, so a
    // caller has to ask before building a local path from it.
    EXPECT_FALSE(ax::IsBareFileName(mlsd[2].name));
    // The date may end in a time or a year, and everything after it is the name, spaces included.
    // The "total" line gives no entry.
    const auto list = ParseUnixList("drwxr-xr-x 2 u g 4096 Jan 01 10:00 Sat\r\n"
                                    "-rw-r--r-- 1 u g 7 Jan 01 2026 plan two.can\r\ntotal 8\r\n");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].folder);
    EXPECT_EQ(list[1].name, L"plan two.can");
    EXPECT_EQ(list[1].size, 7u);
}

TEST_F(FtpTest, TheAccountComesFromTheUsersOwnFileBeforeTheInstallations) {
    settings.SetClientValue(L"Others", L"Passive", L"FtpMode");
    EXPECT_EQ(FtpSettingsFromConfiguration().password, "s3cret");
    EXPECT_TRUE(FtpSettingsFromConfiguration().passive);
    Put(data / "User.conf", "ftpuser = mine\nftppass = private\n");
    fs::permissions(data / "User.conf", fs::perms::owner_read | fs::perms::owner_write);
    // The configuration is read anew on each call, so the file written just above already takes
    // effect here and replaces both the user and the password.
    const FtpSettings own = FtpSettingsFromConfiguration();
    EXPECT_EQ(own.user, "mine");
    EXPECT_EQ(own.password, "private");
    settings.SetClientValue(L"Others", L"passive", L"FtpMode");
    EXPECT_FALSE(FtpSettingsFromConfiguration().passive) << "only \"Passive\" exactly";
    // The variable belongs to the whole process: it is cleared first in case the environment
    // already sets it, and again at the end so that later tests do not inherit the path.
    unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(FtpSettingsFromConfiguration().caFile, "");
    setenv("SSL_CERT_FILE", "/etc/ardelux/ca.pem", 1);
    EXPECT_EQ(FtpSettingsFromConfiguration().caFile, "/etc/ardelux/ca.pem");
    unsetenv("SSL_CERT_FILE");
}
