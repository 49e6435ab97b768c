// The servlet requests as the server receives them, and their replies.
#include "ServerFixture.h"

#include <algorithm>
#include <functional>

#include "server/Servlets.h"
#include "server/WebForm.h"

namespace {

// The tests compare the raw request targets recorded by the double, so the order of parameters and
// the way each value is encoded are part of what is checked.
class Servlets : public ServerFixture {};

TEST_F(Servlets, EveryRequestKindAsTheServerReceivesIt) {
    ServletDouble& double_ = Serve("{}");
    // The values are chosen to show the encoding rules: spaces, a slash, and a version of five
    // characters, of which the query sends only the first four, "1.23".
    SetEquipment(L"ORVEX BOX", L"AX 4/HD", L"SN 0042", L"1.234");
    // The request is kept as a function, so it is sent inside the loop, after the double and the
    // equipment are in place.
    struct Case {
        std::function<std::wstring()> request;
        std::string target;
    };
    // Three treatments of values appear. CatalogAction encodes everything, so the slash becomes
    // %2F; the equipment query encodes spaces but keeps the slash; the download counters drop
    // spaces, so "fw 1.zip" goes out as fw1.zip. The login must encode &, = and %, or the password
    // would split into further parameters.
    const Case cases[] = {
        {[] { return ServletCatalogAction(L"GET_SUBFAMILY_ID", L"AX 4/HD"); },
         "/servlet/CatalogAction?action=GET_SUBFAMILY_ID&value1=AX%204%2FHD"},
        {[] { return ServletDownloadCounter(L"firmware", L"fw 1.zip"); },
         "/servlet/FirmwareDownloadCounter?family=ORVEXBOX&filename=fw1.zip"},
        {[] { return ServletDownloadCounter(L"software", L"http://h/a b.exe"); },
         "/servlet/SoftwareDownloadCounter?exepath=http://h/ab.exe"},
        {[] { return ServletFamilyUsbList(); }, "/servlet/FamilyUsbList?"},
        {[] { return ServletMorvenResourceAction(L"getresource", L""); },
         "/servlet/MorvenResourceAction?action=getresource&value1="},
        {[] { return ServletFamilyAction(L"family", L"ORVEX BOX"); },
         "/servlet/FamilyAction?action=family&value=ORVEX%20BOX"},
        {[] { return ServletEquipmentQuery(L"FamilyCheck"); },
         "/servlet/FamilyCheck?family=ORVEX%20BOX&model=AX%204/"
         "HD&serial=SN%200042&version=1.23&language=English"
         "&usertype=general"},
        {[] { return ServletLogin(L"tech one", L"p&ss=w rd%"); },
         "/servlet/TechnicianLogin?username=tech%20one&password=p%26ss%3Dw%20rd%25"},
        {[] { return ServletVersionCheck(L"check1", L""); }, "/servlet/VersionCheck?version=4.32"},
        {[] { return ServletVersionCheck(L"check2", L"add"); }, "/servlet/SoftwareUpdate?action=add"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(c.request(), L"NOT FOUND") << c.target; // the double's answer to a path it has no reply for
        expected.push_back(c.target);
    }
    // Comparing the complete list also checks order and number, so a request sent twice or an
    // extra one would fail here.
    EXPECT_EQ(double_.Requests(), expected);
}

TEST_F(Servlets, EquipmentQueryCarriesTheUserTypeShortVersionsAndTheDefaultLanguage) {
    ServletDouble& double_ = Serve("{}");
    SetEquipment(L"TALISKA", L"AX4", L"7", L"1.2");
    // This global alone switches usertype from general to service; the family, model, serial and
    // version stay the same in both queries.
    g_bServiceUser = true;
    ServletEquipmentQuery(L"FirmwareAvailability");
    // The Language element is present but empty, and the query must still name English instead of
    // sending an empty language.
    ASSERT_TRUE(ax::ReplaceFile(data / "Client.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                     "<Client><Others><Language/></Others></Client>\n"));
    g_bServiceUser = false;
    ServletEquipmentQuery(L"FirmwareList");
    EXPECT_EQ(double_.Requests(),
              (std::vector<std::string>{
                  "/servlet/FirmwareAvailability?family=TALISKA&model=AX4&serial=7&version=1.2"
                  "&language=English&usertype=service",
                  "/servlet/FirmwareList?family=TALISKA&model=AX4&serial=7&version=1.2"
                  "&language=English&usertype=general"}));
}

// Login replies are cut at 1000 characters and FamilyAction replies at 2000, so 1500 and 2500
// letters lose their last 500. The third reply arrives in small pieces with pauses and must still
// be joined, its accented letter read as one character.
TEST_F(Servlets, RepliesAreCutAtTheirLimitAndReadInTheEightBitCodePage) {
    Serve(R"({"/servlet/TechnicianLogin": ")" + std::string(1500, 'L') + R"(",
              "/servlet/FamilyAction": ")" +
          std::string(2500, 'F') + R"(",
              "/servlet/CatalogAction": {"body": "RESULT_OK caf\u00e9", "chunk": 3, "pause_ms": 5}})");
    EXPECT_EQ(ServletLogin(L"u", L"p"), std::wstring(1000, L'L'));
    EXPECT_EQ(ServletFamilyAction(L"RESOURCEUPDATE_SUBFAMILY", L""), std::wstring(2000, L'F'));
    EXPECT_EQ(ServletCatalogAction(L"GETFAMILYRESOURCE", L"x"), L"RESULT_OK caf\u00E9");
}

// Two kinds of failure are told apart: no connection or no answer at all gives "ServerError",
// while a reply that begins and then breaks off gives an empty text.
TEST_F(Servlets, FailuresGiveServerErrorOrAnEmptyText) {
    // Server.xml names a port where nothing listens.
    EXPECT_EQ(ServletFamilyUsbList(), L"ServerError");
    EXPECT_EQ(ServletVersionCheck(L"check3", L"x"), L"ServerError");
    // The first reply announces 100 bytes but the connection drops after 2. The part that did
    // arrive must not reach the caller as if it were a reply.
    ServletDouble& double_ =
        Serve(R"({"/servlet/FamilyUsbList": {"body": "OK_", "length": 100, "drop_after": 2},
                                        "/servlet/TechnicianLogin": {"silent": true}})");
    EXPECT_EQ(ServletFamilyUsbList(), L"");
    // A broken reply is not asked for again: one call, one request.
    EXPECT_EQ(double_.Requests().size(), 1u);
    // A server that accepts the request and never answers.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ServletLogin(L"u", L"p"), L"ServerError");
    // The wait is bounded by the overall limit of WebForm; the five seconds on top are slack for a
    // slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              openutils::WebForm::kOverallTimeout + std::chrono::seconds(5));
}

TEST_F(Servlets, NoFamilyMeansNoQuery) {
    ServletDouble& double_ = Serve(R"({"/servlet/FamilyCheck": "  FIRMWARE_UPTODATE \r\n"})");
    // No equipment has been set yet, so the answer is made locally: the double must see no request
    // although it has a reply ready. Once SetEquipment supplies a family, the server's reply is
    // returned, trimmed.
    EXPECT_EQ(CheckWrongFamilyId(), L"WRONG_FAMILYID");
    EXPECT_TRUE(double_.Requests().empty());
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Wrong family ID found"});
    SetEquipment(L"TALISKA", L"AX4", L"7", L"1.2");
    EXPECT_EQ(CheckWrongFamilyId(), L"FIRMWARE_UPTODATE");
}

} // namespace

namespace {

// A value sent without encoding keeps its 8-bit bytes; the request still reaches the server.
TEST_F(Servlets, UnencodedNonAsciiValueIsSentAsItsEightBitByte) {
    // The letter must go out as the single byte E9, neither percent-encoded nor as the two bytes
    // of UTF-8. In the expected literal the hex escape ends at the dot, which is no hex digit.
    ServletDouble& double_ = Serve(R"({"/servlet/FirmwareDownloadCounter": "OK"})");
    SetEquipment(L"TALISKA", L"AX4", L"7", L"1.2");
    EXPECT_EQ(ServletDownloadCounter(L"firmware", L"caf\u00E9.zip"), L"OK");
    EXPECT_EQ(
        double_.Requests(),
        std::vector<std::string>{"/servlet/FirmwareDownloadCounter?family=TALISKA&filename=caf\xE9.zip"});
}

TEST_F(Servlets, APlainServerAddressIsWarnedOfOnceAndNoRequestIsLogged) {
    Serve("{}");
    ServletLogin(L"tech", L"secret-pw");
    ServletFamilyUsbList();
    std::vector<std::string> lines = LogLines(true);
    // Two requests went to the same plain address, yet the warning may stand in the log only once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kPlainWarning), 1);
    EXPECT_EQ(Log().find("secret-pw"), std::string::npos);
    EXPECT_EQ(Log().find("TechnicianLogin"), std::string::npos);

    // The scheme is in capitals, so a comparison that minds case would take the address for a
    // plain one and could add a second warning. That the port refuses the connection does not
    // matter here.
    WriteServerXml("HTTPS://127.0.0.1:" + std::to_string(RefusedPort()));
    ServletFamilyUsbList();
    lines = LogLines(true);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kPlainWarning), 1);
}

} // namespace
