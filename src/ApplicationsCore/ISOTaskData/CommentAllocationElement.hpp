/*
 * Holds two references and a free text, which the attribute table reaches through member pointers.
 * The stamp, with its loading and writing, comes from AllocationElement.
 */
#pragma once

#include <cstdint>
#include <string>

#include "ISOTaskData/AllocationStampElement.hpp"

// A comment allocated to a task (CAN): a coded comment, one of its list
// values, or free text.
class CommentAllocationElement : public AllocationElement<CommentAllocationElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_CAN_ELEMENT_TYPE;
    static constexpr char kCode[] = "CAN";
    static constexpr const char* kTable = TASKDATA_CAN_ELEMENT_TABLE;

    CommentAllocationElement() = default;

    static ElementAttributeTable<CommentAllocationElement> Attributes();
    // Leaves ok as it was: an allocation with none of the three parts passes, and so does one with
    // all of them.
    void Validate(bool&) override {}

    void SetCodedCommentIdRef(std::int32_t type, std::int32_t idValue) { m_commentIdRef = {type, idValue}; }
    ElementRef GetCodedCommentIdRef() const { return m_commentIdRef; }
    void SetCodedCommentListValueIdRef(std::int32_t type, std::int32_t idValue) { m_listValueIdRef = {type, idValue}; }
    ElementRef GetCodedCommentListValueIdRef() const { return m_listValueIdRef; }
    void SetFreeCommentText(const std::string& text) { Set(m_freeText, text); }
    OptionalValue<std::string> GetFreeCommentText() const { return m_freeText; }

private:
    // Both references start with type 0, which means not set; setting a type of 0 unsets them
    // again.
    ElementRef m_commentIdRef;
    ElementRef m_listValueIdRef;
    OptionalValue<std::string> m_freeText;
};
