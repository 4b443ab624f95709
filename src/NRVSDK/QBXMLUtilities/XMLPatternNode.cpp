#include "QBXMLUtilities/XMLPatternNode.hpp"

#include <cstring>
#include <limits>
#include <new>

#include "NRVUtilities/IQBMemAllocator.hpp"

namespace {

constexpr std::uint32_t kChildGrowth = 10;
constexpr std::uint32_t kAttributeGrowth = 5;

void Release(IQBMemAllocator* allocator, void* block)
{
    if (block != nullptr)
        allocator->Free(block);
}

// Grows an array of pointers by a fixed step; false when memory ran out.
template <typename T>
bool Grow(IQBMemAllocator* allocator, T**& array, std::uint32_t& capacity, std::uint32_t count, std::uint32_t step)
{
    if (count < capacity)
        return true;
    const std::uint64_t bytes = static_cast<std::uint64_t>(capacity + step) * sizeof(T*);
    if (bytes > std::numeric_limits<std::uint32_t>::max())
        return false;
    T** bigger = static_cast<T**>(allocator->Allocate(static_cast<std::uint32_t>(bytes)));
    if (bigger == nullptr)
        return false;
    if (count > 0)
        std::memcpy(bigger, array, count * sizeof(T*));
    Release(allocator, array);
    array = bigger;
    capacity += step;
    return true;
}

}  // namespace

char* XMLPatternCopyString(IQBMemAllocator* allocator, const char* text)
{
    if (text == nullptr)
        text = "";
    const std::size_t n = std::strlen(text);
    if (n >= std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    char* copy = static_cast<char*>(allocator->Allocate(static_cast<std::uint32_t>(n + 1)));
    if (copy != nullptr)
        std::memcpy(copy, text, n + 1);
    return copy;
}

XMLPatternNode* XMLPatternNode::Create(IQBMemAllocator* allocator, const char* name)
{
    void* memory = allocator->Allocate(sizeof(XMLPatternNode));
    if (memory == nullptr)
        return nullptr;
    auto* node = new (memory) XMLPatternNode(allocator);
    node->m_name = XMLPatternCopyString(allocator, name);
    if (node->m_name == nullptr) {
        Destroy(node);
        return nullptr;
    }
    return node;
}

void XMLPatternNode::Destroy(XMLPatternNode* node)
{
    if (node == nullptr)
        return;
    IQBMemAllocator* allocator = node->m_allocator;
    for (std::uint32_t i = 0; i < node->m_childCount; ++i)
        Destroy(node->m_children[i]);
    for (std::uint32_t i = 0; i < node->m_attributeCount; ++i) {
        XMLPatternAttribute* a = node->m_attributes[i];
        Release(allocator, a->m_name);
        Release(allocator, a->m_value);
        a->~XMLPatternAttribute();
        allocator->Free(a);
    }
    Release(allocator, node->m_children);
    Release(allocator, node->m_attributes);
    Release(allocator, node->m_name);
    Release(allocator, node->m_text);
    node->~XMLPatternNode();
    allocator->Free(node);
}

XMLPatternNode* XMLPatternNode::GetChild(std::int32_t index) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_childCount)
        return nullptr;
    return m_children[index];
}

XMLPatternAttribute* XMLPatternNode::GetAttribute(std::int32_t index) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_attributeCount)
        return nullptr;
    return m_attributes[index];
}

XMLPatternAttribute* XMLPatternNode::FindAttribute(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (std::uint32_t i = 0; i < m_attributeCount; ++i)
        if (std::strcmp(m_attributes[i]->m_name, name) == 0)
            return m_attributes[i];
    return nullptr;
}

std::int32_t XMLPatternNode::SetText(const char* text)
{
    char* copy = XMLPatternCopyString(m_allocator, text);
    if (copy == nullptr)
        return -1;
    Release(m_allocator, m_text);
    m_text = copy;
    return 0;
}

std::int32_t XMLPatternNode::AddAttribute(const char* name, const char* value)
{
    if (!Grow(m_allocator, m_attributes, m_attributeCapacity, m_attributeCount, kAttributeGrowth))
        return -1;
    void* memory = m_allocator->Allocate(sizeof(XMLPatternAttribute));
    if (memory == nullptr)
        return -1;
    auto* a = new (memory) XMLPatternAttribute(m_allocator, this);
    a->m_name = XMLPatternCopyString(m_allocator, name);
    a->m_value = XMLPatternCopyString(m_allocator, value);
    if (a->m_name == nullptr || a->m_value == nullptr) {
        Release(m_allocator, a->m_name);
        Release(m_allocator, a->m_value);
        a->~XMLPatternAttribute();
        m_allocator->Free(a);
        return -1;
    }
    m_attributes[m_attributeCount++] = a;
    return 0;
}

std::int32_t XMLPatternNode::AddChild(XMLPatternNode* child)
{
    if (!Grow(m_allocator, m_children, m_childCapacity, m_childCount, kChildGrowth))
        return -1;
    m_children[m_childCount++] = child;
    child->m_parent = this;
    return 0;
}

void XMLPatternNode::RemoveChild(XMLPatternNode* child)
{
    for (std::uint32_t i = 0; i < m_childCount; ++i) {
        if (m_children[i] != child)
            continue;
        std::memmove(m_children + i, m_children + i + 1, (m_childCount - i - 1) * sizeof(XMLPatternNode*));
        --m_childCount;
        child->m_parent = nullptr;
        return;
    }
}
