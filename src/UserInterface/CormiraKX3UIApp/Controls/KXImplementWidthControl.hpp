#pragma once

#include <cstdint>

#include "UISupport/UINumberField.hpp"

// The bar on the width page that compares the track spacing with the
// implement width: 458 pixels at 100 %, shrinking about its centre as the
// spacing falls below the width, its end marks and percentage following it.
class KXImplementWidthControl {
public:
    static constexpr std::uint16_t kSpacingField = 3018;
    static constexpr std::uint16_t kWidthField = 2931;
    static constexpr std::uint16_t kPercent = 3485;
    static constexpr std::uint16_t kPercentParent = 2878;
    // The percentage's box, which its "%" follows.
    static constexpr int kPercentWidth = 36;
    static constexpr std::uint16_t kBar = 4243;
    static constexpr std::uint16_t kLeftMark = 4244;
    static constexpr std::uint16_t kRightMark = 4245;
    static constexpr std::uint16_t kBarPercent = 4246;
    static constexpr int kFullLength = 458;

    struct Layout {
        int percent, length, left;
    };
    // The bar for a spacing and width, in single precision with the
    // truncations the terminal draws.
    static Layout LayoutOf(float spacing, float width);

    KXImplementWidthControl();
    // Spacing and width in the same unit; a negative width changes nothing.
    void Update(const VariableNumber& spacing, double spacingValue, const VariableNumber& width, double widthValue);
    void Initialize();

private:
    UINumberField m_spacing;
    UINumberField m_width;
};
