// The texts the pages put before the operator on one complete setup: a
// tractor on its drawbar with a sprayer of 49.2 ft at 30 ft track spacing,
// each field as the terminal is left by the commands the pages sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "BDC/BDC_ImplementType.hpp"
#include "CSDR/ImplementWidthSettings.hpp"
#include "CSDR/MachineOffsetSettings.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXSwathControlDiagnostics.hpp"
#include "CormiraKX3UIApp/Pages/Documentation/KXTotals.hpp"
#include "CormiraKX3UIApp/Pages/Guidance/KXGuidanceTrackSelection.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXImplementWidth.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXMachine.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXMachineOffsets.hpp"
#include "DiagnosticsFixture.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "SetupFixture.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UINumericField.hpp"
#include "UISupport/UINumericValue.hpp"
#include "UISupport/UIUnitLabelPool.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace uiapp_test {
namespace {

constexpr std::uint32_t kConnectionType = 1009;
constexpr std::uint32_t kDrawbar = 5032;

class CompleteSetupTexts : public SetupApp {
protected:
    void SetUp() override
    {
        SetupApp::SetUp();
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
        if (unit == nullptr || s.Variable(field.GetUnitLabelObjectId()) != UIUnitLabelPool::GetLabelObjectId(unit->GetLabel()))
            return text + " (no unit)";
        return text + " (" + unit->GetLabel() + ")";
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
