/*
 * Judges the branch and type rows of the installation report and, in the same pass, copies them
 * into the report writer. CheckBranchTypes leads: it applies the row limit, the input and output
 * rules and the duplicate rule, then hands over to CheckBranchPairs, and the first rule found
 * broken decides the number returned. Because copying goes on while checking, a refusal can leave
 * the writer partly filled; only a result of 0 means that its lists are complete.
 */
#include "reports/ict/BranchTypeCheck.h"

#include <algorithm>

#include "datalogger/DataLoggerTexts.h"

namespace ax {

namespace {

// The same text numbers as in the panel's type list, because a row's type is compared as displayed
// text, not as a code.
struct TypeTexts {
    std::wstring best = ReportText(409, L"510"), worst = ReportText(417, L"518"), input = ReportText(321, L"422"),
                 output = ReportText(371, L"472");
};

int CountTyped(const std::vector<BranchTypeRow>& rows, const std::wstring& type) {
    return int(std::count_if(rows.begin(), rows.end(), [&](const BranchTypeRow& r) { return r.type == type; }));
}

} // namespace

bool CheckNoInputOutputPoints(const std::vector<BranchTypeRow>& rows) {
    const TypeTexts texts;
    return CountTyped(rows, texts.output) == 0 && CountTyped(rows, texts.input) == 0;
}

int CheckBranchPairs(const std::vector<BranchTypeRow>& rows) {
    const TypeTexts texts;
    for (const auto& row : rows)
        if (row.branch.empty() && !row.type.empty() && row.type != texts.output && row.type != texts.input)
            return 316;
    std::vector<std::wstring> branches;
    for (const auto& row : rows)
        if (!row.branch.empty()) branches.push_back(row.branch);
    // Equal branches cancel in twos, so what is left occurs an odd number of times: 1, 2, 1 leaves
    // 2 and gives 318.
    for (size_t i = 0; i < branches.size(); ++i)
        for (size_t j = i + 1; j < branches.size(); ++j)
            if (branches[i] == branches[j]) branches[i].clear(), branches[j].clear();
    if (std::any_of(branches.begin(), branches.end(), [](const std::wstring& b) { return !b.empty(); }))
        return 318;
    if (CountTyped(rows, texts.best) == 0 && CountTyped(rows, texts.worst) == 0) return 319;
    return 0;
}

int CheckBranchTypes(const std::vector<BranchTypeRow>& rows, int reportType, bool satIfTest, CTdtReports& writer) {
    const TypeTexts texts;
    writer.BestCount = writer.WorstCount = 0;
    // The panel has a row for the first 255 test points only, and the branch tables hold as many records.
    if (writer.TestPointCount > CTdtReports::kBranchRecords || rows.size() > size_t(CTdtReports::kBranchRecords))
        return kTooManyBranchPoints;
    for (const auto& row : rows)
        if (!row.branch.empty() && row.type.empty()) return 327;
    const bool withoutInputOutput = satIfTest || (writer.AttenuationTest && reportType != 0);
    if (withoutInputOutput) {
        if (!CheckNoInputOutputPoints(rows)) return 324;
    } else {
        int outputs = 0, inputs = 0;
        for (int k = 0; k < int(rows.size()); ++k) {
            // Row indexes count from 0. A point that is not found keeps its former index here, and
            // the rows are refused further down.
            if (rows[k].type == texts.output) writer.OutputPoint = k, ++outputs;
            if (rows[k].type == texts.input) writer.InputPoint = k, ++inputs;
        }
        if (outputs > 1 || inputs > 1) return 328;
    }
    for (int m = 0; m < int(rows.size()); ++m) {
        const BranchTypeRow& row = rows[m];
        writer.PointTexts[2 * m] = row.branch;
        writer.PointTexts[2 * m + 1] = row.type;
        for (int n = 0; n < int(rows.size()); ++n)
            if (n != m && !row.type.empty() && !rows[n].branch.empty() && rows[n].branch == row.branch &&
                rows[n].type == row.type)
                return 330;
        if (row.branch.empty()) continue;
        const bool best = row.type == texts.best, worst = !best && row.type == texts.worst;
        int& count = best ? writer.BestCount : writer.WorstCount;
        // For input and output rows the reference above falls to WorstCount, so they must leave
        // before the increment.
        if (!best && !worst) continue;
        (best ? writer.BestList : writer.WorstList)[count++] = {m, row.branch, row.type};
    }
    if (!withoutInputOutput && (CountTyped(rows, texts.output) == 0 || CountTyped(rows, texts.input) == 0)) return 322;
    return CheckBranchPairs(rows);
}

} // namespace ax
