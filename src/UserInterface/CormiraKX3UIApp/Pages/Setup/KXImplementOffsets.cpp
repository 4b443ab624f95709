#include "CormiraKX3UIApp/Pages/Setup/KXImplementOffsets.hpp"

#include <cmath>
#include <initializer_list>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr std::uint16_t kNone = 0xFFFF;

// Representations of the fields and the units the page works in.
constexpr std::uint32_t kLateralRepresentation = 168;
constexpr std::uint32_t kInlineRepresentation = 169;
constexpr std::uint32_t kLengthRepresentation = 164;
constexpr std::uint32_t kFrontRepresentation = 165;
constexpr const char* kInches = "in";
constexpr const char* kFeet = "ft";

constexpr MachineType_E kTractor = 1;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

// Pictures by implement type: variant 0 (side set), variant 1.
constexpr std::uint16_t kPictures[][2] = {
    {4535, 2646}, {4559, 4558}, {4546, 4547}, {4555, 4554}, {4557, 4556}, {4573, 4572}, {4574, 4575}, {4571, 4570},
    {4577, 4576}, {4578, 4579}, {4580, 4581}, {4538, 4539}, {4561, 4560}, {4563, 4562}, {4564, 4565}, {4566, 4567},
    {4569, 4568}, {4582, 4583}, {4584, 4585}, {4587, 4586}, {4552, 4553}, {4549, 4548}, {7062, 7064}, {7063, 7065},
    {7066, 7072}, {7067, 7073}, {7068, 7074}, {7069, 7075}, {7070, 7076}, {7071, 7077},
};
constexpr std::uint16_t kCarriedPictures[2] = {4536, 4537};

// Numbers are drawn in the operator's language and units, which the display
// services tell the fields at start; before that the fields stay empty.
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

}  // namespace

KXImplementOffsets::KXImplementOffsets(UIHandlerRouter* router)
    : KXEasyStartPage(router, kDataMask, "KXImplementOffsets", {}),
      m_lateralOffset(*router, kLateralOffset, kx3::cormira::ImplementLateralUnit.id),
      m_inlineOffset(*router, kInlineOffset, kx3::cormira::ImplementInlineUnit.id),
      m_length(*router, kLength, kx3::cormira::ImplementLengthUnit.id),
      m_frontOffset(*router, kFrontOffset, kx3::cormira::ImplementFrontUnit.id)
{
    for (std::uint16_t input : {kLateralOffset, kFrontOffset, kLength, kInlineOffset, kSideButton}) {
        m_lockDisposition.AddEnableObject(true, input);
        m_lockDisposition.AddDisableObject(false, input);
    }
    std::uint16_t key = 0;
    for (const auto& pair : kPictures) {
        for (std::uint16_t variant = 0; variant < 2; ++variant)
            m_pictureDisposition.AddNumericValue(key, variant, kPicture, pair[variant]);
        ++key;
    }
    for (std::uint16_t variant = 0; variant < 2; ++variant)
        m_pictureDisposition.AddNumericValue(kCarriedKey, variant, kPicture, kCarriedPictures[variant]);
    m_delegates = {router->AddHandler(this, &KXImplementOffsets::OnSideButton, kSideButton, UI_ANY_ID)};
}

KXImplementOffsets::~KXImplementOffsets()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_delegates)
            GetRouter()->RemoveHandler(handle);
}

std::uint16_t KXImplementOffsets::PictureOf(std::uint16_t key, std::uint16_t variant)
{
    if (variant > 1)
        return kNone;
    if (key == kCarriedKey)
        return kCarriedPictures[variant];
    if (key < std::size(kPictures))
        return kPictures[key][variant];
    return kNone;
}

std::uint16_t KXImplementOffsets::PictureKey()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return 0;
    KXSetupCoordinator& setup = main->GetSetupCoordinator();
    bool harvesting = false;
    setup.GetIsHavestingMachine(harvesting);
    if (setup.MatchesConnectionType5148() && !harvesting)
        return kCarriedKey;
    return static_cast<std::uint16_t>(setup.GetUserSelectedImplementTypeEnum());
}

bool KXImplementOffsets::IsLocked() const
{
    KXMainCoordinator* main = Main();
    return main != nullptr && main->GetGuidanceCoordinator().IsHelmsureEngaged();
}

void KXImplementOffsets::UpdatePicture() { m_pictureDisposition.SetValue(PictureKey(), lateralFlag ? 0 : 1); }

void KXImplementOffsets::ShowPage()
{
    UpdatePicture();
    KXEasyStartPage::ShowPage();
}

void KXImplementOffsets::InitializePage()
{
    if (NumbersReady())
        for (UINumericField* field :
             std::initializer_list<UINumericField*>{&m_lateralOffset, &m_inlineOffset, &m_length, &m_frontOffset})
            field->Refresh();
    KXEasyStartPage::InitializePage();
}

void KXImplementOffsets::RefreshData()
{
    if (KXMainCoordinator* main = Main()) {
        VariableNumber lateralNumber, inlineNumber, lengthNumber, frontNumber;
        bool side = lateralFlag;
        if (main->GetSetupCoordinator().GetImplementOffsets(lateralNumber, side, inlineNumber, lengthNumber,
                                                            frontNumber)) {
            SetIn(m_lateralOffset, kLateralRepresentation, kInches, lateralNumber);
            SetIn(m_inlineOffset, kInlineRepresentation, kFeet, inlineNumber);
            SetIn(m_length, kLengthRepresentation, kFeet, lengthNumber);
            SetIn(m_frontOffset, kFrontRepresentation, kFeet, frontNumber);
            double value = 0.0;
            // An implement on the centre line has no side: the last one shown stays.
            if (lateralNumber.GetValueInUnit(&value, kInches) == SC_SUCCESS && value != 0.0)
                lateralFlag = side;
        }
    }
    const bool locked = IsLocked();
    m_lockDisposition.SetValue(!locked);
    SetHelpPageName(locked ? "KXPageDisabledRecordingAndHelmsureHelp" : "KXImplementOffsetsHelp");
    UpdatePicture();
    KXEasyStartPage::RefreshData();
}

void KXImplementOffsets::TakeFieldValues()
{
    const std::pair<UINumericField*, VariableNumber*> values[] = {
        {&m_lateralOffset, &lateral}, {&m_inlineOffset, &inlineOffset}, {&m_length, &length}, {&m_frontOffset, &front}};
    for (const auto& [field, number] : values) {
        VariableNumber read;
        *number = field->IsDrawn() && field->GetValue(read) ? read : VariableNumber();
    }
}

void KXImplementOffsets::CommitWizardValues()
{
    TakeFieldValues();
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().CommitImplementOffsets();
}

bool KXImplementOffsets::CommitBasicValues()
{
    double frontValue = 0.0, lengthValue = 0.0, inlineValue = 0.0;
    KXMainCoordinator* main = Main();
    if (main != nullptr && main->GetSetupCoordinator().GetUserSelectedMachineTypeEnum() == kTractor) {
        KXSetupCoordinator& setup = main->GetSetupCoordinator();
        const ImplementType_E implementType = setup.GetUserSelectedImplementTypeEnum();
        const bool reported = setup.GetRulesFlag1();
        if (reported && implementType == 1) {
            frontValue = 20.2, lengthValue = 3.4, inlineValue = 24.0;
        } else if (reported && implementType == 19) {
            frontValue = 12.6, lengthValue = 4.5, inlineValue = 23.3;
        } else {
            frontValue = 13.5, lengthValue = 11.5, inlineValue = 21.6;
        }
    }
    SetIn(m_lateralOffset, kLateralRepresentation, kInches, 0.0);
    SetIn(m_frontOffset, kFrontRepresentation, kFeet, frontValue);
    SetIn(m_length, kLengthRepresentation, kFeet, lengthValue);
    SetIn(m_inlineOffset, kInlineRepresentation, kFeet, inlineValue);
    CommitWizardValues();
    return true;
}

void KXImplementOffsets::OnSideButton(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    lateralFlag = !lateralFlag;
    UpdatePicture();
}
