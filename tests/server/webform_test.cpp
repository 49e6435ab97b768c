// The request client and the URL encoder, against the servlet double on loopback.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/TempFolder.h"
#include "server/WebForm.h"
#include "servers/ServletDouble.h"

using openutils::WebForm;
using openutils::WebFormException;

namespace {

// With reserved set, punctuation that has a meaning in a URL is encoded too; without it, such
// characters pass unchanged.
struct EncodeCase {
    std::wstring input;
    bool reserved;
    std::wstring expected;
};

TEST(UrlEncode, Table) {
    // The same punctuation string appears with both settings to show the difference. The percent
    // sign is encoded either way, so encoding a text twice changes it: %20 would become %2520.
    // Characters beyond ASCII are encoded byte by byte as UTF-8, which makes three groups of the
    // euro sign, and a space becomes %20, not a plus sign.
    const EncodeCase cases[] = {
        {L"AZaz09", true, L"AZaz09"},
        {L"a/b.c", true, L"a%2Fb%2Ec"},
        {L"a/b.c", false, L"a/b.c"},
        {L"$&+,./:;=?@-_!*()'", true, L"%24%26%2B%2C%2E%2F%3A%3B%3D%3F%40%2D%5F%21%2A%28%29%27"},
        {L"$&+,./:;=?@-_!*()'", false, L"$&+,./:;=?@-_!*()'"},
        {L"50%", false, L"50%25"},
        {L"50%", true, L"50%25"},
        {L" \"<>#{}|\\^~[]`", false, L"%20%22%3C%3E%23%7B%7D%7C%5C%5E%7E%5B%5D%60"},
        {L"\t\n\x1F\x7F", false, L"%09%0A%1F%7F"},
        {L"caf\u00E9 \u20AC", false, L"caf%C3%A9%20%E2%82%AC"},
        {L"", true, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlEncode(c.input, c.reserved), c.expected) << std::string(c.input.begin(), c.input.end());
    }
    EXPECT_EQ(PercentHex(0x2F), L"%2F");
    // Values below 16 keep their leading zero, since a percent escape needs two digits.
    EXPECT_EQ(PercentHex(0x0A), L"%0A");
}

TEST(WebForm, BuildsTheUrlInOrderWithSpacesRemoved) {
    WebForm form;
    form.SetServer("http://host:8080");
    form.SetPath("/servlets/Query");
    // The question mark is added even when there are no variables.
    EXPECT_EQ(form.BuildUrl(), "http://host:8080/servlets/Query?");
    form.AddVariable("family", "ORVEX BOX");
    form.AddVariable("model", "a b");
    // Spaces are removed, not encoded, while an existing %20 passes untouched. A caller who needs
    // a space to arrive must encode the value before adding it.
    form.AddVariable("serial", "1%202");
    EXPECT_EQ(form.BuildUrl(), "http://host:8080/servlets/Query?family=ORVEXBOX&model=ab&serial=1%202");
    EXPECT_EQ(form.GetServer(), "http://host:8080");
}

TEST(WebForm, DuplicateNameIsRefusedWithoutRegardToCase) {
    WebForm form;
    form.AddVariable("family", "1");
    EXPECT_TRUE(form.HasVariable("FAMILY"));
    try {
        form.AddVariable("Family", "2");
        FAIL() << "no exception";
    } catch (const WebFormException& e) {
        // The message repeats the name as it was given the second time, not as first stored.
        EXPECT_EQ(e.Message(), "Duplicate variable name - Family");
    }
    // The refused call must leave the first value in place. With neither server nor path set, the
    // URL is just the query part.
    EXPECT_EQ(form.BuildUrl(), "?family=1");
}

TEST(WebForm, ReadBeforeSendThrows) {
    WebForm form;
    char buffer[8];
    try {
        // The limit does not include the terminating zero, hence 7 for a buffer of 8.
        form.ReadReply(buffer, 7);
        FAIL() << "no exception";
    } catch (const WebFormException& e) {
        EXPECT_EQ(e.Message(), "No request made to server !");
    }
}

class WebFormOnDouble : public testing::Test {
protected:
    // Sends to the double's path /s and reads with a limit of n bytes.
    std::pair<bool, std::string> Ask(ServletDouble& server, size_t n) {
        WebForm form;
        form.SetServer(server.BaseUrl());
        form.SetPath("/s");
        form.AddVariable("v", "1");
        form.Send();
        // One byte more than the limit leaves room for the terminator. Filling with 'x' makes it
        // visible whether ReadReply wrote one.
        std::string buffer(n + 1, 'x');
        const bool ok = form.ReadReply(buffer.data(), n);
        // After a successful read a zero follows the last byte read; after a failed one the filler
        // must still stand there. Every test that calls Ask checks this too.
        EXPECT_EQ(buffer[form.BytesRead()], ok ? '\0' : 'x');
        return {ok, buffer.substr(0, form.BytesRead())};
    }
    TempFolder folder;
};

// The 1500 bytes come in 15 pieces with pauses between them, so a client that read only once would
// return just the beginning.
TEST_F(WebFormOnDouble, ReplySplitOverManyPacketsIsReadWhole) {
    const std::string body(1500, 'r');
    ServletDouble server(folder.path(),
                         R"({"/s": {"body": ")" + body + R"(", "chunk": 100, "pause_ms": 20}})");
    EXPECT_EQ(Ask(server, 2000), std::make_pair(true, body));
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/s?v=1"});
}

// Three replies in turn: exactly at the limit, 500 bytes over it, and empty. All three reads
// succeed, so the caller cannot tell from the flag that a reply was cut.
TEST_F(WebFormOnDouble, ReplyIsCutAtTheLimitAndAnEmptyReplyIsNoFailure) {
    ServletDouble server(folder.path(), R"({"/s": [")" + std::string(1000, 'a') + R"(", ")" +
                                            std::string(1500, 'b') + R"(", ""]})");
    EXPECT_EQ(Ask(server, 1000), std::make_pair(true, std::string(1000, 'a')));
    EXPECT_EQ(Ask(server, 1000), std::make_pair(true, std::string(1000, 'b')));
    EXPECT_EQ(Ask(server, 1000), std::make_pair(true, std::string()));
}

// Status 500 does not make the read fail; the text the servlet sent with it reaches the caller
// like any other reply.
TEST_F(WebFormOnDouble, ErrorStatusBodyIsTheReply) {
    ServletDouble server(folder.path(), R"({"/s": {"body": "Servlet Could not load", "status": 500}})");
    EXPECT_EQ(Ask(server, 1000), std::make_pair(true, std::string("Servlet Could not load")));
}

// The reply announces 400 bytes and the connection closes after 5. Ending before the announced
// length is what separates this failure from a short but complete reply.
TEST_F(WebFormOnDouble, ReplyThatBreaksOffIsAFailedRead) {
    ServletDouble server(folder.path(),
                         R"({"/s": {"body": "USER_AVAILABLE", "length": 400, "drop_after": 5}})");
    EXPECT_FALSE(Ask(server, 1000).first);
}

TEST(WebFormFailures, RefusedPortAndSilentServerThrowWithinTheBound) {
    TempFolder folder;
    ServletDouble server(folder.path(), R"({"/silent": {"silent": true}})");
    // One address refuses the connection at once, the other accepts it and stays silent until the
    // time limit ends the wait. Both must end in the same exception with the same message.
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(RefusedPort()), server.BaseUrl()}) {
        WebForm form;
        form.SetServer(url);
        form.SetPath("/silent");
        const auto start = std::chrono::steady_clock::now();
        try {
            form.Send();
            FAIL() << "no exception";
        } catch (const WebFormException& e) {
            EXPECT_EQ(e.Message(), "Error:- InternetOpenUrl()");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  WebForm::kOverallTimeout + std::chrono::seconds(5));
    }
}

// Send must throw for other schemes and for text that is no address, so a wrong server setting
// cannot make the client read a local file.
TEST(WebFormFailures, OnlyWebAddressesAreOpened) {
    for (const char* server : {"file:///etc/passwd", "ftp://127.0.0.1/", "not a url"}) {
        WebForm form;
        form.SetServer(server);
        EXPECT_THROW(form.Send(), WebFormException) << server;
    }
}

} // namespace
