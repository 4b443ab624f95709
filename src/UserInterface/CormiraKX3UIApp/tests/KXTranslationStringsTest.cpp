#include <vector>

#include "CormiraKX3UIApp/Coordinators/KXTranslationStringContainer.hpp"
#include "UIAppFixture.hpp"
#include "UISupport/UIEvents.hpp"

namespace uiapp_test {
namespace {

using TranslationStrings = UIApp;

TEST_F(TranslationStrings, EveryChangeOfLanguageAsksForAllThirtyTwoAndTheLaterAnswersWin)
{
    KXGeneralCoordinator& general = Create().GetGeneralCoordinator();
    KXTranslationStringContainer::Map copy;
    general.GetTranslationStrings(copy);
    ASSERT_EQ(copy.size(), 32u);
    for (const auto& [id, text] : copy)
        EXPECT_EQ(text, "") << id;

    sent.clear();
    const Bytes settingsChanged = {UI_PAGE_SETTINGS_CHANGED, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Route(settingsChanged);
    Route(settingsChanged);
    std::vector<Bytes> requests;
    for (const Bytes& c : sent)
        if (!c.empty() && c[0] == 0x66)
            requests.push_back(c);
    ASSERT_EQ(requests.size(), 64u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::uint16_t id = KXTranslationStringContainer::kObjects[i % 32];
        // The proprietary get-string-value request: 0x66, the object id low
        // byte first, the rest of the frame unused.
        const Bytes expected = {0x66, std::uint8_t(id), std::uint8_t(id >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        EXPECT_EQ(requests[i], expected) << id;
    }

    const auto answer = [&](std::uint16_t id, const std::string& text) {
        Bytes reply = {0x66, std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(text.size()), 0};
        reply.insert(reply.end(), text.begin(), text.end());
        Route(reply);
    };
    answer(7630, "Total area");
    answer(7616, "Applied volume");
    answer(7630, "Gesamtfläche");
    answer(1234, "not one of them");
    general.GetTranslationStrings(copy);
    EXPECT_EQ(copy.size(), 32u);
    EXPECT_EQ(copy.at(7630), "Gesamtfläche");
    EXPECT_EQ(copy.at(7616), "Applied volume");
    EXPECT_EQ(copy.count(1234), 0u);
}

}  // namespace
}  // namespace uiapp_test
