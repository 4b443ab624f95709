#include "VTKeyboard/VTKeyboardKX3Page.hpp"

#include "OSWrapper/DebugPrint.hpp"

VTKeyboardKX3Page::VTKeyboardKX3Page(std::int32_t keyCount, const Ids& ids)
    : m_keyCount(keyCount), m_maskId(ids.mask), m_captionId(ids.caption), m_textContainerId(ids.textContainer),
      m_textStringId(ids.textString), m_spaceKeyId(ids.spaceKey), m_enterKeyId(ids.enterKey)
{
}

void VTKeyboardKX3Page::Build()
{
    BuildTables();
    const auto count = static_cast<std::size_t>(m_keyCount);
    m_buttons.clear();
    m_labels.clear();
    m_buttons.reserve(count);
    m_labels.reserve(count);
    m_keyIndex.clear();
    BuildKeyIds();
    if (m_buttons.size() != count || m_labels.size() != count || m_keyIndex.size() != count) {
        DebugPrintf("VTKeyboardKX3Page: Warning - Pool specification error\n");
        m_buttons.resize(count, 0);
        m_labels.resize(count, 0);
    }
    m_built = 1;
}

void VTKeyboardKX3Page::SetRow(std::int32_t set, std::int32_t layout, std::int32_t shift, const std::uint8_t* row)
{
    m_table[static_cast<std::size_t>(set)][static_cast<std::size_t>(layout)][static_cast<std::size_t>(shift)] = row;
}

void VTKeyboardKX3Page::AddKey(std::uint16_t button, std::uint16_t label)
{
    m_keyIndex.emplace(button, static_cast<std::int32_t>(m_buttons.size()));
    m_buttons.push_back(button);
    m_labels.push_back(label);
}

std::uint8_t VTKeyboardKX3Page::GetCharacter(std::int32_t set, std::int32_t layout, std::int32_t shift,
                                             std::int32_t key) const
{
    if (set < 0 || set >= kCharacterSets || layout < 0 || layout >= kLayouts || shift < 0 || shift >= kShiftStates ||
        key < 0 || key >= m_keyCount)
        return 0;
    const std::uint8_t* row =
        m_table[static_cast<std::size_t>(set)][static_cast<std::size_t>(layout)][static_cast<std::size_t>(shift)];
    return row != nullptr ? row[key] : 0;
}

std::int32_t VTKeyboardKX3Page::GetKeyIndex(std::uint16_t buttonId) const
{
    auto it = m_keyIndex.find(buttonId);
    return it == m_keyIndex.end() ? -1 : it->second;
}

std::uint16_t VTKeyboardKX3Page::GetKeyButton(std::int32_t key) const
{
    return key >= 0 && static_cast<std::size_t>(key) < m_buttons.size() ? m_buttons[static_cast<std::size_t>(key)]
                                                                          : kNoId;
}

std::uint16_t VTKeyboardKX3Page::GetKeyLabel(std::int32_t key) const
{
    return key >= 0 && static_cast<std::size_t>(key) < m_labels.size() ? m_labels[static_cast<std::size_t>(key)]
                                                                         : kNoId;
}
