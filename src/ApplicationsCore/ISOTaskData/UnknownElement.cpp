#include "ISOTaskData/UnknownElement.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "ISOTaskData/TaskDataAttributeFormats.hpp"
#include "ISOTaskData/TaskDataConversions.hpp"
#include "ISOTaskData/TaskDataDatabase.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "QBXMLUtilities/XMLSAXParse.hpp"

namespace {

// A stored parent chain can loop (a database copied from elsewhere with a
// row that names itself as its parent); export follows it no deeper than a
// file we could read back: the parser's open elements less the root and the
// recognised element that owns the chain.
constexpr int kMaxUnknownNesting = kXMLSAXMaxOpenElements - 2;
thread_local int t_unknownDepth = 0;

struct DepthGuard {
    DepthGuard() { ++t_unknownDepth; }
    ~DepthGuard() { --t_unknownDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

bool UnknownElement::ReadXMLAttributes(const XMLPatternNode* node)
{
    bool ok = true;
    if (node != nullptr) {
        m_elementType = TASKDATA_UNKNOWN_ELEMENT_TYPE;
        ReadParentFromNode(node);
        m_name = node->GetName();
        for (std::int32_t i = 0; i < node->GetAttributeCount(); ++i) {
            const XMLPatternAttribute* attribute = node->GetAttribute(i);
            if (!IsVendorAttributeName(attribute->GetName()))
                AddUnknownAttribute({attribute->GetName(), attribute->GetValue()});
        }
    }
    Validate(ok);
    return ok;
}

void UnknownElement::SetName(const std::string& name)
{
    m_name = TextUpToNul(name);
}

void UnknownElement::LoadChildren()
{
    LoadUnknownElements();
    LoadUnknownAttributes();
}

void UnknownElement::LoadUnknownElements()
{
    LoadChildElements(TASKDATA_UNKNOWN_ELEMENT_TABLE, GetElementId(), m_unknownElements);
}

std::int32_t UnknownElement::WriteXML(QBXMLWRTRElement* parent)
{
    if (parent == nullptr)
        return 1;
    if (m_name.empty() || t_unknownDepth >= kMaxUnknownNesting) {
        DebugHistoryLog(&TaskDataDatabaseHistory(), "Unknown element %d without a name or nested too deep: not written",
                        m_elementIdValue);
        return 1;
    }
    DepthGuard depth;
    QBXMLWRTRElement element;
    parent->AddChildElement(m_name.c_str(), &element);
    LoadChildren();
    WriteUnknownAttributes(element, {});
    for (const auto& child : m_unknownElements)
        child->WriteXML(&element);
    element.Close();
    return 1;
}

void UnknownElement::BuildInsertStatement(TaskDataStatement* dst)
{
    if (dst == nullptr)
        return;
    dst->Clear();
    dst->Append("INSERT INTO ").Append(TASKDATA_UNKNOWN_ELEMENT_TABLE).Append(" VALUES (");
    AppendBaseValues(*dst);
    SQLAppendEscapedText(*dst, m_name, 0);
    dst->Append(");");
}

void UnknownElement::ReadFromTableRow(const TaskDataQueryResult* result, std::int32_t row)
{
    if (result == nullptr)
        return;
    ReadBaseCells(*result, row);
    const char* name = result->Cell(row, 4);
    m_name = name != nullptr ? name : "";
}

void UnknownElement::Validate(bool& ok)
{
    if (m_name.empty())
        ok = false;
}
