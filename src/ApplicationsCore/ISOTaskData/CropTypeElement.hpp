#pragma once

#include <memory>
#include <vector>

#include "ISOTaskData/CropVarietyElement.hpp"
#include "ISOTaskData/DesignatedElement.hpp"

// A crop type (CTP), directly under the root, with its varieties.
class CropTypeElement : public DesignatedElement<CropTypeElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_CTP_ELEMENT_TYPE;
    static constexpr char kCode[] = "CTP";
    static constexpr const char* kTable = TASKDATA_CTP_ELEMENT_TABLE;
    static constexpr char kIdName[] = "CropTypeId";
    static constexpr char kDesignatorName[] = "CropTypeDesignator";
    static constexpr std::size_t kDesignatorLimit = 32;

    CropTypeElement() = default;

    // The varieties stay the crop type's, until its next load.
    std::vector<CropVarietyElement*> GetCropVarieties() const { return m_varieties.Get(); }
    void AddCropVariety(std::unique_ptr<CropVarietyElement> variety) { m_varieties.Add(std::move(variety)); }
    void LoadCropVarieties() { m_varieties.Load(GetElementId()); }

    void LoadOwnedChildren() { LoadCropVarieties(); }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const { m_varieties.Write(element); }

private:
    OwnedChildren<CropVarietyElement> m_varieties;
};
