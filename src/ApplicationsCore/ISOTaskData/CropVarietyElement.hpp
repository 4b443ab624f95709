#pragma once

#include "ISOTaskData/DesignatedElement.hpp"

// A variety (CVT) of the crop type it stands under.
class CropVarietyElement : public DesignatedElement<CropVarietyElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_CVT_ELEMENT_TYPE;
    static constexpr char kCode[] = "CVT";
    static constexpr const char* kTable = TASKDATA_CVT_ELEMENT_TABLE;
    static constexpr char kIdName[] = "CropVarietyId";
    static constexpr char kDesignatorName[] = "CropVarietyDesignator";
    static constexpr std::size_t kDesignatorLimit = 32;

    CropVarietyElement() = default;
};
