#include "QBXMLUtilities/XMLPatternNode.hpp"

#include <cstring>
#include <limits>
#include <new>

#include "NRVUtilities/IQBMemAllocator.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"

namespace {

constexpr std::uint32_t kChildGrowth = 10;
constexpr std::uint32_t kAttributeGrowth = 5;
// Text buffers grow in these steps, so that a reused buffer seldom grows.
constexpr std::uint32_t kTextGranule = 32;

void FreeBlock(IQBMemAllocator* allocator, void* block)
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
    FreeBlock(allocator, array);
    array = bigger;
    capacity += step;
    return true;
}

std::string_view UpToNul(std::string_view text)
{
    const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
    return nul == nullptr ? text : text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
}

std::string_view OrEmpty(const char* text)
{
    return text == nullptr ? std::string_view() : std::string_view(text);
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

// ---- XMLPatternText --------------------------------------------------------

const char* XMLPatternText::Get() const
{
    if (m_bytes == nullptr)
        return "";
    if (m_pendingCodePage != 0) {
        m_length = static_cast<std::uint32_t>(XMLConvertUTF8ToCodePage(m_bytes, m_length, m_pendingCodePage));
        m_pendingCodePage = 0;
    }
    return m_bytes;
}

std::string_view XMLPatternText::View() const
{
    const char* text = Get();
    return std::string_view(text, m_bytes == nullptr ? 0 : m_length);
}

bool XMLPatternText::Assign(IQBMemAllocator* allocator, std::string_view text, std::uint32_t codePage)
{
    if (text.size() >= std::numeric_limits<std::uint32_t>::max() - kTextGranule)
        return false;
    const auto needed = static_cast<std::uint32_t>(text.size() + 1);
    if (needed > m_capacity) {
        // Room for the whole range; a NUL may end the text sooner.
        const std::uint32_t capacity = (needed + kTextGranule - 1) / kTextGranule * kTextGranule;
        char* bigger = static_cast<char*>(allocator->Allocate(capacity));
        if (bigger == nullptr)
            return false;
        FreeBlock(allocator, m_bytes);
        m_bytes = bigger;
        m_capacity = capacity;
    }
    // Most names and values are a few bytes: copied while looking for the
    // NUL, they cost less than a search and a copy.
    std::size_t n = 0;
    if (text.size() > 64) {
        n = UpToNul(text).size();
        std::memcpy(m_bytes, text.data(), n);
    } else {
        for (; n < text.size() && text[n] != '\0'; ++n)
            m_bytes[n] = text[n];
    }
    m_bytes[n] = '\0';
    m_length = static_cast<std::uint32_t>(n);
    m_pendingCodePage = codePage;
    return true;
}

void XMLPatternText::Clear()
{
    if (m_bytes != nullptr)
        m_bytes[0] = '\0';
    m_length = 0;
    m_pendingCodePage = 0;
}

void XMLPatternText::Release(IQBMemAllocator* allocator)
{
    ::FreeBlock(allocator, m_bytes);
    m_bytes = nullptr;
    m_capacity = 0;
    m_length = 0;
    m_pendingCodePage = 0;
}

// ---- XMLPatternNode --------------------------------------------------------

XMLPatternNode* XMLPatternNode::Create(IQBMemAllocator* allocator, const char* name)
{
    return Create(allocator, OrEmpty(name));
}

XMLPatternNode* XMLPatternNode::Create(IQBMemAllocator* allocator, std::string_view name)
{
    void* memory = allocator->Allocate(sizeof(XMLPatternNode));
    if (memory == nullptr)
        return nullptr;
    auto* node = new (memory) XMLPatternNode(allocator);
    if (!node->m_name.Assign(allocator, name, 0)) {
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
    for (std::uint32_t i = 0; i < node->m_attributesMade; ++i) {
        XMLPatternAttribute* a = node->m_attributes[i];
        a->m_name.Release(allocator);
        a->m_value.Release(allocator);
        a->~XMLPatternAttribute();
        allocator->Free(a);
    }
    FreeBlock(allocator, node->m_children);
    FreeBlock(allocator, node->m_attributes);
    node->m_name.Release(allocator);
    node->m_text.Release(allocator);
    node->~XMLPatternNode();
    allocator->Free(node);
}

std::int32_t XMLPatternNode::Reuse(std::string_view name)
{
    m_attributeCount = 0;
    m_text.Clear();
    return m_name.Assign(m_allocator, name, 0) ? 0 : -1;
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
        if (std::strcmp(m_attributes[i]->GetName(), name) == 0)
            return m_attributes[i];
    return nullptr;
}

std::int32_t XMLPatternNode::SetText(const char* text)
{
    return SetText(OrEmpty(text), 0);
}

std::int32_t XMLPatternNode::SetText(std::string_view text, std::uint32_t codePage)
{
    return m_text.Assign(m_allocator, text, codePage) ? 0 : -1;
}

std::int32_t XMLPatternNode::AddAttribute(const char* name, const char* value)
{
    return AddAttribute(OrEmpty(name), OrEmpty(value), 0);
}

std::int32_t XMLPatternNode::AddAttribute(std::string_view name, std::string_view value, std::uint32_t codePage)
{
    if (m_attributeCount == m_attributesMade) {
        if (!Grow(m_allocator, m_attributes, m_attributeCapacity, m_attributesMade, kAttributeGrowth))
            return -1;
        void* memory = m_allocator->Allocate(sizeof(XMLPatternAttribute));
        if (memory == nullptr)
            return -1;
        m_attributes[m_attributesMade++] = new (memory) XMLPatternAttribute();
    }
    // An attribute that could not be stored whole is not added; its record
    // stays for the next one.
    XMLPatternAttribute* a = m_attributes[m_attributeCount];
    if (!a->m_name.Assign(m_allocator, name, 0) || !a->m_value.Assign(m_allocator, value, codePage))
        return -1;
    ++m_attributeCount;
    return 0;
}

std::int32_t XMLPatternNode::SetAttribute(const char* name, const char* value)
{
    XMLPatternAttribute* existing = FindAttribute(name != nullptr ? name : "");
    if (existing == nullptr)
        return AddAttribute(name, value);
    return existing->m_value.Assign(m_allocator, OrEmpty(value), 0) ? 0 : -1;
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
