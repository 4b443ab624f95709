#pragma once

#include <cstdint>
#include <string_view>

class IQBMemAllocator;
class XMLPatternNode;

// A text of an open element in a buffer the reader reuses from element to
// element. A text of a UTF-8 document is kept as read and put into the code
// page the first time someone reads it: most texts of a large document are
// never looked at by any callback.
class XMLPatternText {
public:
    // "" when none.
    const char* Get() const;
    std::string_view View() const;
    // Keeps the text up to its first NUL; codePage 0 keeps it as it is,
    // otherwise it is converted from UTF-8 into that page when first read.
    // False when memory ran out; the text is then left as it was.
    bool Assign(IQBMemAllocator* allocator, std::string_view text, std::uint32_t codePage);
    void Clear();
    void Release(IQBMemAllocator* allocator);

private:
    char* m_bytes = nullptr;
    std::uint32_t m_capacity = 0;
    mutable std::uint32_t m_length = 0;
    mutable std::uint32_t m_pendingCodePage = 0;
};

// One attribute of an open element, as the pattern reader keeps it.
class XMLPatternAttribute {
public:
    const char* GetName() const { return m_name.Get(); }
    const char* GetValue() const { return m_value.Get(); }
    std::string_view NameView() const { return m_name.View(); }
    std::string_view ValueView() const { return m_value.View(); }

private:
    friend class XMLPatternNode;
    XMLPatternAttribute() = default;

    XMLPatternText m_name;
    XMLPatternText m_value;  // "" when none
};

// One open element of the document, from the root down to the element being
// read. Everything it holds comes from the reader's allocator.
class XMLPatternNode {
public:
    const char* GetName() const { return m_name.Get(); }
    const char* GetText() const { return m_text.Get(); }
    std::string_view NameView() const { return m_name.View(); }
    XMLPatternNode* GetParent() const { return m_parent; }
    std::int32_t GetChildCount() const { return static_cast<std::int32_t>(m_childCount); }
    XMLPatternNode* GetChild(std::int32_t index) const;
    std::int32_t GetAttributeCount() const { return static_cast<std::int32_t>(m_attributeCount); }
    XMLPatternAttribute* GetAttribute(std::int32_t index) const;
    // Exact, case-sensitive name; null when absent.
    XMLPatternAttribute* FindAttribute(const char* name) const;

    // The reader's operations. Each returns 0, or -1 when memory ran out.
    // Names and texts end at their first NUL; a null text is "".
    static XMLPatternNode* Create(IQBMemAllocator* allocator, const char* name);
    static XMLPatternNode* Create(IQBMemAllocator* allocator, std::string_view name);
    // Frees the node, its attributes and every child below it.
    static void Destroy(XMLPatternNode* node);
    // Makes a node without children or parent a new element of that name,
    // keeping its buffers for what the element brings.
    std::int32_t Reuse(std::string_view name);
    std::int32_t SetText(const char* text);
    std::int32_t AddAttribute(const char* name, const char* value);
    // codePage: see XMLPatternText::Assign.
    std::int32_t SetText(std::string_view text, std::uint32_t codePage);
    std::int32_t AddAttribute(std::string_view name, std::string_view value, std::uint32_t codePage);
    // Replaces the value of the first attribute of that name, or adds it:
    // what a reader marks on a node must win over what the file brought.
    std::int32_t SetAttribute(const char* name, const char* value);
    std::int32_t AddChild(XMLPatternNode* child);
    void RemoveChild(XMLPatternNode* child);

private:
    explicit XMLPatternNode(IQBMemAllocator* allocator) : m_allocator(allocator) {}

    XMLPatternText m_name;
    XMLPatternText m_text;
    IQBMemAllocator* m_allocator;
    std::uint32_t m_childCapacity = 0;
    std::uint32_t m_childCount = 0;
    XMLPatternNode** m_children = nullptr;
    std::uint32_t m_attributeCapacity = 0;
    std::uint32_t m_attributeCount = 0;
    // Attribute records made so far (at least m_attributeCount); those past
    // the count wait to be reused.
    std::uint32_t m_attributesMade = 0;
    XMLPatternAttribute** m_attributes = nullptr;
    XMLPatternNode* m_parent = nullptr;
};

// A copy of a terminated text in the allocator's memory (null text: "").
// Null when memory ran out.
char* XMLPatternCopyString(IQBMemAllocator* allocator, const char* text);
