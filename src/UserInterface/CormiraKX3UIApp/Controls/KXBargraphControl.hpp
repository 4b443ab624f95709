#pragma once

#include <cstdint>
#include <functional>

#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UISimpleNumberInputField.hpp"

class UIHandlerRouter;
class UINumberChangeEvent;

// A slider: a number input, a linear bar graph that follows it and a marker
// moved along a track inside its parent to the same place.
class KXBargraphControl {
public:
    static constexpr std::uint16_t kParent = 2662;
    static constexpr std::uint16_t kLeftX = 7;
    static constexpr std::uint16_t kRightX = 452;
    static constexpr double kMinimum = 0.0;
    static constexpr double kMaximum = 100.0;

    // Told the rounded value after every operator change.
    using ChangeHandler = std::function<void(std::int32_t)>;

    KXBargraphControl(UIHandlerRouter& router, std::uint16_t input, std::uint16_t barGraph, std::uint16_t marker,
                      std::uint16_t y, ChangeHandler onChange = {});
    virtual ~KXBargraphControl();
    KXBargraphControl(const KXBargraphControl&) = delete;
    KXBargraphControl& operator=(const KXBargraphControl&) = delete;

    void SetValue(double value);
    std::int32_t GetValue() const { return m_input.GetValue(); }
    // Where the marker goes for a value.
    static std::uint16_t MarkerX(std::int32_t value);

private:
    void Redraw();
    void OnNumberChange(UINumberChangeEvent* event);

    UIHandlerRouter& m_router;
    std::uint32_t m_changeHandle = UIHandlerKey::kNoHandle;
    UISimpleNumberInputField m_input;
    std::uint16_t m_barGraph;
    std::uint16_t m_marker;
    std::uint16_t m_y;
    ChangeHandler m_onChange;
};
