#pragma once

#include <string>
#include <vector>

#include "PoolXmlDocument.hpp"

namespace poolgen {

// Reads one pool source into the pool's definition. The root element
// <ObjectPool> names the pool's file, install folder, namespace and id
// ranges; every element named by an object type defines one object, and one
// nested in a mask, container, key, button, soft key mask or list is also
// its parent's child there. <Child>, <OnEvent>, <Point>, <Row>, <Command>
// and <VTPlus> give the rest of a record.
class PoolSourceReader : private PoolXmlDocument {
public:
    PoolSourceReader(PoolDefinition& pool, Diagnostics& diagnostics) : m_pool(pool), m_diagnostics(diagnostics) {}

    bool ReadFile(const std::string& path) { return Read(path, m_diagnostics); }

private:
    struct Frame {
        std::string element;
        int object = -1;  // index of the object this element defines or belongs to
        bool isObject = false;
    };

    void OnStart(const std::string& element, const std::map<std::string, std::string>& attributes,
                 const SourcePlace& place) override;
    void OnText(const std::string& text) override;
    void OnEnd(const std::string& element) override;

    void ReadSettings(const std::map<std::string, std::string>& attributes, const SourcePlace& place);
    void StartObject(std::uint8_t type, const std::string& element, std::map<std::string, std::string> attributes,
                     const SourcePlace& place);
    void StartPart(const std::string& element, const std::map<std::string, std::string>& attributes,
                   const SourcePlace& place);
    SourceObject* Owner();
    std::string Take(std::map<std::string, std::string>& attributes, const std::string& name);
    std::int32_t Number(const std::string& text, const SourcePlace& place);

    PoolDefinition& m_pool;
    Diagnostics& m_diagnostics;
    std::vector<Frame> m_frames;
    std::string m_rowText;
};

} // namespace poolgen
