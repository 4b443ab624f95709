#pragma once

#include <cstdint>
#include <vector>

#include "VTCommon/VTPoolObjRef.hpp"
#include "VTObjects/VTObject.hpp"

// The top of a working set's pool: the mask it shows, its languages, and the
// designator drawn in the working-set menu.
class VTWorkingSet : public VTParent {
public:
    static constexpr std::uint16_t kWidth = 160;
    static constexpr std::uint16_t kHeight = 80;
    // Proprietary attributes.
    static constexpr std::uint8_t kAttributeShowMask = 207;
    static constexpr std::uint8_t kAttributeLayoutInput = 208;

    VTWorkingSet() = default;
    VTWorkingSet(const VTWorkingSet& other);
    VTWorkingSet& operator=(const VTWorkingSet&) = delete;
    ~VTWorkingSet() override;

    std::uint8_t GetType() const override { return VT_TYPE_WORKING_SET; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    bool IsSelectable() const override;
    std::uint32_t OnEnterRelease() override;
    std::uint32_t GetSerializedSize() const override;
    bool UsesObject(std::uint16_t objectId) const override;
    std::uint32_t CheckReferences() override;
    std::uint64_t GetAllowedChildTypes() const override;
    void Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                bool selectableContext) override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    virtual std::uint32_t CheckChangeActiveMask(std::uint16_t maskId);
    virtual std::uint32_t OnChangeActiveMask(std::uint16_t maskId);
    virtual bool FindObjectPositionInActiveMask(std::uint16_t objectId, std::int32_t& x, std::int32_t& y);
    virtual std::uint32_t CheckShowMask(std::uint16_t maskId);
    virtual std::uint32_t ShowMask(std::uint16_t maskId);
    virtual std::uint32_t CheckLayoutInput() { return VT_RESULT_SECOND_STAGE; }
    virtual std::uint32_t SetLayoutInput(std::uint8_t flag);

    // The alarm mask this working set pushed, else the mask it shows.
    std::uint16_t GetActiveMaskId() const { return m_activeAlarmMaskId != kNoId ? m_activeAlarmMaskId : m_activeMaskId; }
    std::uint16_t GetActiveAlarmMaskId() const { return m_activeAlarmMaskId; }
    // The data mask the terminal shows when it brings the pool to the front
    // with a mask of its choosing: no Change Active Mask handling, nothing
    // sent to the working set.
    void SetActiveMaskId(std::uint16_t maskId) { m_activeMaskId = maskId; }
    std::uint8_t GetSelectable() const { return m_selectable; }
    // Two letters per code.
    void SetLanguages(const std::uint8_t* codes, std::uint8_t count);
    std::uint8_t GetLanguageCount() const { return m_languageCount; }
    const std::vector<std::uint8_t>& GetLanguages() const { return m_languages; }
    const VTPoolObjRef& GetPreviousShownMask() const { return m_previousShown; }

private:
    bool IsProprietary() const;

    std::uint8_t m_selectable = 1;
    std::uint16_t m_activeMaskId = kNoId;
    std::uint16_t m_activeAlarmMaskId = kNoId;
    std::uint8_t m_languageCount = 0;
    std::vector<std::uint8_t> m_languages;
    VTPoolObjRef m_previousShown;
};
