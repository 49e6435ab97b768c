// Writing and reading a full table: 255 plans of 255 channels, as .CAN images, .CAN files and XML files.
#include "foundation/Globals.h"
#include "plans/CanFormat.h"
#include "plans/PlanText.h"
#include "plans/XmlPlanReader.h"
#include "plans/XmlPlanWriter.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kPlans = 255, kChannels = 255;

// Only the plan name depends on n; the channels are the same in every plan. The centre frequencies
// repeat after 50 channels, running from 474 to 866, and the other frequency lies 2.75 below the
// centre: channels 0 and 50 both get 471.25 and 474.
plans::ChannelPlanRecord MakePlan(int n) {
    plans::ChannelPlanRecord plan;
    plan.Band = L"TER";
    plan.PlanName = L"Plan" + std::to_wstring(n);
    plan.SourceFormat = L"XML";
    plan.Protection = L"PROT";
    plan.DefaultSignalType = L"DVB-T/H";
    plan.DefaultLnb = L"13V LNB";
    plan.DefaultAnalogStd = L"PAL BG";
    for (int k = 0; k < kChannels; ++k) {
        float centre = 474.0f + 8.0f * (k % 50);
        plan.ChannelNameList.push_back(L"CH" + std::to_wstring(k));
        plan.FrequencyList.push_back(plans::Format(L"%f", centre - 2.75f));
        plan.CentreFrequencyList.push_back(plans::Format(L"%f", centre));
        // Adds this channel's entries to the remaining lists; the writes at index k below rely on
        // them.
        plan.AppendEmptyChannelEntries();
        plan.SignalTypeList[k] = L"DVB-T/H";
        plan.BandwidthList[k] = L"8.00 MHz BW";
        plan.LnbList[k] = L"18V LNB";
        plan.SpInvList[k] = L"SP.INV.OFF";
        plan.CarriersList[k] = L"8K CARRIERS";
        plan.GuardList[k] = L"1/4 GUARD";
    }
    // Has to equal the number of entries the loop has added to each list.
    plan.ChannelCount = kChannels;
    return plan;
}

// Builds the table on the heap, where its 255 plan records take no stack space. The benchmarks
// call it before their loops, so the building is not timed.
std::unique_ptr<plans::ChannelPlanTable> FullTable() {
    auto table = std::make_unique<plans::ChannelPlanTable>();
    for (int p = 0; p < kPlans; ++p)
        (*table)[p] = MakePlan(p);
    return table;
}

// Sets process-wide globals, which keep the path after the folder object is gone. Each benchmark
// therefore calls this first with a folder of its own that lives until it returns.
void Quiet(const TempFolder& folder) {
    g_bLogOn = false;
    g_strDataFolder = ax::FromPath(folder.path());
}

void BM_CanEncodeDecodeTable(benchmark::State& state) {
    TempFolder folder;
    Quiet(folder);
    auto table = FullTable();
    for (auto _ : state) {
        for (int p = 0; p < kPlans; ++p) {
            auto image = plans::EncodeCanPlan((*table)[p], false, {});
            // Decodes straight from the bytes in memory; no file of this name is written here.
            auto back = plans::DecodeCanPlan(*image, L"p.CAN");
            benchmark::DoNotOptimize(back);
        }
    }
    // An item is one plan encoded and decoded, not one channel: 10 iterations count as 2550 items.
    state.SetItemsProcessed(state.iterations() * kPlans);
}
BENCHMARK(BM_CanEncodeDecodeTable)->Unit(benchmark::kMillisecond);

void BM_CanWriteReadTableFiles(benchmark::State& state) {
    TempFolder folder;
    Quiet(folder);
    auto table = FullTable();
    // Allocated once outside the loop, so that the timing covers the clearing of its entries but
    // not the allocation of the table.
    auto scratch = std::make_unique<plans::ChannelPlanTable>();
    for (auto _ : state) {
        for (int p = 0; p < kPlans; ++p) {
            auto path = folder.path() / ("Plan" + std::to_string(p) + ".CAN");
            plans::WriteCanPlan((*table)[p], false, path);
            (*scratch)[p] = {};
            // The entry was cleared just before, so each read fills an empty plan and not the one
            // left by the previous iteration.
            plans::ReadCanPlan(path, (*scratch)[p]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPlans);
}
BENCHMARK(BM_CanWriteReadTableFiles)->Unit(benchmark::kMillisecond);

void BM_XmlWriteReadTableFiles(benchmark::State& state) {
    TempFolder folder;
    Quiet(folder);
    auto table = FullTable();
    auto scratch = std::make_unique<plans::ChannelPlanTable>();
    // Read once before the loop and shared by all the plans, so its cost is not in this time. It
    // comes from the source tree, which must be present when the benchmark runs.
    plans::SchemaReader schema(ax::FromPath(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data" / "schema" /
                                            "base_channels_TER.xsd"));
    for (auto _ : state) {
        for (int p = 0; p < kPlans; ++p) {
            // Made anew for each plan because it carries the plan's name. The set name given here
            // is the same one the reader is given below.
            plans::XmlPlanWriteContext context{schema, (*table)[p].PlanName, L"CHANNEL-SET"};
            std::wstring path = ax::FromPath(folder.path() / ("Plan" + std::to_string(p) + ".XML"));
            plans::WriteXmlPlan((*table)[p], path, context);
            (*scratch)[p] = {};
            plans::ReadXmlPlanFile(path, (*scratch)[p], L"CHANNEL-SET");
        }
    }
    state.SetItemsProcessed(state.iterations() * kPlans);
}
BENCHMARK(BM_XmlWriteReadTableFiles)->Unit(benchmark::kMillisecond);

// One 255-channel plan written through a schema read for that write alone, as the save command does.
void BM_XmlWriteOnePlanWithFreshSchema(benchmark::State& state) {
    TempFolder folder;
    Quiet(folder);
    auto plan = MakePlan(0);
    std::wstring schemaPath =
        ax::FromPath(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data" / "schema" / "base_channels_TER.xsd");
    std::wstring path = ax::FromPath(folder.path() / "One.XML");
    for (auto _ : state) {
        // Constructed inside the loop, so that reading the schema is part of every timed write,
        // unlike in the table benchmark above.
        plans::SchemaReader schema(schemaPath);
        plans::XmlPlanWriteContext context{schema, plan.PlanName, L"CHANNEL-SET"};
        plans::WriteXmlPlan(plan, path, context);
    }
}
BENCHMARK(BM_XmlWriteOnePlanWithFreshSchema)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to the definition of main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
