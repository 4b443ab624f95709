#include "QBXMLUtilities/XMLPatternReader.hpp"

#include <cstring>
#include <limits>

#include "NRVUtilities/IQBMemAllocator.hpp"

namespace {

constexpr std::uint32_t kPatternGrowth = 20;
constexpr std::uint32_t kStepGrowth = 10;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool EqualsIgnoringCase(const char* a, std::size_t length, const char* b)
{
    if (std::strlen(b) != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

bool SameText(std::string_view text, const char* part, std::uint32_t length)
{
    return text.size() == length && (length == 0 || std::memcmp(text.data(), part, length) == 0);
}

void Release(IQBMemAllocator* allocator, void* block)
{
    if (block != nullptr)
        allocator->Free(block);
}

// Grows an array of plain records by a fixed step; false when memory ran out.
template <typename T>
bool Grow(IQBMemAllocator* allocator, T*& array, std::uint32_t& capacity, std::uint32_t count, std::uint32_t step)
{
    if (count < capacity)
        return true;
    const std::uint64_t bytes = static_cast<std::uint64_t>(capacity + step) * sizeof(T);
    if (bytes > std::numeric_limits<std::uint32_t>::max())
        return false;
    T* bigger = static_cast<T*>(allocator->Allocate(static_cast<std::uint32_t>(bytes)));
    if (bigger == nullptr)
        return false;
    if (count > 0)
        std::memcpy(static_cast<void*>(bigger), array, count * sizeof(T));
    Release(allocator, array);
    array = bigger;
    capacity += step;
    return true;
}

}  // namespace

XMLPatternReader::XMLPatternReader(IQBMemAllocator* allocator) : m_allocator(allocator) {}

XMLPatternReader::~XMLPatternReader()
{
    Reset();
}

void XMLPatternReader::Reset()
{
    while (m_spareCount > 0)
        XMLPatternNode::Destroy(m_spare[--m_spareCount]);
    XMLPatternNode::Destroy(m_root);
    m_root = nullptr;
    m_current = nullptr;
    m_depth = 0;
    m_matched.fill(false);
    FreePatterns();
}

void XMLPatternReader::FreePatterns()
{
    for (std::uint32_t i = 0; i < m_patternCount; ++i) {
        Release(m_allocator, m_patterns[i].steps);
        Release(m_allocator, m_patterns[i].text);
    }
    Release(m_allocator, m_patterns);
    m_patterns = nullptr;
    m_patternCount = 0;
    m_patternCapacity = 0;
}

std::int32_t XMLPatternReader::AddPattern(const char* patternText, std::int32_t patternId,
                                          XMLPatternCallback callback, void* userData, std::int32_t catchAll)
{
    if (patternText == nullptr)
        return XMLPR_PATTERN_SYNTAX;
    if (!Grow(m_allocator, m_patterns, m_patternCapacity, m_patternCount, kPatternGrowth))
        return XMLPR_NO_MEMORY;
    Pattern pattern{-1, nullptr, callback, 0, 0, nullptr, userData, catchAll, -1, nullptr, 0};
    pattern.text = XMLPatternCopyString(m_allocator, patternText);
    if (pattern.text == nullptr)
        return XMLPR_NO_MEMORY;
    const std::int32_t rc = ParsePattern(pattern);
    if (rc != XMLPR_OK) {
        Release(m_allocator, pattern.steps);
        Release(m_allocator, pattern.text);
        return rc;
    }
    pattern.id = patternId;
    for (std::uint32_t i = 0; i < pattern.stepCount; ++i) {
        if (pattern.steps[i].kind == 0) {
            ++pattern.depth;
            pattern.lastName = pattern.steps[i].name;
            pattern.lastNameLength = pattern.steps[i].nameLength;
        }
    }
    m_patterns[m_patternCount++] = pattern;
    return XMLPR_OK;
}

std::int32_t XMLPatternReader::AddStep(Pattern& pattern, const Step& step)
{
    if (!Grow(m_allocator, pattern.steps, pattern.stepCapacity, pattern.stepCount, kStepGrowth))
        return XMLPR_NO_MEMORY;
    pattern.steps[pattern.stepCount++] = step;
    return XMLPR_OK;
}

// Element names separated by "/", each with at most one predicate:
// [@name='value'] (attribute) or [name='value'] (child, not checked).
std::int32_t XMLPatternReader::ParsePattern(Pattern& pattern)
{
    const char* p = pattern.text;
    while (*p == '/')
        ++p;
    while (true) {
        while (IsBlank(*p))
            ++p;
        const char* name = p;
        while (*p != '\0' && *p != '/' && *p != '[')
            ++p;
        const char* nameEnd = p;
        while (nameEnd > name && IsBlank(nameEnd[-1]))
            --nameEnd;
        if (nameEnd == name)
            return XMLPR_PATTERN_SYNTAX;
        std::int32_t rc = AddStep(pattern, Step{0, name, static_cast<std::uint32_t>(nameEnd - name), nullptr, 0});
        if (rc != XMLPR_OK)
            return rc;

        if (*p == '[') {
            const char* close = std::strchr(p, ']');
            if (close == nullptr)
                return XMLPR_PATTERN_SYNTAX;
            const char* q = p + 1;
            while (IsBlank(*q))
                ++q;
            std::int32_t kind = 1;
            if (*q == '@') {
                kind = 2;
                ++q;
            }
            if (close - (p + 1) - (kind == 2 ? 1 : 0) < 4)
                return XMLPR_PATTERN_SYNTAX;
            while (IsBlank(*q))
                ++q;
            const char* key = q;
            while (q < close && !IsBlank(*q) && *q != '=')
                ++q;
            const char* keyEnd = q;
            while (IsBlank(*q))
                ++q;
            if (keyEnd == key || *q != '=')
                return XMLPR_PATTERN_SYNTAX;
            ++q;
            while (IsBlank(*q))
                ++q;
            if (*q != '\'')
                return XMLPR_PATTERN_SYNTAX;
            const char* value = ++q;
            const char* quote = static_cast<const char*>(std::memchr(q, '\'', static_cast<std::size_t>(close - q)));
            if (quote == nullptr || quote + 1 != close)
                return XMLPR_PATTERN_SYNTAX;
            rc = AddStep(pattern, Step{kind, key, static_cast<std::uint32_t>(keyEnd - key), value,
                                       static_cast<std::uint32_t>(quote - value)});
            if (rc != XMLPR_OK)
                return rc;
            p = close + 1;
            while (IsBlank(*p))
                ++p;
            if (*p != '/' && *p != '\0')
                return XMLPR_PATTERN_SYNTAX;
        }
        if (*p == '\0')
            return XMLPR_OK;
        ++p;  // the "/"
    }
}

void XMLPatternReader::DetectEncoding(const char* documentText)
{
    if (documentText == nullptr)
        return;
    const char* open = std::strchr(documentText, '?');
    if (open == nullptr)
        return;
    const char* close = std::strchr(open + 1, '?');
    if (close == nullptr)
        return;
    static const char kKey[] = "encoding";
    const char* p = open + 1;
    const char* found = nullptr;
    for (; p + (sizeof(kKey) - 1) <= close; ++p)
        if (std::strncmp(p, kKey, sizeof(kKey) - 1) == 0) {
            found = p;
            break;
        }
    if (found == nullptr)
        return;
    p = found + sizeof(kKey) - 1;
    while (p < close && IsBlank(*p))
        ++p;
    if (p < close && *p == '=')
        ++p;
    while (p < close && IsBlank(*p))
        ++p;
    // XML allows either quote; documents from other software use both.
    if (p >= close || (*p != '"' && *p != '\''))
        return;
    const char quote = *p++;
    const char* name = p;
    while (p < close && *p != quote)
        ++p;
    if (p >= close)
        return;
    struct Entry {
        const char* name;
        std::int32_t group;
    };
    static const Entry kEncodings[] = {
        {"ISO-8859-1", XML_ENC_ISO_8859_1}, {"ISO-8859-2", XML_ENC_ISO_8859_2},   {"ISO-8859-4", XML_ENC_ISO_8859_4},
        {"ISO-8859-5", XML_ENC_ISO_8859_5}, {"ISO-8859-7", XML_ENC_ISO_8859_7},   {"ISO-8859-9", XML_ENC_ISO_8859_9},
        {"ISO-8859-15", XML_ENC_ISO_8859_15}, {"UTF-8", XML_ENC_UTF8},
    };
    for (const Entry& e : kEncodings)
        if (EqualsIgnoringCase(name, static_cast<std::size_t>(p - name), e.name)) {
            m_encodingGroup = e.group;
            return;
        }
}

void XMLPatternReader::SetCodePageGroup(std::int32_t group)
{
    m_codePageGroup = group;
    m_codePage = XMLCodePageForGroup(group);
}

std::uint32_t XMLPatternReader::ConversionPage() const
{
    return m_encodingGroup == XML_ENC_UTF8 && m_codePageGroup != XML_ENC_UTF8 ? m_codePage : 0;
}

bool XMLPatternReader::Matches(const Pattern& pattern, const XMLPatternNode* element) const
{
    if (pattern.catchAll != 0)
        return element != m_root;
    const XMLPatternNode* node = nullptr;
    for (std::uint32_t i = 0; i < pattern.stepCount; ++i) {
        const Step& step = pattern.steps[i];
        if (step.kind == 0) {
            if (node == nullptr) {
                if (!SameText(m_root->NameView(), step.name, step.nameLength))
                    return false;
                node = m_root;
                continue;
            }
            const XMLPatternNode* next = nullptr;
            for (std::int32_t c = 0; c < node->GetChildCount() && next == nullptr; ++c)
                if (SameText(node->GetChild(c)->NameView(), step.name, step.nameLength))
                    next = node->GetChild(c);
            if (next == nullptr)
                return false;
            node = next;
        } else if (step.kind == 2) {
            bool found = false;
            for (std::int32_t a = 0; a < node->GetAttributeCount() && !found; ++a) {
                const XMLPatternAttribute* attribute = node->GetAttribute(a);
                found = SameText(attribute->NameView(), step.name, step.nameLength) &&
                        SameText(attribute->ValueView(), step.value, step.valueLength);
            }
            if (!found)
                return false;
        }
    }
    return node == element && node->GetChildCount() == 0;
}

std::int32_t XMLPatternReader::RunMatcher(XMLPatternNode* element, std::int32_t depth)
{
    if (m_root == nullptr || m_root->GetName()[0] == '\0')
        return XMLPR_OK;
    const std::string_view name = element->NameView();
    for (std::uint32_t i = 0; i < m_patternCount; ++i) {
        const Pattern& pattern = m_patterns[i];
        if (pattern.callback == nullptr)
            continue;
        // Each name step goes one element down from the root, so only the
        // element at the depth of the last one, with its name, can match.
        if (pattern.catchAll == 0 &&
            (pattern.depth != depth || !SameText(name, pattern.lastName, pattern.lastNameLength)))
            continue;
        if (!Matches(pattern, element))
            continue;
        std::int32_t abort = 0;
        m_lastCallbackResult = pattern.callback(pattern.id, m_root, element, pattern.userData, &abort);
        return abort != 0 ? XMLPR_ABORTED : XMLPR_OK;
    }
    return XMLPR_OK;
}

XMLPatternNode* XMLPatternReader::TakeNode(std::string_view name)
{
    if (m_spareCount == 0)
        return XMLPatternNode::Create(m_allocator, name);
    XMLPatternNode* node = m_spare[--m_spareCount];
    if (node->Reuse(name) != 0) {
        m_spare[m_spareCount++] = node;
        return nullptr;
    }
    return node;
}

void XMLPatternReader::KeepNode(XMLPatternNode* node)
{
    // An element ends after its children, so its node has none left.
    if (node->GetChildCount() == 0 && m_spareCount < kMaxDepth)
        m_spare[m_spareCount++] = node;
    else
        XMLPatternNode::Destroy(node);
}

std::int32_t XMLPatternReader::HandleSAXEvent(std::int32_t eventType, const char* name, const char* text)
{
    return HandleSAXEvent(eventType, name != nullptr ? std::string_view(name) : std::string_view(),
                          text != nullptr ? std::string_view(text) : std::string_view());
}

std::int32_t XMLPatternReader::HandleSAXEvent(std::int32_t eventType, std::string_view name, std::string_view text)
{
    switch (eventType) {
    case XMLPR_EVENT_ELEMENT_START: {
        if (m_root == nullptr) {
            m_root = TakeNode(name);
            if (m_root == nullptr)
                return XMLPR_NO_MEMORY;
            m_current = m_root;
            m_depth = 0;
            m_matched[0] = false;
            return XMLPR_OK;
        }
        if (m_current == nullptr)
            return XMLPR_NO_CURRENT_ELEMENT;
        if (!m_matched[m_depth]) {
            m_matched[m_depth] = true;
            const std::int32_t rc = RunMatcher(m_current, m_depth);
            if (rc != XMLPR_OK)
                return rc;
        }
        // The matched flags are per depth; a deeper document is refused
        // rather than written past them.
        if (m_depth + 1 >= kMaxDepth)
            return XMLPR_INDEX_OUT_OF_RANGE;
        XMLPatternNode* child = TakeNode(name);
        if (child == nullptr)
            return XMLPR_NO_MEMORY;
        if (m_current->AddChild(child) != 0) {
            KeepNode(child);
            return XMLPR_NO_MEMORY;
        }
        m_current = child;
        ++m_depth;
        m_matched[m_depth] = false;
        return XMLPR_OK;
    }
    case XMLPR_EVENT_TEXT:
        if (m_current == nullptr)
            return XMLPR_NO_CURRENT_ELEMENT;
        return m_current->SetText(text, ConversionPage()) == 0 ? XMLPR_OK : XMLPR_NO_MEMORY;
    case XMLPR_EVENT_ELEMENT_END: {
        if (m_current == nullptr)
            return XMLPR_NO_CURRENT_ELEMENT;
        std::int32_t rc = XMLPR_OK;
        if (!m_matched[m_depth]) {
            m_matched[m_depth] = true;
            rc = RunMatcher(m_current, m_depth);
        }
        XMLPatternNode* ended = m_current;
        XMLPatternNode* parent = ended->GetParent();
        if (parent != nullptr) {
            parent->RemoveChild(ended);
            KeepNode(ended);
            m_current = parent;
            --m_depth;
        } else {
            m_current = nullptr;  // the root lives until Reset
        }
        return rc;
    }
    case XMLPR_EVENT_ATTRIBUTE:
        if (m_current == nullptr)
            return XMLPR_NO_CURRENT_ELEMENT;
        return m_current->AddAttribute(name, text, ConversionPage()) == 0 ? XMLPR_OK : XMLPR_NO_MEMORY;
    default:
        return XMLPR_UNKNOWN_EVENT;
    }
}
