// The texts the pages put before the operator on one complete setup: a
// tractor on its drawbar with a sprayer of 49.2 ft at 30 ft track spacing,
// each field as the terminal is left by the commands the pages sent, read
// with the texts of the pool the build made.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "BDC/BDC_ImplementType.hpp"
#include "BSCMessages/BSCMessages.hpp"
#include "BuildPaths.hpp"
#include "CSDR/ImplementWidthSettings.hpp"
#include "CSDR/MachineOffsetSettings.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXSwathControlDiagnostics.hpp"
#include "CormiraKX3UIApp/Pages/Home/KXCormiraMain.hpp"
#include "CormiraKX3UIApp/Pages/Documentation/KXTotals.hpp"
#include "CormiraKX3UIApp/Pages/Guidance/KXGuidanceTrackSelection.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXImplementWidth.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXMachine.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXMachineOffsets.hpp"
#include "DiagnosticsFixture.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "SetupFixture.hpp"
#include "TestSupport/TempDir.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UINumericField.hpp"
#include "UISupport/UINumericValue.hpp"
#include "UISupport/UIUnitLabelPool.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTOutputString.hpp"
#include "VTObjects/VTFields.hpp"

namespace uiapp_test {
namespace {

constexpr std::uint32_t kConnectionType = 1009;
constexpr std::uint32_t kDrawbar = 5032;

// The pool the build made, as the terminal parses it: the texts of the
// objects the pages point at or leave as they are.
const std::filesystem::path kPoolFile = std::filesystem::path(NRV_BINARY_DIR) / "content" / "NAND Flash" / "sys" /
                                        "V_VERSION" / "KX3Applications" / "CormiraKX3.iop";

std::string Trimmed(std::string text)
{
    text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
    return text;
}

class CompleteSetupTexts : public SetupApp {
protected:
    void SetUp() override
    {
        SetupApp::SetUp();
        const std::string bytes = testsupport::ReadFileBytes(kPoolFile);
        ASSERT_FALSE(bytes.empty()) << kPoolFile;
        ASSERT_EQ(pool.ParseObjects(reinterpret_cast<const std::uint8_t*>(bytes.data()), std::uint32_t(bytes.size())),
                  0u);
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsEnglish");
        tractorType = MachineType("Tractor", 1);
        BDC_ERID sprayerType;
        {
            BDC_SetupRootLock lock(root);
            ASSERT_EQ(root->NewMachine(tractorType, "Tractor 1", tractor, BDC_ERID(), std::string()), 0u);
            ASSERT_EQ(root->NewImplementType("Sprayer", sprayerType, tractorType), 0u);
            BDC_ImplementType* type = nullptr;
            ASSERT_EQ(root->GetImplementType(sprayerType, type), 0u);
            type->SetImplementTypeValue(IMPLEMENT_TYPE_SPRAYER);
            ASSERT_EQ(root->NewImplement(sprayerType, "Boom", sprayer, BDC_ERID()), 0u);
        }
        ImplementWidthSettings widths;
        widths.implementWidth = CSDRMakeNumber(20, "ft", 49.2);
        widths.trackSpacing = CSDRMakeNumber(20, "ft", 30.0);
        MachineOffsetSettings offsets;
        offsets.connectionInlineOffset = CSDRMakeNumber(167, "in", 46.9);
        offsets.receiverInlineOffset = CSDRMakeNumber(166, "in", 71.7);
        WriteCurrent([&](CSDRDataObjectWriter& w) {
            w.SetMachineTypeERID(tractorType);
            w.SetMachineNameERID(tractor);
            w.SetConnectionType(CSDRMakeDefined(kConnectionType, kDrawbar));
            w.SetMachineOffsetSettings(offsets);
            w.SetImplementTypeERID(sprayerType, 1);
            w.SetImplementNameERID(sprayer, 1);
            w.SetImplementWidthSettings(widths, 1);
        });
        Coordinator().GetMachinePage().type = tractorType;
        Pump();
    }

    // Everything the terminal was sent so far, applied.
    const Screen& Now()
    {
        Pump();
        screen.Apply(created);
        created.clear();
        screen.Apply(sent);
        sent.clear();
        return screen;
    }
    // A number as its output number draws it (the raw value sent, at the
    // field's scale and decimals) and the unit label it points its unit
    // object at.
    std::string Number(UINumericField& field)
    {
        const Screen& s = Now();
        const UINumericValue& numeric = field.GetNumericValue();
        const auto raw = s.number.find(field.GetObjectId());
        if (raw == s.number.end() || raw->second != numeric.GetRawValue())
            return "(not sent)";
        // The digits of (offset + raw) with the decimal point set in, as the
        // terminal writes a scaled integer, free of any rounding.
        const std::int64_t units = std::int64_t{numeric.GetOffset()} + std::int64_t{numeric.GetRawValue()};
        std::string digits = std::to_string(units < 0 ? -units : units);
        const std::size_t decimals = numeric.GetDecimals();
        if (digits.size() <= decimals)
            digits.insert(0, decimals + 1 - digits.size(), '0');
        if (decimals > 0)
            digits.insert(digits.size() - decimals, ".");
        const std::string text = (units < 0 ? "-" : "") + digits;
        const UnitOfMeasure* unit = field.GetDisplayedUnitOfMeasure();
        if (unit == nullptr ||
            s.Variable(field.GetUnitLabelObjectId()) != UIUnitLabelPool::GetLabelObjectId(unit->GetLabel()))
            return text + " (no unit)";
        return text + " (" + unit->GetLabel() + ")";
    }
    // What a string object shows: the text or the string variable the pages
    // sent it, else the pool's own.
    std::string Shown(std::uint16_t id)
    {
        const Screen& s = Now();
        if (const auto text = s.text.find(id); text != s.text.end())
            return Trimmed(text->second);
        const std::uint16_t variable = s.Variable(id);
        if (variable != 0xFFFF)
            return Shown(variable);
        const VTObject* object = pool.FindObject(id);
        if (const auto* string = dynamic_cast<const VTOutputString*>(object))
            return Trimmed(string->GetShownText());
        if (const auto* value = dynamic_cast<const VTStringVariable*>(object))
            return Trimmed(value->GetValue());
        return "(no text " + std::to_string(id) + ")";
    }
    // A label with the raw number beside it.
    std::string Labelled(std::uint16_t label, std::uint16_t number)
    {
        const Screen& s = Now();
        const auto n = s.number.find(number);
        return Shown(label) + " " + (n == s.number.end() ? std::string("(not sent)") : std::to_string(n->second));
    }
    void ShowPage(const std::string& name)
    {
        MaskManagerEndWizard();
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        MaskManagerAddWizardPage(name);
        MaskManagerStartWizard();
        Pump();
        ASSERT_EQ(Visible(), Page(name));
    }

    BDC_ERID tractorType, tractor, sprayer;
    Screen screen;
    VTObjectPool pool{3};
};

TEST_F(CompleteSetupTexts, EachFieldShowsItsValueWithItsUnitAndLabel)
{
    struct Row {
        const char* field;
        std::function<std::string()> shown;
        std::string expected;
    };
    KXMachineOffsets& offsets = Coordinator().GetMachineOffsetsPage();
    KXImplementWidth& width = Coordinator().GetImplementWidthPage();
    const Row rows[] = {
        {"system configuration: connection",
         [&] {
             MaskManagerShowPage("KXSystemConfigDiagnostics1");
             const std::uint16_t handle = Main().GetDiagnosticsCoordinator().GetPage(8).GetPageHandle();
             Route({UI_PAGE_SHOWN, std::uint8_t(handle), std::uint8_t(handle >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
             return Now().Text(5110);
         },
         "Drawbar"},
        {"machine offsets: hitch to GPS",
         [&] {
             ShowPage("KXMachineOffsets");
             offsets.UpdatePicture();
             const Screen& s = Now();
             const auto shown = s.shown.find(kx3::cormira::DerivedDistanceGroup.id);
             if (shown == s.shown.end() || !shown->second)
                 return std::string("--");
             return Number(offsets.GetDerivedDistanceField());
         },
         "118.6 (in)"},
        {"implement width: overlap",
         [&] {
             ShowPage("KXImplementWidth");
             width.Update();
             return Number(width.GetOverlapField());
         },
         "19.2 (ft)"},
        {"implement width: spacing", [&] { return Number(width.GetSpacingField()); }, "30.0 (ft)"},
        {"implement width: width", [&] { return Number(width.GetWidthField()); }, "49.2 (ft)"},
        {"implement width: the bar's share",
         [&] {
             const auto n = Now().number.find(3485);
             return n == Now().number.end() ? std::string("(none)") : std::to_string(n->second) + "%";
         },
         "60%"},
        {"track step: spacing, from the setup while no track gives one",
         [&] {
             Main().GetGuidanceCoordinator().GetTrackSelectionPage().ShowTrackDetails();
             return Number(Main().GetGuidanceCoordinator().GetTrackSelectionPage().GetSpacingField());
         },
         "360.0 (in)"},
        {"main page: the guidance line without guidance",
         [&] {
             Offer(GuidanceUpdate(1, 0));
             MaskManagerEndWizard();
             MaskManagerShowPage("KXCormiraMain");
             Main().GetGeneralCoordinator().GetMainPage().RequestRefresh(true);
             return Shown(kx3::cormira::MainGuidanceLabel.id) + " " + Shown(KXCormiraMain::kGuidanceLine);
         },
         "Guidance: Guidance off"},
        {"documentation step: the product side for the sprayer",
         [&] {
             ShowPage("KXDocumentation");
             const Screen& s = Now();
             const auto side = [&](std::uint16_t id) {
                 const auto shown = s.shown.find(id);
                 return shown != s.shown.end() && shown->second;
             };
             return std::string(side(7542) ? "product" : "") + (side(7543) ? "crop" : "");
         },
         "crop"},
        {"slow receiver warning without a steering unit",
         [&] {
             MaskManagerCloseAllPopupsAndWarnings();
             SetSteeringUnits(false, false);
             Offer(GuidanceUpdate(UI_FAULT_MESSAGE, 43, 1));
             return Shown(kx3::cormira::WarningTitle.id) + " / " + Shown(kx3::cormira::WarningText.id);
         },
         "GPS receiver / The GPS receiver sends its position less than 3 times a second (below 3 Hz). Set it to 5 Hz "
         "or more to follow the line accurately."},
        {"task controller error: manufacturer",
         [&] {
             MaskManagerCloseAllPopupsAndWarnings();
             Bytes notice = Message(MT_ISO_IMPLEMENT_NOTICE, 52);
             const std::uint32_t kind = 6;
             std::memcpy(notice.data() + 20, &kind, 4);
             const Bytes payload = {0x39, 0x05, 2, 0, 0x52, 0x5A, 0, 0, 6, 13, 0x2A, 0x01};
             std::memcpy(notice.data() + 24, payload.data(), payload.size());
             Offer(notice);
             return Labelled(8003, 6283);
         },
         "Manufacturer code 1337"},
        {"task controller error: industry group", [&] { return Labelled(8004, 6284); }, "Industry group 2"},
        {"task controller error: identity", [&] { return Labelled(8005, 6285); }, "Identity number 23122"},
        {"task controller error: device class", [&] { return Labelled(8006, 6282); }, "Device class 6"},
        {"task controller error: error code", [&] { return Labelled(8007, 6281); }, "Error code 13"},
        {"task controller error: object", [&] { return Labelled(8008, 6280); }, "Object id 298"},
        {"section diagnostics: the states with their key",
         [&] {
             MaskManagerCloseAllPopupsAndWarnings();
             Bytes on = Message(0x020300D8, 40);
             const std::uint32_t kind = 3, value = 1;
             std::memcpy(on.data() + 20, &kind, 4);
             std::memcpy(on.data() + 32, &value, 4);
             Offer(on);
             BSCDiagnosticsRecord record;
             record.valid = 1;
             record.slots[0] = {2, 31, 5, 1, 0};
             const std::uint8_t states[] = {4, 4, 4, 4, 5};
             std::memcpy(record.status[0].data(), states, sizeof states);
             record.coveredPercent = 40;
             record.taskState = 5;
             record.distance.SetValueWithUnitId(78, "ft", 0.0);
             std::array<std::uint8_t, BSC_DIAGNOSTICS_MESSAGE_SIZE> message;
             BSCBuildDiagnosticsMessage(record, message);
             Offer(Bytes(message.begin(), message.end()));
             MaskManagerEndWizard();
             MaskManagerShowPage("KXSwathControlDiagnostics");
             Pump();
             const std::uint16_t handle = Visible();
             Route({UI_PAGE_SHOWN, std::uint8_t(handle), std::uint8_t(handle >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
             return Shown(kx3::cormira::SwathControlDiagnosticsStatesLabel.id) + " " + Shown(8009) + ": " + Shown(5520);
         },
         "Section states 0 idle 1 out 2 obstacle 4 covered 5 on: 4 4 4 4 5"},
        {"section diagnostics: covered",
         [&] {
             const auto n = Now().number.find(5519);
             return Shown(kx3::cormira::SwathControlDiagnosticsCoveredLabel.id) + " " +
                    (n == Now().number.end() ? std::string("(not sent)") : std::to_string(n->second)) + " " +
                    Shown(kx3::cormira::SwathControlDiagnosticsCoveredUnit.id);
         },
         "Covered 40 %"},
        {"totals: the note over empty rows",
         [&] {
             Coordinator().GetTotalsPage().Show();
             const Screen& s = Now();
             const auto note = s.shown.find(KXTotals::kNoTotalsNote);
             return std::string(note != s.shown.end() && note->second ? "note" : "rows");
         },
         "note"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        EXPECT_EQ(row.shown(), row.expected);
    }
}

}  // namespace
}  // namespace uiapp_test
