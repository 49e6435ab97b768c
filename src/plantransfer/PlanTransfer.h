#pragma once
// Channel plans on the equipment: listing, receiving and deleting them on either family, and sending .CAN plans
// to the older family, over the serial port or the TCP link of the detected equipment. The dialog that lists
// plans uses these operations, and so does code that only sends (it never shows the dialog).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/EquipmentCommandsTelnet.h"

namespace plantx {

// The family's "ChannelPlan" entry of the Morven resource description; all empty when there is none, but for
// the root element, which is then the one the plan writer uses.
struct ChannelPlanResource {
    std::wstring Name, RootPath, RootTag, FileExtension;
    // Where a plan of a band ("SAT", "TER") lies on a Morven unit; an empty name gives the band's folder.
    std::wstring UnitPath(const std::wstring& band, const std::wstring& name) const;
};
ChannelPlanResource LoadChannelPlanResource();

// The older family's two-character type of a plan: "04"/"05" for "SAT", "01"/"02" for any other band, the
// first of each pair for "PROT".
std::wstring PlanTypeCode(const std::wstring& band, const std::wstring& protection);

// A row of the plan list taken apart: "(TER)" or "(SAT)", the name, and for the older family "(PROT)" or
// "(MOD)".
struct PlanEntry {
    std::wstring Band, Name, Protection;
};
PlanEntry ParsePlanEntry(const std::wstring& entry, bool morven);

// The equipment's listing answers, read without a link. The older family's answer for one plan gives its row:
// the band of its type, the name field as sent (spaces kept, CR and XON left out) and the protection; nothing
// for a type that is no plan's.
std::optional<std::wstring> OlderPlanEntry(const std::wstring& reply);
// The Morven family's "*DIR FILES=" count and "*DIR NAME=" name; nothing for an answer without its word, or a
// count that does not start with a digit or exceeds what a unit holds.
std::optional<int> MorvenPlanCount(const std::wstring& reply);
std::optional<std::wstring> MorvenPlanName(const std::wstring& reply);

// The Morven family keeps XML plans ("XML" file format); any other format is the older family's.
bool IsMorvenFamily();
bool UsesEthernet();

class PlanTransfer {
public:
    // Told of each row as it is listed: the entry text and whether it goes on top of the list.
    std::function<void(const std::wstring& entry, bool onTop)> OnListed;
    // Told of each progress text.
    std::function<void(const std::wstring& status)> OnStatus;
    // Told of each entry deleted on the equipment.
    std::function<void(const std::wstring& entry)> OnDeleted;

    ChannelPlanResource Resource;
    int ListedCount = 0;

    // Reopens the serial port with the equipment record's settings.
    void OpenEquipmentPort();
    // The waits on the link in use: "XON"/"XOFF"/"ACK"/"NAK" or "ERR".
    std::wstring WaitForXon(int limit);
    std::wstring WaitForXoff(int limit);
    std::wstring WaitForAck(int limit);
    // "ACK", or "ErrXON", "ErrXOFF", "ErrACK".
    std::wstring SendCommandHandshake(const std::wstring& command);
    // `length` data bytes and the check byte after them; true when the equipment acknowledged the block.
    bool SendDataBlock(const uint8_t* block, int length);
    // The reply as received (its fields are at fixed positions), or "ErrXON", "ErrXOFF", "ErrNAK" (and "ERR" on
    // the TCP link).
    std::wstring QueryListReply(const std::wstring& command);
    // False (with its log line) for an error word or an empty reply.
    static bool CheckReplyAndLog(const std::wstring& reply, const std::wstring& command);

    bool ListPlansOfType(const std::wstring& listCommand);
    bool ListOlderPlans();
    bool ListMorvenPlans();
    // Either family's listing.
    bool ListEquipmentPlans();

    // Receives one listed entry into the data folder's "Files" folder: "Success", else "Error" or a handshake
    // failure word. `localPath` is the file written; a name the equipment gave that is no clean file name is
    // refused, and an existing file of that name is kept (the plan gets a new name beside it).
    std::wstring ReceivePlan(const std::wstring& entry, std::wstring& localPath);
    // The older family's receive ("*?FL" + type + name) into `localPath`.
    std::wstring QzEqToPc(const std::wstring& command, const std::wstring& localPath);
    // The Morven family's receive ("*?FILE NAME=" ...) into `localPath`, with the pauses, wait limits and log
    // lines of the link: the serial port, or TCP (`kind` is not used).
    std::wstring Morven_QzEqToPc(const std::wstring& command, const std::wstring& localPath,
                                 const std::wstring& fileName);
    std::wstring EqToPcSending1_New(const std::wstring& command, const std::wstring& localPath,
                                    const std::wstring& kind);

    // Deletes the entries in order; true when all were deleted. The first failure ends it.
    bool DeletePlansOnEquipment(const std::vector<std::wstring>& entries);

    // Sends one .CAN file to older-family equipment with the "*FL" command and 50-byte blocks.
    bool SendCanFileToEquipment(const std::wstring& typeCode, const std::wstring& planName,
                                const std::wstring& path);

private:
    // The status text of a Morven receive: "receiving", the file name (serial only) and the frame count.
    void ShowFrameStatus(const std::wstring& fileName, int received, int blocks);

    // One object for a whole listing on the TCP link: it waits for the first XON only.
    CEquipmentCommands_Telnet m_telnet;
};

} // namespace plantx
