#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "QBXMLUtilities/XMLEncoding.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"

class IQBMemAllocator;

// Called for an element whose path matched a pattern. Setting *abort to
// non-zero stops the parse with -6. The result is kept as the reader's last
// callback result.
using XMLPatternCallback = std::int32_t (*)(std::int32_t patternId, XMLPatternNode* root, XMLPatternNode* current,
                                            void* userData, std::int32_t* abort);

// Result codes of the reader.
enum XMLPatternResult : std::int32_t {
    XMLPR_OK = 0,
    XMLPR_NO_MEMORY = -1,
    XMLPR_NO_CURRENT_ELEMENT = -2,
    XMLPR_UNKNOWN_EVENT = -3,
    XMLPR_INDEX_OUT_OF_RANGE = -4,  // also: nesting deeper than the reader keeps
    XMLPR_PATTERN_SYNTAX = -5,
    XMLPR_ABORTED = -6,
};

// Events of HandleSAXEvent.
enum XMLPatternEvent : std::int32_t {
    XMLPR_EVENT_ELEMENT_START = 0,
    XMLPR_EVENT_TEXT = 1,
    XMLPR_EVENT_ELEMENT_END = 2,
    XMLPR_EVENT_ATTRIBUTE = 3,
};

// Reads a document by element paths: loaders register the paths they care
// about ("UnitSystem/UnitTypes/UnitType", "A/B[@id='x']"), each with a
// callback, and feed the SAX events in. Only the chain of open elements is
// kept; the callback of the first matching pattern fires once per element,
// before its first child or at its end when it has none. Texts and attribute
// values of a UTF-8 document are converted into the display language's code
// page when a callback reads them. A reader serves one document.
class XMLPatternReader {
public:
    // Elements nested deeper than this are refused with -4.
    static constexpr int kMaxDepth = 100;
    // Characters a converted text or value keeps; the rest is cut.
    static constexpr int kMaxConvertedUnits = static_cast<int>(kXMLMaxConvertedUnits);

    explicit XMLPatternReader(IQBMemAllocator* allocator);
    ~XMLPatternReader();
    XMLPatternReader(const XMLPatternReader&) = delete;
    XMLPatternReader& operator=(const XMLPatternReader&) = delete;

    std::int32_t AddPattern(const char* patternText, std::int32_t patternId, XMLPatternCallback callback,
                            void* userData, std::int32_t catchAll);
    // Reads the encoding of the XML declaration at the start of the text.
    void DetectEncoding(const char* documentText);
    // 0 switches the UTF-8 conversion off.
    void SetCodePageGroup(std::int32_t group);
    // Names and texts end at their first NUL; a null one is "".
    std::int32_t HandleSAXEvent(std::int32_t eventType, const char* name, const char* text);
    // The same for the ranges the parser hands over, without copying them
    // into terminated strings first.
    std::int32_t HandleSAXEvent(std::int32_t eventType, std::string_view name, std::string_view text);
    // Frees the node tree and the patterns.
    void Reset();

    std::int32_t GetEncodingGroup() const { return m_encodingGroup; }
    std::int32_t GetCodePageGroup() const { return m_codePageGroup; }
    std::uint32_t GetCodePage() const { return m_codePage; }
    std::int32_t GetLastCallbackResult() const { return m_lastCallbackResult; }
    XMLPatternNode* GetRoot() const { return m_root; }
    XMLPatternNode* GetCurrent() const { return m_current; }

private:
    struct Step {
        std::int32_t kind;  // 0 element name, 1 child predicate, 2 attribute predicate
        const char* name;
        std::uint32_t nameLength;
        const char* value;
        std::uint32_t valueLength;
    };
    struct Pattern {
        std::int32_t id;
        char* text;
        XMLPatternCallback callback;
        std::uint32_t stepCapacity;
        std::uint32_t stepCount;
        Step* steps;
        void* userData;
        std::int32_t catchAll;
        // Depth of the elements the name steps lead to, and the last name:
        // an element elsewhere or of another name is passed over at once.
        std::int32_t depth;
        const char* lastName;
        std::uint32_t lastNameLength;
    };

    std::int32_t ParsePattern(Pattern& pattern);
    std::int32_t AddStep(Pattern& pattern, const Step& step);
    bool Matches(const Pattern& pattern, const XMLPatternNode* element) const;
    std::int32_t RunMatcher(XMLPatternNode* element, std::int32_t depth);
    // The code page texts and values are converted into, 0 for none.
    std::uint32_t ConversionPage() const;
    // A node for a new element: one an ended element left, or a new one.
    XMLPatternNode* TakeNode(std::string_view name);
    // Keeps the node of an ended element for the next element.
    void KeepNode(XMLPatternNode* node);
    void FreePatterns();

    std::int32_t m_encodingGroup = XML_ENC_ISO_8859_1;
    std::int32_t m_codePageGroup = XML_ENC_ISO_8859_1;
    std::uint32_t m_codePage = 28591;
    IQBMemAllocator* m_allocator;
    std::uint32_t m_patternCapacity = 0;
    std::uint32_t m_patternCount = 0;
    Pattern* m_patterns = nullptr;
    std::array<bool, kMaxDepth> m_matched{};
    std::int32_t m_depth = 0;
    std::int32_t m_lastCallbackResult = 0;
    XMLPatternNode* m_root = nullptr;
    XMLPatternNode* m_current = nullptr;
    // Nodes of ended elements, kept with their buffers for the elements that
    // follow: a document allocates for its deepest nesting, not its length.
    XMLPatternNode* m_spare[kMaxDepth] = {};
    std::int32_t m_spareCount = 0;
};
