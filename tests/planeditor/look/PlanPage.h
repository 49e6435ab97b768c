#pragma once
// The plan editor page on the Advanced utilities window's tab control in a real window, as in the program, and
// what the look programs do on it with the user's pointer (not part of the product).
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/Session.h"
#include "look/WindowManager.h"
#include "planeditor/ChannelPlanEditor.h"
#include "platform/Text.h"
#include "tools/HostControls.h"
#include "tools/TabControl.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace plan_look {

using namespace ax::ui;
using namespace std::chrono_literals;

inline Point Centre(Rect r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The click xdotool makes with `args`, no sooner than 700 ms after the click before, so that the two never make
// a double click.
inline bool ClickApart(const std::vector<std::string>& args) {
    return look::PressApart([&] { return look::Xdotool(args); });
}

// A click on row `row` of `list`, once the list has seen the pointer there, and then handled, the page's
// answer included: what is clicked or pressed next acts on what the page shows after it (the channels of a
// plan just clicked, the list that took the keys), not on what it showed before.
inline bool ClickRow(const ListCtrl& list, int row) {
    Rect place;
    if (!look::OnUi<bool>([&] { return list.GetItemRect(row, place, LVIR_BOUNDS); })) return false;
    Point at{place.left + 30, (place.top + place.bottom) / 2};
    look::OnUi([&] { list.ClientToScreen(at); });
    return look::PointAt(list, at) && ClickApart({"click", "1"}) && look::InputHandled(list, at);
}

// A click on `button`, once its window has seen the pointer there.
inline bool PressButton(const Window& button) {
    return look::PointAt(button, Centre(look::OnUi<Rect>([&] { return button.GetWindowRect(); }))) &&
           ClickApart({"click", "1"});
}

// The channel names the list shows (each row a name and its frequency).
inline std::vector<std::wstring> ShownChannels(const ListCtrl& list) {
    return look::OnUi<std::vector<std::wstring>>([&] {
        std::vector<std::wstring> names;
        for (int i = 0; i < list.GetItemCount(); ++i)
            names.push_back(list.GetItemText(i, 0).substr(0, 6));
        return names;
    });
}

inline std::string Join(const std::vector<std::wstring>& names) {
    std::string text;
    for (const std::wstring& name : names)
        text += (text.empty() ? "" : " ") + ax::WideToUtf8(name);
    return "[" + text + "]";
}

// Three terrestrial plans P1..P3 of five channels each, named "K02C04" for channel 4 of plan 2 (counted from
// 1), with a signal type and standard so that the defaults and configuration lists show rows.
constexpr int kPlans = 3, kChannels = 5;

inline std::wstring ChannelName(int plan, int channel) {
    wchar_t name[16];
    std::swprintf(name, 16, L"K%02dC%02d", plan + 1, channel + 1);
    return name;
}

inline void FillPlans(ChannelPlanEditor& page) {
    for (int p = 0; p < kPlans; ++p) {
        plans::ChannelPlanRecord& plan = page.Plans()[p];
        plan.PlanName = L"P" + std::to_wstring(p + 1);
        plan.Band = L"TER";
        plan.DefaultSignalType = L"DIGITAL";
        plan.DefaultAnalogStd = L"BG";
        for (auto list : plans::ChannelPlanRecord::ChannelLists)
            (plan.*list).resize(kChannels);
        for (int c = 0; c < kChannels; ++c) {
            const std::wstring centre = std::to_wstring(474 + 8 * c) + L".000000";
            plan.ChannelNameList[std::size_t(c)] = ChannelName(p, c);
            plan.CentreFrequencyList[std::size_t(c)] = centre;
            plan.FrequencyList[std::size_t(c)] = centre;
            plan.SignalTypeList[std::size_t(c)] = L"DIGITAL";
            plan.AnalogStdList[std::size_t(c)] = L"BG";
        }
        page.AddPlanToList(p);
    }
}

// The channels plan p holds, as the page keeps them.
inline std::vector<std::wstring> PlanChannels(ChannelPlanEditor& page, int p) {
    return look::OnUi<std::vector<std::wstring>>([&] { return page.Plans()[p].ChannelNameList; });
}

// The modal dialog the last press opened, once it is shown; invalid when none is shown within `bound`.
inline Window OpenedDialog(std::chrono::seconds bound = 10s) {
    Window dialog;
    look::WaitUntil(
        [&] {
            const std::vector<Window> modal = ModalWindows();
            if (!modal.empty()) dialog = modal.back();
            return dialog.IsValid() && dialog.IsWindowVisible();
        },
        bound);
    return dialog.IsValid() && dialog.IsWindowVisible() ? dialog : Window();
}

inline bool Closed(const Window& dialog) {
    return look::WaitUntil(
        [&] { return ModalWindows().empty() || !look::OnUi<bool>([&] { return dialog.IsWindowVisible(); }); },
        10s);
}

// The texts of the list's rows.
inline std::vector<std::wstring> Rows(const ListCtrl& list) {
    return look::OnUi<std::vector<std::wstring>>([&] {
        std::vector<std::wstring> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(list.GetItemText(i, 0));
        return rows;
    });
}

// The language's text `n`.
inline std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

// Answers the box titled with language text `caption` with Return.
inline bool Answer(int caption, std::chrono::seconds bound = 20s) {
    const std::string title = ax::WideToUtf8(Text(caption));
    return look::WaitUntil([&] { return look::AnswerBox(title); }, bound);
}

// The page emptied of its plans, as a new page starts.
inline void RemovePlans(ChannelPlanEditor& page) {
    look::OnUi([&] {
        for (int p = g_PlanListCtrl.GetItemCount() - 1; p >= 0; --p)
            page.Plans().RemovePlan(p);
        g_PlanListCtrl.DeleteAllItems();
        page.CurrentPlan = page.CurrentChannel = -1;
    });
}

// The plan schemas in the installation's program folder and the family's plan resource entry: the page saves
// and sends XML plans.
inline void ServeXmlPlans(const std::filesystem::path& program) {
    std::filesystem::copy(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data" / "schema", program / "schema",
                          std::filesystem::copy_options::recursive);
    g_strMorvenResources = L"ChannelPlan*plans/*CHANNEL-SET*XML&";
}

// Runs `language` in English, then in Castellano with the page's texts shown again, once the page's window is
// the active one; what either run found wrong.
inline std::string InEnglishAndCastellano(ChannelPlanEditor& page,
                                          const std::function<std::string(const std::string&)>& language) {
    if (!look::WaitUntil(
            [&] {
                return look::ActiveWindowIs(ax::WideToUtf8(
                    look::OnUi<std::wstring>([&] { return page.GetParent().GetWindowText(); })));
            },
            20s))
        return "the page's window did not become the active one";
    std::string failure = language("English");
    g_pXmlGlobalObj->LoadLanguage(L"Castellano");
    look::OnUi([&] { page.SendMessage(WM_SHOWWINDOW, 1, 0); });
    const std::string castellano = language("Castellano");
    look::AddFault(failure, castellano);
    return failure;
}

// Opens the page on its tab, runs `setUp` on it, then `user` on a thread of its own while the window lives;
// what `user` found wrong, or that the page did not open.
inline std::string OnPlanTab(const std::function<void(ChannelPlanEditor&)>& setUp,
                             const std::function<std::string(ChannelPlanEditor&)>& user) {
    constexpr int kHarnessTemplate = 261;
    Dialog harness(kHarnessTemplate);
    RegisterPlanEditor();
    Ctab tabs;
    if (!harness.Create(kHarnessTemplate, nullptr) || !harness.SubclassDlgItem(host_ids::kTabs, tabs))
        return "the page does not open";
    tabs.CreatePages(harness);
    auto& page = static_cast<ChannelPlanEditor&>(tabs.Page(kPlanEditorTab));
    harness.MoveWindow(40, 40, harness.GetWindowRect().Width(), harness.GetWindowRect().Height());
    harness.ShowWindow(SW_SHOW);
    tabs.SetCurSel(kPlanEditorTab);
    tabs.LayOutPages();
    ShowNotified(page, true);
    setUp(page);
    const std::string failure = look::AsUser<std::string>([&] {
        // A spot counted from where the layer has the window before it learnt of the frame is not on the
        // screen where the user sees it.
        if (std::string seen; !look::PlacedAsShown(harness, &seen))
            return "the window manager did not frame the page's window: " + seen;
        return user(page);
    });
    g_bPlanModified = false; // nothing to ask about as the window goes
    harness.DestroyWindow();
    return failure;
}

} // namespace plan_look
