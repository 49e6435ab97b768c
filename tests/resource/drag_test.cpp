// Dragging rows between the resource window's three lists in the headless backend, against the FTP double
// and the instrument double: SERVER onto PC downloads, PC onto EQUIPMENT sends, EQUIPMENT onto PC receives
// (also with the right button), every other pair does nothing; the pointer's shape after each drop; a drag
// with nothing selected; the wait cursor of a SERVER listing.
#include "TransferFixture.h"
#include "servers/FtpDouble.h"
#include "ui/Cursor.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace resource_ids;
namespace fs = std::filesystem;

namespace {

class DragTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        Put(tmp.path() / "store" / "TALISKA-II" / "Sat" / "plan.can", "SERVERPLAN");
        ftp.emplace(tmp.path() / "store", "reader", "s3cret");
        UseFtp(ftp->Address(), "reader", "s3cret");
        settings.SetClientValue(L"Others", L"Passive", L"FtpMode");
        Instrument("taliska.profile", L"TALISKA-II", L"20");
    }

    Window List(int id) { return page.GetDlgItem(id); }
    int Row(int listId, const std::wstring& name) {
        const auto items = Items(listId);
        return int(std::find(items.begin(), items.end(), name) - items.begin());
    }
    void Open(int listId, const std::wstring& name) {
        drv.SelectRows(List(listId), {Row(listId, name)});
        drv.DoubleClick(List(listId));
        ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(60)));
    }
    // Drags the named rows of `from` onto the middle of `onto` and waits for what the drop started.
    void Drag(int from, const std::vector<std::wstring>& names, const Window& onto, bool rightButton = false) {
        std::vector<int> rows;
        for (const std::wstring& name : names)
            rows.push_back(Row(from, name));
        const Rect area = onto.GetClientRect();
        drv.DragRows(List(from), rows, onto, {area.Width() / 2, area.Height() / 2}, rightButton);
        ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(60)));
    }
    std::string Local(const std::string& path) const {
        return ax::ReadWholeFile(Store() / path).value_or("<none>");
    }

    std::optional<FtpDouble> ftp;
};

} // namespace

TEST_F(DragTest, EachOfTheThreePairsRunsItsTransferAndShowsTheHand) {
    Open(kServerList, L"Server");
    Open(kServerList, L"Sat");
    Drag(kServerList, {L"plan.can"}, List(kPcList));
    EXPECT_EQ(Local("TALISKA-II/Sat/plan.can"), "SERVERPLAN");
    EXPECT_EQ(GetCursor(), Cursor::Hand);

    const std::string sent = LocalFile(L"TALISKA-II", L"Datalogger", "F50.dl", 50);
    BrowsePc(L"Datalogger");
    Drag(kPcList, {L"F50.dl"}, List(kEquipmentList));
    EXPECT_TRUE(ax::ReadWholeFile(instrument / "F50").value_or("-") == sent);
    EXPECT_EQ(GetCursor(), Cursor::Hand);

    // The EQUIPMENT list's rows go with either button; the left button's release drops them.
    Put(instrument / "FI0A" / "F51", std::string(51, 'r'));
    Open(kEquipmentList, L"Equipment");
    Open(kEquipmentList, L"Datalogger");
    Drag(kEquipmentList, {L"F51"}, List(kPcList), true);
    EXPECT_EQ(Local("TALISKA-II/Datalogger/F51.dl"), std::string(51, 'r'));
    EXPECT_EQ(GetCursor(), Cursor::Hand);
    EXPECT_FALSE(page.Dragging);
    EXPECT_FALSE(GetCapture()) << "the drop gives the mouse back";
}

TEST_F(DragTest, OtherPairsAndOtherTargetsDoNothing) {
    struct Case {
        int from;
        const wchar_t* row;
        int onto; // a list, or a button
        bool rightButton;
        Cursor after;
    };
    const Case cases[] = {
        {kServerList, L"Server", kServerList, false, Cursor::No},
        {kServerList, L"Server", kEquipmentList, false, Cursor::No},
        {kPcList, L"PC", kPcList, false, Cursor::No},
        {kPcList, L"PC", kServerList, false, Cursor::No},
        {kEquipmentList, L"Equipment", kEquipmentList, false, Cursor::No},
        {kEquipmentList, L"Equipment", kServerList, false, Cursor::No},
        {kServerList, L"Server", kOptions, false, Cursor::No},
        // The SERVER and PC lists take no right-button drag: the pointer keeps its shape.
        {kServerList, L"Server", kPcList, true, Cursor::Arrow},
        {kPcList, L"PC", kEquipmentList, true, Cursor::Arrow},
    };
    for (const Case& c : cases) {
        SetCursor(Cursor::Arrow);
        Drag(c.from, {c.row}, List(c.onto), c.rightButton);
        EXPECT_EQ(GetCursor(), c.after) << c.from << " onto " << c.onto;
        EXPECT_FALSE(page.Dragging) << c.from << " onto " << c.onto;
        EXPECT_FALSE(GetCapture());
    }
    EXPECT_TRUE(drv.Boxes().empty());
    EXPECT_EQ(Log().find("Equipment to PC is invoked"), std::string::npos);
    EXPECT_EQ(sim->GetTranscript().FromPc(), "");
    EXPECT_EQ(Items(kServerList), std::vector<std::wstring>{L"Server"});
}

TEST_F(DragTest, ADragWithNothingSelectedShowsNoImageAndItsReleaseOnlyEndsIt) {
    drv.SelectRows(List(kServerList), {});
    drv.Run([this] { page.BeginListDrag(kServerList, {5, 5}); });
    EXPECT_TRUE(page.Dragging);
    EXPECT_EQ(page.DragSourceId, kServerList);
    EXPECT_FALSE(GetCapture());
    EXPECT_EQ(GetCursor(), Cursor::Arrow);
    drv.Run([this] { page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2)); });
    EXPECT_FALSE(page.Dragging);
    EXPECT_EQ(GetCursor(), Cursor::Arrow);
    EXPECT_FALSE(page.WorkerRunning());
    EXPECT_TRUE(drv.Boxes().empty());
}

TEST_F(DragTest, ASERVERListingShowsTheWaitCursorUntilItEnds) {
    // A server that takes the connection and closes it once it has seen the wait cursor (or given up).
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    UseFtp("127.0.0.1:" + std::to_string(ntohs(address.sin_port)), "reader", "s3cret");
    std::atomic<bool> sawWait{false};
    std::thread server([&] {
        const int connection = accept(listener, nullptr, nullptr);
        sawWait = drv.WaitFor([] { return GetCursor() == Cursor::Wait; }, std::chrono::seconds(20));
        close(connection);
    });
    Open(kServerList, L"Server");
    server.join();
    close(listener);
    EXPECT_TRUE(sawWait);
    EXPECT_EQ(GetCursor(), Cursor::Arrow);
    ASSERT_FALSE(drv.Boxes().empty()) << "the listing failed";
}
