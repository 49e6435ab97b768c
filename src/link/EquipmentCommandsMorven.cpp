/*
 * Adapts the serial command protocol for instruments that need pauses before some commands and
 * long, repeated waits after others. A block transfer starts with SendCommandCounted, which
 * announces the blocks, and goes on with one SendBlockCounted per block, whose failures are logged
 * under the announced name. The counted methods do not open the port, so it must be open before
 * they are called.
 */
#include "link/EquipmentCommandsMorven.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/CountedWaits.h"
#include "link/LinkExchange.h"
#include "link/LinkLog.h"
#include "link/LinkText.h"
#include "link/RunFlags.h"
#include "link/Serial.h"

using namespace eqlink;

std::wstring CEquipmentCommands_Morven::QueryEquipmentValue2(const std::wstring& command) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    if (!LineFits(line, 255, cmd)) return L"ERR";
    OpenWhenClosed();
    SerialChannel channel;
    Outcome o = Exchange(channel, line, {0, 50, 0, 0, 200, 50});
    if (auto failed = FailureWord(o, kValueRow, cmd)) return *failed;
    std::wstring cleaned = CleanAnswer(o.answer);
    LogResult(cmd, cleaned);
    if (cleaned.empty()) {
        LogNullValue(cmd);
        return L"ERR";
    }
    return DropEcho(cleaned, g_pXmlGlobalObj->Equipment().CommandType);
}

std::wstring CEquipmentCommands_Morven::QueryEquipmentValue(const std::wstring& command) {
    // The trim runs after the echo has been dropped, so blanks between the echo and the value go
    // too.
    std::wstring value = QueryEquipmentValue2(command);
    return value == L"ERR" ? value : Trim(value);
}

std::wstring CEquipmentCommands_Morven::QueryShortReply(const std::wstring& command) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    if (!LineFits(line, 259, cmd)) return L"NAK";
    OpenWhenClosed();
    bool update = cmd.find(L"*?UPDATEVER") != std::wstring::npos;
    // The update query skips both this pause and, through the -1 below, the wait for XON.
    if (!update) SleepMs(150);
    SerialChannel channel;
    Outcome o = Exchange(channel, line, {update ? -1 : 50, 50, 0, 0, 150, 15});
    if (auto failed = FailureWord(o, kReplyRow, cmd)) return *failed;
    std::wstring answer = Trim(CleanAnswer(o.answer));
    // The trim comes first, so an answer of blanks counts as empty. The caller gets the empty
    // text, not "NAK".
    if (answer.empty()) {
        WriteLog(L"Serial port error for the commands : ");
        return answer;
    }
    LogResult(cmd, answer);
    return answer;
}

std::wstring CEquipmentCommands_Morven::SendCommand(const std::wstring& command) {
    std::wstring cmd = Trim(command);
    std::string line = CommandLine(cmd);
    if (!LineFits(line, 259, cmd)) return L"ERR";
    OpenWhenClosed();
    SleepMs(100);
    SerialChannel channel;
    bool remove = IsRemoveCommand(cmd);
    // For a remove command the -1 leaves the ACK out of the exchange, because RemoveCommandEnd
    // waits for it. With CommonFlag at 3 that means up to four ACK waits and then up to five XON
    // waits.
    if (auto failed =
            FailureWord(Exchange(channel, line, {0, 50, remove ? -1 : 0, 0, 0, 0, true}), kCommandRow, cmd))
        return *failed;
    if (remove) return RemoveCommandEnd(channel, 0);
    LogResult(cmd, L"SUCCESS");
    return L"SUCCESS";
}

bool CEquipmentCommands_Morven::WaitForXonCounted(int n) {
    SerialChannel channel;
    return eqlink::WaitForXonCounted(channel, 0, n);
}

bool CEquipmentCommands_Morven::WaitForAckCounted(int n) {
    SerialChannel channel;
    return eqlink::WaitForAckCounted(channel, 0, n);
}

bool CEquipmentCommands_Morven::SendCommandCounted(const std::wstring& command) {
    std::string line = CommandLine(command);
    if (!LineFits(line, 255, command)) return false;
    SerialChannel channel;
    channel.StopWhen(UserStop());
    // The failure word is used only as a yes or no; the caller learns the reason from the log
    // alone.
    if (FailureWord(Exchange(channel, line, {0, 50, 0}), kCountedRow, command)) return false;
    LogResult(command, L"Success");
    AnnounceBlocks(command);
    return true;
}

bool CEquipmentCommands_Morven::SendBlockCounted(const uint8_t* block, int length) {
    // One byte more than `length` is read: 128 data bytes send 129, so the buffer must hold the
    // check byte too.
    std::string bytes(reinterpret_cast<const char*>(block), static_cast<size_t>(length) + 1);
    SerialChannel channel;
    channel.StopWhen(UserStop());
    if (FailureWord(Exchange(channel, bytes, {0, 50, -1}), kCountedRow, AnnouncedBlocks())) return false;
    // Up to 121 waits with 120 pauses of one second, so a slow block write has at least two
    // minutes. A NAK ends it at once; the block is not sent again here.
    return WaitForAckCounted(120);
}
