// The Advanced utilities window through the main window: showing and leaving it, its exit and tab rules
// against every busy flag, its port list and its menu bar.
#include "HostFixture.h"

#include "app/MenuResources.h"
#include "tools/TabControl.h"

using namespace host_ids;

namespace {

// The whole sentence is compared character for character, whereas the other box texts in these
// tests are looked up by number through Text, so rewording the message has to be matched here.
const std::wstring kOrvexRefusal = L"This feature is not avaivalbe for the connected equipment";

} // namespace

TEST_F(HostTest, FifthModeButtonShowsTheHostWhereTheMainWindowWasAndItsExitBringsTheMainWindowBack) {
    // The main window is put at a chosen spot first, so that 120 and 80 read from the host later
    // can only have been taken over from it.
    drv.Run([this] { dlg.MoveWindow(120, 80, 500, 400); });
    ShowHost();
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(host->GetWindowText(), L"Ardelux 4 - " + Text(503));
    EXPECT_EQ(host->GetWindowRect().left, 120);
    EXPECT_EQ(host->GetWindowRect().top, 80);
    // No equipment detected: the main window's list with its selection, and no equipment name.
    EXPECT_EQ(Entries(HostItem(kPortList)), Entries(dlg.GetDlgItem(main_ids::kPortList)));
    EXPECT_EQ(Selected(HostItem(kPortList)), Selected(dlg.GetDlgItem(main_ids::kPortList)));
    EXPECT_EQ(HostItem(kEquipment).GetWindowText(), L"");
    EXPECT_EQ(HostItem(kPortCaption).GetWindowText(), Text(174));
    EXPECT_EQ(HostItem(kDetect).GetWindowText(), Text(175));
    ui::TabCtrl& tabs = host->Tabs();
    ASSERT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetItemText(2), Text(193));
    // With no equipment family set, the host opens on the plan editor page.
    EXPECT_TRUE(host->Tabs().Page(kPlanEditorTab).IsWindowVisible());
    ui::Menu* menu = host->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuString(0, ui::MF_BYPOSITION), Text(237));
    EXPECT_EQ(menu->GetMenuString(kLog, ui::MF_BYCOMMAND), L"Log");

    // The host moves away from 120, 80 but keeps its size. Reading 200 from the main window
    // afterwards shows that it follows the host back instead of returning to its own old place.
    drv.Run([this] { host->MoveWindow(200, 150, host->GetWindowRect().Width(), host->GetWindowRect().Height()); });
    drv.Close(*host);
    EXPECT_FALSE(host->IsWindowVisible());
    // Closing hides the host and retitles it without destroying it, which is why the same pointer
    // can still be asked for its title here.
    EXPECT_EQ(host->GetWindowText(), QzToolsGui::kHiddenTitle);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.GetWindowRect().left, 200);
    // Leaving empties the host's port list, so each showing has to fill it again.
    EXPECT_EQ(g_ToolsPortCombo.Get()->GetCount(), 0);
    EXPECT_NE(Log().find("Advanced utilities exited"), std::string::npos);
    // Found again by its hidden title.
    ShowHost();
}

TEST_F(HostTest, ExitFollowsTheBusyFlags) {
    // Each case raises at most one flag, tries to close the host and compares the outcome. The
    // same unsaved-plan flag appears twice because there the answer decides: Yes stays, No leaves.
    struct Case {
        const char* name;
        std::atomic<bool>* flag;
        int answer;
        int boxText;   // 0: no box
        int boxCaption;
        bool stays;
    } cases[] = {
        {"terminal running", &g_bTerminalBusy, ui::IDOK, 276, 99, true},
        {"data logger busy", &g_bDataLoggerBusy, ui::IDOK, 0, 0, true},
        {"plans being sent", &g_bPlanTransferBusy, ui::IDOK, 0, 0, true},
        {"unsaved plan, stay", &g_bPlanModified, ui::IDYES, 109, 101, true},
        {"unsaved plan, leave", &g_bPlanModified, ui::IDNO, 109, 101, false},
        {"idle", nullptr, ui::IDOK, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that stays leaves the host open for the next one. Only after one that left, such
        // as "unsaved plan, leave" before "idle", does it have to be shown again.
        if (!host->IsWindowVisible()) ShowHost();
        if (c.flag) *c.flag = true;
        // The list of boxes keeps growing over the cases, so each case compares with the count
        // taken just before its own close.
        const size_t boxes = drv.Boxes().size();
        // The answer has to be arranged before the close, because the box comes up while the close
        // is being handled.
        if (c.boxText) drv.AnswerNextBox(c.answer);
        drv.Close(*host);
        EXPECT_EQ(host->IsWindowVisible(), c.stays);
        // Exactly one of the two windows is visible after every case: the host if it stays,
        // otherwise the main window.
        EXPECT_EQ(dlg.IsWindowVisible(), !c.stays);
        const auto shown = drv.Boxes();
        if (c.boxText) {
            // This has to stop the test on failure, since back() would otherwise read an earlier
            // case's box or an empty list.
            ASSERT_EQ(shown.size(), boxes + 1);
            EXPECT_EQ(shown.back().text, Text(c.boxText));
            EXPECT_EQ(shown.back().caption, Text(c.boxCaption));
        } else {
            EXPECT_EQ(shown.size(), boxes);
        }
        // An unsaved plan left behind is forgotten; one the user stays for is kept.
        if (c.flag == &g_bPlanModified) {
            EXPECT_EQ(g_bPlanModified.load(), c.stays);
        }
        // The flags are globals shared by all cases, so one left set would decide the outcome of
        // the next case too.
        if (c.flag) *c.flag = false;
    }
}

TEST_F(HostTest, EveryWayOutOfTheProgramAsksAboutUnsavedPlansAndWaitsForATransferAsTheWindowsCloseDoes) {
    ShowHost();
    // The tray's Exit and the main window's close (which the window's own close of a stolen equipment posts):
    // a data logger or plan transfer under way is waited for; Yes to the plans' question stays. The program,
    // the window and the plans' changes are kept.
    struct Case {
        const char* name;
        std::atomic<bool>* flag;
        int answer, text, caption;
    } cases[] = {
        {"data logger busy", &g_bDataLoggerBusy, ui::IDOK, 345, 101},
        {"plans being sent", &g_bPlanTransferBusy, ui::IDOK, 345, 101},
        {"unsaved plan, stay", &g_bPlanModified, ui::IDYES, 109, 101},
    };
    // The plans stay modified during the busy cases as well. Getting text 345 there and not 109
    // shows that work under way is checked before the question about the plans.
    g_bPlanModified = true;
    for (const Case& c : cases) {
        *c.flag = true;
        for (const char* way : {"tray Exit", "main window close"}) {
            SCOPED_TRACE(c.name + std::string(", ") + way);
            const size_t boxes = drv.Boxes().size();
            drv.AnswerNextBox(c.answer);
            // The first letter picks the way out. ExitFromTray is given two seconds and is
            // expected to return -1 while the program goes on, against 0 in the last step, where
            // it ends.
            if (way[0] == 't')
                EXPECT_EQ(ExitFromTray(std::chrono::seconds(2)), -1);
            else
                drv.Close(dlg);
            // One box per attempt: a busy refusal is not followed by the question about the plans,
            // although they are modified too.
            ASSERT_EQ(drv.Boxes().size(), boxes + 1);
            EXPECT_EQ(drv.Boxes().back().text, Text(c.text));
            EXPECT_EQ(drv.Boxes().back().caption, Text(c.caption));
            EXPECT_FALSE(dlg.IsEnded());
            EXPECT_TRUE(host->IsWindowVisible());
            EXPECT_TRUE(g_bPlanModified);
        }
        // The plan flag is left set so that the last step still has changes to let go.
        if (c.flag != &g_bPlanModified) *c.flag = false;
    }
    // The whole log so far is searched, which covers all six refused attempts, and this must come
    // before the exit that succeeds.
    EXPECT_EQ(Log().find("EXITING ARDELUX"), std::string::npos);
    // No lets the changes go and the program end.
    drv.AnswerNextBox(ui::IDNO);
    EXPECT_EQ(ExitFromTray(), 0);
    EXPECT_FALSE(g_bPlanModified);
}

TEST_F(HostTest, TabSwitchFollowsTheBusyFlagsAndTheTerminalOnlyFamily) {
    // The selected tab and the displayed page are kept apart because they can differ: with the
    // monitor running, a click on the data logger tab moves the row there while the plan editor
    // page stays on display.
    struct Case {
        const char* name;
        int from;
        std::atomic<bool>* flag;
        const wchar_t* family;
        int clicked;
        int selected;  // the tab row afterwards
        int shownPage; // the page displayed afterwards
        std::wstring box;
        // Null means that no "invoked" line may be logged at all, even where the tab row itself
        // moved.
        const char* logged;
    } cases[] = {
        {"terminal-only family", kTerminalTab, nullptr, L"ORVEX BOX", kPlanEditorTab, kTerminalTab, kTerminalTab,
         kOrvexRefusal, nullptr},
        {"terminal running", kTerminalTab, &g_bTerminalBusy, L"", kDataLoggerTab, kTerminalTab, kTerminalTab,
         Text(276), nullptr},
        {"monitor running", kPlanEditorTab, &g_bMonitorBusy, L"", kDataLoggerTab, kDataLoggerTab,
         kPlanEditorTab, L"", nullptr},
        {"plans being sent", kPlanEditorTab, &g_bPlanTransferBusy, L"", kDataLoggerTab, kPlanEditorTab,
         kPlanEditorTab, L"", nullptr},
        {"data logger busy", kDataLoggerTab, &g_bDataLoggerBusy, L"", kTerminalTab, kDataLoggerTab,
         kDataLoggerTab, L"", nullptr},
        {"unsaved plan, empty plan list", kPlanEditorTab, &g_bPlanModified, L"", kDataLoggerTab, kDataLoggerTab,
         kDataLoggerTab, L"", "Datalogger invoked"},
        {"idle", kPlanEditorTab, nullptr, L"", kTerminalTab, kTerminalTab, kTerminalTab, L"",
         "Terminal invoked"},
    };
    ShowHost();
    Ctab& tabs = host->Tabs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its starting tab directly and not by a click, which is the step being
        // tested. The selection comes first and the pages are then laid out to match it, which
        // also brings row and page together again after the monitor case.
        drv.Run([&] {
            tabs.SetCurSel(c.from);
            tabs.LayOutPages();
        });
        // The family is written in every case, so the empty one in the second case undoes the
        // terminal-only family of the first.
        settings.UpdateEquipment([&](EquipmentRecord& r) { r.E_FamilyName = c.family; });
        if (c.flag) *c.flag = true;
        const size_t boxes = drv.Boxes().size();
        // Only what is logged after this point counts, as "invoked" lines from earlier cases
        // remain in the log.
        const size_t logSize = Log().size();
        drv.Select(tabs, c.clicked);
        EXPECT_EQ(tabs.GetCurSel(), c.selected);
        // All three pages are checked, so a page left visible beneath the expected one fails as
        // well.
        for (int tab = 0; tab < 3; ++tab)
            EXPECT_EQ(tabs.Page(tab).IsWindowVisible(), tab == c.shownPage) << "page " << tab;
        const auto shown = drv.Boxes();
        if (c.box.empty()) {
            EXPECT_EQ(shown.size(), boxes);
        } else {
            ASSERT_EQ(shown.size(), boxes + 1);
            EXPECT_EQ(shown.back().text, c.box);
            EXPECT_EQ(shown.back().caption, Text(99));
        }
        const std::string logged = Log().substr(logSize);
        if (c.logged)
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        else
            EXPECT_EQ(logged.find("invoked"), std::string::npos) << logged;
        // With an empty plan list, switching away drops the modified state without asking, so the
        // flag is already down before the reset below.
        if (c.flag == &g_bPlanModified) {
            EXPECT_FALSE(g_bPlanModified.load());
        }
        if (c.flag) *c.flag = false;
    }
}

TEST_F(HostTest, ShowingTheHostForATerminalOnlyFamilySelectsTheTerminal) {
    // The family has to be recorded before the host is shown, because the starting tab is chosen
    // during showing.
    settings.UpdateEquipment([](EquipmentRecord& r) {
        r.E_Name = L"ORVEX";
        r.E_FamilyName = L"ORVEX BOX";
    });
    ShowHost();
    EXPECT_EQ(host->Tabs().GetCurSel(), kTerminalTab);
    EXPECT_TRUE(host->Tabs().Page(kTerminalTab).IsWindowVisible());
    EXPECT_EQ(HostItem(kEquipment).GetWindowText(), L"ORVEX");
}

TEST_F(HostTest, PortListSelectsTheDetectedEquipmentsPort) {
    hostServices.port = L"ttyUSB3";
    hostServices.kind = L"RS232";
    // The ports are enumerated before the first showing, so that ttyUSB3 can be among the entries
    // the host lists.
    drv.Run([this] { hostServices.EnumerateEquipmentPorts(dlg); });
    // Both cases have the same serial port, so only the address differs: once it is filled in,
    // Ethernet is selected in preference to ttyUSB3.
    struct Case {
        const wchar_t* comPort;
        const wchar_t* address;
        const wchar_t* selected;
    } cases[] = {{L"ttyUSB3", L"", L"ttyUSB3"}, {L"ttyUSB3", L"127.0.0.1", L"Ethernet"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ax::WideToUtf8(c.selected));
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_Name = L"TALISKA-HD";
            r.E_ComPort = c.comPort;
            r.E_TelnetIP = c.address;
        });
        ShowHost();
        const std::vector<std::wstring> entries = Entries(HostItem(kPortList));
        // The count is 3 on the second showing too, so refilling the list does not add to the
        // entries of the first.
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[size_t(Selected(HostItem(kPortList)))], c.selected);
        EXPECT_EQ(HostItem(kEquipment).GetWindowText(), L"TALISKA-HD");
        // Closing makes the next pass go through a full showing, which is when the port is
        // selected from the equipment record.
        drv.Close(*host);
    }
}

TEST_F(HostTest, MenuBarIsGrayedAndEnabledWithoutCounting) {
    ShowHost();
    ui::Menu* menu = host->GetMenu();
    const auto grayed = [&](int position) {
        return (menu->GetMenuState(position, ui::MF_BYPOSITION) & ui::MF_GRAYED) != 0;
    };
    // Two disables are followed by a single enable, which must be enough: the menu bar has a plain
    // on or off state, and calls need not be paired.
    drv.Run([this] {
        DisableMenuBar(*host);
        DisableMenuBar(*host);
    });
    EXPECT_TRUE(grayed(0) && grayed(1));
    drv.Run([this] { EnableMenuBar(*host); });
    EXPECT_FALSE(grayed(0) || grayed(1));
    // A window without a menu bar is left alone.
    ui::Window page = host->Tabs().Page(kTerminalTab);
    drv.Run([&] { DisableMenuBar(page); });
    EXPECT_EQ(page.GetMenu(), nullptr);
}

TEST_F(HostTest, EditorEntriesRunTheTextEditorOverTheHost) {
    const struct {
        int command;
        std::wstring title;
    } entries[] = {{kLog, ax::FromPath(DataFolder()) + L"/Log/Day.log"}, {kTextEditor, L"Korvan - " + Text(239)}};
    ShowHost();
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.command);
        // The command is posted, so the test does not wait for its handler and can look for the
        // editor while it is open.
        host->PostMessage(ui::WM_COMMAND, entry.command);
        // Shown, and so past its set-up, which gives it its title.
        ASSERT_TRUE(drv.WaitFor([this] { return drv.FindDialog(224).IsWindowVisible(); }));
        ui::Window editor = drv.FindDialog(224);
        EXPECT_EQ(editor.GetWindowText(), entry.title);
        // The nodes are compared because GetParent gives a window object of its own, distinct from
        // the host's.
        EXPECT_EQ(editor.GetParent().GetNode(), host->GetNode());
        drv.Close(editor);
        // Both entries open dialog 224, so the first editor must be gone before the next command,
        // or the search could find the old one.
        ASSERT_TRUE(drv.WaitFor([this] { return !drv.FindDialog(224).IsValid(); }));
        EXPECT_TRUE(host->IsWindowVisible());
    }
}

TEST_F(HostTest, CsvViewerEntryRunsTheViewerOverTheHost) {
    ShowHost();
    host->PostMessage(ui::WM_COMMAND, kCsvViewer);
    ASSERT_TRUE(drv.WaitFor([this] { return drv.FindDialog(348).IsWindowVisible(); }));
    ui::Window viewer = drv.FindDialog(348);
    EXPECT_EQ(viewer.GetWindowText(), L"Korvan - " + Text(238));
    drv.Click(viewer.GetDlgItem(2));
    // The log line is waited for before the host is checked, so the check is made after the viewer
    // has closed.
    ASSERT_TRUE(drv.WaitFor([this] { return Log().find("CSV Viewer closed") != std::string::npos; }));
    EXPECT_TRUE(host->IsWindowVisible());
}
