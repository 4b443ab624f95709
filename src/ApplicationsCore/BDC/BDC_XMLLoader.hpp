#pragma once

#include <cstdint>
#include <cstdio>

class BDC_SetupRoot;
class XMLPatternNode;
class XMLPatternReader;

// What every pattern handler is given: the reader and the root being filled.
struct BDC_XMLLoadContext {
    XMLPatternReader* reader;
    BDC_SetupRoot* root;
    // The pattern being handled, for handlers that serve several.
    std::int32_t patternId = -1;
};

// A handler of one pattern: reads the matched element into the root, or
// rejects it with BDC_XMLLoader::Reject.
using BDC_XMLPatternHandler = void (*)(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                       std::int32_t* stop);

// Reads setup.fds into the setup root: the whole file into memory, each
// element of the path table to its pattern's handler, then the root resolves
// every reference. A rejected element or an unresolved reference leaves an
// empty root with load status 33. Runs on the setup task's thread under the
// root lock, with SetupLoadInProgress set.
class BDC_XMLLoader {
public:
    BDC_XMLLoader() = default;
    virtual ~BDC_XMLLoader() = default;
    BDC_XMLLoader(const BDC_XMLLoader&) = delete;
    BDC_XMLLoader& operator=(const BDC_XMLLoader&) = delete;

    // Load, then the root's reference resolution.
    void Initialize(std::FILE* setupFile);
    // Always 0; the outcome is the root's load status.
    std::int32_t Load(std::FILE* setupFile);

    std::int32_t GetFileEncodingGroup() const { return m_fileEncodingGroup; }
    void SetDisplayCodePageGroup(std::int32_t group) { m_displayCodePageGroup = group; }

    // Logs "XML Loader: <pattern> - Setup.fds file not loaded: <reason>" and
    // abandons the load (AbortLoad).
    static void Reject(BDC_XMLLoadContext& context, std::int32_t* stop, const char* pattern, const char* reason);
    // Clears the root under its lock, loaded false, status 33, parse stopped.
    static void AbortLoad(BDC_SetupRoot* root, std::int32_t* stop);
    // Logged as unmatched: the load goes on.
    static void Unmatched();

private:
    static std::int32_t HandlePattern(std::int32_t patternId, XMLPatternNode* root, XMLPatternNode* element,
                                      void* userData, std::int32_t* stop);

    std::int32_t m_fileEncodingGroup = 1;
    std::int32_t m_displayCodePageGroup = 1;
};
