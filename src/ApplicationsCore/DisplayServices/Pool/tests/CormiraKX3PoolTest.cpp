#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTDebug.hpp"
#include "PlatformVT/VTHold.hpp"
#include "PlatformVT/VTResponseMaker.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTAttributes.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTOutputString.hpp"
#include "VTGraphicsTestSupport.hpp"
#include "VTObjectsPaint.hpp"
#include "VTTextFit.hpp"

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

namespace fs = std::filesystem;
namespace pool = kx3::cormira;
using Bytes = std::vector<std::uint8_t>;

// A pool id of a working set on the bus: the checks of a pool that is not
// the terminal's own apply.
constexpr std::uint16_t kBusPool = 40;

const fs::path kGenerated = fs::path(NRV_GENERATED_CONTENT_DIR) / "NAND Flash" / "sys" / "V_VERSION" / "KX3Applications";

Bytes FileBytes(const fs::path& path)
{
    const std::string bytes = testsupport::ReadFileBytes(path);
    return Bytes(bytes.begin(), bytes.end());
}

std::uint32_t Parse(VTObjectPool& target, const Bytes& bytes)
{
    return target.ParseObjects(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Every object's record as the terminal writes it, in ascending id order: a
// stored version of the pool.
Bytes Emit(const VTObjectPool& from)
{
    std::set<std::uint16_t> ids;
    VTHash::Iterator it;
    for (VTObject* object = from.GetObjects().GetFirst(it); object != nullptr; object = from.GetObjects().GetNext(it))
        ids.insert(object->GetObjectId());
    Bytes bytes;
    for (std::uint16_t id : ids) {
        const Bytes record = vtobjects_test::Record(*from.FindObject(id));
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// The offset of the first byte in which two files differ, for a failure's text.
std::size_t FirstDifference(const Bytes& a, const Bytes& b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return at;
}

std::map<std::uint16_t, std::uint8_t> Types(const VTObjectPool& of)
{
    std::map<std::uint16_t, std::uint8_t> types;
    VTHash::Iterator it;
    for (VTObject* object = of.GetObjects().GetFirst(it); object != nullptr; object = of.GetObjects().GetNext(it))
        types[object->GetObjectId()] = object->GetType();
    return types;
}

// The terminal with the test's object services, its input side stubbed.
class CormiraKX3PoolTest : public ::testing::Test {
protected:
    static bool PlentyOfMemory(std::uint64_t* available)
    {
        *available = 64u << 20;
        return true;
    }
    void SetUp() override
    {
        VTMetricsReset();
        VTResponseMakerSetMemoryProc(&PlentyOfMemory);
        VTSetObjectServices(&TheVT());
        ASSERT_TRUE(TheVT().GetHandConnection().Initialize("PoolHandConTest", 64, 8));
    }
    void TearDown() override
    {
        VT& vt = TheVT();
        {
            VTHold resources(vt.ResourceLock());
            for (std::uint16_t id : LoadedPools())
                vt.OnDeleteObjectPool(id, true);
        }
        vt.GetHandConnection().Close();
        VTSetObjectServices(nullptr);
        VTResponseMakerSetMemoryProc(nullptr);
    }

    // The ids of the pools loaded from files: each load takes the next id
    // for the program's life, so an earlier test's loads moved them on.
    static std::vector<std::uint16_t> LoadedPools()
    {
        std::vector<std::uint16_t> ids;
        for (std::uint32_t id = kVTFirstDebugPoolId; id < 0xFFFF; ++id)
            if (TheVT().GetObjectPool(std::uint16_t(id)) != nullptr)
                ids.push_back(std::uint16_t(id));
        return ids;
    }
    // The pool file loaded as a pool file is loaded into a running terminal.
    VTObjectPool* LoadIntoTerminal()
    {
        EXPECT_EQ(VTLoadPoolFile((kGenerated / "CormiraKX3.iop").string().c_str()), 0u);
        VT& vt = TheVT();
        VTHold resources(vt.ResourceLock());
        const std::vector<std::uint16_t> ids = LoadedPools();
        return ids.empty() ? nullptr : vt.GetObjectPool(ids.back());
    }

    // A client's command through both stages of the terminal, expected taken.
    static void Send(VTObjectPool& pool, const Bytes& command)
    {
        const vtobjects_test::Stages stages = vtobjects_test::SendBothStages(pool, command);
        EXPECT_EQ(stages.second & ~(VT_RESULT_RESPOND | VT_RESULT_NO_RESPONSE), 0u)
            << ::testing::PrintToString(command);
    }
    // Change Numeric Value: a number's value, or the object a pointer points to.
    static void SetValue(VTObjectPool& pool, std::uint16_t id, std::uint32_t value)
    {
        Send(pool, {0xA8, std::uint8_t(id), std::uint8_t(id >> 8), 0xFF, std::uint8_t(value),
                    std::uint8_t(value >> 8), std::uint8_t(value >> 16), std::uint8_t(value >> 24)});
    }
    // Hide/Show Object: a container shown or hidden.
    static void Show(VTObjectPool& pool, std::uint16_t container, bool shown)
    {
        Send(pool, {0xA0, std::uint8_t(container), std::uint8_t(container >> 8), std::uint8_t(shown ? 1 : 0), 0xFF,
                    0xFF, 0xFF, 0xFF});
    }
    // Change Attribute of an output string's variable reference: the string
    // shows that string variable's text.
    static void ShowVariable(VTObjectPool& pool, std::uint16_t string, std::uint16_t variable)
    {
        Send(pool, {0xAF, std::uint8_t(string), std::uint8_t(string >> 8), 6, std::uint8_t(variable),
                    std::uint8_t(variable >> 8), 0, 0});
    }
    // The lightbar's objects as its control leaves them 230 mm right of the
    // line with a 76.2 mm step: beyond one step, the three segments right of
    // the middle lit, the error shown as 230.0.
    static void LightTheLightbar(VTObjectPool& pool)
    {
        const auto fill = [&pool](std::uint16_t id, std::uint16_t fill) {
            Send(pool, {0xAF, std::uint8_t(id), std::uint8_t(id >> 8), 5, std::uint8_t(fill), std::uint8_t(fill >> 8),
                        0, 0});
        };
        fill(1436, 3699);
        for (std::uint16_t segment : {1451, 1452, 1453})
            fill(segment, 4262);
        SetValue(pool, kx3::cormira::LightbarErrorPointer, kx3::cormira::LightbarErrorReadout);
        SetValue(pool, 1437, 2300);
    }
    // The mask as the terminal draws it.
    static VTGALWin32 Drawn(VTObjectPool& pool, std::uint16_t mask)
    {
        VTGALWin32 page = vtgaltest::Surface(480, 480);
        vtobjects_test::DrawMask(pool, mask, page);
        return page;
    }
    // The mask as the terminal draws it, against its golden image.
    static void ExpectMaskMatches(VTObjectPool& pool, std::uint16_t mask, const char* golden)
    {
        vtgaltest::ExpectMatchesGolden(Drawn(pool, mask), golden);
    }
    // How many pixels of the rectangle differ between two drawings.
    static int Differing(const VTGALWin32& a, const VTGALWin32& b, int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += a.GetPixel(x, y) != b.GetPixel(x, y) ? 1 : 0;
        return count;
    }

    testsupport::OutputCapture output;
};

TEST_F(CormiraKX3PoolTest, TheTerminalTakesThePoolAndThenEachLanguageAsOnePool)
{
    const Bytes base = FileBytes(kGenerated / "CormiraKX3.iop");
    ASSERT_FALSE(base.empty());
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        const Bytes part = FileBytes(kGenerated / (std::string("CormiraKX3.") + language + ".iop"));
        ASSERT_FALSE(part.empty());
        VTObjectPool terminal(kBusPool);
        EXPECT_EQ(Parse(terminal, base), 0u) << terminal.FormatErrors();
        const std::map<std::uint16_t, std::uint8_t> baseTypes = Types(terminal);
        EXPECT_EQ(Parse(terminal, part), 0u) << terminal.FormatErrors();
        EXPECT_EQ(terminal.RunEndOfPoolChecks(), 0u) << terminal.FormatErrors();
        EXPECT_EQ(terminal.GetErrorCount(), 0u) << terminal.FormatErrors();

        // The language part only redefines objects of the base pool, each as
        // what it was.
        VTObjectPool alone(kBusPool);
        ASSERT_EQ(Parse(alone, part), 0u);
        const std::map<std::uint16_t, std::uint8_t> partTypes = Types(alone);
        EXPECT_FALSE(partTypes.empty());
        for (const auto& [id, type] : partTypes) {
            ASSERT_EQ(baseTypes.count(id), 1u) << "object " << id;
            EXPECT_EQ(baseTypes.at(id), type) << "object " << id;
        }
    }

    // Written by the terminal as a stored version, read and written again,
    // the pool stays the same to the byte. (The terminal writes the unused
    // end of a text as zero bytes where the file has spaces: same lengths.)
    VTObjectPool terminal(kBusPool);
    ASSERT_EQ(Parse(terminal, base), 0u);
    const Bytes emitted = Emit(terminal);
    EXPECT_EQ(emitted.size(), base.size());
    VTObjectPool again(kBusPool);
    ASSERT_EQ(Parse(again, emitted), 0u);
    EXPECT_TRUE(Emit(again) == emitted) << "first difference at byte " << FirstDifference(Emit(again), emitted);

    // As a pool file loaded into the terminal: accepted whole.
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold resources(TheVT().ResourceLock());
    EXPECT_EQ(loaded->GetEndOfPoolResult(), 0u) << loaded->FormatErrors();
    EXPECT_EQ(loaded->GetErrorCount(), 0u);
    EXPECT_NE(loaded->FindObject(pool::KX3WorkingSet), nullptr);
}

// Records the user interface relies on byte for byte: the empty string
// variable fields point at, the input attributes refusing the base set of
// characters, and the selectable working set showing its start mask, its
// designator below the working-set menu's shortcut letter.
TEST_F(CormiraKX3PoolTest, TheRecordsFieldsRelyOnAreInThePool)
{
    const Bytes base = FileBytes(kGenerated / "CormiraKX3.iop");
    const std::uint16_t start = pool::StartMask;
    const std::uint16_t designator = pool::Designator;
    const Bytes records[] = {
        {0xDF, 0x04, 22, 0x00, 0x00},
        {0x10, 0x10, 26, 1, 10, '\r', '\n', '"', '*', ':', '<', '>', '?', '\\', '|', 0},
        {0x00, 0x01, 0, 15, 1, std::uint8_t(start), std::uint8_t(start >> 8), 1, 0, 2, std::uint8_t(designator),
         std::uint8_t(designator >> 8), 0, 0, 20, 0, 'e', 'n', 'd', 'e'},
    };
    for (const Bytes& record : records)
        EXPECT_NE(std::search(base.begin(), base.end(), record.begin(), record.end()), base.end())
            << "record of object " << (record[0] | record[1] << 8);
}

TEST_F(CormiraKX3PoolTest, TheGermanFileCarriesTheTextsInIsoLatin1)
{
    const Bytes german = FileBytes(kGenerated / "CormiraKX3.de.iop");
    const std::string text(german.begin(), german.end());
    EXPECT_NE(text.find("Schlie\xDF" "en"), std::string::npos);
    EXPECT_NE(text.find("Abbrechen"), std::string::npos);
    const Bytes base = FileBytes(kGenerated / "CormiraKX3.iop");
    EXPECT_NE(std::string(base.begin(), base.end()).find("Cancel"), std::string::npos);
}

// Each VT+ record: a 32-bit little-endian length, then that many bytes of one
// command. The left-region masks get their size from the first load; the
// page manager's stay out of the pool's panes, the small map is one of them.
TEST_F(CormiraKX3PoolTest, TheVTPlusFileHoldsTheLeftRegionSizes)
{
    const fs::path path = kGenerated / "CormiraKX3.vtp";
    const Bytes file = FileBytes(path);
    std::vector<Bytes> records;
    for (std::size_t at = 0; at + 4 <= file.size();) {
        const std::size_t length = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::size_t(file[at + 3]) << 24;
        ASSERT_LE(at + 4 + length, file.size());
        records.emplace_back(file.begin() + std::ptrdiff_t(at + 4), file.begin() + std::ptrdiff_t(at + 4 + length));
        at += 4 + length;
    }
    const std::vector<Bytes> expected = {
        {0xA6, 0xF9, 0x0E, 0xA0, 0x00, 0x90, 0x01, 101},  // 3833: 160 x 400
        {0xA6, 0x00, 0x17, 0xA0, 0x00, 0xE0, 0x01, 101},  // 5888: 160 x 480
        // 5991: 160 x 480, the one pane the layout manager offers for the left column
        {0xA6, 0x67, 0x17, 0xA0, 0x00, 0xE0, 0x01, 0},
    };
    EXPECT_EQ(records, expected);

    // The terminal's own reader takes the whole file.
    VTObjectPool terminal(kBusPool);
    ASSERT_EQ(Parse(terminal, FileBytes(kGenerated / "CormiraKX3.iop")), 0u);
    EXPECT_EQ(terminal.LoadVTPFromFile(path.string().c_str()), file.size());
}

// The shared masks as the generic pages show them, drawn by the terminal
// from the pool file.
TEST_F(CormiraKX3PoolTest, TheGenericPopupAndWarningMatchTheirGoldenImages)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    const auto pointTo = [loaded](std::uint16_t pointer, std::uint16_t object) { SetValue(*loaded, pointer, object); };
    const auto setText = [loaded](std::uint16_t id, const std::string& text) {
        Bytes command = {0xB3, std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(text.size()), 0x00};
        command.insert(command.end(), text.begin(), text.end());
        Send(*loaded, command);
    };

    // A question with three answers: yes, no and cancel.
    pointTo(pool::PopupButton1, pool::YesButton);
    pointTo(pool::PopupButton2, pool::NoButton);
    pointTo(pool::PopupButton3, pool::CancelButton);
    setText(pool::PopupText, "Save the changes to this field before leaving?");
    ExpectMaskMatches(*loaded, pool::GenericPopupMask, "cormira_generic_popup.png");

    // A warning of medium priority as it comes from the pool, with its text.
    setText(pool::WarningText, "The implement is not connected.");
    setText(pool::WarningDetail, "Check the cable between the tractor and the implement, then switch the "
                                 "implement on.");
    ExpectMaskMatches(*loaded, pool::GenericWarningMask, "cormira_generic_warning.png");
}

// The left region's small map as its mask shows it while a curve is
// recorded with steering engaged, and with the map not available; the map
// settings page with the popups it leads to.
TEST_F(CormiraKX3PoolTest, TheLeftMapAndTheMapSettingsShowTheirIconsAndChoices)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    SetValue(*loaded, 6145, 6001);
    SetValue(*loaded, 6149, 6009);
    for (std::uint16_t shown : {6147, 6195, 6197, 6289})
        Show(*loaded, shown, true);
    ShowVariable(*loaded, 6292, 5018);
    ExpectMaskMatches(*loaded, pool::KXLeftMapDataMask, "cormira_left_map_recording.png");
    SetValue(*loaded, 6119, 6125);
    ExpectMaskMatches(*loaded, pool::KXLeftMapDataMask, "cormira_left_map_unavailable.png");

    Show(*loaded, 6635, true);
    ExpectMaskMatches(*loaded, pool::KXMapSettings, "cormira_map_settings.png");
    ExpectMaskMatches(*loaded, pool::ClearCoveragePopup, "cormira_clear_coverage_popup.png");
    ExpectMaskMatches(*loaded, pool::KXGPSAccuracy, "cormira_gps_accuracy.png");
    ExpectMaskMatches(*loaded, pool::KXClearFieldMap, "cormira_clear_field_map.png");
}

// The guidance settings page as the terminal draws it: without the steering
// door until the page shows it, the section control key through its pointer.
TEST_F(CormiraKX3PoolTest, TheGuidanceSettingsPageShowsItsSteeringDoorOnlyWhenAsked)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    // What the page sends when it is shown: the four section control
    // pointers (each pool object the page addresses is there) and the door.
    for (std::uint16_t pointer : {2525, 3650, 2946, 3357})
        SetValue(*loaded, pointer, 0x15CB);
    Send(*loaded, {0xA0, 0x59, 0x0A, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    ExpectMaskMatches(*loaded, pool::KXGuidanceSettings, "cormira_guidance_settings.png");
    Send(*loaded, {0xA0, 0x59, 0x0A, 0x01, 0xFF, 0xFF, 0xFF, 0xFF});
    ExpectMaskMatches(*loaded, pool::KXGuidanceSettings, "cormira_guidance_settings_with_steering.png");
    ExpectMaskMatches(*loaded, pool::KXHelmsureIntegratedSettings, "cormira_helmsure_integrated_settings.png");
}

// The settings pages' soft keys with the section control key the pages point
// at, each label whole on its key; the general guidance settings wizard's
// two steps with the steering-only row shown; and the first curve track
// step with its forward button where the page points.
TEST_F(CormiraKX3PoolTest, TheSettingsKeysAndTheSettingsWizardsShowTheirLabelsWhole)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    SetValue(*loaded, pool::SettingsSectionControlPointer, pool::SectionControlSettingsKey);
    VTGALWin32 keys = vtgaltest::Surface(160, 400);
    vtobjects_test::DrawMask(*loaded, pool::SettingsSoftKeys, keys);
    vtgaltest::ExpectMatchesGolden(keys, "cormira_settings_soft_keys.png");

    Send(*loaded, {0xA0, std::uint8_t(pool::DeactivationMessageRow.id), std::uint8_t(pool::DeactivationMessageRow.id >> 8),
                   0x01, 0xFF, 0xFF, 0xFF, 0xFF});
    SetValue(*loaded, pool::TurningViewCheck, 1);
    SetValue(*loaded, pool::TrackingTonesCheck, 1);
    SetValue(*loaded, pool::TonesMinimumInput, 30);
    SetValue(*loaded, pool::LeadCompensationInput, 5);
    SetValue(*loaded, pool::CurveTrackSettingsForward, pool::WizardNextButton);
    for (const auto& [mask, golden] :
         {std::pair{pool::KXGuidanceGeneralSettings1.id, "cormira_general_guidance_settings1.png"},
          std::pair{pool::KXGuidanceGeneralSettings2.id, "cormira_general_guidance_settings2.png"},
          std::pair{pool::KXCurveTrackSettings.id, "cormira_curve_track_settings1.png"}})
        ExpectMaskMatches(*loaded, mask, golden);
}

// The port settings page as the terminal draws it once the page has set its
// lists from the serial-port task's report: port 1 for the GPS receiver,
// port 2 not.
TEST_F(CormiraKX3PoolTest, ThePortSettingsPageShowsThePortOfTheGpsReceiver)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    SetValue(*loaded, 0x0AE5, 1);
    SetValue(*loaded, 0x0AF9, 0);
    ExpectMaskMatches(*loaded, pool::KXPortSettings, "cormira_port_settings.png");
}

// The lightbar settings wizard's three pages as the terminal draws them with
// what the pages set when shown: a 76.2 mm step in inches, the first steer
// style; the external lightbar on, its day balance at 50 (the bar half full,
// the marker moved to x 229) and its night balance at 0; the first mounting.
TEST_F(CormiraKX3PoolTest, TheLightbarSettingsPagesShowTheStepTheBalancesAndTheMounting)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    const auto value = [loaded](std::uint16_t id, std::uint32_t v) { SetValue(*loaded, id, v); };
    // 3.0 in, as tenths.
    value(pool::StepSizeInput, 30);
    value(pool::SteerTowardCheck, 1);
    value(pool::ExternalLightbarCheck, 1);
    value(pool::DayBalanceInput, 50);
    value(pool::DayBalanceBar, 50);
    // Change Child Position of the marker in its container: 229 = 7 + 445 / 2.
    Send(*loaded, {0xB4, 0x66, 0x0A, 0xAF, 0x09, 0xE5, 0x00, 0xBD, 0x00});
    value(pool::MountingOneCheck, 1);
    // The warning of a found external lightbar asks the same, the second
    // mounting chosen.
    value(pool::DetectedMountingTwoCheck, 1);
    for (const auto& [mask, golden] : {std::pair{pool::KXLightbarSettings1.id, "cormira_lightbar_settings_step.png"},
                                       std::pair{pool::KXLightbarSettings2.id, "cormira_lightbar_settings_balance.png"},
                                       std::pair{pool::KXLightbarSettings3.id, "cormira_lightbar_settings_mounting.png"},
                                       std::pair{pool::KXLightbarDetected.id, "cormira_lightbar_detected.png"}})
        ExpectMaskMatches(*loaded, mask, golden);
}

// The steering units' settings and the compatible unit's calibration wizard
// as the terminal draws them before the unit reported anything: the settings
// with the direction and transmission marks hidden, the status page with
// both calibrations not calibrated, the steps with the progress at 0, the
// retrofit kit's tuning values and the advanced settings at 0.
TEST_F(CormiraKX3PoolTest, TheSteeringPagesShowTheUnitsSettingsAndTheCalibrationSteps)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    for (const auto& [mask, golden] :
         {std::pair{pool::KXCompQJSettings.id, "cormira_compqj_settings.png"},
          std::pair{pool::KXCompQJCalibrationStatus.id, "cormira_compqj_calibration_status.png"},
          std::pair{pool::KXCompQJWASCalibration1.id, "cormira_compqj_was_calibration_type.png"},
          std::pair{pool::KXCompQJValveCalibration2.id, "cormira_compqj_valve_calibration_step.png"},
          std::pair{pool::KXQJUSettings1.id, "cormira_qju_settings_tuning.png"},
          std::pair{pool::KXQJUSettings2.id, "cormira_qju_settings_ratio.png"},
          std::pair{pool::KXHelmsureAdvancedSettings1.id, "cormira_advanced_steering_settings.png"}})
        ExpectMaskMatches(*loaded, mask, golden);
}

// The steering unit's exit codes 0 to 82 as the retrofit kit's tuning page
// points its last-exit text at them: each a string variable of the pool whose
// text, in every language, fits the output in one line. The page with an exit
// shown, the six advanced settings' help popups, and the ratio page with the
// on-screen lightbar as its commands light it, as the terminal draws them.
TEST_F(CormiraKX3PoolTest, TheSteeringPagesShowTheExitCodesTheHelpTextsAndTheLightbar)
{
    std::vector<std::uint16_t> exitTexts = {1691, 1693, 1697, 1699, 1703, 1705, 1709, 1711, 2396, 1717, 1721,
                                            1723, 1727, 1729, 1733, 1735, 1739, 1741, 1745, 1747, 1751, 1753,
                                            1757, 1759, 1764, 1769, 1774, 1779, 1784, 1789, 1794, 1799, 1804,
                                            1809, 1814, 1819, 1687, 1997, 1999, 2003, 5568};
    for (std::uint16_t id = 5581; id <= 5601; ++id)
        exitTexts.push_back(id);
    exitTexts.insert(exitTexts.end(), {1685, 5602});
    for (std::uint16_t id = 7640; id <= 7658; ++id)
        exitTexts.push_back(id);
    ASSERT_EQ(exitTexts.size(), 83u);

    const Bytes base = FileBytes(kGenerated / "CormiraKX3.iop");
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        VTObjectPool terminal(kBusPool);
        ASSERT_EQ(Parse(terminal, base), 0u) << terminal.FormatErrors();
        ASSERT_EQ(Parse(terminal, FileBytes(kGenerated / (std::string("CormiraKX3.") + language + ".iop"))), 0u);
        const auto* shown = dynamic_cast<const VTOutputString*>(terminal.FindObject(2385));
        ASSERT_NE(shown, nullptr);
        const auto* font =
            dynamic_cast<const VTFontAttribute*>(terminal.GetFontAttributes(shown->GetFontAttributesId()));
        ASSERT_NE(font, nullptr);
        const std::size_t fits = shown->GetWidth() / VTGALWin32::GetFontWidth(font->GetSize());
        std::set<std::string> texts;
        for (std::size_t code = 0; code < exitTexts.size(); ++code) {
            SCOPED_TRACE(code);
            const auto* variable = dynamic_cast<const VTStringVariable*>(terminal.FindObject(exitTexts[code]));
            ASSERT_NE(variable, nullptr);
            std::string text = variable->GetValue();
            text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
            EXPECT_FALSE(text.empty());
            EXPECT_LE(text.size(), fits) << text;
            EXPECT_TRUE(texts.insert(text).second) << text << " stands for two codes";
        }
    }

    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    // Code 8, the last change of state correct.
    ShowVariable(*loaded, 2385, 2396);
    ExpectMaskMatches(*loaded, pool::KXQJUSettings1, "cormira_qju_settings_exit_code.png");

    for (const auto& [mask, golden] :
         {std::pair{pool::LineSensitivityHeadingHelpPopUp.id, "cormira_help_line_sensitivity_heading.png"},
          std::pair{pool::HeadingCorrectionHelpPopUp.id, "cormira_help_heading_correction.png"},
          std::pair{pool::LineSensitivityTrackingHelpPopUp.id, "cormira_help_line_sensitivity_tracking.png"},
          std::pair{pool::SteeringWheelSpeedHelpPopUp.id, "cormira_help_steering_wheel_speed.png"},
          std::pair{pool::CurveSensitivityHelpPopUp.id, "cormira_help_curve_sensitivity.png"},
          std::pair{pool::AcquireSensitivityPopUp.id, "cormira_help_acquire_sensitivity.png"}})
        ExpectMaskMatches(*loaded, mask, golden);

    LightTheLightbar(*loaded);
    ExpectMaskMatches(*loaded, pool::KXQJUSettings2, "cormira_qju_settings_ratio_lightbar.png");
}

// The notices of the run page's guidance keys as the terminal draws them
// from what their pages send: the generic popup pointed at the notice's title
// and text (the shift-off and large-shift notices with the shift settings
// button beside their text), and the left region's page of the notices that
// have one, for when another working set is in front.
TEST_F(CormiraKX3PoolTest, TheGuidanceKeysNoticesShowTheirTexts)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    const auto showVariable = [loaded](std::uint16_t string, std::uint16_t variable) {
        ShowVariable(*loaded, string, variable);
    };
    struct Notice {
        const char* name;
        std::uint16_t title, text, extraButton, extraLabel;
    };
    constexpr std::uint16_t kNone = 0xFFFF;
    const Notice popups[] = {
        {"shift_disabled_for_mode", 5650, 5873, kNone, kNone},
        {"shift_disabled_for_off", 5650, 5651, 2140, 5936},
        {"shift_disabled_for_large", 5650, 5872, 2140, 5937},
        {"cannot_clear_shifts", 5656, 5655, kNone, kNone},
        {"clear_shifts_disabled_for_mode", 5656, 5657, kNone, kNone},
        {"clear_shifts_disabled_for_steering", 5656, 5874, kNone, kNone},
        {"not_available_without_gps", 5876, 5877, kNone, kNone},
    };
    SetValue(*loaded, pool::PopupButton3, kNone);
    SetValue(*loaded, pool::PopupButton2, kNone);
    SetValue(*loaded, pool::PopupButton1, pool::OkButton);
    for (const Notice& notice : popups) {
        SCOPED_TRACE(notice.name);
        showVariable(pool::PopupTitle, notice.title);
        if (notice.extraButton != kNone) {
            SetValue(*loaded, pool::PopupExtraButton1, notice.extraButton);
            showVariable(pool::PopupExtraLabel1, notice.extraLabel);
            showVariable(pool::PopupExtraText, notice.text);
            SetValue(*loaded, pool::PopupLayout, pool::PopupExtraButtonsLayout);
        } else {
            showVariable(pool::PopupText, notice.text);
            SetValue(*loaded, pool::PopupLayout, pool::PopupTextLayout);
        }
        ExpectMaskMatches(*loaded, pool::GenericPopupMask, (std::string("cormira_notice_") + notice.name + ".png").c_str());
    }

    const Notice leftRegion[] = {
        {"shift_disabled_for_mode", 5650, 6120, kNone, kNone},
        {"shift_disabled_for_off", 5650, 6190, kNone, kNone},
        {"shift_disabled_for_large", 5650, 6191, kNone, kNone},
        {"not_available_without_gps", 5876, 5877, kNone, kNone},
    };
    for (const Notice& notice : leftRegion) {
        SCOPED_TRACE(notice.name);
        showVariable(pool::LeftRegionTitle, notice.title);
        showVariable(pool::LeftRegionText, notice.text);
        VTGALWin32 region = vtgaltest::Surface(160, 480);
        vtobjects_test::DrawMask(*loaded, pool::LeftRegionPopupMask, region);
        vtgaltest::ExpectMatchesGolden(region, std::string("cormira_left_notice_") + notice.name + ".png");
    }
}

// The coverage-map warnings as the shared warning mask shows them once their
// page has pointed its title and text at the warning's own variables.
TEST_F(CormiraKX3PoolTest, TheCoverageMapWarningsShowTheirTexts)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    const struct {
        const char* golden;
        std::uint16_t title, text;
    } warnings[] = {
        {"cormira_coverage_map_almost_full.png", 1396, 2606},
        {"cormira_coverage_map_full.png", 3702, 3728},
    };
    for (const auto& warning : warnings) {
        SCOPED_TRACE(warning.golden);
        ShowVariable(*loaded, pool::WarningTitle, warning.title);
        ShowVariable(*loaded, pool::WarningText, warning.text);
        ExpectMaskMatches(*loaded, pool::GenericWarningMask, warning.golden);
    }
}

// The perspective run page as the lightbar's commands leave it, and every
// other run page with the same lightbar above its own map area.
TEST_F(CormiraKX3PoolTest, TheRunPageShowsTheLightbarAsItsCommandsLightIt)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    LightTheLightbar(*loaded);
    ExpectMaskMatches(*loaded, pool::PerspectiveHomePage, "cormira_run_page_lightbar.png");
    VTGALWin32 perspective = vtgaltest::Surface(480, 480);
    vtobjects_test::DrawMask(*loaded, pool::PerspectiveHomePage, perspective);
    // The lightbar, its error and the state text lie above the map area.
    constexpr int kAboveTheMap = 120;
    for (std::uint16_t mask : {4234, 4103, 4123, 2077, 4231, 4240, 4237}) {
        VTGALWin32 other = vtgaltest::Surface(480, 480);
        vtobjects_test::DrawMask(*loaded, mask, other);
        int differing = 0;
        for (int y = 0; y < kAboveTheMap; ++y)
            for (int x = 0; x < 480; ++x)
                differing += other.GetPixel(x, y) != perspective.GetPixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << mask;
    }
}

// The guidance message area the message control drives: every box hidden
// until shown, then the mode text, the track change's number and arrow, the
// turn predictor in its turn point's font, the indicator's lamp and the
// steering unit's exit text over the state text line, alike on every run
// page.
TEST_F(CormiraKX3PoolTest, TheRunPagesShowTheGuidanceMessagesTheirControlShows)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    constexpr std::uint16_t kRunPages[] = {pool::PerspectiveHomePage.id, 4234, 4103, 4123, 2077, 4231, 4240, 4237};
    // Where the area and the exit text lie, and whether a box drew there.
    const auto inked = [](VTGALWin32& page, int x0, int y0, int x1, int y1) {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                dark += page.GetPixel(x, y) == 0 ? 1 : 0;
        return dark;
    };
    VTGALWin32 before = Drawn(*loaded, pool::PerspectiveHomePage.id);
    EXPECT_EQ(inked(before, 340, 54, 476, 86), 0) << "every box hidden at first";

    Show(*loaded, pool::ModeTextBox.id, true);
    ShowVariable(*loaded, pool::ModeText.id, pool::RunPageMessage1472.id);
    Show(*loaded, pool::TrackChangeBox.id, true);
    SetValue(*loaded, pool::TrackChangeNumber.id, 12);
    Show(*loaded, pool::ExitTextBox.id, true);
    ShowVariable(*loaded, pool::ExitText.id, pool::ExitCode0.id);
    // The predictor's fonts and the curve value's box take their commands.
    Show(*loaded, pool::TurnPredictor.id, true);
    Send(*loaded, {0xAF, std::uint8_t(pool::TurnPredictorDistance.id), std::uint8_t(pool::TurnPredictorDistance.id >> 8),
                   4, std::uint8_t(pool::GuidanceMessageFont.id), std::uint8_t(pool::GuidanceMessageFont.id >> 8), 0, 0});
    Show(*loaded, pool::CurveValueBox.id, true);
    Send(*loaded, {0xA0, std::uint8_t(pool::CurveValueBox.id), std::uint8_t(pool::CurveValueBox.id >> 8), 0, 0xFF, 0xFF,
                   0xFF, 0xFF});
    // The arrow west, the predictor at the turn point (red), the green lamp.
    Show(*loaded, pool::TrackChangeArrowBox.id, true);
    ShowVariable(*loaded, pool::TrackChangeArrow.id, pool::TrackChangeArrowWest.id);
    SetValue(*loaded, pool::TurnPredictorDistance.id, 250);
    for (std::uint16_t id : {pool::TurnPredictorDistance.id, pool::TurnPredictorMark.id, pool::TurnPredictorUnit.id})
        Send(*loaded, {0xAF, std::uint8_t(id), std::uint8_t(id >> 8), 4, std::uint8_t(pool::TurnPredictorTurnFont.id),
                       std::uint8_t(pool::TurnPredictorTurnFont.id >> 8), 0, 0});
    Show(*loaded, pool::GuidanceIndicator.id, true);
    Show(*loaded, pool::GuidanceIndicatorGreen.id, true);

    VTGALWin32 shown = Drawn(*loaded, pool::PerspectiveHomePage.id);
    const auto coloured = [](VTGALWin32& page, int x0, int y0, int x1, int y1, std::uint32_t colour) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += page.GetPixel(x, y) == colour ? 1 : 0;
        return count;
    };
    EXPECT_GT(inked(shown, 340, 54, 460, 70), 0) << "the mode text";
    EXPECT_GT(inked(shown, 340, 70, 372, 86), 0) << "the track change's number";
    EXPECT_GT(inked(shown, 372, 70, 388, 86), 0) << "the track change's arrow";
    EXPECT_GT(coloured(shown, 388, 70, 476, 86, 12), 0) << "the turn predictor in red";
    EXPECT_EQ(inked(shown, 388, 70, 476, 86), 0) << "nothing of it black";
    EXPECT_GT(coloured(shown, 460, 54, 476, 70, 2), 0) << "the green lamp";
    EXPECT_GT(inked(shown, 8, 88, 472, 116), 0) << "the exit text";
    for (std::uint16_t mask : kRunPages) {
        VTGALWin32 other = Drawn(*loaded, mask);
        int differing = 0;
        for (int y = 54; y < 116; ++y)
            for (int x = 340; x < 476; ++x)
                differing += other.GetPixel(x, y) != shown.GetPixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << mask;
    }
}

// The run page's GPS status as its control sets it: a fix with RTK in 3D,
// the signal bars white and the no-signal mark hidden, the steering unit
// engaged (state 4, the full pie); the commands of a lost signal (teal bars,
// the mark shown) are taken all the same.
TEST_F(CormiraKX3PoolTest, TheRunPageShowsTheGPSStatusItsControlSets)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    const auto signalColour = [&](std::uint8_t colour) {
        Send(*loaded, {0xAF, std::uint8_t(pool::GPSSignalFill.id), std::uint8_t(pool::GPSSignalFill.id >> 8), 2,
                       colour, 0, 0, 0});
    };
    const auto showNoSignal = [&](bool show) {
        Send(*loaded, {0xA0, std::uint8_t(pool::GPSNoSignalMark.id), std::uint8_t(pool::GPSNoSignalMark.id >> 8),
                       std::uint8_t(show ? 1 : 0), 0xFF, 0xFF, 0xFF, 0xFF});
    };
    signalColour(3);
    showNoSignal(true);
    ShowVariable(*loaded, pool::GPSDifferentialLabel, pool::DiagnosticsDifferentialRTK);
    ShowVariable(*loaded, pool::GPSModeLabel, pool::DiagnosticsPositionMode3D);
    SetValue(*loaded, pool::SteeringPiePointer, pool::SteeringPieFull);
    signalColour(1);
    showNoSignal(false);
    ExpectMaskMatches(*loaded, pool::PerspectiveHomePage, "cormira_run_page_gps_status.png");
}

// The run page with a steering unit there, as the guidance coordinator's
// status shows it: the panel on the map's left column under the left pan
// button, with the unit's vehicle type (the pointer at the retrofit kit's
// vehicle type field, as the steering page's refresh set it), and the ring
// under the half-full pie; all eight run pages draw it alike, and without a
// unit none of it shows.
TEST_F(CormiraKX3PoolTest, TheRunPagesShowTheSteeringUnitsStatus)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    VTGALWin32 without = Drawn(*loaded, pool::PerspectiveHomePage.id);
    for (std::uint16_t box : {pool::SteeringStatusPanel.id, pool::SteeringVehicleTypeBox.id, pool::SteeringPieRing.id})
        Show(*loaded, box, true);
    SetValue(*loaded, pool::SteeringVehicleTypePointer, pool::QJUVehicleType);
    SetValue(*loaded, pool::QJUVehicleType, 3);
    SetValue(*loaded, pool::SteeringPiePointer, pool::SteeringPieHalf);
    ExpectMaskMatches(*loaded, pool::PerspectiveHomePage, "cormira_run_page_steering_status.png");
    VTGALWin32 with = Drawn(*loaded, pool::PerspectiveHomePage.id);
    EXPECT_GT(Differing(with, without, 8, 324, 132, 394), 0) << "the panel";
    EXPECT_GT(Differing(with, without, 138, 69, 154, 85), 0) << "the ring and the pie";
    for (std::uint16_t mask : {4234, 4103, 4123, 2077, 4231, 4240, 4237}) {
        VTGALWin32 other = Drawn(*loaded, mask);
        EXPECT_EQ(Differing(other, with, 8, 324, 132, 394), 0) << mask;
    }
    // The compatible unit's field, and then no unit: hidden, pointing nowhere.
    SetValue(*loaded, pool::SteeringVehicleTypePointer, pool::CompQJVehicleType);
    for (std::uint16_t box : {pool::SteeringStatusPanel.id, pool::SteeringVehicleTypeBox.id, pool::SteeringPieRing.id})
        Show(*loaded, box, false);
    SetValue(*loaded, pool::SteeringVehicleTypePointer, 0xFFFF);
    SetValue(*loaded, pool::SteeringPiePointer, 0xFFFF);
    VTGALWin32 gone = Drawn(*loaded, pool::PerspectiveHomePage.id);
    EXPECT_EQ(Differing(gone, without, 0, 0, 480, 480), 0);
}

// The toggle's keys of the shortcut mode as the run-page controller leaves
// them while the direction may not be toggled (the pointer on the forward
// key, both labels greyed over), and the forward key whole again.
TEST_F(CormiraKX3PoolTest, TheDirectionKeysLabelsGreyOverWhileTheToggleMayNotBeUsed)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    const auto keys = [&]() {
        VTGALWin32 drawn = vtgaltest::Surface(160, 400);
        vtobjects_test::DrawMask(*loaded, pool::ShortcutModeSoftKeys.id, drawn);
        return drawn;
    };
    for (std::uint16_t pointer : {pool::SensitivityUpShortcut.id, pool::SensitivityDownShortcut.id,
                                  pool::SteeringKitShortcut.id})
        SetValue(*loaded, pointer, 0xFFFF);
    SetValue(*loaded, pool::VehicleDirectionShortcut, pool::VehicleForwardKey);
    VTGALWin32 whole = keys();
    Show(*loaded, pool::VehicleForwardKeyUnusable.id, true);
    Show(*loaded, pool::VehicleReverseKeyUnusable.id, true);
    VTGALWin32 greyed = keys();
    vtgaltest::ExpectMatchesGolden(greyed, "cormira_run_soft_keys_direction_greyed.png");
    int grey = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 160; ++x)
            grey += greyed.GetPixel(x, y) == 8 ? 1 : 0;
    EXPECT_GT(grey, 0) << "the label in grey";
    EXPECT_GT(Differing(greyed, whole, 0, 0, 160, 400), 0);
    Show(*loaded, pool::VehicleForwardKeyUnusable.id, false);
    VTGALWin32 again = keys();
    EXPECT_EQ(Differing(again, whole, 0, 0, 160, 400), 0) << "whole again";
}

// The run pages' soft keys as the terminal draws them: the base state's
// shift and clear keys with the engage and section control shortcuts the
// run-page controller points at, then the keys of a straight line's steps;
// every run page takes each step's mask.
TEST_F(CormiraKX3PoolTest, TheRunPagesSoftKeysFollowTheStepsOfAStraightLine)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    SetValue(*loaded, pool::EngageShortcut, pool::EngageSteeringKey);
    SetValue(*loaded, pool::SectionControlShortcut, pool::SectionControlKey);
    SetValue(*loaded, pool::TrackingModeShortcut, 0xFFFF);
    SetValue(*loaded, pool::StopRecordingShortcut, 0xFFFF);
    for (const auto& [mask, golden] : {std::pair{pool::RunPageSoftKeys.id, "cormira_run_soft_keys.png"},
                                       std::pair{pool::StraightLineAddedSoftKeys.id, "cormira_run_soft_keys_line_added.png"},
                                       std::pair{pool::StraightASetSoftKeys.id, "cormira_run_soft_keys_a_set.png"}}) {
        VTGALWin32 keys = vtgaltest::Surface(160, 400);
        vtobjects_test::DrawMask(*loaded, mask, keys);
        vtgaltest::ExpectMatchesGolden(keys, golden);
    }
    // Change Soft Key Mask of each run page to each step's mask, and back.
    for (std::uint16_t page : {4103, 2077, 1338, 4240})
        for (std::uint16_t keys : {2105, 2297, 3747, 1397, 1336})
            Send(*loaded, {0xAE, 1, std::uint8_t(page), std::uint8_t(page >> 8), std::uint8_t(keys),
                           std::uint8_t(keys >> 8), 0xFF, 0xFF});
}

// The data management pages and a setup step as the terminal draws them
// with what the coordinator sends: backup chosen, the delete check set; the
// progress popup in its copying step with the bar at 45; the card-in-use
// popup with its button; the import step; the page in place of the main
// page with its button; the machine offsets step of the setup wizard.
TEST_F(CormiraKX3PoolTest, TheDataManagementPagesShowTheChoiceTheTransfersStepAndTheRefusal)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    SetValue(*loaded, pool::DeleteAfterBackupCheck, 1);
    Show(*loaded, pool::ReportsStep, false);
    Show(*loaded, pool::PreparingStep, false);
    Show(*loaded, pool::CopyingStep, true);
    Show(*loaded, pool::TaskDataImportStep, false);
    SetValue(*loaded, pool::TransferProgressBar, 45);
    SetValue(*loaded, pool::CardInUseAccept, pool::OkButton);
    for (const auto& [mask, golden] :
         {std::pair{pool::KXDataManagement.id, "cormira_data_management.png"},
          std::pair{pool::KXBackup.id, "cormira_backup.png"},
          std::pair{pool::KXFileAccess.id, "cormira_file_access_copying.png"},
          std::pair{pool::KXCardInUse.id, "cormira_card_in_use.png"},
          std::pair{pool::KXImport.id, "cormira_import.png"},
          std::pair{pool::KXCormiraAppDisabled.id, "cormira_app_disabled.png"},
          std::pair{pool::KXMachineOffsets.id, "cormira_setup_step.png"}})
        ExpectMaskMatches(*loaded, mask, golden);
}

// Every diagnostics page carries the one list that chooses among them; the
// basic model empties the list's items 5 and 8, which the terminal takes,
// and the list then shows the chosen page's entry.
TEST_F(CormiraKX3PoolTest, TheDiagnosticsPagesShareTheListThatChoosesAmongThem)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    for (std::uint8_t item : {5, 8})
        Send(*loaded, {0xB1, std::uint8_t(pool::DiagnosticsPageList.id), std::uint8_t(pool::DiagnosticsPageList.id >> 8),
                       item, 0xFF, 0xFF, 0xFF, 0xFF});
    ExpectMaskMatches(*loaded, pool::KXGPSDiagnostics1, "cormira_gps_diagnostics.png");
    SetValue(*loaded, pool::DiagnosticsPageList, 3);
    ExpectMaskMatches(*loaded, pool::KXSwathControlDiagnostics, "cormira_swath_control_diagnostics.png");
}

// A fresh data root gets the generated pool beside the shipped content; a
// data root holding an older pool gets the rebuilt one.
TEST_F(CormiraKX3PoolTest, TheProgramsInstallBringsThePoolToNewAndExistingDataRoots)
{
    testsupport::TempDir root("cormira");
    FSSetDataRoot(root.Str());
    FSSetVersionNumbers(2, 13, 1023);
    ASSERT_TRUE(FSInstallContent(NRV_CONTENT_DIR));
    ASSERT_TRUE(FSInstallGeneratedContent(NRV_GENERATED_CONTENT_DIR));
    const fs::path installed = root.Path() / "NAND Flash" / "sys" / "V_2.13.1023" / "KX3Applications";
    for (const char* file : {"CormiraKX3.iop", "CormiraKX3.en.iop", "CormiraKX3.de.iop", "CormiraKX3.vtp"})
        EXPECT_EQ(FileBytes(installed / file), FileBytes(kGenerated / file)) << file;
    EXPECT_EQ(FSHostPath(FSGetPath(1, 0, "KX3Applications", "CormiraKX3.iop")), (installed / "CormiraKX3.iop").string());

    testsupport::WriteFileBytes(installed / "CormiraKX3.iop", "an older pool");
    ASSERT_TRUE(FSInstallContent(NRV_CONTENT_DIR));
    ASSERT_TRUE(FSInstallGeneratedContent(NRV_GENERATED_CONTENT_DIR));
    EXPECT_EQ(FileBytes(installed / "CormiraKX3.iop"), FileBytes(kGenerated / "CormiraKX3.iop"));
}

// The section control settings page as the terminal draws it with what the
// page sets when shown (turn-on 2.5 s, turn-off 1.0 s, 20 % at the boundary,
// 0 % inside, 44 % over coverage, each overlap's picture to the nearest
// tenth, the help button shown), and both steps of its help.
TEST_F(CormiraKX3PoolTest, TheSectionControlSettingsShowTheTimesTheOverlapsAndTheirPictures)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    const std::pair<std::uint16_t, std::uint32_t> values[] = {
        {3087, 25}, {3093, 10}, {3059, 20}, {3078, 0}, {3081, 44}, {3034, 3038}, {3068, 3036}, {3076, 3050}};
    for (const auto& [id, value] : values)
        SetValue(*loaded, id, value);
    Send(*loaded, {0xA0, 0x92, 0x1D, 0x01, 0xFF, 0xFF, 0xFF, 0xFF});
    ExpectMaskMatches(*loaded, pool::KXSwathControlSettings, "cormira_swath_control_settings.png");
    ExpectMaskMatches(*loaded, pool::KXSwathControlSettingsHelp1, "cormira_swath_control_settings_help1.png");
    ExpectMaskMatches(*loaded, pool::KXSwathControlSettingsHelp2, "cormira_swath_control_settings_help2.png");
}

// The help page's text and the left region's popup texts: each is a string
// variable in both languages, not empty, its words no wider than the box
// they wrap in, and drawn it ends before the box does, so nothing is cut off.
TEST_F(CormiraKX3PoolTest, TheHelpAndLeftRegionTextsFitTheirBoxesInEachLanguage)
{
    const struct {
        std::uint16_t box;
        std::uint16_t mask;
        std::vector<std::uint16_t> texts;
    } boxes[] = {
        {pool::HelpText, pool::HelpMask,
         {4001, 4003, 4008, 4009, 4010, 4011, 4012, 4014, 4015, 4016, 4017, 4018, 4019, 4881, 5860, 5861, 5867, 5869,
          5870, 6486, 7189}},
        {pool::LeftRegionText, pool::LeftRegionPopupMask, {6192, 5877, 6193}},
    };
    const Bytes base = FileBytes(kGenerated / "CormiraKX3.iop");
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        VTObjectPool terminal(kBusPool);
        ASSERT_EQ(Parse(terminal, base), 0u) << terminal.FormatErrors();
        ASSERT_EQ(Parse(terminal, FileBytes(kGenerated / (std::string("CormiraKX3.") + language + ".iop"))), 0u);
        ASSERT_EQ(terminal.RunEndOfPoolChecks(), 0u) << terminal.FormatErrors();
        for (const auto& box : boxes) {
            const auto* shown = dynamic_cast<const VTOutputString*>(terminal.FindObject(box.box));
            ASSERT_NE(shown, nullptr);
            const auto* font =
                dynamic_cast<const VTFontAttribute*>(terminal.GetFontAttributes(shown->GetFontAttributesId()));
            ASSERT_NE(font, nullptr);
            const std::size_t fits = shown->GetWidth() / VTGALWin32::GetFontWidth(font->GetSize());
            const int lineHeight = VTGALWin32::GetFontHeight(font->GetSize());
            VTGALWin32 blank = vtgaltest::Surface(160, 480);
            ShowVariable(terminal, box.box, pool::EmptyText);
            vtobjects_test::DrawMask(terminal, box.mask, blank);
            // Where the box sits on its mask: its text starts at the top.
            const int top = pool::HelpText == box.box ? 4 : 48;
            const int bottom = top + shown->GetHeight();
            for (std::uint16_t id : box.texts) {
                SCOPED_TRACE(id);
                const auto* variable = dynamic_cast<const VTStringVariable*>(terminal.FindObject(id));
                ASSERT_NE(variable, nullptr);
                std::string text = variable->GetValue();
                text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
                EXPECT_GE(text.size(), 20u) << text;
                std::istringstream words(text);
                for (std::string word; words >> word;)
                    EXPECT_LE(word.size(), fits) << word;
                ShowVariable(terminal, box.box, id);
                VTGALWin32 drawn = vtgaltest::Surface(160, 480);
                vtobjects_test::DrawMask(terminal, box.mask, drawn);
                EXPECT_GT(Differing(drawn, blank, 4, top, 156, top + lineHeight), 0) << "nothing shown: " << text;
                EXPECT_EQ(Differing(drawn, blank, 4, bottom - lineHeight, 156, bottom), 0) << "runs out: " << text;
            }
        }
    }
}

// The implement width's help as the setup wizard shows it beside its page.
TEST_F(CormiraKX3PoolTest, TheImplementWidthHelpShowsItsText)
{
    VTObjectPool* loaded = LoadIntoTerminal();
    ASSERT_NE(loaded, nullptr);
    VTHold messages(TheVT().MessageLock());
    VTHold resources(TheVT().ResourceLock());
    ShowVariable(*loaded, pool::HelpText, 4012);
    VTGALWin32 region = vtgaltest::Surface(160, 400);
    vtobjects_test::DrawMask(*loaded, pool::HelpMask, region);
    vtgaltest::ExpectMatchesGolden(region, "cormira_help_implement_width.png");
}

// Every text on every mask, in each language, drawn whole where it stands:
// the pages' unit labels too, which the pool leaves empty for the pages to
// fill with the unit of the operator's choice.
TEST_F(CormiraKX3PoolTest, EveryMaskShowsItsTextsWholeInEachLanguage)
{
    const Bytes base = FileBytes(kGenerated / "CormiraKX3.iop");
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        VTObjectPool terminal(kBusPool);
        ASSERT_EQ(Parse(terminal, base), 0u) << terminal.FormatErrors();
        ASSERT_EQ(Parse(terminal, FileBytes(kGenerated / (std::string("CormiraKX3.") + language + ".iop"))), 0u);
        for (const std::string& failure : vtobjects_test::VTTextFit(terminal).Check({"(ft)", "(in)", "(km)"}))
            ADD_FAILURE() << failure;
    }
}

} // namespace
