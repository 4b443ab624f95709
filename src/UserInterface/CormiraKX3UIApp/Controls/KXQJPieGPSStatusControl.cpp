#include "CormiraKX3UIApp/Controls/KXQJPieGPSStatusControl.hpp"

#include <cstring>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "UISupport/UIManager.hpp"

namespace {

// The business logic's history, found by name: the user interface logs the
// steering state where the business logic logs what it told the unit.
DebugHistory* BusinessLogicDebugLog()
{
    DebugHistory* found = nullptr;
    DebugHistoryWithListOfAll([&found](const std::vector<DebugHistory*>& all) {
        for (DebugHistory* history : all)
            if (history != nullptr && std::strcmp(history->GetName(), "Business logic Debug Log") == 0)
                found = history;
    });
    return found;
}

}  // namespace

KXQJPieGPSStatusControl::KXQJPieGPSStatusControl(UIHandlerRouter* router) : m_router(router) {}
KXQJPieGPSStatusControl::~KXQJPieGPSStatusControl() = default;

std::uint16_t KXQJPieGPSStatusControl::PiePicture(std::int32_t state)
{
    constexpr std::uint16_t kPictures[] = {kNoPicture, 2831, 3399, 3606, 3697};
    return state >= 0 && state <= 4 ? kPictures[state] : kNoPicture;
}

std::uint16_t KXQJPieGPSStatusControl::DifferentialLabel(std::int32_t differentialType, bool east)
{
    constexpr std::uint16_t kWest[] = {1691, 4855, 4855, 4423, 4419, 3799, 4421, 4420};
    constexpr std::uint16_t kEast[] = {1691, 4855, 4855, 4425, 4419, 3799, 4421, 4420};
    if (differentialType < 0 || differentialType >= 8)
        return kNoneLabel;
    return east ? kEast[differentialType] : kWest[differentialType];
}

std::uint16_t KXQJPieGPSStatusControl::ModeLabel(std::int32_t positionMode)
{
    constexpr std::uint16_t kLabels[] = {1247, 1691, 4418, 3796};
    return positionMode >= 0 && positionMode <= 3 ? kLabels[positionMode] : kNoneLabel;
}

void KXQJPieGPSStatusControl::SetHelmsurePieState(std::int32_t state)
{
    if (state == m_pieState)
        return;
    m_pieState = state;
    if (DebugHistory* log = BusinessLogicDebugLog())
        DebugHistoryLog(log, "KXQJPieGPSStatusControl::SetHelmsurePieState()- Helmsure state is %d", state);
    UIManager::ChangeNumericValue(kPieObject, PiePicture(state));
}

void KXQJPieGPSStatusControl::SetGPSIcons(std::int32_t differentialType, std::int32_t positionMode, bool east)
{
    m_icons = {differentialType, positionMode, east};
    UIManager::ChangeVariableReference(UIManager::OutputString{kDifferentialLabel},
                                       UIManager::StringVariable{DifferentialLabel(differentialType, east)});
    UIManager::ChangeVariableReference(UIManager::OutputString{kModeLabel},
                                       UIManager::StringVariable{ModeLabel(positionMode)});
}

void KXQJPieGPSStatusControl::SetSignalLevel(std::int32_t level)
{
    m_signalLevel = level;
    UIManager::ShowHideObject(kNoSignalObject, level < 2);
    UIManager::ChangeAttribute(kSignalObject, 2, level != 0 ? 1 : 3);
}

void KXQJPieGPSStatusControl::Reset()
{
    m_icons = GPSIcons{};
    UIManager::ChangeNumericValue(kPieObject, kNoPicture);
    UIManager::ShowHideObject(kNoSignalObject, true);
    UIManager::ChangeVariableReference(UIManager::OutputString{kDifferentialLabel},
                                       UIManager::StringVariable{kNoCorrectionLabel});
    UIManager::ChangeVariableReference(UIManager::OutputString{kModeLabel}, UIManager::StringVariable{kNoneLabel});
}
