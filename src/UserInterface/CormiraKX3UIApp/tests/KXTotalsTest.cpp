#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Pages/Documentation/KXTotals.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"
#include "ISOTaskData/DeviceValuePresentationElement.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "TaskDataFixture.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UINumericField.hpp"
#include "UnitSystem/UnitOfMeasureScalar.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace uiapp_test {
namespace {

DateTime At(int hour)
{
    DateTime value;
    EXPECT_TRUE(value.SetLocalDate(2026, 5, 14));
    EXPECT_TRUE(value.SetLocalTime(hour, 0, 0.0f));
    return value;
}

// A task whose device logs totals under the task's effective time, made with
// the program's own accessor on the program's database.
class TotalsPage : public SetupWithTaskData {
protected:
    void SetUp() override
    {
        SetupWithTaskData::SetUp();
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        // Totals an earlier test documented are not this database's.
        accessor.FlushDataLogValueCache();
        task = accessor.NewTask("Spraying north", 0, 0, 0);
        device = accessor.NewDevice("Sprayer", 1, 7, true);
        element = accessor.NewDeviceElement("Sprayer boom", device, true);
        accessor.NewDeviceObjectReference(element, 1);
        ASSERT_TRUE(accessor.NewDeviceAllocation(device, task, At(8), true));
        time = accessor.NewTime(task, At(8), 4);
        // Page timers run while the working set is active.
        Route({UI_PAGE_WORKING_SET_ACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        // Whatever the start brought up is not in the way.
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
    }
    void TearDown() override
    {
        SetCurrentTask(0);
        {
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            accessor.FlushDataLogValueCache();
        }
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        SetupWithTaskData::TearDown();
    }

    static void SetCurrentTask(std::int32_t id)
    {
        TaskConfigDataObject* record = TaskConfigDataObject::GetInstance();
        ASSERT_NE(record, nullptr);
        TaskConfigDataObjectLock lock(record);
        record->taskId = id;
    }
    void Store(BaseDataElement& e, std::int32_t type, std::int32_t id)
    {
        e.SetElementTypeAndId(type, id);
        e.SetParentTypeAndId(TASKDATA_DVC_ELEMENT_TYPE, device);
        TaskDataStatement insert;
        e.BuildInsertStatement(&insert);
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_EQ(accessor.RunQuery(insert, nullptr), 0u);
    }
    // A total of the device on its element, shown by a presentation of its
    // own (or the DDI's default when presentation is false), logged with the
    // value in the time; the data log value's id.
    std::int32_t Total(std::uint16_t ddi, std::int32_t value, bool presentation = false, std::int32_t offset = 0,
                       double scale = 1.0, std::uint8_t decimals = 0, const std::string& unit = "",
                       std::int32_t inTime = 0)
    {
        const std::uint16_t objectId = static_cast<std::uint16_t>(100 + nextObject++);
        if (presentation) {
            DeviceValuePresentationElement dvp;
            dvp.SetObjectId(objectId);
            dvp.SetOffset(offset);
            dvp.SetScale(scale);
            dvp.SetNumberOfDecimals(decimals);
            dvp.SetUnitDesignator(unit);
            Store(dvp, TASKDATA_DVP_ELEMENT_TYPE, 500 + nextObject);
        }
        DeviceProcessDataElement dpd;
        dpd.SetObjectId(1);
        dpd.SetDataDDI(ddi);
        dpd.SetProperty(1);
        dpd.SetTriggerMethods(16);
        dpd.SetPresentationObjectId(presentation ? objectId : 0);
        Store(dpd, TASKDATA_DPD_ELEMENT_TYPE, 1000 + nextObject);
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        return accessor.NewDataLogValue(inTime != 0 ? inTime : time, element, ddi, value, true);
    }
    KXTotals& Totals() { return Coordinator().GetTotalsPage(); }
    void Open()
    {
        SetCurrentTask(task);
        Totals().Show();
        Pump();
        ASSERT_TRUE(Totals().IsShown());
        ASSERT_EQ(Visible(), Totals().GetPageHandle());
    }
    // The popup's accept, as the command router reports it.
    void Accept()
    {
        const std::uint16_t handle = Totals().GetPageHandle();
        Route({UI_PAGE_ACCEPT, std::uint8_t(handle), std::uint8_t(handle >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    std::vector<KXTotalsListItem> Rows()
    {
        std::vector<KXTotalsListItem> rows;
        for (int row = 0; row < Totals().GetList().GetItemCount(); ++row)
            rows.push_back(Totals().GetList().GetItem(row));
        return rows;
    }
    // The text the terminal last got for a string object.
    std::string Shown(std::uint16_t id)
    {
        Pump();
        std::string text = "(none)";
        for (const Bytes& c : sent)
            if (c.size() >= 5 && c[0] == 0xB3 && Addresses(c, id))
                text.assign(c.begin() + 5, c.begin() + 5 + (c[3] | c[4] << 8));
        return text;
    }
    // The terminal's answer with the text of a string object.
    void Answer(std::uint16_t id, const std::string& text)
    {
        Bytes reply = {0x66, std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(text.size()), 0};
        reply.insert(reply.end(), text.begin(), text.end());
        Route(reply);
    }

    std::int32_t task = 0, device = 0, element = 0, time = 0;
    int nextObject = 0;
};

TEST_F(TotalsPage, EachPresentationPrintsWithItsDecimalsOffsetAndScale)
{
    // DDIs the page has no kind for, so the presented number stands.
    struct Case {
        const char* name;
        std::uint16_t ddi;
        std::int32_t offset;
        double scale;
        std::uint8_t decimals;
        const char* unit;
        std::int32_t value;
        const char* shown;
    };
    const Case cases[] = {
        {"two decimals", 1, 0, 0.1, 2, "L/ha", 125, "12.50 L/ha"},
        {"twelve decimals print with two", 2, 0, 0.5, 12, "x", 25, "12.50 x"},
        {"offset before scale", 3, 5, 0.5, 0, "u", 15, "10 u"},
        {"no decimals", 4, 0, 1.0, 0, "n", 7, "7 n"},
        {"an empty unit ends with a space", 5, 0, 1.0, 1, "", 3, "3.0 "},
        {"offset and value beyond 32 bits", 6, 2147483647, 1.0, 0, "b", 1, "2147483648 b"},
        {"negative offset", 7, -10, 0.25, 1, "m", 2, "-2.0 m"},
    };
    // Rows go in ascending data log value id.
    std::map<std::int32_t, const Case*> byId;
    for (const Case& c : cases)
        byId[Total(c.ddi, c.value, true, c.offset, c.scale, c.decimals, c.unit)] = &c;
    Open();
    const std::vector<KXTotalsListItem> rows = Rows();
    ASSERT_EQ(rows.size(), 12u);
    std::size_t i = 0;
    for (const auto& [id, c] : byId) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(rows[i].value, c->shown);
        EXPECT_EQ(rows[i].name, "");  // no label for these DDIs
        EXPECT_EQ(Shown(KXTotals::kValueFields[i]), c->shown);
        ++i;
    }
    for (std::size_t i = std::size(cases); i < rows.size(); ++i)
        EXPECT_EQ(rows[i].value, "");
    EXPECT_EQ(Shown(7565), "Spraying north");
}

TEST_F(TotalsPage, KnownTotalsShowInTheUnitOfTheOperatorsSystemWithTheirLabels)
{
    Route({120, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Answer(7630, "Total area");
    Answer(7616, "Applied volume");
    Answer(7626, "Applied count");
    // 25000 m² with the area's default scale: 2.5 ha.
    // Made last, a data log value has the lowest id and comes first.
    Total(119, 7200);
    Total(82, 4200, true, 0, 1.0, 0, "seeds");
    Total(80, 100, true, 0, 1.0, 1, "L");
    Total(116, 25000);

    struct Case {
        const char* system;
        const char* area;
        const char* volume;
        const char* time;
    };
    // 2.5 ha is 25000 / 4046.8564224 ac; 100 l is 100 / 3.785411784 gal.
    const Case cases[] = {
        {"umsMetric", "2.50 ha", "100.0 l", "2.00 hr"},
        // The program rounds toward zero, printing too.
        {"umsEnglish", "6.17 ac", "26.4 gal", "2.00 hr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        UINumericField::SetGlobalUnitOfMeasureSystem(c.system);
        Open();
        const std::vector<KXTotalsListItem> rows = Rows();
        EXPECT_EQ(rows[0].name, "Total area");
        EXPECT_EQ(rows[0].value, c.area);
        EXPECT_EQ(rows[1].name, "Applied volume");
        EXPECT_EQ(rows[1].value, c.volume);
        // A count keeps its presentation's designator.
        EXPECT_EQ(rows[2].name, "Applied count");
        EXPECT_EQ(rows[2].value, "4200 seeds");
        // 7200 s at the time's default scale 0.000278 is 2.0016 hr.
        EXPECT_EQ(rows[3].value, c.time);
        EXPECT_EQ(Shown(7399), "Total area");
        Accept();
        EXPECT_FALSE(Totals().IsShown());
    }
}

TEST_F(TotalsPage, NamesTheTerminalAnswersWhileThePageIsShownFollowAtTheNextSecond)
{
    Route({120, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Total(116, 25000);
    Open();
    EXPECT_EQ(Rows()[0].name, "");
    EXPECT_EQ(Rows()[0].value, "2.50 ha");
    Answer(7630, "Total area");
    Advance(1000);
    EXPECT_EQ(Rows()[0].name, "Total area");
    EXPECT_EQ(Shown(KXTotals::kNameFields[0]), "Total area");
    Accept();
}

TEST_F(TotalsPage, FourteenTotalsShowTheTwelveWithTheLowestDataLogValueIds)
{
    std::map<std::int32_t, std::uint16_t> ddiOfId;
    for (std::uint16_t ddi = 17; ddi <= 30; ++ddi)
        ddiOfId[Total(ddi, ddi, true, 0, 1.0, 0, "d")] = ddi;
    Open();
    ASSERT_EQ(Totals().GetTotals().size(), 14u);
    const std::vector<KXTotalsListItem> rows = Rows();
    ASSERT_EQ(rows.size(), 12u);
    auto it = ddiOfId.begin();
    for (std::size_t i = 0; i < rows.size(); ++i, ++it)
        EXPECT_EQ(rows[i].value, std::to_string(it->second) + " d");
    // The two with the highest ids are the ones left out.
    EXPECT_EQ(std::prev(ddiOfId.end(), 2)->second, 18);
}

TEST_F(TotalsPage, ValuesFollowEverySecondAndANewEffectiveTimeReloadsTheRows)
{
    const std::int32_t area = Total(116, 10000);
    Open();
    EXPECT_EQ(Rows()[0].value, "1.00 ha");
    const std::int32_t firstTime = Totals().GetLastTimeLogId();
    EXPECT_EQ(firstTime, time);

    // The documentation task keeps its totals in the accessor's cache.
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.SetCachedDataLogValue(area, 30000);
    }
    Advance(999);
    EXPECT_EQ(Rows()[0].value, "1.00 ha");
    Advance(1);
    EXPECT_EQ(Rows()[0].value, "3.00 ha");

    // A new effective time logging other totals.
    std::int32_t later = 0;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        later = accessor.NewTime(task, At(10), 4);
    }
    Total(80, 55, true, 0, 1.0, 0, "L", later);
    EXPECT_EQ(Rows()[0].value, "3.00 ha");
    Advance(1000);
    EXPECT_EQ(Totals().GetLastTimeLogId(), later);
    ASSERT_EQ(Totals().GetTotals().size(), 1u);
    EXPECT_EQ(Rows()[0].value, "55 l");
    EXPECT_EQ(Rows()[1].value, "");

    // The documentation task's refresh message updates the rows at once.
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.SetCachedDataLogValue(Totals().GetTotals().begin()->first, 60);
    }
    Offer(Message(0x020100B9, 28, {5, 0, 0, 0}));
    EXPECT_EQ(Rows()[0].value, "60 l");

    // Closed, the page reads nothing more.
    Accept();
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.SetCachedDataLogValue(Totals().GetTotals().begin()->first, 70);
    }
    Advance(5000);
    EXPECT_EQ(Rows()[0].value, "60 l");
    EXPECT_FALSE(Totals().IsPageTimerRunning());
}

TEST_F(TotalsPage, WithoutACurrentTaskTheRowsAreEmptyAndTheHeaderKeepsItsTexts)
{
    Total(116, 10000);
    Open();
    EXPECT_EQ(Rows()[0].value, "1.00 ha");
    Accept();
    ASSERT_FALSE(Totals().IsShown());
    SetCurrentTask(0);
    Totals().Show();
    Pump();
    ASSERT_TRUE(Totals().IsShown());
    for (const KXTotalsListItem& row : Rows())
        EXPECT_EQ(row.value, "");
    EXPECT_EQ(Shown(7565), "Spraying north");
    EXPECT_EQ(Shown(KXTotals::kValueFields[0]), "");
}

// The DDIs' default presentations against the units of the ISO 11783-11
// data dictionary (area in m², distances in mm, times in s) and the
// catalogue's ha, km and hr, into which the page takes them.
TEST(TotalsReference, TheDefaultScalesTakeTheDictionarysUnitsToTheSourceUnits)
{
    struct Case {
        std::uint16_t ddi;
        double dictionaryUnitInSi;
        const char* sourceUnit;
        double tolerance;  // relative
    };
    const Case cases[] = {
        {116, 1.0, "ha", 1e-12},   {117, 0.001, "km", 1e-12},
        {118, 0.001, "km", 1e-12}, {119, 1.0, "hr", 1e-3},  // the reports' constant 0.000278 for 1/3600
        {120, 1.0, "hr", 1e-3},
    };
    UnitSystemManager* units = UnitSystemManager::GetManager();
    ASSERT_NE(units, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ddi);
        auto* unit = dynamic_cast<UnitOfMeasureScalar*>(units->FindUnitOfMeasure(c.sourceUnit));
        ASSERT_NE(unit, nullptr);
        const double expected = c.dictionaryUnitInSi / unit->GetScale();
        const double scale = GetDefaultDdiPresentation(c.ddi).scale;
        EXPECT_NEAR(scale, expected, expected * c.tolerance);
    }
}

// Empty rows say nothing: a note stands over them while the task has no
// totals, and goes with the first. Twelve rows hold every total there can
// be, so the page button never pages and is offered disabled.
TEST_F(TotalsPage, ANoteSaysWhileThereAreNoTotalsAndThePageButtonIsNotOffered)
{
    const auto last = [&](std::uint8_t command, std::uint16_t id) {
        Pump();
        int value = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 4 && c[0] == command && Addresses(c, id))
                value = c[3];
        return value;
    };
    Open();
    EXPECT_EQ(last(0xA0, KXTotals::kNoTotalsNote), 1) << "shown";
    EXPECT_EQ(last(0xA1, KXTotals::kPageButton), 0) << "disabled";

    // The first second finds the total, the next fills its row.
    Total(116, 10000);
    Advance(1000);
    EXPECT_EQ(last(0xA0, KXTotals::kNoTotalsNote), 0) << "hidden";
    Advance(1000);
    EXPECT_EQ(Rows()[0].value, "1.00 ha");
    EXPECT_EQ(last(0xA1, KXTotals::kPageButton), 0);

    // Shown again, the page tells the terminal both once more.
    Accept();
    sent.clear();
    Totals().Show();
    EXPECT_EQ(last(0xA0, KXTotals::kNoTotalsNote), 0);
    EXPECT_EQ(last(0xA1, KXTotals::kPageButton), 0);
}

}  // namespace
}  // namespace uiapp_test
