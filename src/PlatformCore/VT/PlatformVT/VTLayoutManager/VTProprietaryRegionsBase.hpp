#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VTCommon/VTPoolObjRef.hpp"
#include "VTObjects/VTInternalPool.hpp"

class VTMessage;
class VTRegion;

// The terminal's own pool for everything around the implement masks (pool
// 3204): it keeps the list of proprietary regions (ids above 16) and answers
// the two proprietary commands with which a working set lists them (0x64)
// and shows one of its objects in one of them (0x65). What is drawn is the
// display's own (VTProprietaryRegionsKX3).
class VTProprietaryRegionsBase : public VTInternalPool {
public:
    // Byte 5 of the answer to 0x65.
    enum ShowCode : std::uint8_t {
        kShown = 0,
        kObjectNotFound = 1,
        kNoSuchRegion = 4,
        kAutomaticClear = 16,
        kDoesNotFit = 32,
        kNoRoom = 64,
    };
    // 252 to 255 let the terminal choose the region; the higher, the more it
    // may displace.
    static constexpr std::uint8_t kChooseFreeRegion = 252;
    static constexpr std::uint8_t kChooseUnusedRegion = 253;

    VTProprietaryRegionsBase();
    ~VTProprietaryRegionsBase() override = default;

    // The pool's own initialisation, then both region lists from the
    // server's regions.
    void Initialize() override;

    virtual void CloseMenu() = 0;
    virtual void ToggleMenu() = 0;
    virtual bool IsAlarmLayoutShown() const = 0;
    virtual void ShowAlarmLayout(bool flag) = 0;
    virtual void HideAlarmLayout() = 0;
    virtual void SetStatusIcon(bool shown, std::uint16_t poolId, std::uint16_t objectId) = 0;
    virtual void UpdateStatusIcon() = 0;
    virtual void EnableDayNightButton(bool enabled) = 0;
    // The message centre's alarm line (text and index 0 to 7).
    virtual void ShowAlarmText(std::uint8_t index, const std::string& text) = 0;
    virtual void SetPageIndicator(std::uint8_t position, std::uint8_t count) = 0;
    // What the side regions show, for the terminal's status report.
    virtual void AddStatusObjects(std::vector<VTPoolObjRef>& list);
    // 0x64: the answer is sent from here; nothing more is to be sent.
    virtual std::uint32_t OnGetRegions(const VTMessage& message);
    // 0x65, first and second stage. Bytes 4 and 5 of the message are the
    // answer's; the result word keeps them.
    virtual std::uint32_t CheckShowInRegion(VTMessage& message);
    virtual std::uint32_t OnShowInRegion(VTMessage& message);
    virtual void SetClock(std::uint8_t hour, std::uint8_t minute, std::int32_t timeFormat, bool testMode) = 0;

    const std::vector<VTRegion*>& GetProprietaryRegionList() const { return m_proprietaryRegions; }
    const std::vector<VTRegion*>& GetSideRegions() const { return m_sideRegions; }

protected:
    // The first proprietary region whose id, as a byte, is that one.
    VTRegion* FindRegion(std::uint8_t id) const;

private:
    std::uint32_t Answer(VTMessage& message, std::uint8_t regionId, std::uint8_t code) const;
    // The region the terminal chooses for an object, in list order and by
    // the passes the region id allows; null when none takes it.
    VTRegion* ChooseRegion(const VTPoolObjRef& object, std::uint8_t regionId) const;

    std::vector<VTRegion*> m_proprietaryRegions;
    std::vector<VTRegion*> m_sideRegions;
};
