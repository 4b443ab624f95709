#include "CormiraKX3UIApp/Pages/Setup/KXImplementWidth.hpp"

#include <cmath>
#include <initializer_list>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNone = 0xFFFF;

constexpr std::uint32_t kWidthRepresentation = 20;
constexpr std::uint32_t kRowsRepresentation = 97;
constexpr std::uint32_t kRowWidthRepresentation = 88;
constexpr std::uint32_t kSpacingRepresentation = 21;
constexpr std::uint32_t kSpacingRowsRepresentation = 96;
constexpr std::uint32_t kSpacingRowWidthRepresentation = 144;
constexpr const char* kFeet = "ft";
constexpr const char* kRowUnit = "row";
constexpr const char* kInches = "in";

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

bool NumbersReady()
{
    return !UINumericField::GetGlobalLanguage().empty() && !UIGetGlobalUnitOfMeasureSystem().empty();
}

void SetIn(UINumericField& field, std::uint32_t representation, const char* unit, double value)
{
    if (NumbersReady())
        field.SetValue(representation, unit, value);
}

void SetIn(UINumericField& field, std::uint32_t representation, const char* unit, const VariableNumber& number)
{
    double value = 0.0;
    if (number.IsValid() && number.GetValueInUnit(&value, unit) == SC_SUCCESS)
        SetIn(field, representation, unit, value);
}

// The field's value in the unit; false when it is not drawn or unreadable.
bool Read(UINumericField& field, const char* unit, VariableNumber& number, double& value)
{
    value = 0.0;
    return field.IsDrawn() && field.GetValue(number) && field.GetValueInUnit(unit, value) && std::isfinite(value);
}

}  // namespace

KXImplementWidth::KXImplementWidth(UIHandlerRouter* router)
    : KXEasyStartPage(router, kDataMask, "KXImplementWidth", {}),
      m_width(*router, kWidth, kx3::cormira::ImplementWidthUnit.id),
      m_rows(*router, kRows, kx3::cormira::ImplementRowsUnit.id),
      m_rowWidth(*router, kRowWidth, kx3::cormira::ImplementRowWidthUnit.id),
      m_spacing(*router, kSpacing, kx3::cormira::WidthTrackSpacingUnit.id),
      m_spacingRows(*router, kSpacingRows, kx3::cormira::WidthTrackSpacingRowsUnit.id),
      m_spacingRowWidth(*router, kSpacingRowWidth, kx3::cormira::WidthTrackSpacingRowWidthUnit.id),
      m_zero(kZero, kx3::cormira::WidthZeroUnit.id),
      m_popup(router, "FeetRowsPopup", 5660, 5661, kAccept, kNone, kNone)
{
    SetDefaults();

    for (std::uint16_t shown : {2992, 3013, 4319, 5408}) {
        m_modeDisposition.AddShowObject(true, shown);
        m_modeDisposition.AddHideObject(false, shown);
    }
    for (std::uint16_t shown : {3479, 4318}) {
        m_modeDisposition.AddShowObject(false, shown);
        m_modeDisposition.AddHideObject(true, shown);
    }
    // W, NR, RW, TS, TR, TRW: 1 enabled.
    constexpr std::uint16_t kInputs[6] = {kWidth, kRows, kRowWidth, kSpacing, kSpacingRows, kSpacingRowWidth};
    constexpr bool kStates[10][6] = {
        {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 1, 1}, {0, 1, 0, 1, 1, 1},
        {1, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1}, {1, 0, 1, 1, 1, 1}, {1, 1, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1},
    };
    for (std::int32_t state = 0; state < 10; ++state)
        for (int i = 0; i < 6; ++i) {
            if (kStates[state][i])
                m_stateDisposition.AddEnableObject(state, kInputs[i]);
            else
                m_stateDisposition.AddDisableObject(state, kInputs[i]);
        }
    // After the fields' own delegates, so each field holds the new value.
    m_delegates = {
        router->AddHandler(this, &KXImplementWidth::OnModeButton, kModeButton, UI_ANY_ID),
        router->AddHandler(this, &KXImplementWidth::OnValueChanged, kWidth, UI_ANY_ID),
        router->AddHandler(this, &KXImplementWidth::OnValueChanged, kRows, UI_ANY_ID),
        router->AddHandler(this, &KXImplementWidth::OnValueChanged, kSpacing, UI_ANY_ID),
        router->AddHandler(this, &KXImplementWidth::OnValueChanged, kSpacingRows, UI_ANY_ID),
        router->AddHandler(this, &KXImplementWidth::OnRowWidthChanged, kRowWidth, UI_ANY_ID),
        router->AddHandler(this, &KXImplementWidth::OnRowWidthChanged, kSpacingRowWidth, UI_ANY_ID),
    };
}

KXImplementWidth::~KXImplementWidth()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_delegates)
            GetRouter()->RemoveHandler(handle);
}

void KXImplementWidth::SetDefaults()
{
    const auto fill = [](UINumericField& field, std::uint32_t representation, const char* unit, double value) {
        if (!field.IsDrawn())
            SetIn(field, representation, unit, value);
    };
    fill(m_width, kWidthRepresentation, kFeet, 30.0);
    fill(m_rows, kRowsRepresentation, kRowUnit, 12.0);
    fill(m_rowWidth, kRowWidthRepresentation, kInches, 30.0);
    fill(m_spacing, kSpacingRepresentation, kFeet, 30.0);
    fill(m_spacingRows, kSpacingRowsRepresentation, kRowUnit, 12.0);
    fill(m_spacingRowWidth, kSpacingRowWidthRepresentation, kInches, 30.0);
    fill(m_zero, kWidthRepresentation, kFeet, 0.0);
}

bool KXImplementWidth::IsLocked() const
{
    KXMainCoordinator* main = Main();
    return main != nullptr && main->GetGuidanceCoordinator().IsHelmsureEngaged();
}

std::int32_t KXImplementWidth::ComputeState() const
{
    if (IsLocked())
        return 0;
    KXMainCoordinator* main = Main();
    if (main == nullptr || !main->GetSetupCoordinator().GetRulesFlag2())
        return 9;
    KXSetupCoordinator& setup = main->GetSetupCoordinator();
    VariableNumber number;
    const bool w = setup.GetImplementWidth(number) && number.IsValid();
    const bool nr = setup.GetImplementNumberOfRows(number) && number.IsValid();
    const bool rw = setup.GetImplementRowWidth(number) && number.IsValid();
    if (w && nr && rw)
        return 2;
    if (w && nr)
        return 3;
    if (w && rw)
        return 4;
    if (w)
        return 6;
    if (nr && rw)
        return 5;
    if (nr)
        return 7;
    if (rw)
        return 8;
    return 1;
}

void KXImplementWidth::Update()
{
    VariableNumber widthNumber, spacingNumber;
    double widthValue = 0.0, spacingValue = 0.0;
    const bool read = rowWidthUsed ? Read(m_rows, kRowUnit, widthNumber, widthValue) &&
                                         Read(m_spacingRows, kRowUnit, spacingNumber, spacingValue)
                                   : Read(m_width, kFeet, widthNumber, widthValue) &&
                                         Read(m_spacing, kFeet, spacingNumber, spacingValue);
    if (read)
        m_control.Update(spacingNumber, spacingValue, widthNumber, widthValue);
    double overlap = 0.0;
    if (OverlapInFeet(overlap))
        SetIn(m_zero, kWidthRepresentation, kFeet, overlap);
    m_modeDisposition.SetValue(rowWidthUsed);
    m_stateDisposition.SetValue(ComputeState());
}

// What neighbouring passes cover twice: the width beyond the track spacing,
// from whichever of feet or rows the page shows.
bool KXImplementWidth::OverlapInFeet(double& overlap)
{
    overlap = 0.0;
    VariableNumber number;
    double width = 0.0, spacing = 0.0;
    if (rowWidthUsed) {
        double rows = 0.0, rowWidth = 0.0, spacingRows = 0.0, spacingRowWidth = 0.0;
        if (!Read(m_rows, kRowUnit, number, rows) || !Read(m_rowWidth, kInches, number, rowWidth) ||
            !Read(m_spacingRows, kRowUnit, number, spacingRows) ||
            !Read(m_spacingRowWidth, kInches, number, spacingRowWidth))
            return false;
        width = rows * rowWidth / 12.0;
        spacing = spacingRows * spacingRowWidth / 12.0;
    } else if (!Read(m_width, kFeet, number, width) || !Read(m_spacing, kFeet, number, spacing)) {
        return false;
    }
    overlap = width > spacing ? width - spacing : 0.0;
    return true;
}

void KXImplementWidth::ShowPage()
{
    Update();
    KXEasyStartPage::ShowPage();
}

void KXImplementWidth::InitializePage()
{
    if (NumbersReady()) {
        for (UINumericField* field : std::initializer_list<UINumericField*>{
                 &m_width, &m_rows, &m_rowWidth, &m_spacing, &m_spacingRows, &m_spacingRowWidth, &m_zero})
            field->Refresh();
        m_control.Initialize();
    }
    KXEasyStartPage::InitializePage();
}

void KXImplementWidth::RefreshData()
{
    if (KXMainCoordinator* main = Main()) {
        KXSetupCoordinator& setup = main->GetSetupCoordinator();
        bool rows = false;
        rowWidthUsed = setup.GetRowWidthUsed(rows) && rows;
        VariableNumber number;
        if (setup.GetImplementNumberOfRows(number))
            SetIn(m_rows, kRowsRepresentation, kRowUnit, number);
        if (setup.GetTrackSpacingNumberOfRows(number))
            SetIn(m_spacingRows, kSpacingRowsRepresentation, kRowUnit, number);
        if (setup.GetImplementRowWidth(number))
            SetIn(m_rowWidth, kRowWidthRepresentation, kInches, number);
        if (setup.GetTrackSpacingRowWidth(number))
            SetIn(m_spacingRowWidth, kSpacingRowWidthRepresentation, kInches, number);
        if (setup.GetImplementWidth(number))
            SetIn(m_width, kWidthRepresentation, kFeet, number);
        if (setup.GetTrackSpacing(number))
            SetIn(m_spacing, kSpacingRepresentation, kFeet, number);
    }
    // The defaults stand where the setup holds nothing and the fields could
    // not be drawn when the page was built.
    SetDefaults();
    SetHelpPageName(IsLocked() ? "KXPageDisabledHelmsureHelp" : "KXImplementWidthHelp");
    Update();
    KXEasyStartPage::RefreshData();
}

bool KXImplementWidth::TakeFieldValues()
{
    const std::pair<UINumericField*, VariableNumber*> values[] = {{&m_width, &width},
                                                                  {&m_rows, &numberOfRows},
                                                                  {&m_rowWidth, &rowWidth},
                                                                  {&m_spacing, &trackSpacing},
                                                                  {&m_spacingRows, &trackSpacingRows},
                                                                  {&m_spacingRowWidth, &trackSpacingRowWidth}};
    bool all = true;
    for (const auto& [field, number] : values) {
        VariableNumber read;
        const bool ok = field->IsDrawn() && field->GetValue(read);
        *number = ok ? read : VariableNumber();
        all = all && ok;
    }
    return all;
}

void KXImplementWidth::Commit()
{
    // The commit routine sends nothing when a value cannot be read.
    TakeFieldValues();
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().CommitImplementWidth();
}

void KXImplementWidth::CommitWizardValues() { Commit(); }

void KXImplementWidth::NextEvent()
{
    CommitWizardValues();
    if (MaskManagerNextWizardPage() != 0)
        return;
    // This step ended the wizard (the width quick change) or none ran.
    if (KXMainCoordinator* main = Main())
        main->GetMappingCoordinator().ShowRunPage();
}

void KXImplementWidth::OnModeButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    KXMainCoordinator* main = Main();
    if (main != nullptr && main->GetSetupCoordinator().GetRulesFlag2()) {
        MaskManagerShowPopup("FeetRowsPopup");
        return;
    }
    rowWidthUsed = !rowWidthUsed;
    Commit();
    Update();
}

void KXImplementWidth::OnValueChanged(UINumberChangeEvent*) { Update(); }

void KXImplementWidth::OnRowWidthChanged(UINumberChangeEvent* event)
{
    // The two row widths are one value shown twice.
    UINumberInputField& changed = event->GetObjectId() == kRowWidth ? m_rowWidth : m_spacingRowWidth;
    UINumberInputField& other = &changed == &m_rowWidth ? m_spacingRowWidth : m_rowWidth;
    double inches = 0.0;
    VariableNumber number;
    if (Read(changed, kInches, number, inches))
        SetIn(other, &other == &m_rowWidth ? kRowWidthRepresentation : kSpacingRowWidthRepresentation, kInches, inches);
    Update();
}
