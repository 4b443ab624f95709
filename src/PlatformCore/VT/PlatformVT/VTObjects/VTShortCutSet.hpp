#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "VTCommon/VTPoolObjRef.hpp"

class VTGALWin32;
class VTObject;

// The ten shortcut letters 'A' to 'J' tied to objects on the screen, each
// with the screen position its letter is drawn at. Any other character names
// no entry.
class VTShortCutSet {
public:
    static constexpr std::uint32_t kLetters = 10;

    VTShortCutSet() = default;
    VTShortCutSet(const VTShortCutSet&) = default;
    VTShortCutSet& operator=(const VTShortCutSet&) = default;
    virtual ~VTShortCutSet() = default;

    void Clear();
    void SetShortCut(char letter, const VTPoolObjRef& object, std::int32_t x, std::int32_t y);
    // True for a letter outside 'A' to 'J' too, so that no other letter is
    // ever handed out.
    bool IsShortCutUsed(char letter) const;
    bool GetShortCut(std::uint32_t index, VTPoolObjRef& object, std::int32_t& x, std::int32_t& y) const;
    // 0 for an empty reference or one that holds no letter.
    char GetLetter(const VTPoolObjRef& object) const;
    // Each letter over its object: a key at its stored place, anything
    // else where the screen shows it (at the stored place while the
    // working-set menu is open), nothing for an object not on the screen.
    void DrawLetters(VTGALWin32& surface) const;

private:
    static bool IsLetter(char letter) { return letter >= 'A' && letter <= 'J'; }

    std::array<VTPoolObjRef, kLetters> m_entries{};
    std::array<std::int32_t, kLetters> m_x{};
    std::array<std::int32_t, kLetters> m_y{};
};

// A pool's data masks or keys of one size that the layout manager may put
// into a region, in the order they were added.
class VTPaneSet {
public:
    VTPaneSet(std::uint16_t width, std::uint16_t height, std::uint32_t type)
        : m_width(width), m_height(height), m_type(type)
    {
    }
    virtual ~VTPaneSet() = default;

    std::uint16_t GetWidth() const { return m_width; }
    std::uint16_t GetHeight() const { return m_height; }
    std::uint32_t GetType() const { return m_type; }
    const std::vector<std::uint16_t>& GetObjectIds() const { return m_ids; }
    void AddObjectId(std::uint16_t id);
    void RemoveObjectId(std::uint16_t id);

private:
    std::uint16_t m_width;
    std::uint16_t m_height;
    std::uint32_t m_type;
    std::vector<std::uint16_t> m_ids;
};

// Every pool's pane sets: which of its masks and keys fit which region size.
class VTPanes {
public:
    VTPanes() = default;
    VTPanes(const VTPanes&) = delete;
    VTPanes& operator=(const VTPanes&) = delete;
    virtual ~VTPanes() = default;

    // The sets of the display model; the advanced model adds the key set.
    void Initialize(bool advancedModel);
    VTPaneSet* FindPaneSet(std::uint16_t width, std::uint16_t height, std::uint32_t type) const;
    const std::vector<std::uint16_t>* GetPaneList(std::uint16_t width, std::uint16_t height,
                                                  std::uint32_t type) const;
    // Keyed by the object's current size and type; nothing when no set fits.
    void AddObject(const VTObject& object);
    void RemoveObject(const VTObject& object);

private:
    VTPaneSet* FindFor(const VTObject& object) const;

    std::vector<std::unique_ptr<VTPaneSet>> m_sets;
};
