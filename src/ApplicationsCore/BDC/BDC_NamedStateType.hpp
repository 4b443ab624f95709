#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_Types.hpp"
#include "NRVUtilities/DateTime.hpp"

class QBXMLWRTRElement;

// Root of the crops: a named item with a 32-bit id instead of an ERID.
class BDC_NamedStateType {
public:
    BDC_NamedStateType(const std::string& name, std::uint32_t id);
    virtual ~BDC_NamedStateType() = default;
    BDC_NamedStateType(const BDC_NamedStateType&) = delete;
    BDC_NamedStateType& operator=(const BDC_NamedStateType&) = delete;

    // With the id, the ERID {id, qualifier, 0, 0} of an inclusion list.
    virtual std::uint32_t GetNumberQualifier() const = 0;
    virtual bool IsSameEntity(const BDC_NamedStateType* other) const;
    virtual void WriteVersionAttributes(QBXMLWRTRElement* element);

    OperationResult GetId(std::uint32_t* id) const;
    std::uint32_t Id() const { return m_id; }
    void SetId(std::uint32_t id);
    bool GetActive() const { return m_active; }
    void SetActive(bool active);
    OperationResult GetName(std::string* name) const;
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name);
    const DateTime& GetLastModified() const { return m_lastModified; }
    void SetLastModified(const DateTime& time) { m_lastModified = time; }
    const BDC_ERID& GetSourceNode() const { return m_sourceNode; }
    void SetSourceNode(const BDC_ERID& node) { m_sourceNode = node; }
    // Unlike a replication entity's stamp, it records no node.
    void MarkModified();

protected:
    // What the setters of persisted values end with.
    void StampUnlessLoading();

private:

    std::uint32_t m_id;
    bool m_active = true;
    std::string m_name;
    DateTime m_lastModified;
    BDC_ERID m_sourceNode;
};
