/*
 * Describes the coded comment's four attributes as a table of rows, each tying an XML letter to a
 * column and a member, and adds the range check for the scope.
 */
#include "ISOTaskData/CodedCommentElement.hpp"

ElementAttributeTable<CodedCommentElement> CodedCommentElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Row = ElementAttribute<CodedCommentElement>;
    // These rows are positional: the nullptrs skip the member pointers of other kinds, so a new
    // field in ElementAttribute shifts them.
    static const std::array<Row, 4> kRows{{
        {"A", "CodedCommentId", "ElementIdValue", Kind::XmlId, true, kType, 0},
        {"B", "CodedCommentDesignator", "Designator", Kind::Text, true, 0, kUnlimitedLength,
         &CodedCommentElement::m_designator},
        {"C", "CodedCommentScope", "Scope", Kind::Scalar, true, 0, kUngivenScope, nullptr, nullptr, nullptr, nullptr,
         &CodedCommentElement::m_scope},
        {"D", "CodedCommentGroupIdRef", "GroupIdRef", Kind::IdRef, false, TASKDATA_CCG_ELEMENT_TYPE, 0, nullptr,
         &CodedCommentElement::m_groupIdRef},
    }};
    return kRows;
}

void CodedCommentElement::ValidateMore(bool& ok)
{
    // The default of 4 fails here too, so a comment without a scope is reported.
    if (m_scope < 1 || m_scope > 3) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "Scope attribute isn't valid", m_elementIdValue);
        ok = false;
    }
}
