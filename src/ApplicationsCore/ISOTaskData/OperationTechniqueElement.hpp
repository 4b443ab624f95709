#pragma once

#include "ISOTaskData/DesignatedElement.hpp"

// An operation technique (OTQ), directly under the root.
class OperationTechniqueElement : public DesignatedElement<OperationTechniqueElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_OTQ_ELEMENT_TYPE;
    static constexpr char kCode[] = "OTQ";
    static constexpr const char* kTable = TASKDATA_OTQ_ELEMENT_TABLE;
    static constexpr char kIdName[] = "OperationTechniqueId";
    static constexpr char kDesignatorName[] = "OperationTechniqueDesignator";
    static constexpr std::size_t kDesignatorLimit = kUnlimitedLength;

    OperationTechniqueElement() = default;
};
