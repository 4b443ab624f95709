#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "RepresentationSystem/BaseNumber.hpp"

// One named set of headland boundaries, backed by one headland item of the
// spatial catalog whose id is the group's tag.
class BR_HeadlandGroup {
public:
    // Mode given to a group the recording task creates, and the mode read
    // for a stored headland that does (2) or does not (1) use the driven
    // exterior headland.
    static constexpr std::int32_t MODE_DRIVEN_EXTERIOR_HEADLAND = 2;
    static constexpr std::int32_t MODE_NO_EXTERIOR_HEADLAND = 1;

    BR_HeadlandGroup();
    virtual ~BR_HeadlandGroup();

    // The business logic reads this flag as the group's headland alert.
    std::uint32_t GetUseAsTurnPredictor() const { return useAsTurnPredictor; }
    void SetUseAsTurnPredictor(std::uint32_t value) { useAsTurnPredictor = value; }
    std::int32_t GetMode() const { return mode; }
    void SetMode(std::int32_t value) { mode = value; }
    // Modes 0 and 2 make the exterior's headland of the group active.
    bool UsesExteriorHeadland() const { return mode == 0 || mode == MODE_DRIVEN_EXTERIOR_HEADLAND; }
    const std::string& GetName() const { return name; }
    void SetName(const std::string& value) { name = value; }
    const BDC_ERID& GetTag() const { return tag; }
    void SetTag(const BDC_ERID& value) { tag = value; }
    const BaseNumber& GetOffset() const { return offset; }
    void SetOffset(const BaseNumber& value) { offset = value; }

private:
    std::uint32_t useAsTurnPredictor = 0;
    std::int32_t mode = -1;
    std::string name = "Uninitialized";
    BDC_ERID tag;
    BaseNumber offset;
};
