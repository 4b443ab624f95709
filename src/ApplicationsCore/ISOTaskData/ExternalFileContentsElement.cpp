#include "ISOTaskData/ExternalFileContentsElement.hpp"

void ExternalFileContentsElement::BuildInsertStatement(TaskDataStatement* dst)
{
    if (dst == nullptr)
        return;
    dst->Clear();
    dst->Append("INSERT INTO ").Append(kTable).Append(" VALUES (");
    SQLAppendInt(*dst, m_elementIdValue, 1);
    SQLAppendInt(*dst, m_elementType, 1);
    SQLAppendInt(*dst, m_parentIdValue, 1);
    SQLAppendInt(*dst, m_parentType, 0);
    dst->Append(");");
}
