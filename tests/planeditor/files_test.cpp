// Plans made in the editor are plans the file formats carry: written as .CAN and as XML they read back as
// the editor holds them, and the XML files satisfy their band's schema.
#include "EditorFixture.h"

#include "plans/CanFormat.h"
#include "plans/SchemaReader.h"
#include "plans/XmlPlanReader.h"
#include "plans/XmlPlanWriter.h"

#include <cstdio>

namespace {

// Builds one terrestrial and one satellite plan through the editor's own dialogs, writes each in
// both file formats, reads it back and compares the result with the record the editor holds. Both
// records pass through Stored, which levels what a file can't carry, and then through Differences,
// whose empty result means equality. The XML file is also checked by the external xmllint program,
// run through a shell, so the test needs xmllint on the PATH.
bool ValidatesAgainst(const std::filesystem::path& file, const std::string& band, std::string* report) {
    const std::string command = "xmllint --noout --schema '" + ax::WideToAnsi(plans::test::Schema(band)) + "' '" +
                                file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    // Standard error is joined to the pipe by 2>&1, so xmllint's messages land in the report.
    // Reading to the end before pclose also keeps xmllint from blocking on a full pipe or losing
    // its reader.
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        *report += buffer;
    // True only when the shell started and xmllint exited with 0; a pipe that couldn't be opened
    // counts as not valid.
    return pipe && pclose(pipe) == 0;
}

// What a file keeps of a plan: everything but where it came from and whether it is saved. A satellite
// channel's centre is no value of its own (the readers derive one), and the .CAN file has no oscillator.
plans::ChannelPlanRecord Stored(plans::ChannelPlanRecord plan, bool can) {
    plan.SourceFormat.clear();
    plan.Modified = 0;
    // Recounted on both sides, so a count field left out of date in one record is no difference by
    // itself.
    plan.ChannelCount = plan.Channels();
    if (plan.Band == L"SAT") {
        // The texts are blanked but the list keeps its length, so a channel lost or added in the
        // file still shows as a difference.
        plan.CentreFrequencyList.assign(plan.CentreFrequencyList.size(), L"");
        if (can)
            for (std::wstring* field : {&plan.LocOscBand, &plan.LocOscLow, &plan.LocOscHigh, &plan.LocOscC})
                field->clear();
    }
    return plan;
}

// The fields in which two plans differ, each as "name: first | second", so that a failure tells which.
std::vector<std::string> Differences(const plans::ChannelPlanRecord& a, const plans::ChannelPlanRecord& b) {
    using R = plans::ChannelPlanRecord;
    std::vector<std::string> out;
    // A text field missing from this table is not compared: one added to the record must be added
    // here too, or its loss in a file goes unnoticed.
    const std::pair<const char*, std::wstring R::*> texts[] = {
        {"Band", &R::Band}, {"DefaultSignalType", &R::DefaultSignalType}, {"DefaultAnalogStd", &R::DefaultAnalogStd},
        {"DefaultBandwidth", &R::DefaultBandwidth}, {"DefaultLnb", &R::DefaultLnb}, {"DefaultDiseqc", &R::DefaultDiseqc},
        {"LocOscBand", &R::LocOscBand}, {"LocOscC", &R::LocOscC}, {"LocOscLow", &R::LocOscLow},
        {"LocOscHigh", &R::LocOscHigh}, {"Protection", &R::Protection}, {"PlanName", &R::PlanName}};
    for (auto [name, field] : texts)
        if (a.*field != b.*field) out.push_back(std::string(name) + ": " + ax::WideToUtf8(a.*field) + " | " + ax::WideToUtf8(b.*field));
    // Channel lists have no names here, so a failure gives the index in ChannelLists, as in "list
    // 2: [474] [490] | [474]" when the second record lacks an entry.
    for (std::size_t i = 0; i < R::ChannelLists.size(); ++i)
        if (a.*R::ChannelLists[i] != b.*R::ChannelLists[i]) {
            std::string line = "list " + std::to_string(i) + ":";
            for (auto& t : a.*R::ChannelLists[i]) line += " [" + ax::WideToUtf8(t) + "]";
            line += " |";
            for (auto& t : b.*R::ChannelLists[i]) line += " [" + ax::WideToUtf8(t) + "]";
            out.push_back(line);
        }
    if (a.ChannelCount != b.ChannelCount) out.push_back("ChannelCount");
    return out;
}

} // namespace

TEST_F(EditorTest, EditedPlansSaveAsCanAndXmlAndReadBackEqual) {
    // A failed ASSERT in the terrestrial pass ends the whole test, so the satellite pass doesn't
    // run then.
    for (bool satellite : {false, true}) {
        const std::string band = satellite ? "SAT" : "TER";
        SCOPED_TRACE(band);
        // Taken before NewPlan: the row count now is the index of the plan about to be added. The
        // first pass's plan is not removed, so the second pass works on a later index.
        const int n = int(Rows(kPlanList).size());
        NewPlan(satellite ? L"Astra" : L"Madrid", satellite);
        ClickWithDialog(kAddValues, 392, [&](ui::Window dialog) {
            drv().Click(dialog.GetDlgItem(1109));
            drv().SelectText(dialog.GetDlgItem(1014), satellite ? L"DVB-S2" : L"DVB-T/H");
            drv().Click(dialog.GetDlgItem(1196));
            if (satellite) {
                drv().Click(dialog.GetDlgItem(3981));
                drv().Type(dialog.GetDlgItem(3962), L"9750");
                drv().Type(dialog.GetDlgItem(3963), L"10600");
            } else {
                drv().Click(dialog.GetDlgItem(1194));
                drv().SelectText(dialog.GetDlgItem(1015), L"PAL BG");
            }
            drv().Click(dialog.GetDlgItem(3921));
        });
        NewChannel(L"CH1", satellite ? L"11250.25" : L"474");
        NewChannel(L"CH2", satellite ? L"12500" : L"490");
        // Both new channels are selected before the configuration dialog opens.
        drv().SelectRows(Item(kChannelList), {0, 1});
        ClickWithDialog(kAddConfig, 391, [&](ui::Window dialog) {
            drv().Click(dialog.GetDlgItem(1109));
            drv().SelectText(dialog.GetDlgItem(3893), satellite ? L"DVB-S2" : L"DVB-T/H");
            drv().Click(dialog.GetDlgItem(3936));
            drv().Click(dialog.GetDlgItem(3938));
            drv().SelectText(dialog.GetDlgItem(3892), L"SP.INV.ON");
            if (satellite) {
                drv().Click(dialog.GetDlgItem(3937));
                drv().Type(dialog.GetDlgItem(3898), L"27500");
                drv().Click(dialog.GetDlgItem(3939));
                drv().SelectText(dialog.GetDlgItem(3899), L"3/4 CODE RATE");
            } else {
                drv().Click(dialog.GetDlgItem(3941));
                drv().SelectText(dialog.GetDlgItem(3901), L"8K CARRIERS");
                drv().Click(dialog.GetDlgItem(3942));
                drv().SelectText(dialog.GetDlgItem(3902), L"1/8 GUARD");
            }
            drv().Click(dialog.GetDlgItem(3857));
        });
        // Without this check a plan that got no channels could make the round trip and compare
        // equal, proving little.
        ASSERT_EQ(Plan(n).Channels(), 2);

        const auto can = home.Root() / (ax::WideToUtf8(Plan(n).PlanName) + ".CAN");
        ASSERT_TRUE(plans::WriteCanPlan(Plan(n), false, can));
        plans::ChannelPlanRecord fromCan;
        ASSERT_TRUE(plans::ReadCanPlan(can, fromCan));
        // Comparing with an empty vector, rather than testing for emptiness, makes a failure print
        // the differing fields.
        EXPECT_EQ(Differences(Stored(fromCan, true), Stored(Plan(n), true)), std::vector<std::string>{});

        plans::SchemaReader schema(plans::test::Schema(band));
        plans::XmlPlanWriteContext context{schema, Plan(n).PlanName, L"CHANNEL-SET"};
        // Named after the band, so the two passes write separate files.
        const auto xml = home.Root() / (band + ".XML");
        ASSERT_TRUE(plans::WriteXmlPlan(Plan(n), ax::FromPath(xml), context));
        std::string report;
        // An EXPECT, so a file that breaks the schema is still read back and compared below.
        EXPECT_TRUE(ValidatesAgainst(xml, band, &report)) << report;
        plans::ChannelPlanRecord fromXml;
        ASSERT_TRUE(plans::ReadXmlPlanFile(ax::FromPath(xml), fromXml, L"CHANNEL-SET"));
        // With false the oscillator fields stay in the comparison, so the satellite plan's 9750
        // and 10600 must survive in XML. For the terrestrial plan the flag changes nothing.
        EXPECT_EQ(Differences(Stored(fromXml, false), Stored(Plan(n), false)), std::vector<std::string>{});
    }
}
