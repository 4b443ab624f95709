#pragma once

#include <cstdint>

#include "DiagnosticEngines/OBDTE.hpp"
#include "OBDTool/OBDEvent.hpp"

class CDiagAddress;
class CDiagAddressTable;
class CDiagnosticManager;
class CDataUpdateTask;
class CNode;
class CNodeTable;
class COBDToolApp;
class COBDToolScreens;

// Codes of source 1 the handlers take besides the buttons' ids.
constexpr std::uint32_t OBD_UI_ADDRESS_CHOSEN = 0;  // payload: the address record
constexpr std::uint32_t OBD_UI_ROWS_SCROLLED = 1;
constexpr std::uint32_t OBD_UI_NODE_CHOSEN = 2;  // payload: the node record
constexpr std::uint32_t OBD_BUTTON_ALL_CODES = 4013;
constexpr std::uint32_t OBD_BUTTON_BACK = 4079;
constexpr std::uint32_t OBD_BUTTON_DETAILS_KEY = 4081;
constexpr std::uint32_t OBD_BUTTON_ENTER = 4083;
constexpr std::uint32_t OBD_BUTTON_GO_TO = 4085;
constexpr std::uint32_t OBD_BUTTON_CLEAR_CODES = 4087;
constexpr std::uint32_t OBD_NODE_SELECTION = 4092;
constexpr std::uint32_t OBD_BUTTON_CANCEL = 4094;
constexpr std::uint32_t OBD_BUTTON_CLOSE_DETAILS = 4176;
constexpr std::uint16_t OBD_ADDRESSES_MAIN = 4101;
constexpr std::uint16_t OBD_CODES_MAIN = 4039;
// A node found at the chosen node's address that answers otherwise.
constexpr std::uint32_t OBD_ERR_NODE_CHANGED = 0x05070000;

// The record an engine report names in the address table, updated from the
// report (kind, text, number format); null when the table has none or the
// report is not about an address.
CDiagAddress* OBDApplyAddressReport(CDiagAddressTable& addresses, const OBDTE_ReportRecord& report);
// The address number a System Beep text names: 1 to 252 in digits within
// the text's bytes, or 0 when it names none.
std::uint32_t OBDJumpTarget(const char* text, std::uint32_t length);

// A screen's message handler: the user interface manager makes one of the
// two main handlers current and hands it the tool's events; sub-handlers
// return control to their parent.
class CAMsgHandler {
public:
    enum Id : std::uint32_t { ADDRESSES = 0, TROUBLE_CODES = 1, ADDRESS_DETAILS = 2, CODES_LIST = 3 };

    explicit CAMsgHandler(std::uint32_t id, CAMsgHandler* parent = nullptr) : m_id(id), m_parent(parent) {}
    virtual ~CAMsgHandler() = default;
    CAMsgHandler(const CAMsgHandler&) = delete;
    CAMsgHandler& operator=(const CAMsgHandler&) = delete;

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

    // The tool whose screens, tables, manager and update task it works with.
    virtual void SetApp(COBDToolApp* app) { m_app = app; }

    std::uint32_t GetId() const { return m_id; }
    bool IsActive() const { return m_active != 0; }

protected:
    COBDToolScreens* Screens() const;
    CDiagnosticManager* Manager() const;
    CDataUpdateTask* Updater() const;
    // The user interface manager's busy flag, which drops operator input.
    void SetUiBusy(bool on) const;
    void BusyCursor(bool on) const;

    COBDToolApp* m_app = nullptr;

private:
    std::uint32_t m_id;
    std::uint32_t m_active = 0;
    CAMsgHandler* m_parent;
};

// The list of trouble codes of one address, one node or all nodes.
class CRCPopUpMessageHandler : public CAMsgHandler {
public:
    enum Mode : std::uint32_t { ADDRESS = 0, NODE = 1, ALL_NODES = 2, NONE = 3 };

    explicit CRCPopUpMessageHandler(CAMsgHandler* parent) : CAMsgHandler(CODES_LIST, parent) {}
    void SetMode(std::uint32_t mode, CDiagAddress* address = nullptr, CNode* node = nullptr)
    {
        m_mode = mode;
        m_address = address;
        m_node = node;
    }
    std::uint32_t GetMode() const { return m_mode; }

    std::uint32_t Enter() override;
    std::uint32_t Leave() override;
    std::uint32_t HandleEvent(const OBDEvent_T& event) override;

private:
    std::uint32_t ClearCodes();
    std::uint32_t Read();
    // The has-codes flag of the list's node cleared once its table is empty.
    void NoCodesLeft();

    std::uint32_t m_mode = NONE;
    CDiagAddress* m_address = nullptr;
    CNode* m_node = nullptr;
};

// The details of one address: its value, and the Input and Interactive
// dialogues the engine leads.
class CDefAddrInfoMsgHandler : public CAMsgHandler {
public:
    static constexpr std::uint32_t kCloseDelayMs = 1000;
    static constexpr std::uint32_t kNoJump = 255;

    explicit CDefAddrInfoMsgHandler(CAMsgHandler* parent) : CAMsgHandler(ADDRESS_DETAILS, parent) {}
    void SetAddress(CDiagAddress* address) { m_address = address; }
    const CDiagAddress* GetAddress() const { return m_address; }
    std::uint32_t GetDialogueState() const { return m_state; }
    bool JumpPending() const { return m_jumpPending; }
    std::uint32_t JumpTarget() const { return m_jumpTarget; }

    std::uint32_t Enter() override;
    std::uint32_t Leave() override;
    std::uint32_t HandleEvent(const OBDEvent_T& event) override;

private:
    std::uint32_t OnEnter();
    std::uint32_t OnGoTo();
    std::uint32_t OnEngine(const OBDEvent_T& event);
    std::uint32_t Close();

    std::uint32_t m_state = 0;
    bool m_jumpPending = false;
    std::uint32_t m_jumpTarget = kNoJump;
    bool m_selectInput = false;
    CDiagAddress* m_address = nullptr;
};

// The addresses screen's handler: the node selection, the addresses list
// kept current by the update task, and the two sub-handlers.
class CDAMsgHandler : public CAMsgHandler {
public:
    CDAMsgHandler() : CAMsgHandler(ADDRESSES), m_details(this), m_codes(this) {}
    void SetApp(COBDToolApp* app) override;

    std::uint32_t Activate() override;
    std::uint32_t Enter() override;
    std::uint32_t Leave() override;
    std::uint32_t HandleEvent(const OBDEvent_T& event) override;
    std::uint32_t OnChildReturn(std::uint32_t result, CAMsgHandler* child) override;

    std::uint32_t GetEngineeringMode() const { return m_engineeringMode; }
    std::uint32_t GetChosenNode() const { return m_chosen; }
    CAMsgHandler* OpenSubHandler() const { return m_open; }
    CDefAddrInfoMsgHandler& Details() { return m_details; }
    CRCPopUpMessageHandler& CodesList() { return m_codes; }
    std::uint32_t FirstInView() const { return m_first; }
    std::uint32_t LastInView() const { return m_last; }

private:
    std::uint32_t OnUserInterface(const OBDEvent_T& event);
    std::uint32_t OnNodeChosen(std::uint32_t index);
    std::uint32_t OnEngineeringMode(std::uint32_t mode);
    std::uint32_t OnAddressChosen(CDiagAddress* address);
    std::uint32_t OnUpdate(const OBDEvent_T& event);
    std::uint32_t LoadNode(std::uint32_t index);
    void RestartPolling();

    std::uint32_t m_engineeringMode = 0;
    std::uint32_t m_chosen = 0;
    CDefAddrInfoMsgHandler m_details;
    CRCPopUpMessageHandler m_codes;
    CAMsgHandler* m_open = nullptr;
    std::uint32_t m_first = 0;
    std::uint32_t m_last = 0;
};

// The trouble-code screen's handler: the nodes with their has-codes marks
// and the codes list of one node or of all.
class CTCMsgHandler : public CAMsgHandler {
public:
    CTCMsgHandler() : CAMsgHandler(TROUBLE_CODES), m_codes(this) {}
    void SetApp(COBDToolApp* app) override;

    std::uint32_t Enter() override;
    std::uint32_t Leave() override;
    std::uint32_t HandleEvent(const OBDEvent_T& event) override;
    std::uint32_t OnChildReturn(std::uint32_t result, CAMsgHandler* child) override;

    CAMsgHandler* OpenSubHandler() const { return m_open; }
    CRCPopUpMessageHandler& CodesList() { return m_codes; }

private:
    std::uint32_t Open(std::uint32_t mode, CNode* node);

    CRCPopUpMessageHandler m_codes;
    CAMsgHandler* m_open = nullptr;
};
