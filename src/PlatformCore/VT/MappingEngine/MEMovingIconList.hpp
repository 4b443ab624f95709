#pragma once

#include "MappingEngine/MEMovingIcon.hpp"

#include <memory>
#include <vector>

// The icons of one moving-icon layer. Icons are only appended and keep their
// index; a node may hold no icon (a type that could not be made). Links
// between icons are plain pointers into this list, so every replacement
// moves them along.
class MEMovingIconList {
public:
    static constexpr std::int32_t kRefused = 2147483647;

    MEMovingIconList() = default;
    virtual ~MEMovingIconList() = default;
    MEMovingIconList(const MEMovingIconList&) = delete;
    MEMovingIconList& operator=(const MEMovingIconList&) = delete;

    bool IsEmpty() const { return m_nodes.empty(); }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_nodes.size()); }
    MEMovingIcon* Get(std::int32_t index) const;
    // The new index, or kRefused when no node could be appended.
    std::int32_t Add(std::uint8_t visible, float x, float y, MEMovingIconParams& block);
    // Replaces the icon at the block's index by one of the block's type that
    // keeps the old icon's state and links. False when there is no node at
    // that index.
    bool Replace(std::uint8_t visible, float x, float y, const MEMovingIconParams& block);
    void Clear();

    static std::unique_ptr<MEMovingIcon> CreateIcon(std::uint8_t visible, float x, float y,
                                                     const MEMovingIconParams& block);

private:
    void Relink(const MEMovingIcon* from, MEMovingIcon* to);

    std::vector<std::unique_ptr<MEMovingIcon>> m_nodes;
};
