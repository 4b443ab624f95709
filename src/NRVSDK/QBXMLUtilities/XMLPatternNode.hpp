#pragma once

#include <cstdint>

class IQBMemAllocator;
class XMLPatternNode;

// One attribute of an open element, as the pattern reader keeps it.
class XMLPatternAttribute {
public:
    const char* GetName() const { return m_name; }
    const char* GetValue() const { return m_value; }

private:
    friend class XMLPatternNode;
    XMLPatternAttribute(IQBMemAllocator* allocator, XMLPatternNode* owner) : m_allocator(allocator), m_owner(owner) {}

    IQBMemAllocator* m_allocator;
    XMLPatternNode* m_owner;
    char* m_name = nullptr;
    char* m_value = nullptr;  // "" when none
};

// One open element of the document, from the root down to the element being
// read. Everything it holds comes from the reader's allocator.
class XMLPatternNode {
public:
    const char* GetName() const { return m_name; }
    const char* GetText() const { return m_text != nullptr ? m_text : ""; }
    XMLPatternNode* GetParent() const { return m_parent; }
    std::int32_t GetChildCount() const { return static_cast<std::int32_t>(m_childCount); }
    XMLPatternNode* GetChild(std::int32_t index) const;
    std::int32_t GetAttributeCount() const { return static_cast<std::int32_t>(m_attributeCount); }
    XMLPatternAttribute* GetAttribute(std::int32_t index) const;
    // Exact, case-sensitive name; null when absent.
    XMLPatternAttribute* FindAttribute(const char* name) const;

    // The reader's operations. Each returns 0, or -1 when memory ran out.
    static XMLPatternNode* Create(IQBMemAllocator* allocator, const char* name);
    // Frees the node, its attributes and every child below it.
    static void Destroy(XMLPatternNode* node);
    std::int32_t SetText(const char* text);
    std::int32_t AddAttribute(const char* name, const char* value);
    std::int32_t AddChild(XMLPatternNode* child);
    void RemoveChild(XMLPatternNode* child);

private:
    explicit XMLPatternNode(IQBMemAllocator* allocator) : m_allocator(allocator) {}

    char* m_name = nullptr;
    char* m_text = nullptr;
    IQBMemAllocator* m_allocator;
    std::uint32_t m_childCapacity = 0;
    std::uint32_t m_childCount = 0;
    XMLPatternNode** m_children = nullptr;
    std::uint32_t m_attributeCapacity = 0;
    std::uint32_t m_attributeCount = 0;
    XMLPatternAttribute** m_attributes = nullptr;
    XMLPatternNode* m_parent = nullptr;
};

// A copy of a terminated text in the allocator's memory (null text: "").
// Null when memory ran out.
char* XMLPatternCopyString(IQBMemAllocator* allocator, const char* text);
