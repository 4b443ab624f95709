/*
 * Checks how equipment settings group sections that coincide, avoid duplicate ids, copy records on
 * assignment and swap meters. Small helpers build widths and offsets and reduce section lists to
 * ids, so the expectations cover order as well as content. Settings draw on the fixture's
 * m_config, and two tests compare ConfigFree() with its baseline once their objects are destroyed.
 * Those objects therefore live in an inner block that must close before the comparison.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FDSRDataObjects/FDSREquipmentConfiguration.hpp"
#include "FDSRPartitions.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

using Equipment = FDSRPartitions;

// The tag defaults to 26; callers using another kind of unit pass their own, as the "sec" widths
// do with 15. Value and unit are swapped on the way to SetValueWithUnitId.
VariableNumber Length(double value, const char* unit, std::uint32_t tag = 26)
{
    VariableNumber number;
    number.SetValueWithUnitId(tag, unit, value);
    return number;
}

// Sets only LateralOffset; the other offsets stay as default construction leaves them.
FDSROffsets Lateral(double metres)
{
    FDSROffsets offsets;
    offsets.LateralOffset.SetValueWithUnitId(24, "m", metres);
    return offsets;
}

// Keeps list order, so comparing the result also checks sequence. Entries are dereferenced without
// a check and must not be null.
std::vector<std::uint32_t> Ids(const FDSREquipmentSettings::SectionList& sections)
{
    std::vector<std::uint32_t> ids;
    for (const FDSRSection* section : sections)
        ids.push_back(section->SectionId);
    return ids;
}

TEST_F(Equipment, CoincidingSectionsAreListedUnderTheirLead)
{
    {
        FDSREquipmentSettings settings(m_config);
        // 6 m wide at +3 m, in millimetres and in metres.
        settings.AddSection(1, true, 10, Length(6000, "mm"), Lateral(3.0), 100, true);
        // Matches section 10 although the raw numbers differ: 6000 mm and 6 m are the same width
        // once converted. Section 12 has that width too, but at -3 m it leads its own group.
        settings.AddSection(1, true, 11, Length(6, "m"), Lateral(3.0), 101, true);
        settings.AddSection(1, true, 12, Length(6000, "mm"), Lateral(-3.0), 102, true);
        settings.AddSection(1, true, 13, Length(6000, "mm"), Lateral(3.0), 103, true);

        EXPECT_EQ(Ids(settings.GetSectionList()), (std::vector<std::uint32_t>{10, 11, 12, 13}));
        EXPECT_EQ(Ids(settings.GetLeadSectionList()), (std::vector<std::uint32_t>{10, 12}));
        EXPECT_EQ(settings.GetCoincidingSections().at(10), (std::vector<std::uint32_t>{11, 13}));
        // A lead with no followers still has an entry, an empty one; at() would throw if the key
        // were missing.
        EXPECT_TRUE(settings.GetCoincidingSections().at(12).empty());

        // Without its lead, the first section that coincided with it leads.
        settings.RemoveSection(10);
        // The promoted section 11 goes to the end of the lead list, behind 12, rather than taking
        // the place of 10.
        EXPECT_EQ(Ids(settings.GetLeadSectionList()), (std::vector<std::uint32_t>{12, 11}));
        EXPECT_EQ(settings.GetCoincidingSections().count(10), 0u);
        EXPECT_EQ(settings.GetCoincidingSections().at(11), (std::vector<std::uint32_t>{13}));
        // A coinciding section leaves the lists it is named in.
        settings.RemoveSection(13);
        EXPECT_TRUE(settings.GetCoincidingSections().at(11).empty());
        EXPECT_EQ(Ids(settings.GetSectionList()), (std::vector<std::uint32_t>{11, 12}));
    }
    // The settings are destroyed by now, so whatever they took from the configuration partition
    // must have been returned.
    EXPECT_EQ(ConfigFree(), m_configBaseline);
}

// Each pair has equal values, yet neither groups: 20 and 21 lack an offset, 22 and 23 have widths
// in seconds. Values that cannot be compared in metres never count as coinciding.
TEST_F(Equipment, ASectionWithoutMetresIsItsOwnLead)
{
    FDSREquipmentSettings settings(m_config);
    // No lateral offset, and a width that is no length.
    settings.AddSection(1, true, 20, Length(6000, "mm"), FDSROffsets(), 200, true);
    settings.AddSection(1, true, 21, Length(6000, "mm"), FDSROffsets(), 201, true);
    settings.AddSection(1, true, 22, Length(5, "sec", 15), Lateral(0.0), 202, true);
    settings.AddSection(1, true, 23, Length(5, "sec", 15), Lateral(0.0), 203, true);
    EXPECT_EQ(Ids(settings.GetLeadSectionList()), (std::vector<std::uint32_t>{20, 21, 22, 23}));
}

TEST_F(Equipment, MetersAndSectionsNameEachOtherOnce)
{
    FDSRMeter meter;
    meter.AddSectionId(5);
    meter.AddSectionId(5);
    meter.AddSectionId(6);
    EXPECT_EQ(meter.SectionIds, (std::vector<std::uint32_t>{5, 6}));
    FDSRSection section;
    section.AddMeterId(9);
    section.AddMeterId(9);
    EXPECT_EQ(section.GetMeterIds(), (std::vector<std::uint32_t>{9}));
    // A default-constructed section starts armed, with a width whose source unit is already set to
    // feet.
    EXPECT_TRUE(section.Armed);
    EXPECT_EQ(section.Width.GetSourceUnitOfMeasure()->GetDomainId(), "ft");
}

// Records are matched by id. Target meters {2, 3} assigned from {1, 2} become {2, 1}: 2 is updated
// in place, 3 is dropped and 1 is appended. Sections follow the same pattern, from {31, 32} to
// {31, 30}.
TEST_F(Equipment, AssignmentKeepsRecordsWhoseIdStays)
{
    {
        FDSREquipmentConfiguration source(m_config, 7, 0, 1, 3, 4);
        FDSREquipmentConfiguration target(m_config);
        source.Settings.AddMeter(7, 0, 1, 2, 11, 12, 13, 14, 15, 3, 31, "l1ha-1", 9);  // A
        source.Settings.AddMeter(7, 0, 2, 2, 21, 22, 23, 24, 25, 3, 31, "l1ha-1", 9);  // B
        target.Settings.AddMeter(7, 0, 2, 1, 0, 0, 0, 0, 0, 3, 0, "", 0);              // B, other values
        target.Settings.AddMeter(7, 0, 3, 1, 0, 0, 0, 0, 0, 3, 0, "", 0);              // C
        source.Settings.AddSection(7, false, 30, Length(3000, "mm"), Lateral(0), 300, true);
        source.Settings.AddSection(7, false, 31, Length(3000, "mm"), Lateral(0), 301, false);
        target.Settings.AddSection(7, false, 31, Length(1000, "mm"), Lateral(1), 399, true);
        target.Settings.AddSection(7, false, 32, Length(1000, "mm"), Lateral(2), 398, true);
        source.Settings.AddTotalsLink(7, 40);
        target.Settings.AddTotalsLink(7, 41);
        source.Settings.LoggingFrequency = 5;
        // Taken before the assignment so that the later pointer comparisons prove the same objects
        // survive, not just equal ids.
        FDSRMeter* keptMeter = target.Settings.FindMeter(2);
        FDSRSection* keptSection = target.Settings.FindSection(31);

        target = source;

        EXPECT_EQ(target.EquipmentId, 7u);
        EXPECT_EQ(target.ControllerModel, 4);
        EXPECT_EQ(target.Settings.LoggingFrequency, 5u);
        // ASSERT stops the test on a wrong size, before the indexing below could run past the end.
        ASSERT_EQ(target.GetMeterList().size(), 2u);
        EXPECT_EQ(target.GetMeterList()[0], keptMeter);
        EXPECT_EQ(keptMeter->TargetElement, 21u);
        EXPECT_EQ(target.GetMeterList()[1]->MeterId, 1u);
        EXPECT_EQ(target.GetMeterList()[1]->UnitDomainId, "l1ha-1");
        EXPECT_EQ(target.Settings.FindMeter(3), nullptr);
        ASSERT_EQ(target.GetSectionList().size(), 2u);
        EXPECT_EQ(target.GetSectionList()[0], keptSection);
        EXPECT_FALSE(keptSection->Armed);
        EXPECT_EQ(keptSection->RecordingStateElement, 301u);
        // The lead list names this block's own records in the source's order.
        EXPECT_EQ(Ids(target.Settings.GetLeadSectionList()), (std::vector<std::uint32_t>{30}));
        // Compares pointers, since an id check alone would also pass if the lead list still
        // pointed at the source's section 30.
        EXPECT_EQ(target.Settings.GetLeadSectionList()[0], target.Settings.FindSection(30));
        EXPECT_EQ(target.Settings.GetCoincidingSections(), source.Settings.GetCoincidingSections());
        ASSERT_EQ(target.Settings.GetTotalsLinkList().size(), 1u);
        EXPECT_EQ(target.Settings.GetTotalsLinkList()[0]->TotalsId, 40u);
    }
    EXPECT_EQ(ConfigFree(), m_configBaseline);
}

TEST_F(Equipment, SwapMetersOnlyInsideTheList)
{
    FDSREquipmentSettings settings(m_config);
    FDSRMeter* first = settings.AddMeter();
    FDSRMeter* second = settings.AddMeter();
    // With two meters the valid indices are 0 and 1, so 2 is the first one out of range.
    EXPECT_FALSE(settings.SwapMeters(0, 2));
    EXPECT_TRUE(settings.SwapMeters(0, 1));
    // The swap exchanges list positions, so pointers returned by AddMeter still refer to the same
    // meters.
    EXPECT_EQ(settings.GetMeterList()[0], second);
    EXPECT_EQ(settings.GetMeterList()[1], first);
}

}  // namespace
