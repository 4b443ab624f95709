#pragma once

#include <cstdint>

#include "OBDTool/OBDEvent.hpp"

class CDiagnosticManager;
class CNodeTable;
class COBDToolScreens;

// A screen's message handler: the user interface manager makes one of the
// two main handlers current and hands it the tool's events; sub-handlers
// return control to their parent.
class CAMsgHandler {
public:
    enum Id : std::uint32_t { ADDRESSES = 0, TROUBLE_CODES = 1, ADDRESS_DETAILS = 2, CODES_LIST = 3 };

    explicit CAMsgHandler(std::uint32_t id, CAMsgHandler* parent = nullptr) : m_id(id), m_parent(parent) {}
    virtual ~CAMsgHandler() = default;

    virtual std::uint32_t Activate()
    {
        m_active = 1;
        return 0;
    }
    virtual std::uint32_t HandleEvent(const OBDEvent_T&) { return 0; }
    virtual std::uint32_t Enter() { return 0; }
    virtual std::uint32_t Leave() { return 0; }
    virtual std::uint32_t Deactivate()
    {
        m_active = 0;
        return 0;
    }
    virtual std::uint32_t ReturnToParent(std::uint32_t result)
    {
        return m_parent ? m_parent->OnChildReturn(result, this) : 0;
    }
    virtual std::uint32_t OnChildReturn(std::uint32_t, CAMsgHandler*) { return 0; }

    // What the handler draws on, and the node table it shows.
    void SetScreens(COBDToolScreens* screens, CNodeTable* nodes)
    {
        m_screens = screens;
        m_nodes = nodes;
    }

    std::uint32_t GetId() const { return m_id; }
    bool IsActive() const { return m_active != 0; }

protected:
    COBDToolScreens* m_screens = nullptr;
    CNodeTable* m_nodes = nullptr;

private:
    std::uint32_t m_id;
    std::uint32_t m_active = 0;
    CAMsgHandler* m_parent;
};

// The addresses screen's handler. Here it keeps the engineering mode the
// gesture switches and offers the node selection; choosing nodes and
// addresses comes later.
class CDAMsgHandler : public CAMsgHandler {
public:
    CDAMsgHandler() : CAMsgHandler(ADDRESSES) {}
    void SetManager(CDiagnosticManager* manager) { m_manager = manager; }

    std::uint32_t Activate() override;
    std::uint32_t Enter() override;
    std::uint32_t HandleEvent(const OBDEvent_T& event) override;
    std::uint32_t GetEngineeringMode() const { return m_engineeringMode; }

private:
    CDiagnosticManager* m_manager = nullptr;
    std::uint32_t m_engineeringMode = 0;
};

// The trouble-code screen's handler: here it shows the node list.
class CTCMsgHandler : public CAMsgHandler {
public:
    CTCMsgHandler() : CAMsgHandler(TROUBLE_CODES) {}
    std::uint32_t Enter() override;
};
