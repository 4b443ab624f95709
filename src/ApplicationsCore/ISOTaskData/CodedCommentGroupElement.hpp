/*
 * Supplies the constants that set a coded comment group apart, such as its type, code, table and
 * attribute names; the behaviour comes from DesignatedElement, which takes the class as its
 * template argument.
 */
#pragma once

#include "ISOTaskData/DesignatedElement.hpp"

// A group of coded comments (CCG), directly under the root.
class CodedCommentGroupElement : public DesignatedElement<CodedCommentGroupElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_CCG_ELEMENT_TYPE;
    static constexpr char kCode[] = "CCG";
    static constexpr const char* kTable = TASKDATA_CCG_ELEMENT_TABLE;
    static constexpr char kIdName[] = "CodedCommentGroupId";
    static constexpr char kDesignatorName[] = "CodedCommentGroupDesignator";
    static constexpr std::size_t kDesignatorLimit = kUnlimitedLength;

    CodedCommentGroupElement() = default;
};
