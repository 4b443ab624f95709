#include "CormiraKX3UIApp/Pages/Map/KXPageStateController.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/Assert.hpp"
#include "UISupport/UIManager.hpp"

const std::array<PageStateInfo, KXPageStateController::kStateCount> KXPageStateController::PageStateInfoArray = {{
    {2, 0, 1336, 65535, 0},
    {1, 1, 2105, 2226, 1},
    {1, 2, 2297, 2275, 1},
    {1, 3, 2297, 65535, 1},
    {1, 4, 3747, 2276, 1},
    {1, 5, 1397, 2277, 0},
    {1, 6, 4100, 65535, 1},
    {1, 7, 3871, 2281, 1},
    {1, 8, 3882, 1834, 1},
    {1, 9, 3915, 1839, 0},
    {1, 10, 1336, 4411, 0},
    {1, 11, 4207, 65535, 0},
    {1, 12, 4205, 1681, 0},
    // A curve being recorded, not a circle: "Curve recording".
    {1, 13, 4206, 7996, 1},
    {1, 14, 4207, 1839, 0},
    {1, 15, 3837, 2279, 1},
    {1, 16, 3926, 2280, 0},
    {1, 17, 3860, 2280, 0},
    {0, 18, 4468, 3478, 1},
    {0, 19, 5604, 5607, 1},
    {0, 20, 3383, 3481, 1},
    {0, 21, 3984, 3483, 0},
    {0, 22, 5605, 5607, 1},
}};

namespace {

constexpr const char* kSource = "ApplicationsCore\\CormiraKX3UIApp\\KXPageStateController";

DebugHistory& Log() { return KXMainCoordinator::GetDebugHistory(); }

KXGuidanceMessageControl* MessageControl()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    return main != nullptr ? &main->GetGuidanceCoordinator().GetMessageControl() : nullptr;
}

bool IsState(std::int32_t state) { return state >= 0 && state < KXPageStateController::kStateCount; }

}  // namespace

KXPageStateController::KXPageStateController(UIHandlerRouter* router) : m_router(router)
{
    m_slots.fill(kNoState);
    // Rows are found by index: a row out of place would show another state.
    for (std::uint32_t state = 0; state < PageStateInfoArray.size(); ++state)
        if (PageStateInfoArray[state].AssociatedPageState != state)
            AssertionFailed("(UInt32_T)PageStateInfoArray[state].AssociatedPageState == state", kSource, 75);
}

KXPageStateController::~KXPageStateController() = default;

void KXPageStateController::Reset()
{
    m_slots.fill(kNoState);
    SetState(0);
    m_mode = 0;
    ApplySoftKeyMasks();
}

std::int32_t KXPageStateController::CurrentState() const
{
    for (std::int32_t slot : m_slots)
        if (slot < kNoState)
            return slot;
    return 0;
}

std::int32_t KXPageStateController::CurrentLevel() const { return PageStateInfoArray[CurrentState()].Level; }

void KXPageStateController::SetState(std::int32_t state)
{
    // The table has no row for such a state: a caller's mistake, not a screen.
    if (!IsState(state)) {
        DebugHistoryLog(Log(), "KXPageStateController::SetState ERROR! state %d", int(state));
        return;
    }
    const std::int32_t level = PageStateInfoArray[state].Level;
    const bool wins = level <= CurrentLevel() && m_slots[level] != state;
    m_slots[level] = state;
    if (wins)
        SetGuidanceGPSState(m_guidanceGPSValid);
}

void KXPageStateController::ClearLevel(std::int32_t level)
{
    if (level < 0 || level >= kLevelCount)
        return;
    KXGuidanceMessageControl* messages = MessageControl();
    // The text in the message area is still fading in: the withdrawal waits
    // until it is gone, then the message control clears level 1.
    if (messages != nullptr && messages->IsFadePending()) {
        messages->SetPageStateResetDelayed(true);
        return;
    }
    const bool wasWinning = level == CurrentLevel();
    m_slots[level] = kNoState;
    if (wasWinning)
        SetGuidanceGPSState(m_guidanceGPSValid);
}

void KXPageStateController::SetMode(std::int32_t mode)
{
    m_mode = mode;
    ApplySoftKeyMasks();
}

void KXPageStateController::SetMessageAreaActive(bool active)
{
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetMappingCoordinator().GetLeftMapMask().SetMessageAreaActive(active);
}

void KXPageStateController::SetGuidanceGPSState(bool valid)
{
    m_guidanceGPSValid = valid;
    SetMessageAreaActive(valid);
    if (valid)
        ShowStateMessage(false);
    else
        ShowDefaultMessageNow();
    ApplySoftKeyMasks();
}

void KXPageStateController::ShowDefaultMessage()
{
    if (!m_guidanceGPSValid)
        ShowDefaultMessageNow();
}

void KXPageStateController::ShowDefaultMessageNow()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    const bool sectionControlOn = main != nullptr && main->GetSwathControlCoordinator().IsStatusFlagSet();
    ShowMessage(sectionControlOn ? kSectionControlOnMessage : kNoGuidanceMessage, false);
}

void KXPageStateController::ShowStateMessage(bool forced)
{
    if (forced) {
        ShowMessage(kForcedMessage, false);
        return;
    }
    const PageStateInfo& row = PageStateInfoArray[CurrentState()];
    const std::uint16_t message = m_stateMessages[std::size_t(CurrentState())];
    // A text put in place of the state's own (the assumed reverse, what holds
    // a boundary) says what holds for as long as it holds: it does not fade.
    ShowMessage(message, row.MessageFlag != 0 && message == row.MessageObject);
}

std::array<std::uint16_t, KXPageStateController::kStateCount> KXPageStateController::MessagesOfTheStates()
{
    std::array<std::uint16_t, kStateCount> messages;
    for (std::size_t state = 0; state < messages.size(); ++state)
        messages[state] = PageStateInfoArray[state].MessageObject;
    return messages;
}

void KXPageStateController::SetStateMessage(std::int32_t state, std::uint16_t objectId)
{
    if (state < 0 || state >= kStateCount)
        return;
    const std::uint16_t message =
        objectId == kOwnMessage ? PageStateInfoArray[std::size_t(state)].MessageObject : objectId;
    if (m_stateMessages[std::size_t(state)] == message)
        return;
    m_stateMessages[std::size_t(state)] = message;
    if (CurrentState() == state && m_guidanceGPSValid)
        ShowStateMessage(false);
}

void KXPageStateController::ShowMessage(std::uint16_t objectId, bool fade)
{
    if (KXGuidanceMessageControl* messages = MessageControl())
        messages->SetOnScreenText(objectId, fade);
}

void KXPageStateController::UpdateModeText(bool trackingOff)
{
    if (trackingOff)
        ShowDefaultMessageNow();
    else
        ShowStateMessage(false);
}

void KXPageStateController::ApplySoftKeyMasks()
{
    std::array<std::uint16_t, kRunPageMasks.size()> softKeys;
    switch (m_mode) {
    case 0:
        softKeys.fill(PageStateInfoArray[CurrentState()].SoftKeyMask);
        break;
    case 1:
        softKeys = {5662, 5693, 5693, 6205};
        break;
    case 2:
        softKeys.fill(5708);
        break;
    case 3:
        softKeys.fill(7685);
        break;
    default:
        softKeys.fill(kNoSoftKeyMask);
        break;
    }
    for (std::size_t i = 0; i < kRunPageMasks.size(); ++i)
        UIManager::ChangeSoftKeyMask(UIManager::DataMask{kRunPageMasks[i]}, UIManager::SoftKeyMask{softKeys[i]});
    for (std::size_t i = 0; i < kFullRunPageMasks.size(); ++i)
        UIManager::ChangeSoftKeyMask(UIManager::DataMask{kFullRunPageMasks[i]}, UIManager::SoftKeyMask{softKeys[i]});
}
