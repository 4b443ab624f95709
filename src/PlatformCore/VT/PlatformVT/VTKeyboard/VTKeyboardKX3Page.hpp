#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// A row of a page's character table: the text's characters from key `at`
// on, every other key blank (0).
template <std::size_t Keys, std::size_t Size>
constexpr std::array<std::uint8_t, Keys> VTKeyboardRow(const char (&text)[Size], std::size_t at = 0)
{
    static_assert(Size - 1 <= Keys);
    std::array<std::uint8_t, Keys> row{};
    for (std::size_t i = 0; i + 1 < Size && at + i < Keys; ++i)
        row[at + i] = static_cast<std::uint8_t>(text[i]);
    return row;
}

// One page design of the on-screen keyboard: its objects in the keyboard's
// pool and the character each key types in every character set, layout and
// shift state.
class VTKeyboardKX3Page {
public:
    static constexpr std::int32_t kCharacterSets = 7;
    static constexpr std::int32_t kLayouts = 7;
    static constexpr std::int32_t kShiftStates = 2;
    static constexpr std::uint16_t kNoId = 0xFFFF;

    virtual ~VTKeyboardKX3Page() = default;

    // Once, by the page manager's constructor. Key ids that do not match the
    // key count are logged and stand as id 0.
    void Build();

    // 0 when any index is out of range or the key is blank.
    std::uint8_t GetCharacter(std::int32_t set, std::int32_t layout, std::int32_t shift, std::int32_t key) const;
    // -1 when the button is none of this page's keys.
    std::int32_t GetKeyIndex(std::uint16_t buttonId) const;
    std::uint16_t GetKeyButton(std::int32_t key) const;
    std::uint16_t GetKeyLabel(std::int32_t key) const;

    bool IsBuilt() const { return m_built != 0; }
    std::int32_t GetKeyCount() const { return m_keyCount; }
    std::uint16_t GetMaskId() const { return m_maskId; }
    std::uint16_t GetCaptionId() const { return m_captionId; }
    std::uint16_t GetTextContainerId() const { return m_textContainerId; }
    std::uint16_t GetTextStringId() const { return m_textStringId; }
    std::uint16_t GetSpaceKeyId() const { return m_spaceKeyId; }
    std::uint16_t GetEnterKeyId() const { return m_enterKeyId; }

protected:
    struct Ids {
        std::uint16_t mask;
        std::uint16_t caption;
        std::uint16_t textContainer;
        std::uint16_t textString;
        std::uint16_t spaceKey;
        std::uint16_t enterKey;
    };
    VTKeyboardKX3Page(std::int32_t keyCount, const Ids& ids);

    // Fills the character table with rows of key-count characters.
    virtual void BuildTables() = 0;
    // Adds each key's button and label, in key order.
    virtual void BuildKeyIds() = 0;

    void SetRow(std::int32_t set, std::int32_t layout, std::int32_t shift, const std::uint8_t* row);
    void AddKey(std::uint16_t button, std::uint16_t label);

private:
    std::uint8_t m_built = 0;
    std::int32_t m_keyCount;
    std::uint16_t m_maskId = kNoId;
    std::uint16_t m_captionId = kNoId;
    std::uint16_t m_textContainerId = kNoId;
    std::uint16_t m_textStringId = kNoId;
    std::uint16_t m_spaceKeyId = kNoId;
    std::uint16_t m_enterKeyId = kNoId;
    std::array<std::array<std::array<const std::uint8_t*, kShiftStates>, kLayouts>, kCharacterSets> m_table{};
    std::vector<std::uint16_t> m_buttons;
    std::vector<std::uint16_t> m_labels;
    std::map<std::uint16_t, std::int32_t> m_keyIndex;
};
