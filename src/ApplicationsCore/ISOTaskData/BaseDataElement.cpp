/*
 * Implements what the task data elements share: identity and parent pairs, the attributes their
 * class doesn't define, and the ordered reading of child rows. On import, a node finds its parent
 * through the vendor attributes on the parent node. The pairs then go to the database as the first
 * four values of a row and come back from its first four cells. Unknown attributes have a table of
 * their own, keyed by the element's id and type, and are loaded from there before being written to
 * XML.
 */
#include "ISOTaskData/BaseDataElement.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "DebugHistory/DebugHistory.hpp"
#include "ISOTaskData/TaskDataAttributeFormats.hpp"
#include "ISOTaskData/TaskDataConversions.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/TaskDataUnknownRows.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"

void BaseDataElement::SetElementTypeAndId(std::int32_t type, std::int32_t idValue)
{
    m_elementType = type;
    m_elementIdValue = idValue;
}

void BaseDataElement::SetParentTypeAndId(std::int32_t type, std::int32_t idValue)
{
    m_parentType = type;
    m_parentIdValue = idValue;
}

void BaseDataElement::AddUnknownAttribute(UnknownAttribute attribute)
{
    m_unknownAttributes.push_back({TextUpToNul(attribute.Name), TextUpToNul(attribute.Value)});
}

void BaseDataElement::BuildUnknownAttributeInsertStatement(TaskDataStatement* dst, std::uint32_t index) const
{
    if (dst == nullptr || index >= m_unknownAttributes.size())
        return;
    const UnknownAttribute& attribute = m_unknownAttributes[index];
    dst->Clear();
    dst->Append("INSERT INTO ").Append(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE);
    dst->Append(" (ParentId, ParentType, Name, Value ) VALUES (");
    // A last argument of 1 puts a comma after the value; the final value takes 0. The order has to
    // match the column list above: id before type, the reverse of ElementRef.
    SQLAppendInt(*dst, m_elementIdValue, 1);
    SQLAppendInt(*dst, m_elementType, 1);
    SQLAppendEscapedText(*dst, attribute.Name, 1);
    SQLAppendEscapedText(*dst, attribute.Value, 0);
    dst->Append(");");
}

void BaseDataElement::LoadUnknownAttributes()
{
    // Cleared before the early returns, so an element without stored rows, or a failed query, ends
    // with an empty list and not with the previous one.
    m_unknownAttributes.clear();
    TaskDataStatement query;
    query.Append("SELECT * FROM ").Append(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE).Append(" WHERE ParentId = ");
    query.AppendInteger(m_elementIdValue).Append(" AND ParentType = ").AppendInteger(m_elementType);
    // Written back in the order they were read, which is the order stored.
    query.Append(" ORDER BY Id;");
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    if (!TaskDataMayHaveUnknownRows(accessor, TASKDATA_UNKNOWN_ATTRIBUTE_TABLE, m_elementType))
        return;
    TaskDataQueryResult result;
    if (accessor.RunQuery(query, &result) != TASKDATA_DB_OK)
        return;
    for (std::int32_t row = 1; row <= result.rowCount; ++row) {
        // Cells are found by position: Id is cell 0, then ParentId, ParentType, Name and Value, so
        // name and value are 3 and 4. A new column ahead of them would shift both.
        const char* name = result.Cell(row, 3);
        const char* value = result.Cell(row, 4);
        // A NULL cell becomes an empty string, because a std::string can't be built from a null
        // pointer.
        m_unknownAttributes.push_back({name != nullptr ? name : "", value != nullptr ? value : ""});
    }
    accessor.FreeResult(result.cells);
}

void BaseDataElement::ReadParentFromNode(const XMLPatternNode* node)
{
    // Reset first, so that a node at the top, or one whose parent lacks the vendor attributes,
    // ends with an unset parent. The parent has to be stored and marked before its children are
    // read.
    m_parentType = 0;
    m_parentIdValue = 0;
    const XMLPatternNode* parent = node != nullptr ? node->GetParent() : nullptr;
    if (parent == nullptr)
        return;
    if (const XMLPatternAttribute* id = parent->FindAttribute(TASKDATA_VENDOR_ELEMENT_ID))
        m_parentIdValue = std::atoi(id->GetValue());
    if (const XMLPatternAttribute* type = parent->FindAttribute(TASKDATA_VENDOR_ELEMENT_TYPE))
        m_parentType = std::atoi(type->GetValue());
}

void BaseDataElement::AppendBaseValues(TaskDataStatement& statement) const
{
    // The same order as the cells in ReadBaseCells: id, type, parent id, parent type. Change both
    // together, with the table's columns.
    SQLAppendInt(statement, m_elementIdValue, 1);
    SQLAppendInt(statement, m_elementType, 1);
    SQLAppendInt(statement, m_parentIdValue, 1);
    SQLAppendInt(statement, m_parentType, 1);
}

void BaseDataElement::ReadBaseCells(const TaskDataQueryResult& result, std::int32_t row)
{
    m_elementIdValue = ParseElementIdValue(result.Cell(row, 0));
    m_elementType = ParseElementTypeCode(result.Cell(row, 1));
    m_parentIdValue = ParseElementIdValue(result.Cell(row, 2));
    m_parentType = ParseElementTypeCode(result.Cell(row, 3));
}

// The list of written names is a copy that grows with each attribute added. If the caller passes A
// and B and the unknown ones are B, P and P, only the first P is written.
void BaseDataElement::WriteUnknownAttributes(QBXMLWRTRElement& element, std::vector<std::string> written) const
{
    for (const UnknownAttribute& attribute : m_unknownAttributes) {
        if (attribute.Name.empty() || std::find(written.begin(), written.end(), attribute.Name) != written.end()) {
            DebugHistoryLog(&TaskDataDatabaseHistory(), "Element type %d id %d: an attribute without a name or written twice skipped",
                            m_elementType, m_elementIdValue);
            continue;
        }
        element.AddAttribute(attribute.Name.c_str(), attribute.Value.c_str());
        written.push_back(attribute.Name);
    }
}

bool BaseDataElement::IsVendorAttributeName(const char* name) const
{
    // A null name is compared as an empty string and so matches neither vendor name.
    const std::string_view view(name != nullptr ? name : "");
    const char* vendor = view == TASKDATA_VENDOR_ELEMENT_ID     ? TASKDATA_VENDOR_ELEMENT_ID
                         : view == TASKDATA_VENDOR_ELEMENT_TYPE ? TASKDATA_VENDOR_ELEMENT_TYPE
                                                                : nullptr;
    if (vendor == nullptr)
        return false;
    DebugHistoryLog(&TaskDataDatabaseHistory(), "Element type %d: the file's own %s dropped", m_elementType, vendor);
    return true;
}

// With stored ids 2, -1, 1 and -2, the first range gives 1, 2 and the second -1, -2, so the rows
// are handed over as 1, 2, -1, -2.
void LoadChildRows(const char* childTable, ElementRef parent,
                   const std::function<void(const TaskDataQueryResult&, std::int32_t row)>& takeRow)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    if (!TaskDataMayHaveUnknownRows(accessor, childTable, parent.type))
        return;
    // The rowid order would put the display's ids (-1, -2, ...) first and
    // reversed; children keep the order they were numbered in. The id is the
    // rowid, which ends the parent index: asked for in two ranges, each comes
    // in index order and SQLite sorts nothing. Rows are taken only once both
    // ranges are read, so a failure still gives none.
    const char* const ranges[2] = {" AND ElementIdValue >= 0 ORDER BY ElementIdValue;",
                                   " AND ElementIdValue < 0 ORDER BY ElementIdValue DESC;"};
    TaskDataQueryResult results[2];
    bool read = true;
    for (int i = 0; i < 2 && read; ++i) {
        TaskDataStatement query;
        query.Append("SELECT * FROM ").Append(childTable).Append(" WHERE ParentIdValue = ").AppendInteger(parent.id);
        query.Append(" AND ParentType = ").AppendInteger(parent.type).Append(ranges[i]);
        read = accessor.RunQuery(query, &results[i]) == TASKDATA_DB_OK;
    }
    // The accessor is still held while takeRow runs, so takeRow must not load anything that takes
    // an accessor itself. Both results are released even after a failed read, when no row is
    // handed over.
    for (const TaskDataQueryResult& result : results) {
        for (std::int32_t row = 1; read && row <= result.rowCount; ++row)
            takeRow(result, row);
        accessor.FreeResult(result.cells);
    }
}
