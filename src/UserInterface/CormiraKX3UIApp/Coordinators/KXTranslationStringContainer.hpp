#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UITextFieldTranslator.hpp"

class UIHandlerRouter;

// The texts of 32 string objects of the pool in the display's current
// language, asked of the terminal again at every change of language or unit
// system (page event 120).
class KXTranslationStringContainer : public UITextFieldTranslator {
public:
    using Map = std::map<std::uint16_t, std::string>;
    static constexpr std::array<std::uint16_t, 32> kObjects = {
        2795, 7358, 7359, 7531, 5289, 7360, 7682, 7683, 7226, 4863, 5114, 7280, 7281, 7273, 7275, 7285,
        7681, 7341, 7616, 7625, 7626, 7627, 7628, 7629, 7630, 7631, 7632, 7633, 7634, 7635, 7673, 7292};

    // changed is called after each text the terminal reports.
    KXTranslationStringContainer(UIHandlerRouter* router, std::function<void(const Map&)> changed);
    ~KXTranslationStringContainer() override;

    void RequestTranslations() override;
    const Map& GetStrings() const { return m_strings; }

private:
    void OnStringValue(UIStringValueEvent* event);

    UIHandlerRouter* m_router;
    std::function<void(const Map&)> m_changed;
    Map m_strings;
    std::array<std::uint32_t, kObjects.size()> m_handles{};
};
