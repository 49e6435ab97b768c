// Loading one file into a classic unit over the serial port: the load command "*FL" or "*LR" with the file's
// size and block size in hexadecimal, then frames of block size + 1 bytes (data, check byte, zeros after the
// check byte of a short last frame), with three repeats for the whole file. A TALISKA-II unit takes ".TS" and
// ".BMP" files in its boot mode at 230400 baud.
#include "app/EquipmentDetails.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/LinkText.h"
#include "link/ResourceLink.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "resource/ResourceWindow.h"
#include "ui/CommonDialogs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

using namespace ax::ui;
using namespace resource_ids;

namespace {

constexpr int kSmallBlock = 50, kLargeBlock = 10240;
constexpr int kLastRepeat = 3;

std::wstring Hex(uint32_t value, int digits) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%0*x", digits, value);
    return text;
}

void PauseSeconds(int seconds) {
    ax::SleepMs(static_cast<uint32_t>(seconds) * 1000);
}

} // namespace

bool Resource_Update::Taliska_CheckNameLength(const std::wstring& base) {
    const std::wstring family = g_pXmlGlobalObj->Equipment().E_FamilyName;
    int limit = 0, text = 0;
    if (family == L"TALISKA-II" || family == L"TALISKA") {
        limit = 12;
        text = 481;
    } else if (family == L"TALISKA-HD") {
        limit = 8;
        text = 497;
    } else {
        return true;
    }
    if (int(base.size()) <= limit) return true;
    WriteLog(L"File name should be less then " + std::to_wstring(limit) + L" characters  :" +
             LoggedName(base) + L"<--->");
    MessageBox(this, Text(text), Text(99), MB_OK | MB_ICONERROR);
    return false;
}

bool Resource_Update::Taliska_PCtoEQ(const std::wstring& path, const std::wstring& name, const std::wstring& code,
                                     const std::wstring& ext, const std::wstring& base) {
    const int32_t length = static_cast<int32_t>(GetFileLength(path));
    if (length == -1 || !IsSafeInCommand(name)) return false;
    const bool video = ext == L"BMP" || ext == L"TS";
    if (ax::EqualsNoCase(Pc.CurrentFamilyName, L"TALISKA-II") && video) {
        g_strMode = L"Video";
        m_progress.SetRange(0, length / kLargeBlock);
        const std::wstring folder = ext == L"TS" ? L"/usr/pvr/" : L"/usr/local/var/tmp/";
        if (Taliska_LoadInBootMode(length, kLargeBlock, name, folder, path)) return true;
        if (!TransferRunning) return false;
        // The unit is told to leave its boot mode, and the port goes back to the record's settings.
        PauseSeconds(10);
        ResourceLink link;
        link.SendCommandHandshake2(L"*RA");
        link.ClosePort1();
        link.OpenEquipmentPort1();
        return false;
    }
    const int block = ax::EqualsNoCase(Pc.CurrentFamilyName, L"TALISKA-HD") && video ? kLargeBlock : kSmallBlock;
    m_progress.SetRange(0, length / block);
    return Taliska_SendFile(length, block, code, base, path);
}

bool Resource_Update::Taliska_LoadInBootMode(int length, int block, const std::wstring& name,
                                             const std::wstring& folder, const std::wstring& path) {
    SetDlgItemText(kStatusLine, Text(167));
    const std::wstring of = Text(119) + L" " + std::to_wstring(length / block + 1);
    EnableWindow(false);
    const std::wstring command = L"*LR" + Hex(uint32_t(length), 8) + Hex(uint32_t(block), 4) + folder + name;
    ResourceLink link;
    if (EqItemCount == 0) {
        // The batch's first file brings the unit into its boot mode; the later ones find it there.
        link.ClosePort();
        link.OpenEquipmentPort();
        if (const auto access = ConfiguredAccessCommand(0)) link.SendCommandHandshake2(*access);
        link.SendCommandHandshake2(L"*BO");
        PauseSeconds(2);
        link.ClosePort();
        link.OpenEquipmentPort();
        PauseSeconds(6);
        link.SendCommandHandshake2(L"*SB230400");
        PauseSeconds(3);
        link.OpenPortAt230400();
        PauseSeconds(4);
    }
    const std::wstring reply = link.SendCommandHandshake2(command);
    EnableWindow(true);
    if (reply != L"ACK") {
        CheckCommandReply(reply, command);
        return false;
    }
    return SendTaliskaFrames(block, path, of);
}

bool Resource_Update::Taliska_SendFile(int length, int block, const std::wstring& code, const std::wstring& base,
                                       const std::wstring& path) {
    std::wstring command;
    if (code == L"12")
        command = L"*LR" + Hex(uint32_t(length), 8) + Hex(uint32_t(block), 4) + L"/USR/PVR/" + base + L".TS";
    else if (code == L"18")
        command = L"*LR" + Hex(uint32_t(length), 8) + Hex(uint32_t(block), 4) + L"/USR/VAR/TMP/" + base + L".BMP";
    else
        command = L"*FL" + Hex(uint32_t(length), 8) + Hex(uint32_t(block), 2) + code + base;
    const std::wstring reply = ResourceLink().SendCommandHandshake2(command);
    if (reply != L"ACK") {
        CheckCommandReply(reply, command);
        return false;
    }
    return SendTaliskaFrames(block, path, L"");
}

bool Resource_Update::SendTaliskaFrames(int block, const std::wstring& path, const std::wstring& of) {
    std::ifstream file(ax::ToPath(path), std::ios::binary);
    if (!file) {
        WriteLog(ax::AnsiToWide(std::strerror(errno ? errno : ENOENT)) + L" : " + LoggedName(path));
        return false;
    }
    ResourceLink link;
    std::vector<uint8_t> frame(static_cast<size_t>(block) + 1);
    int repeats = 1; // one budget of three repeats for the whole file
    bool last = false;
    for (int sent = 1; TransferRunning; ++sent) {
        // The frame after a short one is never sent: the read finds the end of the file first.
        std::fill(frame.begin(), frame.end(), 0);
        file.read(reinterpret_cast<char*>(frame.data()), block);
        const int data = static_cast<int>(file.gcount());
        if (data == 0) return last;
        m_progress.SetPos(sent);
        SetDlgItemText(kStatusLine, Text(168) + L" " + std::to_wstring(sent) + (of.empty() ? L"" : L" " + of));
        frame[data] = static_cast<uint8_t>(eqlink::BlockChecksum(frame.data(), size_t(data)));
        last = link.SendBlock1(frame.data(), block);
        for (; !last && repeats <= kLastRepeat; ++repeats) {
            if (!TransferRunning) return false;
            SetDlgItemText(kStatusLine, Text(107) + L" (" + std::to_wstring(repeats) + L")" + Text(168) + L" " +
                                            std::to_wstring(sent));
            last = link.SendBlock1(frame.data(), block);
            if (!last && repeats == kLastRepeat) WriteLog(L"Error in sending block : " + std::to_wstring(sent));
        }
        if (!last && data == block) {
            WriteLog(L"Error while sending the block : " + std::to_wstring(sent));
            return false;
        }
    }
    return false;
}
