#pragma once
// The plan editor page on the headless backend, with a private data folder and the numbered language (text n
// reads "[n]"), and a helper that plays a modal dialog on another thread while the page's command runs.
#include "planeditor/ChannelPlanEditor.h"
#include "plans/PlanTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace ui = ax::ui;
using namespace plan_editor_ids;

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bPlanModified = false;
        g_strMorvenResources = L"";
        for (std::wstring& text : g_strPlanExchange)
            text.clear();
        ASSERT_TRUE(page.Create(0, nullptr));
        drv().Run([this] {
            page.ShowWindow(ui::SW_SHOW);
            page.SendMessage(ui::WM_SHOWWINDOW, 1, 0);
        });
    }
    void TearDown() override { page.DestroyWindow(); }

    ui::headless::Driver& drv() { return home.Ui(); }
    ui::Window Item(int id) { return page.GetDlgItem(id); }
    bool Enabled(int id) { return Item(id).IsWindowEnabled(); }

    // Runs `action` (a click that opens a modal dialog of `templateId`) while `user` works that dialog.
    void WithDialog(int templateId, const std::function<void(ui::Window)>& user, const std::function<void()>& action) {
        std::thread player([&] {
            ASSERT_TRUE(drv().WaitFor([&] {
                return drv().FindDialog(templateId).IsWindowVisible() && drv().Backend().LoopRunning();
            }));
            user(drv().FindDialog(templateId));
        });
        action();
        player.join();
    }
    void ClickWithDialog(int button, int templateId, const std::function<void(ui::Window)>& user) {
        WithDialog(templateId, user, [&] { drv().Click(Item(button)); });
    }

    // New Plan through the plan attributes dialog.
    void NewPlan(const std::wstring& name, bool satellite) {
        ClickWithDialog(kNewPlan, 383, [&](ui::Window dialog) {
            drv().Type(dialog.GetDlgItem(1020), name);
            drv().Click(dialog.GetDlgItem(satellite ? 1193 : 1126));
            drv().Click(dialog.GetDlgItem(1000));
        });
    }
    // New channel through the channel attributes dialog: the frequency is the centre in a TER plan.
    void NewChannel(const std::wstring& name, const std::wstring& frequency) {
        ClickWithDialog(kNewChannel, 384, [&](ui::Window dialog) {
            drv().Type(dialog.GetDlgItem(1084), name);
            drv().Type(dialog.GetDlgItem(1085), frequency);
            drv().Click(dialog.GetDlgItem(1000));
        });
    }

    // Add Config through the channel configuration dialog: the signal type and, when given, the bandwidth.
    void AddConfig(const std::wstring& type, const std::wstring& bandwidth = L"") {
        ClickWithDialog(kAddConfig, 391, [&](ui::Window dialog) {
            drv().Click(dialog.GetDlgItem(1109));
            drv().SelectText(dialog.GetDlgItem(3893), type);
            if (!bandwidth.empty()) {
                drv().Click(dialog.GetDlgItem(1196));
                drv().SelectText(dialog.GetDlgItem(4039), bandwidth);
            }
            drv().Click(dialog.GetDlgItem(3857));
        });
    }

    std::vector<std::wstring> Rows(int list) {
        ui::ListCtrl control;
        static_cast<ui::Window&>(control) = Item(list);
        std::vector<std::wstring> rows;
        for (int i = 0; i < control.GetItemCount(); ++i)
            rows.push_back(control.GetItemText(i, 0));
        return rows;
    }
    std::vector<int> SelectedRows(int list) {
        ui::ListCtrl control;
        static_cast<ui::Window&>(control) = Item(list);
        std::vector<int> rows;
        for (int i = 0; i < control.GetItemCount(); ++i)
            if (control.GetItemState(i, ui::LVIS_SELECTED)) rows.push_back(i);
        return rows;
    }
    plans::ChannelPlanRecord& Plan(int n) { return page.Plans()[n]; }

    plans::test::TempHome home;
    ChannelPlanEditor page;
};
