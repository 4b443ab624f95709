#include "CormiraKX3UIApp/Pages/Boundary/KXBoundaryOffsets.hpp"

#include <algorithm>
#include <string>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIStringInputField.hpp"

namespace {

constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint16_t kTitle = 3276;
constexpr std::uint16_t kText = 3279;
constexpr std::uint16_t kYes = 4046;
constexpr std::uint16_t kNo = 4045;
constexpr const char* kOverwritePopup = "OverwriteExistingInteriorBoundaryPopup";

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

// Numbers are drawn in the operator's language and units, which the display
// services tell the fields at start; before that the field stays empty.
bool NumbersReady()
{
    return !UINumericField::GetGlobalLanguage().empty() && !UIGetGlobalUnitOfMeasureSystem().empty();
}

using Position = KXBoundaryOffsets::OffsetPosition;

}  // namespace

KXBoundaryOffsets::KXBoundaryOffsets(UIHandlerRouter* router)
    : KXEasyStartPage(router, kDataMask, "KXBoundaryOffsets", {}),
      m_kindList(*router, kKindList, 0, kNone, kNone, kNone),
      m_interiorList(*router, kInteriorList, kx3::cormira::NoInteriorBoundaryItem.id, kNoId),
      m_offset(*router, kOffset, kOffsetUnit),
      m_overwritePopup(router, kOverwritePopup, kTitle, kText, kYes, kNo, kNone)
{
    m_kindListEnable.AddEnableObject(true, kKindList);
    m_kindListEnable.AddDisableObject(false, kKindList);
    m_interiorArea.AddShowObject(true, kInteriorArea);
    m_interiorArea.AddHideObject(false, kInteriorArea);
    m_selectionMarker.AddNumericValue(true, kNextPointer, kNextKey);
    m_selectionMarker.AddNumericValue(false, kNextPointer, kNone);
    for (std::size_t shown = 0; shown < kMachinePictures.size(); ++shown)
        for (std::size_t i = 0; i < kMachinePictures.size(); ++i) {
            if (i == shown)
                m_machinePicture.AddShowObject(static_cast<std::int32_t>(shown), kMachinePictures[i]);
            else
                m_machinePicture.AddHideObject(static_cast<std::int32_t>(shown), kMachinePictures[i]);
        }
    struct Corner {
        Position position;
        std::uint16_t mark;
    };
    constexpr Corner kCorners[] = {
        {{0, 0}, kLeftBack}, {{0, 2}, kLeftFront}, {{1, 0}, kRightBack}, {{1, 2}, kRightFront}};
    for (const Corner& shown : kCorners)
        for (const Corner& other : kCorners) {
            if (other.mark == shown.mark)
                m_offsetPosition.AddShowObject(shown.position.side, shown.position.direction, other.mark);
            else
                m_offsetPosition.AddHideObject(shown.position.side, shown.position.direction, other.mark);
        }
    // After the lists' own delegates, so each list already took the change.
    m_delegates = {
        router->AddHandler(this, &KXBoundaryOffsets::OnKindChosen, kKindList, UI_ANY_ID),
        router->AddHandler(this, &KXBoundaryOffsets::OnInteriorChosen, kInteriorList, UI_ANY_ID),
        router->AddHandler(this, &KXBoundaryOffsets::OnNameEscaped, m_interiorList.GetStringInputField().GetObjectId(),
                           UI_ANY_ID),
        router->AddHandler(this, &KXBoundaryOffsets::OnNameTyped, m_interiorList.GetStringInputField().GetObjectId(),
                           UI_ANY_ID),
        router->AddHandler(this, &KXBoundaryOffsets::OnPositionButton, kPositionButton, UI_ANY_ID),
        router->AddPageEventHandler(this, &KXBoundaryOffsets::OnOverwriteAccepted, UI_PAGE_ACCEPT,
                                    m_overwritePopup.GetPageHandle()),
    };
}

KXBoundaryOffsets::~KXBoundaryOffsets()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_delegates)
            if (handle != 0)
                GetRouter()->RemoveHandler(handle);
}

// ---- Page events ----

void KXBoundaryOffsets::RefreshData()
{
    if (KXMainCoordinator* main = Main()) {
        const KXBoundaryCoordinator::RecordingData& reported = main->GetBoundaryCoordinator().GetRecordingData();
        if (reported.offset.IsValid() && NumbersReady())
            m_offset.SetValue(kOffsetRepresentation, reported.offset);
        m_machinePicture.SetValue(static_cast<std::int32_t>(reported.machineKind));
        m_offsetPosition.SetValue(static_cast<std::uint16_t>(reported.mode),
                                  static_cast<std::uint16_t>(reported.direction));
    }
    m_changed = false;
    FillLists();
    KXEasyStartPage::RefreshData();
}

void KXBoundaryOffsets::InitializePage()
{
    m_kindList.RequestStringValue();
    m_interiorList.RequestStringValue();
    if (NumbersReady())
        m_offset.Refresh();
    KXEasyStartPage::InitializePage();
}

void KXBoundaryOffsets::CommitWizardValues()
{
    if (KXMainCoordinator* main = Main())
        main->GetBoundaryCoordinator().SendRecordingSettings();
    m_changed = true;
}

void KXBoundaryOffsets::NextEvent()
{
    m_changed = true;
    if (GetBoundaryKind() == kNoKind)
        return;
    if (IsChosenBoundaryEmpty())
        StartRecording();
    else
        MaskManagerShowPopup(kOverwritePopup);
}

void KXBoundaryOffsets::OnOverwriteAccepted(UIPageEvent*)
{
    m_changed = true;
    if (KXMainCoordinator* main = Main())
        main->GetBoundaryCoordinator().OverwriteBoundary();
    StartRecording();
}

void KXBoundaryOffsets::StartRecording()
{
    if (KXMainCoordinator* main = Main()) {
        main->GetBoundaryCoordinator().UpdatePageState(true);
        main->GetMappingCoordinator().ShowRunPage();
    }
    CommitWizardValues();
    // The last step: the wizard ends here, on the run page.
    UIWizardPage::NextEvent();
}

bool KXBoundaryOffsets::IsChosenBoundaryEmpty() const
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return false;
    KXBoundaryCoordinator& boundary = main->GetBoundaryCoordinator();
    if (GetBoundaryKind() == kExteriorKind)
        return boundary.GetExteriorEntry().flag != 0;
    // A record outside the list reads as recorded.
    return boundary.GetInteriorEntry(GetSelectedInterior()).flag != 0;
}

// ---- Lists ----

void KXBoundaryOffsets::FillLists()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXBoundaryCoordinator& boundary = main->GetBoundaryCoordinator();
    // The exterior record first: reading it rebuilds a stale list.
    const KXBoundaryCoordinator::BoundaryEntry exterior = boundary.GetExteriorEntry();
    const std::size_t count = boundary.GetInteriorCount();
    for (std::size_t i = 0; i < count; ++i) {
        const KXBoundaryCoordinator::BoundaryEntry entry = boundary.GetInteriorEntry(static_cast<std::int32_t>(i));
        m_interiorList.SetItem(kFixedItems + static_cast<int>(i), entry.name, static_cast<std::uint32_t>(entry.index));
    }
    m_interiorList.RemoveItemsFrom(kFixedItems + static_cast<int>(count));
    m_interiorList.SelectID(static_cast<std::uint32_t>(boundary.GetRecordingData().interiorIndex));
    if (exterior.flag != 0) {
        m_kindListEnable.SetValue(false);
        m_kindList.SetSelectedIndex(0);
    } else {
        m_kindListEnable.SetValue(true);
        if (!m_changed)
            m_kindList.SetSelectedIndex(1);
    }
    UpdateDispositions();
}

void KXBoundaryOffsets::UpdateDispositions()
{
    switch (m_kindList.GetSelectedIndex()) {
    case 0:
        m_interiorArea.SetValue(false);
        m_selectionMarker.SetValue(true);
        break;
    case 1:
        m_interiorArea.SetValue(true);
        m_selectionMarker.SetValue(m_interiorList.GetSelectedIndex() >= kFixedItems);
        break;
    default:
        m_interiorArea.SetValue(false);
        m_selectionMarker.SetValue(false);
        break;
    }
}

// ---- Derived values ----

std::uint32_t KXBoundaryOffsets::GetBoundaryKind() const
{
    switch (m_kindList.GetSelectedIndex()) {
    case 0:
        return kExteriorKind;
    case 1:
        return kInteriorKind;
    default:
        return kNoKind;
    }
}

int KXBoundaryOffsets::GetSelectedInterior() const
{
    const int index = m_interiorList.GetSelectedIndex();
    return index > m_interiorList.GetOptionItemIndex() ? index - kFixedItems : -1;
}

KXBoundaryOffsets::OffsetPosition KXBoundaryOffsets::GetOffsetPosition() const
{
    Position position{0, 2};
    m_offsetPosition.GetValue(position.side, position.direction);
    return position;
}

std::uint32_t KXBoundaryOffsets::GetOffsetSide() const
{
    const std::uint16_t side = GetOffsetPosition().side;
    return side < 2 ? side : 0;
}

std::uint32_t KXBoundaryOffsets::GetOffsetDirection() const
{
    const std::uint16_t direction = GetOffsetPosition().direction;
    return direction < 3 ? direction : 2;
}

BaseNumber KXBoundaryOffsets::GetOffset()
{
    BaseNumber number;
    if (m_offset.IsDrawn() && m_offset.GetBaseNumber(number) && number.IsValid())
        return number;
    KXMainCoordinator* main = Main();
    return main != nullptr ? main->GetBoundaryCoordinator().GetRecordingData().offset : BaseNumber();
}

std::array<KXBoundaryOffsets::OffsetPosition, 4> KXBoundaryOffsets::PositionCycle(std::int32_t machinePicture)
{
    if (machinePicture == 1 || machinePicture == 2 || machinePicture == 4)
        return {{{0, 2}, {0, 0}, {1, 0}, {1, 2}}};
    return {{{0, 2}, {1, 2}, {1, 0}, {0, 0}}};
}

void KXBoundaryOffsets::AdvanceOffsetPosition()
{
    std::int32_t picture = 0;
    m_machinePicture.GetValue(picture);
    const std::array<Position, 4> cycle = PositionCycle(picture);
    Position next = cycle.front();
    Position current{};
    if (m_offsetPosition.GetValue(current.side, current.direction)) {
        const auto found = std::find(cycle.begin(), cycle.end(), current);
        if (found != cycle.end())
            next = std::next(found) == cycle.end() ? cycle.front() : *std::next(found);
    }
    m_offsetPosition.SetValue(next.side, next.direction);
}

// ---- Operator input ----

void KXBoundaryOffsets::OnKindChosen(UINumberChangeEvent*)
{
    m_changed = true;
    UpdateDispositions();
}

void KXBoundaryOffsets::OnInteriorChosen(UINumberChangeEvent*)
{
    m_changed = true;
    UpdateDispositions();
}

void KXBoundaryOffsets::OnNameEscaped(UIESCEvent*)
{
    m_changed = true;
    UpdateDispositions();
}

void KXBoundaryOffsets::OnNameTyped(UIStringChangeEvent* event)
{
    m_changed = true;
    if (m_interiorList.AddItemFailed()) {
        UpdateDispositions();
        return;
    }
    if (KXMainCoordinator* main = Main())
        main->GetBoundaryCoordinator().NameNewBoundary(
            UITrimSpaces(std::string(event->GetString(), event->GetLength())));
}

void KXBoundaryOffsets::OnPositionButton(UIButtonActivationEvent* event)
{
    m_changed = true;
    if (event->GetKeyActivationCode() == 0)
        AdvanceOffsetPosition();
}
