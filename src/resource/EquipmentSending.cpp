// "PC to Equipment": the files selected in the PC list go to the equipment one after the other, stopping at the
// first failure. A Morven unit gets one text command per file and the file in frames of data and check byte; a
// classic unit gets a load command and fixed-size frames (TaliskaLoading.cpp).
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/LinkText.h"
#include "link/ResourceLink.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "resource/ResourceDialogs.h"
#include "resource/ResourceWindow.h"
#include "ui/CommonDialogs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <vector>

using namespace ax::ui;
using namespace resource_ids;
using ax::resource::ContainsNoCase;

namespace {

// Sends the files chosen on the PC to the unit once it has been detected. SendPcToEquipment
// handles the selection and the closing messages, and PcToEquipmentTransfer splits by
// E_FileFormat: XML units take the two Morven methods, which build a command per file and send the
// content in blocks, while the others get one file code for the whole batch and go through
// Taliska_PCtoEQ. A stop is seen through g_bSendRunning on the first way and TransferRunning on
// the second, and it ends the batch without an error box. The block sizes here must match the
// BLOCK= values in the command.
constexpr int kSerialBlock = 2048, kEthernetBlock = 1048576;

EquipmentRecord Record() {
    return g_pXmlGlobalObj->Equipment();
}

std::wstring Format(const char* format, int a, int b = 0, int c = 0) {
    char text[128];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return ax::AnsiToWide(text);
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = std::towupper(c);
    return text;
}

// The length counts the data alone, though Morven_PCtoEQ has put the check byte right behind it in
// the same buffer.
bool SendMorvenFrame(const uint8_t* data, int length) {
    if (ResourceLink::UsesEthernet()) return CEquipmentCommands_Telnet().SendBlockCounted(data, length);
    return ResourceLink().SendBlockOnLink(data, length);
}

} // namespace

// Opening at the end makes tellg give the length without reading the file. -1 means it could not
// be opened; an empty file gives 0, and both Morven callers refuse anything below 1.
int64_t Resource_Update::GetFileLength(const std::wstring& path) {
    std::ifstream file(ax::ToPath(path), std::ios::binary | std::ios::ate);
    if (!file) {
        WriteLog(ax::AnsiToWide(std::strerror(errno ? errno : ENOENT)) + L" : " + LoggedName(path));
        return -1;
    }
    const int64_t length = file.tellg();
    WriteLog(L"<-------> Filesize:" + Format("%d  <------->", static_cast<int32_t>(length)));
    return length;
}

// Refuses everything below the space and the delete character, so a tab or line break in a file
// name does not get into a command; spaces and letters beyond ASCII pass.
bool Resource_Update::IsSafeInCommand(const std::wstring& name) {
    for (wchar_t c : name)
        if (c < 0x20 || c == 0x7F) {
            WriteLog(L"A name with control characters is not sent to the equipment");
            return false;
        }
    return true;
}

void Resource_Update::SendPcToEquipment() {
    WriteLog(L"SendPcToEquipment() started...");
    if (!CollectPcSelection()) return;
    // The window takes no input while the unit is looked for, so no second operation can be
    // started from it meanwhile.
    EnableWindow(false);
    const bool detected = EnsureEquipmentDetected();
    EnableWindow(true);
    if (detected) {
        SetDlgItemText(kStatusLine, Text(167));
        if (PcToEquipmentTransfer()) {
            MessageBox(this, Text(67), Text(101), MB_OK | MB_ICONINFORMATION);
            Invalidate();
            ResetEquipmentList();
        }
        SetDlgItemText(kStatusLine, L"");
        g_bSendRunning = false;
    } else if (BootModeFound.exchange(false)) {
        WriteLog(L"Equipment is in BOOT mode");
        MessageBox(this, Text(365), Text(101), MB_OK | MB_ICONINFORMATION);
    } else {
        MessageBox(this, Text(69) + L"\n" + Text(76), Text(101), MB_OK | MB_ICONINFORMATION);
    }
    PcSelection.clear();
}

// True only when every selected file went through. The first failure or a stop returns false, and
// the files sent before it stay on the unit, as nothing here takes them back.
bool Resource_Update::PcToEquipmentTransfer() {
    CmdType();
    EqItemCount = 0;
    const int count = int(PcSelection.size());
    const EquipmentRecord record = Record();
    const std::wstring failed = record.E_Name + L" " + Text(68);
    if (ax::EqualsNoCase(record.E_FileFormat, L"XML")) {
        m_progress.SetRange(0, count);
        g_bSendRunning = true;
        for (int i = 0; i < count; ++i) {
            if (!g_bSendRunning) {
                WriteLog(L"User abort while sending file from PC to Equipment");
                return false;
            }
            const std::wstring& name = PcSelection[i];
            const std::wstring path = Pc.CurrentLocalFolder + L"/" + name;
            const std::wstring command = Morven_GetPCtoEQ_Command(name);
            m_progress.SetPos(i + 1);
            SetDlgItemText(kProgressCaption, Text(104) + L" " + name);
            if (ax::EqualsNoCase(command, L"Error")) {
                MessageBox(this, failed, Text(99), MB_OK | MB_ICONERROR);
                return false;
            }
            WriteLog(LogText(L"strCommand : ") + command + L"\nFullPath : " + path + L"\n");
            if (!Morven_PCtoEQ(command, path, true)) {
                // The user's stop ends the batch without a box.
                if (g_bSendRunning) MessageBox(this, failed, Text(99), MB_OK | MB_ICONERROR);
                return false;
            }
        }
        return true;
    }

    bool readOnly = false;
    if (ax::EqualsNoCase(Pc.CurrentKindFolder, L"Sat") || ax::EqualsNoCase(Pc.CurrentKindFolder, L"Ter")) {
        // The flag is cleared first so that an old value cannot pass for an answer. Only 1 means
        // read-only; a dialog that leaves any other value makes the plan read-write, code 05 for
        // Sat and 02 for Ter.
        CArdelux40DlgShared::CommonFlag = 0;
        ReadWrite attribute(this);
        attribute.DoModal();
        readOnly = CArdelux40DlgShared::CommonFlag.load() == 1;
        CArdelux40DlgShared::CommonFlag = 0;
    }
    const std::wstring code = Taliska_FileCode(Pc.CurrentKindFolder, readOnly);
    if (ax::EqualsNoCase(code, L"Error")) return false;
    g_bSendRunning = true;
    // A load that failed while the user did not stop is reported and both lists start again.
    auto reportFailed = [&](const std::wstring& name) {
        if (!TransferRunning) return false;
        WriteLog(L"PC to Equipment: File sent :" + LoggedName(name) + L" <-->Failed<-->");
        SetDlgItemText(kProgressCaption, Text(108));
        SetDlgItemText(kPcFolder, L"");
        MessageBox(this, failed, Text(99), MB_OK | MB_ICONERROR);
        ResetPcList();
        ResetEquipmentList();
        SetDlgItemText(kProgressCaption, Text(39));
        return false;
    };
    for (const std::wstring& name : PcSelection) {
        if (!TransferRunning) return false;
        const std::wstring ext = Upper(ax::resource::SplitFileName(name, L"getextension"));
        const std::wstring base = ax::resource::SplitFileName(name, L"getfilename");
        SetDlgItemText(kProgressCaption, Text(104) + L" " + name + L" " + Text(105));
        Invalidate();
        if (ext == L"TXT" || ext == L"CSV") {
            MessageBox(this, Text(142), Text(99), MB_OK | MB_ICONERROR);
            WriteLog(L"Text files cannot be sent to the equipment --" + LoggedName(base) + L" <-> ");
            SetDlgItemText(kProgressCaption, L"");
            return false;
        }
        if (!Taliska_CheckNameLength(base)) return false;
        const std::wstring path = Pc.CurrentLocalFolder + L"/" + name;
        if (!Taliska_PCtoEQ(path, name, code, ext, base)) return reportFailed(name);
        ++EqItemCount;
        WriteLog(L"PC to Equipment : File sent :" + LoggedName(name) + L"  <-->Success<-->");
        if (code == L"12" && record.E_FamilyID == L"60") {
            // A video of a family 60 unit takes its index file (the name and "I") with it.
            const std::wstring index = Upper(base) + L".TSI";
            const auto found = ax::FindFileNoCase(ax::ToPath(Pc.CurrentLocalFolder), name + L"I");
            const std::wstring indexPath = found ? ax::FromPath(*found) : path + L"I";
            if (!Taliska_PCtoEQ(indexPath, index, L"13", ext, base)) return reportFailed(index);
            WriteLog(L"PC to Equipment : File sent :" + LoggedName(index) + L"  <-->Success<-->");
        }
        // Index files do not raise the counter, so it reaches count exactly with the last selected
        // file. Only then does a batch of code 12 or 18 send *RA, once and not after each file.
        if (EqItemCount == count) {
            if ((code == L"18" || code == L"12") && record.E_FamilyID != L"60") {
                // The unit leaves its video load mode; the port goes back to the record's settings.
                ResourceLink link;
                link.SendCommandHandshake2(L"*RA");
                link.ClosePort1();
                link.OpenEquipmentPort1();
            }
            return true;
        }
    }
    return true;
}

// Picks one of three commands by the local folder and returns "Error" for an empty or unreadable
// file or a name with control characters. The file "my map.bmp" of 5000 bytes goes over the serial
// link as mymap.bmp with SIZE=5000 BLOCK=2048 behind it.
std::wstring Resource_Update::Morven_GetPCtoEQ_Command(const std::wstring& name) {
    WriteLog(L"Morven_GetPCtoEQ_Command(" + LoggedName(name) + L") started...");
    const int32_t length = static_cast<int32_t>(GetFileLength(Pc.CurrentLocalFolder + L"/" + name));
    if (length < 1) {
        WriteLog(L"Error in getting file length");
        return L"Error";
    }
    if (!IsSafeInCommand(name)) return L"Error";
    std::wstring bare = name;
    // Blanks separate the fields of the command, so they are taken out of the name; the path on
    // disk keeps them.
    std::erase(bare, L' ');
    const std::wstring tail = L" SIZE=" + std::to_wstring(length) +
                              (ResourceLink::UsesEthernet() ? L" BLOCK=1048576" : L" BLOCK=2048");
    const std::wstring& kind = Pc.CurrentKindFolder;
    if (ContainsNoCase(Pc.CurrentLocalFolder, L"ZippedInstallation"))
        return L"*INSTALLATION ZIP NAME=" + bare + tail;
    if (ContainsNoCase(Pc.CurrentLocalFolder, L"ActiveInstallation")) {
        const std::wstring tag = kind == L"Sat" || kind == L"Ter" ? ax::resource::MapChannelTag(L"GetTag", kind)
                                                                  : Pc.Resource.rootPath;
        return L"*INSTALLATION CURRENT " + tag + L"=" + bare + tail;
    }
    return L"*FILE NAME=" + Morven_KindPath(kind, bare) + tail;
}

// Sends one file: the command, an ACK to wait for, then the frames. 5000 bytes on the serial link
// make two full blocks of 2048 and a last frame of 904. Each completed transfer ends with such a
// last frame, so a file of 4096 bytes gets one with no data at all. No frame follows a refused
// command or a failed block.
bool Resource_Update::Morven_PCtoEQ(const std::wstring& command, const std::wstring& path, bool showProgress) {
    WriteLog(L"Morven_PCtoEQ");
    const bool ethernet = ResourceLink::UsesEthernet();
    const int block = ethernet ? kEthernetBlock : kSerialBlock;
    const int32_t length = static_cast<int32_t>(GetFileLength(path));
    if (length < 1) {
        WriteLog(L"Unknown file size :" + LoggedName(path));
        return false;
    }
    const int full = length / block, rest = length % block;
    WriteLog(LogText(L"Command : ") + command + L"\nFileSize : " + std::to_wstring(length) +
             L"\nTotalBlock : " + std::to_wstring(full) + L"\nRemaining Bytes : " + std::to_wstring(rest));
    const std::wstring reply = ethernet ? CEquipmentCommands_Telnet().SendCommandHandshake(command)
                                        : ResourceLink().SendCommandHandshake(command);
    if (reply != L"ACK") return false;

    // The whole file is in memory before the first frame, so a read error cannot come between two
    // frames.
    std::ifstream file(ax::ToPath(path), std::ios::binary);
    std::vector<uint8_t> content(static_cast<size_t>(length));
    if (!file || !file.read(reinterpret_cast<char*>(content.data()), length)) {
        WriteLog(ax::AnsiToWide(std::strerror(errno ? errno : EIO)) + L" : " + LoggedName(path));
        return false;
    }
    file.close();
    std::vector<uint8_t> frame(static_cast<size_t>(block) + 1);
    // The flag is tested before each frame. Apart from the returns, clearing it is the only way
    // out of the loop, so the lines after the loop handle the stop alone.
    for (int sent = 0, left = full; g_bSendRunning;) {
        const int data = left > 0 ? block : rest;
        const std::wstring text = Text(168) + Format(" : %d / %d", sent, full);
        if (showProgress) SetDlgItemText(kStatusLine, text);
        std::copy_n(content.begin() + int64_t(sent) * block, data, frame.begin());
        // The check byte sits right behind the data, at index 904 in a last frame of 904 bytes,
        // which is why the buffer is one byte longer than a block.
        frame[data] = static_cast<uint8_t>(eqlink::BlockChecksum(frame.data(), size_t(data)));
        if (left > 0) {
            ++sent;
            WriteLog(Format("BLOCK  SENDING : %d", sent));
            if (!SendMorvenFrame(frame.data(), data)) {
                WriteLog(L"SENDING FAILURE");
                return false;
            }
            --left;
            continue;
        }
        WriteLog(Format("REMAINING BYTES %d SENDING", rest));
        if (!SendMorvenFrame(frame.data(), data)) {
            WriteLog(L"SENDING FAILURE");
            return false;
        }
        WriteLog(L"File sent successfully");
        return true;
    }
    WriteLog(L"User abort while sending resource file in Resource Update Panel");
    return false;
}
