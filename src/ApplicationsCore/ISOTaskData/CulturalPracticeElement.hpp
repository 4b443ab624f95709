#pragma once

#include <memory>
#include <vector>

#include "ISOTaskData/DesignatedElement.hpp"
#include "ISOTaskData/OperationTechniqueReferenceElement.hpp"

// A cultural practice (CPC), directly under the root, with the operation
// techniques it admits.
class CulturalPracticeElement : public DesignatedElement<CulturalPracticeElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_CPC_ELEMENT_TYPE;
    static constexpr char kCode[] = "CPC";
    static constexpr const char* kTable = TASKDATA_CPC_ELEMENT_TABLE;
    static constexpr char kIdName[] = "CulturalPracticeId";
    static constexpr char kDesignatorName[] = "CulturalPracticeDesignator";
    static constexpr std::size_t kDesignatorLimit = kUnlimitedLength;

    CulturalPracticeElement() = default;

    // The references stay the cultural practice's, until its next load.
    std::vector<OperationTechniqueReferenceElement*> GetOperationTechniqueReferences() const
    {
        return m_references.Get();
    }
    void AddOperationTechniqueReference(std::unique_ptr<OperationTechniqueReferenceElement> reference)
    {
        m_references.Add(std::move(reference));
    }
    void LoadOperationTechniqueReferences() { m_references.Load(GetElementId()); }

    void LoadOwnedChildren() { LoadOperationTechniqueReferences(); }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const { m_references.Write(element); }

private:
    OwnedChildren<OperationTechniqueReferenceElement> m_references;
};
