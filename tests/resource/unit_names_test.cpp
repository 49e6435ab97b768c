// Names in the EQUIPMENT list go into the unit's commands: one that holds a control character would end its
// command early and start another ("*RM DATALOGGER/a" on a unit that ends commands at a line feed).
#include "TransferFixture.h"

using namespace ax::ui;
using namespace resource_ids;

namespace {

struct UnitCase {
    const char* name;
    const char* profile;
    const wchar_t* family;
    const wchar_t* familyId;
    bool ethernet;
};

void PrintTo(const UnitCase& unit, std::ostream* os) {
    *os << unit.name;
}

class UnitNames : public TransferTest, public ::testing::WithParamInterface<UnitCase> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(
    FamiliesAndLinks, UnitNames,
    ::testing::Values(UnitCase{"MorvenPty", "morven.profile", L"MORVEN", L"50", false},
                      UnitCase{"MorvenTcp", "morven.profile", L"MORVEN", L"50", true},
                      UnitCase{"TaliskaPty", "taliska.profile", L"TALISKA-II", L"20", false},
                      UnitCase{"TaliskaTcp", "taliska.profile", L"TALISKA-II", L"20", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Delete and "Equipment to PC" refuse such a name with the window's box and one log line each, and nothing
// of it reaches the unit.
TEST_P(UnitNames, ANameWithAControlCharacterIsNeverSent) {
    const UnitCase& unit = GetParam();
    Put(instrument / "DATALOGGER" / "a", "another file");
    Put(instrument / "FI0A" / "a", "another file");
    auto& sim = Instrument(unit.profile, unit.family, unit.familyId, unit.ethernet);
    const std::wstring prefix = settings.Equipment().E_Name + L" ";
    const struct {
        std::wstring listed;
        std::string logged;
    } cases[] = {{L"a\nb.dl", "a\\nb.dl"}, {L"a.dl\r", "a.dl\\r"}, {L"a\x7f.dl", "a\\x7F.dl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        ListCtrl list = page.Item<ListCtrl>(kEquipmentList);
        // A failure resets the list to its root: each run starts from the kind's listing again.
        auto listOnly = [&] {
            page.EquipmentKind = page.EquipmentRoot = L"Datalogger";
            page.Pc.AssignValues(L"Datalogger");
            drv.Run([&] {
                list.DeleteAllItems();
                list.InsertItem(0, L"..", 2);
                list.InsertItem(1, c.listed, 2);
            });
            drv.SelectRows(page.GetDlgItem(kEquipmentList), {1});
        };
        sim.GetTranscript().Clear();
        const size_t before = Log().size(), boxes = drv.Boxes().size();
        listOnly();
        drv.AnswerNextBox(IDYES);
        Run(kDeleteFromEquipment);
        listOnly();
        Run(kEquipmentToPc);

        const std::vector<std::wstring> shown = BoxTexts();
        EXPECT_EQ(std::vector<std::wstring>(shown.begin() + std::ptrdiff_t(boxes), shown.end()),
                  (std::vector<std::wstring>{T(111), prefix + T(62), prefix + T(63)}));
        const std::string sent = sim.GetTranscript().FromPc();
        for (const char* command : {"*RM", "*FD", "REMOVE", "*?FILE", "*?FL", "*?FI"})
            EXPECT_EQ(sent.find(command), std::string::npos) << command << " in " << sent;
        const std::string log = Log().substr(before);
        const std::string refusal = "Name from the equipment refused : " + c.logged + "<-->";
        size_t refusals = 0;
        for (size_t at = log.find(refusal); at != std::string::npos; at = log.find(refusal, at + 1))
            ++refusals;
        EXPECT_EQ(refusals, 2u) << "once for the delete, once for the receive\n" << log;
        EXPECT_EQ(log.find(ax::WideToUtf8(c.listed)), std::string::npos) << "the name keeps to its line";
    }
    EXPECT_TRUE(std::filesystem::exists(instrument / "DATALOGGER" / "a"));
    EXPECT_TRUE(std::filesystem::exists(instrument / "FI0A" / "a"));
}
