// GETRESOURCE: files of the instrument simulator into the data folder's "GetResource" folder, names that
// would leave it, the reply words, and the user's stop.
#include "InstrumentFixture.h"

// Gives each test two folders: one that the simulator serves files from, and one where GETRESOURCE
// stores them. The base SetUp has to run first, since both lie in the temporary folder.
class ResourceGetTest : public InstrumentScriptTest {
protected:
    void SetUp() override {
        InstrumentScriptTest::SetUp();
        simFolder = tmp.path() / "instrument";
        received = tmp.path() / "GetResource";
        std::filesystem::create_directories(simFolder);
        std::filesystem::create_directories(received);
    }
    std::filesystem::path received;
};

// Fetches the same file with three spellings of the statement. An upper-case T as third word
// changes the request from *?FL to *?CV, a lower-case one does not. The first pass also has to
// replace an older copy.
TEST_F(ResourceGetTest, FilesAreStoredUnderTheirName) {
    const std::string data = RandomBytes(3000, 4);
    std::ofstream(simFolder / "LOG.DAT", std::ios::binary) << data;
    std::ofstream(received / "LOG.DAT") << "an older copy";
    struct Case {
        const char* line;
        const char* request;
    };
    for (const Case& c : {Case{"GETRESOURCE LOG.DAT 01", "*?FL01LOG.DAT\r"},
                          Case{"GETRESOURCE LOG.DAT 01 T", "*?CV01LOG.DAT\r"},
                          Case{"GETRESOURCE LOG.DAT 01 t", "*?FL01LOG.DAT\r"}}) {
        SCOPED_TRACE(c.line);
        // A new simulator has an empty transcript, so the request found below belongs to this
        // pass. Clearing the page calls does the same for the check that the status appears
        // exactly once.
        Start();
        page.calls.clear();
        CQsxScript engine;
        EXPECT_EQ(Run(std::string("OPENCOM\n") + c.line + "\n", &engine), 9) << LogText();
        EXPECT_NE(sim->GetTranscript().FromPc().find(c.request), std::string::npos);
        // Compared inside EXPECT_TRUE, so a mismatch does not print 3000 random bytes.
        EXPECT_TRUE(ax::ReadWholeFile(received / "LOG.DAT").value_or("") == data);
        EXPECT_TRUE(Logged("File received successfully : LOG.DAT"));
        EXPECT_EQ(page.Matching(L"status=" + settings.GetLanguageText(116) + L" LOG.DAT").size(), 1u);
        // Removed so that the next pass cannot succeed on the file stored by this one.
        std::filesystem::remove(received / "LOG.DAT");
    }

    // A file the instrument does not have: its NAK ends the run, nothing is stored.
    Start();
    CQsxScript engine;
    EXPECT_EQ(Run("OPENCOM\nGETRESOURCE NONE.DAT 01\nSET (B1,01)\n", &engine), 5);
    EXPECT_FALSE(std::filesystem::exists(received / "NONE.DAT"));
    EXPECT_EQ(CQsxScript::Variables().lastResult, 5);
}

// Any name with a folder, a drive or a parent step gives 4, the same result as a missing name or
// code. The check comes before the link is used, so the instrument is not asked. The statement is
// logged before its arguments are judged, even when they are empty.
TEST_F(ResourceGetTest, NamesThatWouldLeaveTheFolderAreRefused) {
    for (const char* name : {"../LOG.DAT", "SUB/LOG.DAT", "/tmp/LOG.DAT", "..", "C:LOG.DAT", "..\\LOG.DAT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run("GETRESOURCE " + std::string(name) + " 01\n"), 4);
        EXPECT_TRUE(Logged("Resource file name refused : " + std::string(name)));
    }
    EXPECT_EQ(Run("GETRESOURCE LOG.DAT\n"), 4) << "no code";
    EXPECT_EQ(Run("GETRESOURCE\n"), 4);
    EXPECT_TRUE(link.calls.empty());
    EXPECT_TRUE(Logged("Command executed : GETRESOURCE  LOG.DAT"));
    EXPECT_TRUE(Logged("Command executed : GETRESOURCE  "));
}

// The code has to arrive both as the result of the run and in the shared variables. These are set
// to 9 before each run, so a value that was not written would show.
TEST_F(ResourceGetTest, RepliesBecomeResultCodes) {
    const std::pair<const wchar_t*, qsx::ScriptResult> cases[] = {
        {L"NAK", 5}, {L"PROTXFF", 6}, {L"PROTXON", 7}, {L"ReceiveError", 473}, {L"ERR", 0}, {L"", 0}};
    for (const auto& [reply, code] : cases) {
        link.defaultReply = reply;
        CQsxScript::Variables().lastResult = 9;
        EXPECT_EQ(Run("GETRESOURCE LOG.DAT 01 T\n"), code) << reply;
        EXPECT_EQ(CQsxScript::Variables().lastResult, code);
    }
    EXPECT_EQ(link.calls.back(), L"receive LOG.DAT|01|T");
}

// The hook clears the run flag while the receive call is under way, so the statement sees the stop
// only after the link returns. It then ends with 10 and empties status, text and progress bar, in
// that order.
TEST_F(ResourceGetTest, StopDuringTheReceiveResetsThePage) {
    link.onCall = [](const std::wstring& kind) {
        if (kind == L"receive") g_bRun = false;
    };
    EXPECT_EQ(Run("GETRESOURCE LOG.DAT 01\n"), 10);
    EXPECT_TRUE(Logged("User abort while getting resource file"));
    const std::vector<std::wstring> last(page.calls.end() - 3, page.calls.end());
    EXPECT_EQ(last, (std::vector<std::wstring>{L"manual status=", L"manual text=", L"manual pos=0"}));

    // On the boot-mode page nothing is shown, the file is asked for all the same.
    g_bRun = true;
    link.onCall = nullptr;
    g_strMode = L"BootmodeUpdate";
    page.calls.clear();
    EXPECT_EQ(Run("GETRESOURCE LOG.DAT 01\n"), 9);
    EXPECT_TRUE(page.Matching(L"status=" + settings.GetLanguageText(116) + L" LOG.DAT").empty());
    // Without a third word the last field is passed on empty.
    EXPECT_EQ(link.calls.back(), L"receive LOG.DAT|01|");
}
