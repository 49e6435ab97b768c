#pragma once
// What the equipment tells about itself once its family is known: the basic details read with the classic or
// the Morven command set, the identification answer split into model code, option bits and equipment id, and
// the summary the daily log keeps of the identified equipment.
#include <cstdint>
#include <string>

// Splits "model.options.id" into E_FamilyID, Options and EquipmentId of the record and logs the product and
// the options that are set, named by the table of the command set of `fileFormat` ("XML": Morven).
void GetIdentificationDetails(const std::wstring& id, const std::wstring& fileFormat);
// "\t<name> is set\n" when `bit` is set and the position has a name; else empty.
std::wstring OptionNameClassic(int position, int bit);
std::wstring OptionNameXml(int position, int bit);

// The summary of the identified equipment, one log record.
void LogEquipmentDetails();

// Leading hexadecimal digits of `text` as a number, saturated at `limit`; 0 when it starts otherwise.
uint32_t LeadingHex(const std::wstring& text, uint32_t limit);
