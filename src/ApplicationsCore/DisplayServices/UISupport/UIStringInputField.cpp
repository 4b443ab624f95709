#include "UISupport/UIStringInputField.hpp"

#include <array>
#include <string_view>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UIObjectRecord.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"

namespace {

constexpr std::string_view kBaseSet = "\r\n\"*:<>?\\|";

struct CharacterSet {
    std::string_view added;
    std::array<std::string_view, 13> codes;
};

// The bytes are those of the terminal's code page for each language group:
// no-break space, section sign, soft hyphen and pilcrow where the page has
// them (the Cyrillic page keeps its section sign at 0xFD).
const CharacterSet kSets[] = {
    {"\xA0\xA7\xAD\xB6", {"en", "da", "de", "es", "fi", "fr", "is", "it", "nl", "no", "pt", "sv", "tr"}},
    {"\xA0\xA7\xAD", {"cs", "el", "et", "hr", "hu", "lt", "lv", "pl", "ro", "sk", "sl", "sr"}},
    {"\xA0\xAD\xFD", {"bg", "ru"}},
};

}  // namespace

std::string UITrimSpaces(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

UIStringInputField::UIStringInputField(UIHandlerRouter& router, std::uint16_t objectId)
    : UITextualField(objectId),
      m_router(router),
      m_changeDelegate(UIHandlerKey::kNoHandle)
{
    // 0xFFFF would register for every object's text.
    if (objectId != 0xFFFF)
        m_changeDelegate = router.AddHandler(this, &UIStringInputField::OnStringChange, objectId, UI_ANY_ID);
}

UIStringInputField::~UIStringInputField() { m_router.RemoveHandler(m_changeDelegate); }

void UIStringInputField::OnStringChange(UIStringChangeEvent* event)
{
    StoreValue(UITrimSpaces(std::string(event->GetString(), event->GetLength())));
}

std::string UIStringInputField::RefusedCharacters(const std::string& language)
{
    std::string set(kBaseSet);
    for (const CharacterSet& group : kSets)
        for (std::string_view code : group.codes)
            if (!code.empty() && code == language)
                return set.append(group.added);
    return set;
}

void UIStringInputField::SendInvalidCharacters()
{
    UIManager::ChangeStringValue(kRefusedCharactersObject, RefusedCharacters(UIGetGlobalLanguage()));
}

void UIStringInputField::GetObjectRecord(std::uint16_t objectId, const std::uint8_t*& record, std::uint32_t& size)
{
    using Look = UIRunTimeTextLook;
    static std::vector<std::uint8_t> s_record = vtpoolwriter::InputString(0)
                                                    .Size(Look::kWidth, Look::kHeight)
                                                    .Background(Look::kBackground)
                                                    .Font(Look::kFont)
                                                    .InputAttributes(Look::kInputAttributes)
                                                    .Text(std::string(Look::kLength, ' '));
    UIPatchObjectRecord(s_record, objectId, record, size);
}
