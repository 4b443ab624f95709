#include "CormiraKX3UIApp/Pages/Setup/KXMachineOffsets.hpp"

#include <cmath>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"

namespace {

namespace pool = kx3::cormira;

constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNone = 0xFFFF;

// Representations of the fields and the units the page works in.
constexpr std::uint32_t kAxleRepresentation = 167;
constexpr std::uint32_t kLateralRepresentation = 142;
constexpr std::uint32_t kInlineRepresentation = 166;
constexpr std::uint32_t kKitRepresentation1 = 175;
constexpr std::uint32_t kKitRepresentation2 = 176;
constexpr std::uint32_t kDerivedRepresentation = 23;
constexpr const char* kInches = "in";
constexpr const char* kCentimetres = "cm";

// Unit labels beside the fields.
constexpr std::uint16_t kAxleUnit = 2961;
constexpr std::uint16_t kLateralUnit = 4636;
constexpr std::uint16_t kInlineUnit = 4650;
constexpr std::uint16_t kKitUnit1 = 4591;
constexpr std::uint16_t kKitUnit2 = 4595;
constexpr std::uint16_t kDerivedUnit = 4465;

// Settings that hold the steering kits' receiver offsets.
constexpr std::int32_t kQJUOffset1 = 21;
constexpr std::int32_t kQJUOffset2 = 24;
constexpr std::int32_t kCompQJOffset1 = 4;
constexpr std::int32_t kCompQJOffset2 = 7;

constexpr MachineType_E kTractor = 1;
constexpr MachineType_E kNoAxle = 2;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

MachineType_E ChosenType()
{
    KXMainCoordinator* main = Main();
    return main != nullptr ? main->GetSetupCoordinator().GetUserSelectedMachineTypeEnum() : 0;
}

struct Pictures {
    MachineType_E first, last;
    std::uint16_t variants[8];
};
constexpr Pictures kPictures[] = {
    {0, 1, {4676, 4678, 4667, 4810, 4675, 4674, 4668, 4671}},
    {2, 2, {4477, 4484, 4477, 4484, 7558, 7557, 7558, 7557}},
    {3, 3, {4480, 4440, 4480, 4440, 4480, 4440, 4480, 4440}},
    {4, 4, {4482, 4485, 4482, 4485, 4482, 4485, 4482, 4485}},
    {5, 6, {4483, 4486, 4483, 4486, 4483, 4486, 4483, 4486}},
    {7, 7, {4759, 4760, 4762, 4761, 4756, 4526, 4757, 4758}},
    {8, 8, {4696, 4701, 4695, 4446, 4702, 4704, 4705, 4719}},
    {9, 9, {4786, 4782, 4795, 4812, 4804, 4799, 4807, 4774}},
    {10, 10, {6683, 6670, 6683, 6670, 6683, 6670, 6683, 6670}},
};

// Numbers are drawn in the operator's language and units, which the display
// services tell the fields at start; before that the fields stay empty.
bool NumbersReady()
{
    return !UINumericField::GetGlobalLanguage().empty() && !UIGetGlobalUnitOfMeasureSystem().empty();
}

bool InUnit(UINumericField& field, const char* unit, double& value)
{
    value = 0.0;
    return field.IsDrawn() && field.GetValueInUnit(unit, value) && std::isfinite(value);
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

}  // namespace

KXMachineOffsets::KXMachineOffsets(UIHandlerRouter* router)
    : KXEasyStartPage(router, kDataMask, "KXMachineOffsets", {}),
      m_axleOffset(*router, kAxleOffset, kAxleUnit),
      m_lateralOffset(*router, kLateralOffset, kLateralUnit),
      m_inlineOffset(*router, kInlineOffset, kInlineUnit),
      m_kitOffset1(*router, kKitOffset1, kKitUnit1),
      m_kitOffset2(*router, kKitOffset2, kKitUnit2),
      m_derivedDistance(kDerivedDistance, kDerivedUnit),
      m_axlePopup(router, "NonSteeringAxlePopup", 5648, 5649, kAccept, kNone, kNone)
{
    for (std::uint16_t input : {kAxleOffset, kInlineOffset, kLateralOffset, kAxleButton, kSideButton}) {
        m_lockDisposition.AddEnableObject(true, input);
        m_lockDisposition.AddDisableObject(false, input);
    }
    for (const Pictures& row : kPictures)
        for (MachineType_E type = row.first; type <= row.last; ++type)
            for (std::uint16_t variant = 0; variant < 8; ++variant)
                m_pictureDisposition.AddNumericValue(static_cast<std::uint16_t>(type), variant, kPicture,
                                                     row.variants[variant]);
    // After the fields' own delegates, so each field holds the new value.
    m_delegates = {
        router->AddHandler(this, &KXMachineOffsets::OnAxleButton, kAxleButton, UI_ANY_ID),
        router->AddHandler(this, &KXMachineOffsets::OnSideButton, kSideButton, UI_ANY_ID),
        router->AddHandler(this, &KXMachineOffsets::OnOffsetChanged, kAxleOffset, UI_ANY_ID),
        router->AddHandler(this, &KXMachineOffsets::OnOffsetChanged, kInlineOffset, UI_ANY_ID),
    };
}

KXMachineOffsets::~KXMachineOffsets()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_delegates)
            GetRouter()->RemoveHandler(handle);
}

std::uint16_t KXMachineOffsets::PictureOf(MachineType_E type, std::uint16_t variant)
{
    for (const Pictures& row : kPictures)
        if (type >= row.first && type <= row.last && variant < 8)
            return row.variants[variant];
    return kNone;
}

double KXMachineOffsets::DerivedDistance(double axleOffset, double inlineOffset, bool selfPropelled)
{
    if (!selfPropelled)
        return axleOffset + inlineOffset;
    return inlineOffset < axleOffset ? axleOffset - inlineOffset : 0.0;
}

bool KXMachineOffsets::IsLocked() const
{
    KXMainCoordinator* main = Main();
    return main != nullptr && main->GetGuidanceCoordinator().IsHelmsureEngaged();
}

std::uint16_t KXMachineOffsets::GetPictureVariant() const
{
    KXMainCoordinator* main = Main();
    const bool selfPropelled = main != nullptr && main->GetSetupCoordinator().MatchesConnectionType5148();
    return static_cast<std::uint16_t>((lateralFlag ? 0 : 1) | (axleFlag ? 2 : 0) | (selfPropelled ? 4 : 0));
}

void KXMachineOffsets::UpdatePicture()
{
    const MachineType_E type = ChosenType();
    const std::uint16_t variant = GetPictureVariant();
    m_pictureDisposition.SetValue(static_cast<std::uint16_t>(type), variant);
    // Every machine has a connection and a receiver, so the distance between
    // them means as much for a tractor as for a sprayer; without both offsets
    // it is unknown rather than 0.
    double axle = 0.0, inlineOffset = 0.0;
    const bool known =
        NumbersReady() && InUnit(m_axleOffset, kInches, axle) && InUnit(m_inlineOffset, kInches, inlineOffset);
    if (known)
        SetIn(m_derivedDistance, kDerivedRepresentation, kInches,
              DerivedDistance(axle, inlineOffset, (variant & 4) != 0));
    UIManager::ShowHideObject(pool::DerivedDistanceGroup.id, known);
}

void KXMachineOffsets::ShowPage()
{
    UpdatePicture();
    KXEasyStartPage::ShowPage();
}

void KXMachineOffsets::InitializePage()
{
    for (UINumericField* field : std::initializer_list<UINumericField*>{
             &m_axleOffset, &m_lateralOffset, &m_inlineOffset, &m_kitOffset1, &m_kitOffset2, &m_derivedDistance})
        if (NumbersReady())
            field->Refresh();
    KXEasyStartPage::InitializePage();
}

void KXMachineOffsets::RefreshData()
{
    KXMainCoordinator* main = Main();
    if (main != nullptr) {
        KXSetupCoordinator& setup = main->GetSetupCoordinator();
        setup.GetMachineNonSteeringAxle(axleFlag, m_axleChangeable);
        VariableNumber number;
        if (setup.GetMachineNonSteeringAxleToConnectionOffset(number))
            SetIn(m_axleOffset, kAxleRepresentation, kInches, number);
        VariableNumber lateralOffset, inlineNumber;
        bool side = lateralFlag;
        if (setup.GetMachineGPSOffsets(lateralOffset, side, inlineNumber)) {
            SetIn(m_lateralOffset, kLateralRepresentation, kInches, lateralOffset);
            SetIn(m_inlineOffset, kInlineRepresentation, kInches, inlineNumber);
            double value = 0.0;
            // A receiver on the centre line has no side: the last one shown stays.
            if (lateralOffset.GetValueInUnit(&value, kInches) == SC_SUCCESS && value != 0.0)
                lateralFlag = side;
        }
        KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
        std::int32_t kit1 = 0, kit2 = 0;
        if (guidance.GetQJUDataModel().IsKitPresent()) {
            kit1 = guidance.GetQJUDataModel().GetSetting(kQJUOffset1);
            kit2 = guidance.GetQJUDataModel().GetSetting(kQJUOffset2);
        } else if (guidance.GetCompQJDataModel().IsKitPresent()) {
            kit1 = guidance.GetCompQJDataModel().GetSetting(kCompQJOffset1);
            kit2 = guidance.GetCompQJDataModel().GetSetting(kCompQJOffset2);
        }
        SetIn(m_kitOffset1, kKitRepresentation1, kCentimetres, static_cast<double>(kit1));
        SetIn(m_kitOffset2, kKitRepresentation2, kCentimetres, static_cast<double>(kit2));
    }
    const bool locked = IsLocked();
    m_lockDisposition.SetValue(!locked);
    SetHelpPageName(locked ? "KXPageDisabledRecordingAndHelmsureHelp" : "KXMachineOffsetsHelp");
    UpdatePicture();
    KXEasyStartPage::RefreshData();
}

void KXMachineOffsets::TakeFieldValues()
{
    const std::pair<UINumericField*, VariableNumber*> values[] = {{&m_axleOffset, &axleToConnection},
                                                                  {&m_lateralOffset, &lateral},
                                                                  {&m_inlineOffset, &inlineOffset},
                                                                  {&m_kitOffset1, &value4},
                                                                  {&m_kitOffset2, &value5}};
    for (const auto& [field, number] : values) {
        VariableNumber read;
        *number = field->IsDrawn() && field->GetValue(read) ? read : VariableNumber();
    }
}

void KXMachineOffsets::CommitWizardValues()
{
    TakeFieldValues();
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXSetupCoordinator& setup = main->GetSetupCoordinator();
    setup.CommitMachineOffsets();
    setup.CommitNonSteeringAxle();
    setup.BuildWizard(KXSetupCoordinator::kImplementSteps);
}

bool KXMachineOffsets::CommitBasicValues()
{
    double axle = 0.0, inlineValue = 0.0;
    const MachineType_E type = ChosenType();
    KXMainCoordinator* main = Main();
    const bool reported = main != nullptr && main->GetSetupCoordinator().GetRulesFlag0();
    if (type == kTractor) {
        axle = 46.9;
        inlineValue = 71.7;
    } else if (type == kNoAxle && reported) {
        axle = 52.2;
        inlineValue = 156.5;
    }
    SetIn(m_axleOffset, kAxleRepresentation, kInches, axle);
    SetIn(m_lateralOffset, kLateralRepresentation, kInches, 0.0);
    SetIn(m_inlineOffset, kInlineRepresentation, kInches, inlineValue);
    SetIn(m_kitOffset1, kKitRepresentation1, kCentimetres, 0.0);
    SetIn(m_kitOffset2, kKitRepresentation2, kCentimetres, 0.0);
    axleFlag = true;
    CommitWizardValues();
    return true;
}

void KXMachineOffsets::OnAxleButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    if (!m_axleChangeable) {
        MaskManagerShowPopup("NonSteeringAxlePopup");
        return;
    }
    axleFlag = !axleFlag;
    UpdatePicture();
}

void KXMachineOffsets::OnSideButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    lateralFlag = !lateralFlag;
    UpdatePicture();
}

void KXMachineOffsets::OnOffsetChanged(UINumberChangeEvent*) { UpdatePicture(); }
