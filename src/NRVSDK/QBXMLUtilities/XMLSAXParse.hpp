#pragma once

#include <cstddef>
#include <cstdint>

// The one XML tokenizer of the program. XMLSAXParse walks a zero-terminated
// document once and reports what it finds through three tables of callbacks;
// it builds no tree and copies nothing it does not have to. Every name, text
// and value arrives as a range into the document (or into a parser-owned
// string when normalisation changed it) and is valid only during the callback.

// First and last character, both inclusive. An empty range has first == nullptr.
struct XMLSAXRange {
    const char* first;
    const char* last;
};

struct XMLSAXAttribute {
    XMLSAXRange qualifiedName;
    // The namespace name bound to the prefix, else the prefix as written, else empty.
    XMLSAXRange nameSpace;
    XMLSAXRange localName;
    // After normalisation: references replaced, line ends turned into blanks.
    XMLSAXRange value;
};
static_assert(sizeof(XMLSAXAttribute) == 4 * sizeof(XMLSAXRange));

struct XMLSAXAttributeList {
    std::int32_t count;
    const XMLSAXAttribute* entries;
};

// Filled on failure.
struct XMLSAXError {
    std::uint32_t code;
    std::uint32_t column;  // 1-based, in bytes from the start of the line
    std::uint32_t line;    // 1-based
    std::uint32_t callbackResult;  // the non-zero callback result, for code 23
};
static_assert(sizeof(XMLSAXError) == 16);

// Error codes of the error record.
enum XMLSAXErrorCode : std::uint32_t {
    XMLSAX_ERR_OPEN_ELEMENTS = 2,          // document ended with open elements, or a mismatched end tag
    XMLSAX_ERR_MEMORY = 4,                 // out of memory, or entity expansion too deep or too large
    XMLSAX_ERR_SECOND_COLON = 5,
    XMLSAX_ERR_UNEXPECTED_END = 7,         // the document ends inside a construct
    XMLSAX_ERR_BAD_NAME = 8,
    XMLSAX_ERR_ATTRIBUTE_SYNTAX = 9,       // also: an attribute named twice in one start tag
    XMLSAX_ERR_TOO_DEEP = 10,              // more than 50 open elements
    XMLSAX_ERR_TOO_MANY_ATTRIBUTES = 11,   // more than 25 in one start tag
    XMLSAX_ERR_TOO_MANY_NAMESPACES = 12,   // more than 25 declarations in scope
    XMLSAX_ERR_BAD_REFERENCE = 13,
    XMLSAX_ERR_CHARREF_RANGE = 14,         // character reference above 255, or to a control character XML forbids
    XMLSAX_ERR_UNDECLARED_ENTITY = 15,
    XMLSAX_ERR_SYNTAX = 16,
    XMLSAX_WARN_UNBOUND_PREFIX = 17,       // a warning: parsing goes on
    XMLSAX_ERR_QUOTE_EXPECTED = 19,
    XMLSAX_ERR_CALLBACK = 23,
};

// Limits of one parse.
constexpr int kXMLSAXMaxOpenElements = 50;
constexpr int kXMLSAXMaxAttributes = 25;
constexpr int kXMLSAXMaxNamespaces = 25;
// Entity references inside entity values, in attribute values and in the
// internal subset, are followed at most this many levels deep.
constexpr int kXMLSAXMaxEntityDepth = 5;
// Bytes that entity expansion may add to one document (attribute values and
// parameter entities together); beyond it the parse stops with error 4.
constexpr std::size_t kXMLSAXMaxEntityExpansion = 8u * 1024u * 1024u;

// Every handler receives the user data first and returns non-zero to stop the
// parse with error 23. Null slots are skipped.
using XMLSAXCharactersFn = std::int32_t (*)(void* user, const XMLSAXRange* text);
using XMLSAXEndDocumentFn = std::int32_t (*)(void* user, std::int32_t openElements, std::int32_t state);
using XMLSAXEndElementFn = std::int32_t (*)(void* user, const XMLSAXRange* nameSpace,
                                            const XMLSAXRange* localName, const XMLSAXRange* qualifiedName);
using XMLSAXEndPrefixMappingFn = std::int32_t (*)(void* user, const XMLSAXRange* prefix);
using XMLSAXProcessingInstructionFn = std::int32_t (*)(void* user, const XMLSAXRange* target,
                                                       const XMLSAXRange* data);
using XMLSAXStartDocumentFn = std::int32_t (*)(void* user, std::int32_t zero, std::int32_t state);
using XMLSAXStartElementFn = std::int32_t (*)(void* user, const XMLSAXRange* nameSpace,
                                              const XMLSAXRange* localName, const XMLSAXRange* qualifiedName,
                                              const XMLSAXAttributeList* attributes);
using XMLSAXStartPrefixMappingFn = std::int32_t (*)(void* user, const XMLSAXRange* prefix,
                                                    const XMLSAXRange* nameSpace);
using XMLSAXUnusedFn = std::int32_t (*)(void* user);

using XMLSAXCommentFn = std::int32_t (*)(void* user, const XMLSAXRange* text);
using XMLSAXEndCDataFn = std::int32_t (*)(void* user);
// Receives the position of the final ">" of the document type declaration.
using XMLSAXEndDTDFn = std::int32_t (*)(void* user, const char* position);
using XMLSAXStartCDataFn = std::int32_t (*)(void* user);
using XMLSAXStartDTDFn = std::int32_t (*)(void* user, const XMLSAXRange* name, const XMLSAXRange* publicId,
                                          const XMLSAXRange* systemId);

using XMLSAXErrorFn = std::int32_t (*)(void* user, const XMLSAXError* error);

// Slot order is part of the interface: loaders fill the tables positionally.
struct XMLSAXContentHandlers {
    XMLSAXCharactersFn Characters;                        // 0
    XMLSAXEndDocumentFn EndDocument;                      // 1
    XMLSAXEndElementFn EndElement;                        // 2 (also right after an empty element's start)
    XMLSAXEndPrefixMappingFn EndPrefixMapping;            // 3
    XMLSAXUnusedFn Unused4;                               // 4 (never called)
    XMLSAXProcessingInstructionFn ProcessingInstruction;  // 5
    XMLSAXUnusedFn Unused6;                               // 6 (never called)
    XMLSAXStartDocumentFn StartDocument;                  // 7 (called with 0, 7)
    XMLSAXStartElementFn StartElement;                    // 8
    XMLSAXStartPrefixMappingFn StartPrefixMapping;        // 9
};
static_assert(sizeof(XMLSAXContentHandlers) == 10 * sizeof(void*));

struct XMLSAXLexicalHandlers {
    XMLSAXCommentFn Comment;    // 0
    XMLSAXEndCDataFn EndCData;  // 1
    XMLSAXEndDTDFn EndDTD;      // 2
    XMLSAXStartCDataFn StartCData;  // 3
    XMLSAXStartDTDFn StartDTD;  // 4
};
static_assert(sizeof(XMLSAXLexicalHandlers) == 5 * sizeof(void*));

struct XMLSAXErrorHandlers {
    XMLSAXErrorFn Warning;  // 0: code 17 only; parsing goes on
    XMLSAXErrorFn Error;    // 1: every other error the parser finds itself
    XMLSAXErrorFn Unused2;  // 2 (never called)
};
static_assert(sizeof(XMLSAXErrorHandlers) == 3 * sizeof(void*));

// Parses the zero-terminated text (length is not used: the zero byte ends the
// document). Returns 0 when the document was read to its end, -1 on any error
// with the details in the error record. A null table returns -1 at once
// without touching the record.
std::int32_t XMLSAXParse(const char* text, std::size_t length, void* userData,
                         const XMLSAXContentHandlers* content, const XMLSAXLexicalHandlers* lexical,
                         const XMLSAXErrorHandlers* errors, XMLSAXError* errorRecord);
