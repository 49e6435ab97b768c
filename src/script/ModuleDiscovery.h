#pragma once
// The module tables of the serial and Ethernet script forms. Equipment made of modules reports, per module
// index, a name, a module type and a version text of up to four parts (LPC, DEC, FPGA, OTHER). GETDATADIS
// keeps every reported module in the reported table and folds it into the known table, one record per
// module type of the catalogue holding the highest version of each part; IFUPDATEDIS then selects a record
// of the known table through CheckEq.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qsx {

struct ModuleRecord {
    bool flgDETECTED = false; // known table only: the equipment holds a module of this type
    std::wstring strID;       // the module type in decimal
    std::wstring strSUBTYPE;
    bool flgBOOT = false; // the module runs its boot program
    std::wstring strNAME;
    std::wstring strLPC;
    std::wstring strDEC;
    std::wstring strFPGA;
    std::wstring strOTHER;
};

// The module types the known table describes, in its order.
inline constexpr std::array<int32_t, 33> kModuleTypeCatalogue = {
    0x00, 0x80, 0x82, 0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x16, 0x21, 0x22, 0x23, 0x24, 0x32, 0x34, 0x42,
    0x43, 0x41, 0x40, 0x51, 0x52, 0x53, 0x61, 0x62, 0x63, 0x64, 0x65, 0x71, 0x91, 0x92, 0x94, 0x95};

// The module IFUPDATEDIS selected; the HEX senders show its name and part word.
struct ModuleSelection {
    int32_t index = -1; // place in the known table, -1: none
    std::wstring id;
    std::wstring name;
    std::wstring version; // kept by CheckEq when nothing is selected, emptied by a new discovery
    std::wstring part;    // as the script wrote it
};

class ModuleTables {
public:
    using KnownTable = std::array<ModuleRecord, kModuleTypeCatalogue.size()>;

    // Empties the reported table and the selection.
    void ResetDetectedModules();
    // Every known record back to its catalogue type with no module and versions 0.0.0.0.
    void ResetKnownModules();
    // Room for the reported modules of indexes 0 to lastIndex.
    void ReserveReported(int32_t lastIndex);

    // Place of `type` in the known table, -1 when the catalogue does not hold it.
    int32_t FindModuleIndex(int32_t type) const;
    // Part n (1 to 4) of a version text: the n-th run between "-", trimmed; empty when missing.
    static std::wstring VersionPart(const std::wstring& version, int n);
    static std::wstring ShortModuleName(const std::wstring& name);
    // Stores module index j as reported and folds it into the known records of its type and group.
    void FillModuleRecord(size_t j, const std::wstring& id, const std::wstring& name, std::wstring version);
    void MergeModule(size_t j, int32_t p);
    // The equipment's answer about the known record at `place`: detected count and boot count, two decimal
    // digits each.
    void NoteTypeReply(size_t place, const std::wstring& reply);
    // Selects the record of a detected module of `type` (hexadecimal) and its version of `part` (LPC, DEC,
    // FPGA or OTHER in any case); false, with nothing selected, otherwise.
    bool CheckEq(const std::wstring& type, const std::wstring& part);

    const KnownTable& Known() const { return m_known; }
    const std::vector<ModuleRecord>& Reported() const { return m_reported; }
    const ModuleSelection& Selection() const { return m_selection; }

private:
    KnownTable m_known;
    // One record per module index the equipment counted: it may count up to 256.
    std::vector<ModuleRecord> m_reported;
    ModuleSelection m_selection;
};

} // namespace qsx
