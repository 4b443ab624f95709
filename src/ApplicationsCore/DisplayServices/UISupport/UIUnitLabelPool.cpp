#include "UISupport/UIUnitLabelPool.hpp"

#include <map>

#include "UISupport/UIItemPool.hpp"
#include "UISupport/UIStringVariable.hpp"
#include "UISupport/UITerminalEpoch.hpp"

namespace {

std::map<std::string, std::uint16_t>& Labels()
{
    static UITerminalKept<std::map<std::string, std::uint16_t>> s_labels;
    return s_labels.Get();
}

}  // namespace

std::uint16_t UIUnitLabelPool::GetLabelObjectId(const std::string& label)
{
    if (label.empty())
        return 0;
    auto& labels = Labels();
    if (auto it = labels.find(label); it != labels.end())
        return it->second;
    const std::uint16_t id = UIStringVariablePool::GetNextObject();
    if (id != 0xFFFF)
        UIManager::ChangeStringValue(id, "(" + label + ")");
    labels.emplace(label, id);
    return id;
}

void UIUnitLabelPool::ReleaseAll()
{
    for (const auto& [label, id] : Labels())
        UIStringVariablePool::ReturnObject(id);
    Labels().clear();
}
