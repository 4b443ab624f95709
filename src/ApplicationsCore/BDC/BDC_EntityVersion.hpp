#pragma once

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_Types.hpp"
#include "NRVUtilities/DateTime.hpp"

class QBXMLWRTRElement;

// When and where an entity last changed. A new entity carries its creation
// time and this display's node until the loader sets the file's stamps.
class BDC_EntityVersion {
public:
    BDC_EntityVersion();
    virtual ~BDC_EntityVersion() = default;
    BDC_EntityVersion(const BDC_EntityVersion&) = delete;
    BDC_EntityVersion& operator=(const BDC_EntityVersion&) = delete;

    // "lastModified", then "sourceNode" unless it is undefined.
    virtual void WriteXMLAttributes(QBXMLWRTRElement* element);

    // lastModified = now, sourceNode = this display; 0.
    OperationResult MarkModified();
    // What every setter of a persisted attribute ends with: stamp and flag the
    // entity as changed, except while a setup file is loaded.
    void StampModified();

    const DateTime& GetLastModified() const { return m_lastModified; }
    void SetLastModified(const DateTime& time) { m_lastModified = time; }
    const BDC_ERID& GetSourceNode() const { return m_sourceNode; }
    void SetSourceNode(const BDC_ERID& node) { m_sourceNode = node; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

private:
    DateTime m_lastModified;
    BDC_ERID m_sourceNode;
    bool m_modified = false;
};
