#include "CormiraKX3UIApp/Controls/KXImplementWidthControl.hpp"

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIManager.hpp"

KXImplementWidthControl::KXImplementWidthControl()
    : m_spacing(kSpacingField, kx3::cormira::WidthBarSpacingUnit.id),
      m_width(kWidthField, kx3::cormira::WidthBarWidthUnit.id)
{
}

KXImplementWidthControl::Layout KXImplementWidthControl::LayoutOf(float spacing, float width)
{
    const float ratio = width > 0.0f && width > spacing ? spacing / width : 1.0f;
    Layout layout{};
    layout.percent = static_cast<int>(ratio * 100.0f);
    layout.length = static_cast<int>(ratio * static_cast<float>(kFullLength));
    layout.left = (kFullLength - layout.length) / 2;
    return layout;
}

void KXImplementWidthControl::Update(const VariableNumber& spacing, double spacingValue, const VariableNumber& width,
                                     double widthValue)
{
    if (widthValue < 0.0)
        return;
    if (spacing.IsValid())
        m_spacing.SetValue(spacing);
    if (width.IsValid())
        m_width.SetValue(width);
    const Layout layout = LayoutOf(static_cast<float>(spacingValue), static_cast<float>(widthValue));
    const auto at = [](int v) { return static_cast<std::uint16_t>(v); };
    UIManager::ChangeNumericValue(kPercent, static_cast<std::uint32_t>(layout.percent));
    UIManager::ChangeNumericValue(kBarPercent, static_cast<std::uint32_t>(layout.percent));
    UIManager::ChangeChildPosition(kPercentParent, kPercent, at(layout.left + 10), 240);
    // The sign stays right of the number wherever the number goes.
    UIManager::ChangeChildPosition(kPercentParent, kx3::cormira::WidthBarPercentSign.id,
                                   at(layout.left + 10 + kPercentWidth), 240);
    UIManager::ChangeChildPosition(kBar, kBarPercent, at(layout.left + 1), 8);
    UIManager::ChangeChildPosition(kBar, kLeftMark, at(layout.left), 0);
    UIManager::ChangeChildPosition(kBar, kRightMark, at(layout.length + layout.left - 11), 0);
}

void KXImplementWidthControl::Initialize()
{
    m_spacing.Refresh();
    m_width.Refresh();
}
