#pragma once

#include "QBXMLUtilities/XMLSAXParse.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Helpers shared by the unit system, the representation system and the
// spatial catalog.

// The text without leading and trailing blanks (only the space character;
// tabs and line ends are text). A NUL ends the text.
std::string TrimSpaces(std::string_view text);

// Rounds to the nearest integer, ties to the odd neighbour, symmetric about
// zero (2.5 gives 3, -2.5 gives -3). Values beyond the 16-bit range give the
// nearest end of the range; NaN gives 0.
std::int16_t RoundHalfToOdd(double x);

// --- Adapters from the SAX parser to the XML path-pattern reader ---
//
// The parser's user data is the XMLPatternReader that receives the events.
// Names and values longer than the adapters' 1000-character buffers are
// refused: the handler returns kXMLAdapterTextTooLong, which stops the parse.

class XMLPatternNode;

constexpr std::size_t kXMLAdapterBufferSize = 1000;
constexpr std::int32_t kXMLAdapterTextTooLong = -7;

std::int32_t XMLStartElementHandler(void* userData, const XMLSAXRange* nameSpace,
                                    const XMLSAXRange* localName, const XMLSAXRange* qualifiedName,
                                    const XMLSAXAttributeList* attributes);
std::int32_t XMLEndElementHandler(void* userData, const XMLSAXRange* nameSpace, const XMLSAXRange* localName,
                                  const XMLSAXRange* qualifiedName);
std::int32_t XMLCharacterDataHandler(void* userData, const XMLSAXRange* text);

// Installed for every other callback: does nothing.
std::int32_t XMLIgnoreHandler(void* userData);
std::int32_t XMLIgnoreHandler(void* userData, const XMLSAXRange* range);
std::int32_t XMLIgnoreHandler(void* userData, const XMLSAXRange* first, const XMLSAXRange* second);
std::int32_t XMLIgnoreHandler(void* userData, const XMLSAXRange* first, const XMLSAXRange* second,
                              const XMLSAXRange* third);
std::int32_t XMLIgnoreHandler(void* userData, std::int32_t first, std::int32_t second);
std::int32_t XMLIgnoreHandler(void* userData, const char* position);
std::int32_t XMLIgnoreHandler(void* userData, const XMLSAXError* error);

// The three handler tables that feed a pattern reader: the adapters above for
// elements and text, XMLIgnoreHandler for everything else.
void XMLSetPatternReaderHandlers(XMLSAXContentHandlers& content, XMLSAXLexicalHandlers& lexical,
                                 XMLSAXErrorHandlers& errors);

// The same for documents read by local names: elements reach the reader
// without their namespace prefix ("spatial:MBR" as "MBR"), so paths name
// them bare; attributes keep their names as written.
std::int32_t XMLStartElementLocalNameHandler(void* userData, const XMLSAXRange* nameSpace,
                                             const XMLSAXRange* localName, const XMLSAXRange* qualifiedName,
                                             const XMLSAXAttributeList* attributes);
std::int32_t XMLEndElementLocalNameHandler(void* userData, const XMLSAXRange* nameSpace,
                                           const XMLSAXRange* localName, const XMLSAXRange* qualifiedName);
void XMLSetLocalNamePatternReaderHandlers(XMLSAXContentHandlers& content, XMLSAXLexicalHandlers& lexical,
                                          XMLSAXErrorHandlers& errors);

// Writes the node and its ancestors (name and text, then each attribute's name
// and value, separated by two blanks) to standard output.
void DumpXMLNodePath(const XMLPatternNode* node);
