#pragma once

#include "ISOTaskData/DesignatedElement.hpp"

// One of the values (CCL) a coded comment offers, under its coded comment.
class CodedCommentListValueElement : public DesignatedElement<CodedCommentListValueElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_CCL_ELEMENT_TYPE;
    static constexpr char kCode[] = "CCL";
    static constexpr const char* kTable = TASKDATA_CCL_ELEMENT_TABLE;
    static constexpr char kIdName[] = "CodedCommentListValueId";
    static constexpr char kDesignatorName[] = "CodedCommentListValueDesignator";
    static constexpr std::size_t kDesignatorLimit = kUnlimitedLength;

    CodedCommentListValueElement() = default;
};
