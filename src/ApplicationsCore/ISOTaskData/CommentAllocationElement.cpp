/*
 * Maps the three attributes of a comment allocation to columns and members; the stamp is a child
 * element and has no row.
 */
#include "ISOTaskData/CommentAllocationElement.hpp"

#include <array>

ElementAttributeTable<CommentAllocationElement> CommentAllocationElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = CommentAllocationElement;
    // None is required. Each reference names the one element type it may point to, coded comment
    // or list value, and the free text has a limit of 32.
    static const std::array<ElementAttribute<Element>, 3> kRows{{
        {.letter = "A", .isoName = "CodedCommentIdRef", .column = "CodedCommentIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_CCT_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_commentIdRef},
        {.letter = "B", .isoName = "CodedCommentListValueIdRef", .column = "CodedCommentListValueIdRef",
         .kind = Kind::IdRef, .required = false, .refType = TASKDATA_CCL_ELEMENT_TYPE, .limit = 0,
         .ref = &Element::m_listValueIdRef},
        {.letter = "C", .isoName = "FreeCommentText", .column = "FreeCommentText", .kind = Kind::Text,
         .required = false, .refType = 0, .limit = 32, .text = &Element::m_freeText},
    }};
    return kRows;
}
