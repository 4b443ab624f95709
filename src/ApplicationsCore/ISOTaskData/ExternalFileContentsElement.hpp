#pragma once

#include "ISOTaskData/CodedCommentElement.hpp"
#include "ISOTaskData/CodedCommentGroupElement.hpp"
#include "ISOTaskData/ColourLegendElement.hpp"
#include "ISOTaskData/CropTypeElement.hpp"
#include "ISOTaskData/CulturalPracticeElement.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/DeviceElement.hpp"
#include "ISOTaskData/FarmElement.hpp"
#include "ISOTaskData/OperationTechniqueElement.hpp"
#include "ISOTaskData/PartfieldElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TableElement.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/TopLevelLists.hpp"
#include "ISOTaskData/ValuePresentationElement.hpp"
#include "ISOTaskData/WorkerElement.hpp"

// The root (XFC) of an external task data file: top-level elements as the
// document's root holds them, in the alphabetical order of their codes and
// without references to further files. Nothing reads or writes external files
// yet, so its table stays empty and a file's XFC is kept as an unknown element.
class ExternalFileContentsElement : public TableElement<ExternalFileContentsElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_XFC_ELEMENT_TYPE;
    static constexpr char kCode[] = "XFC";
    static constexpr const char* kTable = TASKDATA_XFC_ELEMENT_TABLE;

    using Lists = TopLevelLists<CodedCommentGroupElement, CodedCommentElement, ColourLegendElement,
                                CulturalPracticeElement, CropTypeElement, CustomerElement, DeviceElement, FarmElement,
                                OperationTechniqueElement, ProductElement, PartfieldElement, ProductGroupElement,
                                TaskElement, ValuePresentationElement, WorkerElement>;

    ExternalFileContentsElement() = default;

    // It has no attributes of its own: every one a file gives is kept.
    static ElementAttributeTable<ExternalFileContentsElement> Attributes() { return {}; }
    void Validate(bool&) override {}
    // Only the four common columns.
    void BuildInsertStatement(TaskDataStatement* dst) override;

    template <typename Element>
    std::vector<Element*> Get() const
    {
        return m_lists.Get<Element>();
    }
    template <typename Element>
    void Add(std::unique_ptr<Element> element)
    {
        m_lists.Add(std::move(element));
    }

    void LoadOwnedChildren() { m_lists.Load(GetElementId()); }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const { m_lists.Write(element); }

private:
    Lists m_lists;
};
