// The editor on its tab of the Advanced utilities window: an unsaved plan makes the window ask before the
// user leaves the tab, and staying keeps the plan.
#include "planeditor/ChannelPlanEditor.h"
#include "tools/HostFixture.h"
#include "tools/TabControl.h"

#include <thread>

namespace {

class EditorHostTest : public HostTest {
protected:
    void SetUp() override {
        RegisterPlanEditor();
        HostTest::SetUp();
    }
    void TearDown() override {
        HostTest::TearDown();
        RegisterToolsTab(kPlanEditorTab, nullptr);
    }
};

} // namespace

TEST_F(EditorHostTest, LeavingTheTabWithAnUnsavedPlanAsksFirst) {
    ShowHost();
    auto* editor = dynamic_cast<ChannelPlanEditor*>(&host->Tabs().Page(kPlanEditorTab));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->IsWindowVisible());
    std::thread player([&] {
        ASSERT_TRUE(drv.WaitFor([&] { return drv.FindDialog(383).IsWindowVisible(); }));
        const ui::Window dialog = drv.FindDialog(383);
        drv.Type(dialog.GetDlgItem(1020), L"Madrid");
        drv.Click(dialog.GetDlgItem(1000));
    });
    drv.Click(editor->GetDlgItem(plan_editor_ids::kNewPlan));
    player.join();
    EXPECT_TRUE(g_bPlanModified);

    // Yes: the user stays to save.
    drv.AnswerNextBox(ui::IDYES);
    drv.Select(host->Tabs(), kTerminalTab);
    EXPECT_EQ(drv.Boxes().back().text, Text(109));
    EXPECT_EQ(host->Tabs().GetCurSel(), kPlanEditorTab);
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_TRUE(g_bPlanModified);
    // No: the plan stays in the editor, unsaved, and the terminal shows.
    drv.AnswerNextBox(ui::IDNO);
    drv.Select(host->Tabs(), kTerminalTab);
    EXPECT_FALSE(g_bPlanModified);
    EXPECT_TRUE(host->Tabs().TerminalPage().IsWindowVisible());
    EXPECT_EQ(g_PlanListCtrl.GetItemCount(), 1);
}
