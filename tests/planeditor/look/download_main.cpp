// The plan download site list in a real window under a virtual display, in English and in Castellano: the
// pointer picks a listed site that is a program's path, not a web address, and presses "Go"; the message line
// says the address is not opened, and no opener is started (not part of the product).
//   plan_download_look <folder for the PNG files>
// Exit code 0 when the message line shows the text, whole, in both languages and the pictures are not blank.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "planeditor/DialogLook.h"
#include "planeditor/PlanDownloadDialog.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace ax::ui;
using look::WaitUntil;
namespace fs = std::filesystem;

namespace {

// The second site clicked and Go pressed: the message line says, whole, that the address is not opened.
std::string GoOnSite(ChannelPlan_Download& dialog) {
    const std::string notRun = "the message line and its layout";
    ListCtrl sites = dialog.Item<ListCtrl>(ChannelPlan_Download::kSites);
    Rect row;
    look::OnUi([&] {
        sites.GetItemRect(1, row, LVIR_BOUNDS);
        sites.ClientToScreen(row);
    });
    if (!look::ClickOn(sites, {row.left + 20, (row.top + row.bottom) / 2}))
        return look::StoppedAt("", "the dialog did not see the pointer over the site", "Go, " + notRun);
    if (!WaitUntil([&] { return look::OnUi<int>([&] { return sites.GetNextItem(-1, LVNI_SELECTED); }) == 1; }))
        return look::StoppedAt("", "the click did not select the site", "Go, " + notRun);
    if (!look::ClickOn(dialog.GetDlgItem(ChannelPlan_Download::kGo)))
        return look::StoppedAt("", "the dialog did not see the pointer over Go", notRun);
    const std::wstring expected = dialog_look::Text(606);
    if (expected.empty()) return look::StoppedAt("", "the language has no text 606", notRun);
    if (!WaitUntil([&] {
            return look::OnUi<std::wstring>(
                       [&] { return dialog.GetDlgItemText(ChannelPlan_Download::kMessage); }) == expected;
        }))
        return look::StoppedAt("", "the message line does not say the address is not opened", "its layout");
    // The message line's fault, once the toolkit has laid the new text out; empty when it shows whole.
    std::string messageFault;
    const auto messageWhole = [&] {
        messageFault.clear();
        for (const std::string& fault : wx::LayoutFaults(dialog))
            if (fault.find("control " + std::to_string(ChannelPlan_Download::kMessage)) != std::string::npos)
                messageFault = fault;
        return messageFault.empty();
    };
    WaitUntil(messageWhole, std::chrono::seconds(10));
    return messageFault;
}

std::string Drive(ChannelPlan_Download& dialog, const fs::path& png) {
    if (!WaitUntil([&] { return dialog.IsWindowVisible(); }))
        return look::StoppedAt("", "the dialog did not come up",
                               "the site, Go, the message line, its layout, the picture");
    std::string faults = GoOnSite(dialog);
    if (!look::SavePicture(dialog, png)) look::AddFault(faults, "no picture");
    return faults;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = look::PictureFolder(argc, argv, "plan_download_look");
    if (!folder) return 2;
    look::Installation installation;
    ax::ReplaceFile(installation.data / "Client.xml",
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Client><PlanWebsite><a>https://plans.example/</a>"
                    "<b>/usr/bin/xterm</b></PlanWebsite></Client>\n");
    // A stand-in opener first in PATH: it leaves a file behind when anything starts it.
    const fs::path opener = installation.temp.path() / "xdg-open", opened = installation.temp.path() / "opened";
    ax::ReplaceFile(opener, "#!/bin/sh\necho \"$@\" > '" + opened.string() + "'\n");
    ::chmod(opener.c_str(), 0755);
    setenv("PATH", (installation.temp.path().string() + ":" + std::getenv("PATH")).c_str(), 1);
    if (!look::StartDisplay(argc, argv, "plan_download_look")) return 1;
    std::string failures;
    for (const wchar_t* language : {L"English", L"Castellano"}) {
        installation.settings.LoadLanguage(language);
        ChannelPlan_Download dialog(nullptr);
        const fs::path png = *folder / ("plan_download_" + ax::WideToUtf8(language) + ".png");
        std::string failure;
        std::thread user([&] {
            failure = Drive(dialog, png);
            look::OnUi([&] { dialog.EndDialog(IDCANCEL); });
        });
        dialog.DoModal();
        user.join();
        if (failure.empty())
            std::printf("plan_download_look: %s\n", png.c_str());
        else
            look::AddFault(failures, ax::WideToUtf8(language) + ": " + failure);
    }
    if (fs::exists(opened)) look::AddFault(failures, "the opener was started");
    ax::ui::wx::Stop();
    if (!failures.empty()) {
        std::fprintf(stderr, "plan_download_look: %s\n", failures.c_str());
        return 1;
    }
    return 0;
}
