#pragma once
// The check of the branch and type entries of the installation report dialog, one row per test point: it
// refuses inconsistent entries and copies them into the report writer (the test points' texts, the best and
// worst record of each branch, the input and output points).
#include <string>
#include <vector>

#include "reports/ict/TdtReports.h"

namespace ax {

struct BranchTypeRow {
    std::wstring branch; // "" or a branch number
    std::wstring type;   // "" or one of the four type texts
};

// Refusal of the check (a language text) for a file of more test points than the panel has rows for (255).
constexpr int kTooManyBranchPoints = 596;

// 0 when the report may be written, else the refusal: a language text number.
// `reportType` is the position in the report list (0 to 3).
int CheckBranchTypes(const std::vector<BranchTypeRow>& rows, int reportType, bool satIfTest, CTdtReports& writer);
// No row is typed input or output.
bool CheckNoInputOutputPoints(const std::vector<BranchTypeRow>& rows);
// The pairing half of the check: 0, or the refusal.
int CheckBranchPairs(const std::vector<BranchTypeRow>& rows);

} // namespace ax
