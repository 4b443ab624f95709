#include "OBDTool/CAMsgHandler.hpp"

#include <cstring>

#include "OBDTool/CDataUpdateTask.hpp"
#include "OBDTool/CDiagnosticManager.hpp"
#include "OBDTool/COBDToolApp.hpp"
#include "OBDTool/COBDToolScreens.hpp"
#include "OBDTool/DiagnosticTables.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemState/TimeBaseWait.hpp"

namespace {

constexpr const char* kHasCodes = "(Has Codes)";
constexpr const char* kNoCodes = "(No Codes)";
constexpr std::uint32_t kMaxJumpTarget = 252;

// The value of the first field of a report of that type.
bool Field(const OBDTE_ReportRecord& report, std::uint32_t type, std::uint16_t* value)
{
    for (std::uint8_t i = 0; i < report.fieldCount && i < std::size(report.fields); ++i)
        if (report.fields[i].type == type) {
            *value = report.fields[i].value;
            return true;
        }
    return false;
}

std::uint32_t ReportType(const OBDTE_ReportRecord& report)
{
    return report.fieldCount > 0 ? report.fields[0].type : 0;
}

std::uint16_t ReportStatus(const OBDTE_ReportRecord& report)
{
    return report.fieldCount > 0 ? report.fields[0].value : 0;
}

CDiagAddress* FindAddress(CDiagAddressTable& addresses, std::uint32_t number)
{
    CDiagAddress* at = addresses.At(number);
    if (at != nullptr && at->GetNumber() == number)
        return at;
    for (std::uint32_t i = 0; i < addresses.Size(); ++i)
        if (addresses.At(i)->GetNumber() == number)
            return addresses.At(i);
    return nullptr;
}

bool SameNode(const CNode& a, const CNode& b)
{
    return a.GetAddress() == b.GetAddress() && a.GetBus() == b.GetBus() && a.GetIsoIndex() == b.GetIsoIndex();
}

template <typename T> T* PayloadPointer(const OBDEvent_T& event)
{
    return static_cast<T*>(event.PayloadAs<void*>());
}

}  // namespace

CDiagAddress* OBDApplyAddressReport(CDiagAddressTable& addresses, const OBDTE_ReportRecord& report)
{
    const std::uint32_t type = ReportType(report);
    if (type == 0)
        return nullptr;
    CDiagAddress* record = FindAddress(addresses, report.address);
    if (record == nullptr)
        return nullptr;
    record->SetKind(report.kind);
    if (type == OBDTE_FIELD_NO_VALUE) {
        record->SetText(std::string(DIAG_ADDRESS_TEXT_SIZE, '\0').data(), DIAG_ADDRESS_TEXT_SIZE);
    } else if (type == OBDTE_FIELD_DTC_LINE) {
        const std::uint16_t status = ReportStatus(report);
        if (status == 0)
            record->SetText(kNoCodes, std::uint32_t(std::strlen(kNoCodes)));
        else if (status == 2)
            record->SetText(kHasCodes, std::uint32_t(std::strlen(kHasCodes)));
    } else {
        record->SetText(report.text, sizeof report.text);
    }
    record->SetNumberFormatKnown(0);
    if (report.kind == DIAG_ADDRESS_INPUT && type == OBDTE_FIELD_NUMBER) {
        std::uint16_t decimals = 0, digits = 0, flag = 0;
        Field(report, OBDTE_FIELD_DECIMALS, &decimals);
        Field(report, OBDTE_FIELD_DIGITS, &digits);
        Field(report, OBDTE_FIELD_SIGNED, &flag);
        record->SetDecimals(decimals);
        record->SetDigits(digits);
        record->SetFormatFlag(flag == 1 ? 1 : 0);
        record->SetNumberFormatKnown(1);
    }
    return record;
}

std::uint32_t OBDJumpTarget(const char* text, std::uint32_t length)
{
    if (text == nullptr)
        return 0;
    std::uint32_t i = 0;
    while (i < length && text[i] == ' ')
        ++i;
    std::uint32_t value = 0;
    std::uint32_t digits = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + std::uint32_t(text[i] - '0');
        if (value > kMaxJumpTarget)
            return 0;
    }
    // Only blanks may follow the number within the text.
    for (; i < length && text[i] != '\0'; ++i)
        if (text[i] != ' ')
            return 0;
    return digits > 0 && value >= 1 ? value : 0;
}

// --- Base ---

COBDToolScreens* CAMsgHandler::Screens() const { return m_app ? m_app->Screens() : nullptr; }
CDiagnosticManager* CAMsgHandler::Manager() const { return m_app ? &m_app->Diagnostics() : nullptr; }
CDataUpdateTask* CAMsgHandler::Updater() const { return m_app ? &m_app->DataUpdater() : nullptr; }

void CAMsgHandler::SetUiBusy(bool on) const
{
    if (m_app)
        m_app->UserInterface().SetBusy(on);
}

void CAMsgHandler::BusyCursor(bool on) const
{
    if (COBDToolScreens* s = Screens())
        s->SetBusy(on);
}

// --- Addresses screen ---

void CDAMsgHandler::SetApp(COBDToolApp* app)
{
    CAMsgHandler::SetApp(app);
    m_details.SetApp(app);
    m_codes.SetApp(app);
}

std::uint32_t CDAMsgHandler::Activate()
{
    m_engineeringMode = 0;
    m_chosen = 0;
    m_open = nullptr;
    m_first = 0;
    m_last = 0;
    if (COBDToolScreens* s = Screens()) {
        s->EnableNodeSelection(false);
        s->ResetNodeSelection();
    }
    return CAMsgHandler::Activate();
}

std::uint32_t CDAMsgHandler::Enter()
{
    m_open = nullptr;
    if (COBDToolScreens* s = Screens())
        s->ShowModeIndicator(m_engineeringMode);
    if (CDiagnosticManager* dm = Manager())
        dm->SetMode(int(m_engineeringMode));
    if (COBDToolScreens* s = Screens()) {
        s->ShowAddressList(false);
        s->ShowCurrentMask();
        s->EnableNodeSelection(true);
    }
    return 0;
}

std::uint32_t CDAMsgHandler::Leave()
{
    if (CDataUpdateTask* u = Updater())
        u->Pause();
    if (m_engineeringMode == 1)
        m_engineeringMode = 2;
    if (m_engineeringMode == 2 && m_app)
        m_app->UserInterface().SendAlarmSuppression(false);
    if (CDiagnosticManager* dm = Manager())
        dm->EndSession();
    if (COBDToolScreens* s = Screens()) {
        s->EnableNodeSelection(false);
        s->ResetNodeSelection();
        s->ShowAddressList(false);
        s->ShowFailureMessage(false);
        s->ShowModeIndicator(0);
    }
    if (m_open != nullptr) {
        CAMsgHandler* open = m_open;
        m_open = nullptr;
        return open->Leave();
    }
    return 0;
}

std::uint32_t CDAMsgHandler::HandleEvent(const OBDEvent_T& event)
{
    if (m_open != nullptr)
        return m_open->HandleEvent(event);
    switch (event.source) {
    case OBD_SOURCE_ENGINE:
        if (event.code == OBD_ENGINE_REPORT && m_app)
            OBDApplyAddressReport(m_app->Addresses(), event.PayloadAs<OBDTE_ReportRecord>());
        return 0;
    case OBD_SOURCE_DATA_UPDATER:
        return OnUpdate(event);
    case OBD_SOURCE_USER_INTERFACE: {
        SetUiBusy(true);
        const std::uint32_t r = OnUserInterface(event);
        SetUiBusy(false);
        return r;
    }
    default:
        return 0;
    }
}

std::uint32_t CDAMsgHandler::OnUserInterface(const OBDEvent_T& event)
{
    switch (event.code) {
    case OBD_UI_ADDRESS_CHOSEN:
        return OnAddressChosen(PayloadPointer<CDiagAddress>(event));
    case OBD_UI_ROWS_SCROLLED:
        RestartPolling();
        return 0;
    case OBD_UI_ENGINEERING_MODE:
        return OnEngineeringMode(event.param1);
    case OBD_NODE_SELECTION:
        return OnNodeChosen(event.param1);
    default:
        return 0;
    }
}

std::uint32_t CDAMsgHandler::OnNodeChosen(std::uint32_t index)
{
    if (index == 0 || !m_app)
        return 0;
    CNode* node = m_app->Nodes().At(index - 1);
    if (node == nullptr)
        return 0;
    CDiagnosticManager* dm = Manager();
    std::uint32_t r = 0;
    if (!dm->NodeSelected() || !SameNode(dm->GetCurrentNode(), *node)) {
        if (m_engineeringMode == 1) {
            m_engineeringMode = 2;
            dm->SetMode(2);
        }
        r = LoadNode(index - 1);
    }
    m_chosen = index;
    return r;
}

std::uint32_t CDAMsgHandler::OnEngineeringMode(std::uint32_t mode)
{
    if (mode > 2)
        return 0;
    const bool changed = mode != m_engineeringMode;
    m_engineeringMode = mode;
    if (CDiagnosticManager* dm = Manager())
        dm->SetMode(int(mode));
    if (COBDToolScreens* s = Screens())
        s->ShowModeIndicator(mode);
    if (mode == 0 && m_app)
        m_app->UserInterface().SendAlarmSuppression(false);
    if (m_chosen != 0 && changed)
        return LoadNode(m_chosen - 1);
    return 0;
}

std::uint32_t CDAMsgHandler::LoadNode(std::uint32_t index)
{
    COBDToolScreens* s = Screens();
    CDiagnosticManager* dm = Manager();
    CNode* node = m_app->Nodes().At(index);
    if (s == nullptr || dm == nullptr || node == nullptr)
        return 0;
    s->SetBusy(true);
    Updater()->Pause();
    m_app->Events().Flush();
    s->LockNodeSelection();
    s->ShowFailureMessage(false);
    s->ShowAddressList(false);
    s->ShowModeIndicator(m_engineeringMode);

    std::uint32_t r = dm->SelectBus(node->GetBus());
    if (r == 0) {
        OBDTE_NodeInfo found;
        if (dm->FindNode(node->GetAddress(), found) && found.readable != node->GetNodeInfo().readable)
            r = OBD_ERR_NODE_CHANGED;
    }
    bool all = false;
    if (r == 0)
        r = dm->ConnectNode(node);
    if (r == 0 && m_engineeringMode == 1 && node->GetNodeInfo().readable == 1) {
        if (const std::uint32_t opened = dm->EnterEngineeringMode()) {
            s->EnableNodeSelection(true);
            s->SetBusy(false);
            return opened;
        }
        all = true;
    }
    if (r == 0)
        r = dm->ReadAddressTable(all);
    if (r == 0) {
        s->FillAddressList(m_app->Addresses(), all);
        s->ShowAddressList(true);
        RestartPolling();
        s->ShowNodePrompt(false);
    }
    s->EnableNodeSelection(true);
    s->SetBusy(false);
    return r;
}

void CDAMsgHandler::RestartPolling()
{
    COBDToolScreens* s = Screens();
    CDataUpdateTask* u = Updater();
    if (s == nullptr || u == nullptr)
        return;
    u->Pause();
    std::uint8_t entries[CDataUpdateTask::kMaxAddresses] = {};
    std::uint32_t count = 0;
    std::uint32_t start = 0;
    bool startFound = false;
    const std::uint32_t top = s->AddressListTop();
    const std::uint32_t size = s->AddressListSize();
    for (std::uint32_t k = 0; k < CDataUpdateTask::kMaxAddresses && top + k < size; ++k) {
        const CDiagAddress* a = s->GetListedAddress(top + k);
        if (a == nullptr)
            break;
        entries[count++] = std::uint8_t(a->GetNumber());
        // The rows never read come first.
        if (!startFound &&
            (a->GetKind() == DIAG_ADDRESS_UNKNOWN || (a->GetNumber() == 0 && a->GetText()[0] == '\0'))) {
            start = k;
            startFound = true;
        }
    }
    m_first = count > 0 ? entries[0] : 0;
    m_last = count > 0 ? entries[count - 1] : 0;
    CDiagnosticManager* dm = Manager();
    u->SetAddresses(dm != nullptr && dm->NodeSelected() ? &dm->GetCurrentNode() : nullptr, entries, count, start);
}

std::uint32_t CDAMsgHandler::OnUpdate(const OBDEvent_T& event)
{
    if (event.code == OBD_UPDATE_FAILED)
        return event.param1;
    if (event.code != OBD_UPDATE_SELECTED || !m_app)
        return 0;
    const std::uint32_t number = event.param2;
    if (number < m_first || number > m_last || Updater()->IsPaused())
        return 0;
    if (const CDiagAddress* record = FindAddress(m_app->Addresses(), number))
        Screens()->UpdateAddressRow(event.param1, *record);
    return 0;
}

std::uint32_t CDAMsgHandler::OnAddressChosen(CDiagAddress* address)
{
    if (address == nullptr || address->GetKind() == DIAG_ADDRESS_UNUSED || address->GetKind() == DIAG_ADDRESS_UNKNOWN)
        return 0;
    COBDToolScreens* s = Screens();
    s->SetBusy(true);
    s->EnableNodeSelection(false);
    Updater()->Pause();
    CAMsgHandler* sub;
    if (address->GetKind() == DIAG_ADDRESS_RECALL_CODES) {
        m_codes.SetMode(CRCPopUpMessageHandler::ADDRESS, address);
        sub = &m_codes;
    } else {
        m_details.SetAddress(address);
        sub = &m_details;
    }
    const std::uint32_t r = sub->Enter();
    if (r == 0)
        m_open = sub;
    s->SetBusy(false);
    return r;
}

std::uint32_t CDAMsgHandler::OnChildReturn(std::uint32_t result, CAMsgHandler* child)
{
    if (child != nullptr)
        if (const std::uint32_t r = child->Leave())
            return r;
    if (COBDToolScreens* s = Screens()) {
        s->ShowAddressList(true);
        s->EnableNodeSelection(true);
    }
    m_open = nullptr;
    RestartPolling();
    return result;
}

// --- Address details ---

std::uint32_t CDefAddrInfoMsgHandler::Enter()
{
    m_state = 0;
    m_selectInput = false;
    if (m_address == nullptr)
        return 0;
    COBDToolScreens* s = Screens();
    s->ClearValue();
    s->ShowAddressHeader(*m_address);
    s->ShowAddressData(*m_address);
    s->ShowKindPage(m_address->GetKind(), OBD_ADDRESSES_MAIN);
    Updater()->Pause();
    return Manager()->SelectAddress(*m_address);
}

std::uint32_t CDefAddrInfoMsgHandler::Leave()
{
    const int state = Manager()->GetEngineState();
    if (state == OBDTE_STATE_READ_ONLY_SUBMENU || state == OBDTE_STATE_EDITABLE)
        return Manager()->GoBack();
    return 0;
}

std::uint32_t CDefAddrInfoMsgHandler::HandleEvent(const OBDEvent_T& event)
{
    if (event.source == OBD_SOURCE_ENGINE)
        return OnEngine(event);
    if (event.source != OBD_SOURCE_USER_INTERFACE || event.param1 != 0)
        return 0;
    switch (event.code) {
    case OBD_BUTTON_BACK:
        m_jumpPending = false;
        m_jumpTarget = kNoJump;
        return ReturnToParent(0);
    case OBD_BUTTON_DETAILS_KEY:
        if (m_state == 1 || m_state == 2) {
            Screens()->ClearValue();
            return Manager()->SendKey(3);
        }
        return 0;
    case OBD_BUTTON_ENTER:
        return OnEnter();
    case OBD_BUTTON_GO_TO:
        return OnGoTo();
    case OBD_BUTTON_CANCEL:
        if (m_state >= 1 && m_state <= 3) {
            m_state = 4;
            return Manager()->SendKey(4);
        }
        return 0;
    default:
        return 0;
    }
}

std::uint32_t CDefAddrInfoMsgHandler::OnEnter()
{
    COBDToolScreens* s = Screens();
    CDiagnosticManager* dm = Manager();
    s->SetBusy(true);
    const std::uint32_t number = dm->GetCurrentAddress().GetNumber();
    const CDiagAddress* address = number != 255 ? FindAddress(m_app->Addresses(), number) : nullptr;
    if (number == 255) {
        DebugPrintf("OBD Tool: DESIGN ERROR - no address selected in CDefAddrInfoMsgHandler::OnEnter()\n");
    } else if (address == nullptr) {
        DebugPrintf("OBD Tool: DESIGN ERROR - address not in address table in CDefAddrInfoMsgHandler::OnEnter()\n");
    }
    std::uint32_t r = 0;
    if (address != nullptr && address->GetKind() == DIAG_ADDRESS_INTERACTIVE) {
        if (m_state == 0) {
            r = dm->SendKey(0);
            if (r == 0)
                m_state = 3;
        } else if (m_state == 1 || m_state == 2) {
            r = dm->SendKey(0);
            if (r == 0)
                m_state = 2;
        }
    } else if (address != nullptr && address->GetKind() == DIAG_ADDRESS_INPUT) {
        if (m_state == 1) {
            r = dm->WriteValue(std::uint32_t(s->NumberInputValue()));
            if (r == 0)
                m_state = 4;
        } else if (m_state == 0) {
            r = dm->SendKey(0);
            if (r == 0)
                m_state = 3;
        }
    }
    s->SetBusy(false);
    return r;
}

std::uint32_t CDefAddrInfoMsgHandler::OnGoTo()
{
    COBDToolScreens* s = Screens();
    s->SetBusy(true);
    std::uint32_t r = 0;
    if (m_jumpPending) {
        if (CDiagAddress* target = FindAddress(m_app->Addresses(), m_jumpTarget)) {
            s->ShowGoToKey(false);
            s->ShowAddressHeader(*target);
            s->ShowAddressData(*target);
            r = Manager()->SelectAddress(*target);
            if (r == 0) {
                m_jumpPending = false;
                m_jumpTarget = kNoJump;
                m_address = target;
            }
        }
    }
    s->SetBusy(false);
    return r;
}

std::uint32_t CDefAddrInfoMsgHandler::Close()
{
    m_state = 0;
    m_selectInput = false;
    TimeBaseSleep(kCloseDelayMs);
    m_jumpPending = false;
    m_jumpTarget = kNoJump;
    return ReturnToParent(0);
}

std::uint32_t CDefAddrInfoMsgHandler::OnEngine(const OBDEvent_T& event)
{
    if (m_address == nullptr)
        return 0;
    COBDToolScreens* s = Screens();
    const std::uint32_t kind = m_address->GetKind();
    if (event.code == OBD_ENGINE_STATE) {
        switch (event.PayloadAs<std::uint32_t>()) {
        case OBDTE_STATE_ADDRESS_VIEW:
            if (m_state == 4)
                return Close();
            if (m_state == 2) {
                if (kind != DIAG_ADDRESS_INTERACTIVE && kind != DIAG_ADDRESS_INPUT)
                    return Close();
                m_state = 0;
                m_selectInput = false;
                s->ShowKindPage(kind, OBD_ADDRESSES_MAIN);
            }
            return 0;
        case OBDTE_STATE_READ_ONLY_SUBMENU:
            if (kind == DIAG_ADDRESS_INTERACTIVE && m_state == 3) {
                m_state = 1;
                s->ShowInteractiveKeys();
            }
            return 0;
        case OBDTE_STATE_EDITABLE:
            if (kind == DIAG_ADDRESS_INPUT && m_state == 3) {
                m_state = 1;
                s->ShowInputKeys();
                s->ClearNumberInputChanged();
                m_selectInput = true;
            }
            return 0;
        default:
            return 0;
        }
    }
    if (event.code != OBD_ENGINE_REPORT)
        return 0;
    const OBDTE_ReportRecord report = event.PayloadAs<OBDTE_ReportRecord>();
    if (ReportType(report) == 0 || report.address != m_address->GetNumber() || !Updater()->IsPaused())
        return 0;
    CDiagAddress* record = OBDApplyAddressReport(m_app->Addresses(), report);
    if (record == nullptr)
        return 0;
    m_address = record;
    const std::uint32_t newKind = record->GetKind();
    if (newKind != DIAG_ADDRESS_INPUT && ReportType(report) == OBDTE_FIELD_INDICATOR && ReportStatus(report) != 0) {
        if (newKind == DIAG_ADDRESS_SYSTEM_BEEP) {
            // Only a number the table can hold names an address to go to.
            const std::uint32_t target = OBDJumpTarget(report.text, std::uint32_t(strnlen(report.text, sizeof report.text)));
            if (target != 0) {
                m_jumpTarget = target;
                m_jumpPending = true;
                s->ShowGoToKey(true);
            }
        }
        s->Beep();
    }
    s->ShowAddressData(*record);
    if (newKind == DIAG_ADDRESS_INPUT && m_state == 1) {
        const bool known = record->GetNumberFormatKnown() != 0;
        s->ShowNumberInput(known);
        s->ShowValueText(!known);
        s->ShowEnterKey(known);
        if (known && m_selectInput) {
            s->SelectNumberInput();
            m_selectInput = false;
        }
    }
    return 0;
}

// --- Codes list ---

std::uint32_t CRCPopUpMessageHandler::Enter()
{
    if (m_mode == NONE)
        return 0;
    COBDToolScreens* s = Screens();
    SetUiBusy(true);
    s->ShowCodeList(false);
    s->ShowCodesTitle(m_mode, m_node);
    s->ShowCodesArea(m_mode == ADDRESS ? OBD_ADDRESSES_MAIN : OBD_CODES_MAIN);
    const std::uint32_t r = Read();
    if (r == 0) {
        s->FillCodeList(m_app->Codes());
        s->ShowCodeList(true);
    }
    SetUiBusy(false);
    return r;
}

std::uint32_t CRCPopUpMessageHandler::Read()
{
    CDiagnosticManager* dm = Manager();
    switch (m_mode) {
    case ADDRESS: {
        if (m_address == nullptr)
            return 0;
        std::uint32_t r = dm->SelectAddress(*m_address);
        if (r == 0)
            r = dm->ReadDTCs(true);
        return r;
    }
    case NODE: {
        if (m_node == nullptr)
            return 0;
        std::uint32_t r = dm->SelectBus(m_node->GetBus());
        if (r == 0)
            r = dm->ConnectNode(m_node);
        if (r != 0 && dm->GetSelectedBus() == m_node->GetBus()) {
            // Not readable through memory access: its broadcast codes.
            m_app->Codes().Clear();
            if (dm->ReadBroadcastDTCs(m_node) == 0)
                return 0;
        }
        if (r != 0)
            return r;
        r = dm->SelectAddress(CDiagAddress(1));
        if (r == 0) {
            m_app->Codes().Clear();
            r = dm->ReadDTCs(false);
            if (r == 0 && m_app->Codes().Size() == 0)
                dm->SetHasCodes(*m_node, 0);
        }
        const std::uint32_t ended = dm->EndSession();
        return r != 0 ? r : ended;
    }
    case ALL_NODES:
        return dm->ReadDTCsFromAllDevices();
    default:
        return 0;
    }
}

std::uint32_t CRCPopUpMessageHandler::Leave()
{
    std::uint32_t r = 0;
    if (m_mode == NODE) {
        r = Manager()->EndSession();
        if (r == 0)
            Screens()->RefreshNodeList();
    } else if (m_mode == ALL_NODES) {
        Screens()->RefreshNodeList();
    }
    return r;
}

std::uint32_t CRCPopUpMessageHandler::HandleEvent(const OBDEvent_T& event)
{
    if (event.source == OBD_SOURCE_ENGINE && event.code == OBD_ENGINE_DETAILS) {
        Screens()->UpdateCodeDetails(m_app->Codes(), event.PayloadAs<CDTCData>(), std::uint16_t(event.param1));
        return 0;
    }
    if (event.source != OBD_SOURCE_USER_INTERFACE || event.param1 != 0)
        return 0;
    switch (event.code) {
    case OBD_BUTTON_BACK:
        return ReturnToParent(0);
    case OBD_BUTTON_CLEAR_CODES:
        return ClearCodes();
    case OBD_BUTTON_CLOSE_DETAILS:
        Screens()->CloseCodeDetails();
        return 0;
    default:
        return 0;
    }
}

void CRCPopUpMessageHandler::NoCodesLeft()
{
    CNode* node = m_mode == NODE ? m_node : m_address != nullptr ? m_address->GetNode() : nullptr;
    Manager()->SetNodeDTCFlag(0, true);
    if (node != nullptr)
        Manager()->SetHasCodes(*node, 0);
}

std::uint32_t CRCPopUpMessageHandler::ClearCodes()
{
    COBDToolScreens* s = Screens();
    CDiagnosticManager* dm = Manager();
    SetUiBusy(true);
    s->SetBusy(true);
    s->ShowCodeList(false);
    std::uint32_t r = 0;
    if (m_mode == ALL_NODES) {
        CCANBusTable& buses = m_app->Buses();
        for (std::uint32_t i = 0; i < buses.Size() && r == 0; ++i) {
            r = dm->SelectBus(buses.At(i)->GetBus());
            if (r == 0)
                r = dm->ClearAllDTCs();
            if (r == 0) {
                m_app->Codes().Clear();
                r = dm->ReadDTCsFromAllDevices();
            }
        }
        // The list shows what is left even after a bus failed.
        s->FillCodeList(m_app->Codes());
        s->ShowCodeList(true);
        r = 0;
    } else if (m_mode == ADDRESS || m_mode == NODE) {
        if (m_mode == NODE) {
            r = m_node != nullptr ? dm->ConnectNode(m_node) : OBD_ERR_NO_NODE;
            if (r == 0)
                r = dm->SelectAddress(CDiagAddress(1));
        }
        if (r == 0)
            r = dm->ClearDTCs();
        if (r == 0)
            r = dm->ReadDTCs(true);
        if (m_mode == NODE) {
            const std::uint32_t ended = dm->EndSession();
            if (r == 0)
                r = ended;
        }
        if (r == 0) {
            if (m_app->Codes().Size() == 0)
                NoCodesLeft();
            s->FillCodeList(m_app->Codes());
            s->ShowCodeList(true);
        }
    }
    s->SetBusy(false);
    SetUiBusy(false);
    return r;
}

// --- Trouble-code screen ---

void CTCMsgHandler::SetApp(COBDToolApp* app)
{
    CAMsgHandler::SetApp(app);
    m_codes.SetApp(app);
}

std::uint32_t CTCMsgHandler::Enter()
{
    m_open = nullptr;
    COBDToolScreens* s = Screens();
    CDiagnosticManager* dm = Manager();
    if (s == nullptr || dm == nullptr)
        return 0;
    SetUiBusy(true);
    s->SetBusy(true);
    s->ShowCurrentMask();
    dm->SetMode(0);
    const std::uint32_t r = dm->ReadActiveDTCFlags();
    if (r == 0) {
        s->FillNodeList(m_app->Nodes());
        s->ShowNodeList(true);
        s->EnableAllCodesButton(true);
    }
    s->SetBusy(false);
    SetUiBusy(false);
    return r;
}

std::uint32_t CTCMsgHandler::Leave()
{
    if (COBDToolScreens* s = Screens()) {
        s->EnableAllCodesButton(false);
        s->ShowNodeList(false);
    }
    if (m_open != nullptr) {
        CAMsgHandler* open = m_open;
        m_open = nullptr;
        return open->Leave();
    }
    return 0;
}

std::uint32_t CTCMsgHandler::HandleEvent(const OBDEvent_T& event)
{
    if (m_open != nullptr)
        return m_open->HandleEvent(event);
    if (event.source != OBD_SOURCE_USER_INTERFACE)
        return 0;
    if (event.code == OBD_UI_NODE_CHOSEN) {
        CNode* node = PayloadPointer<CNode>(event);
        if (node == nullptr || node->GetHasCodes() == 0)
            return 0;
        return Open(CRCPopUpMessageHandler::NODE, node);
    }
    if (event.code == OBD_BUTTON_ALL_CODES && event.param1 == 0)
        return Open(CRCPopUpMessageHandler::ALL_NODES, nullptr);
    return 0;
}

std::uint32_t CTCMsgHandler::Open(std::uint32_t mode, CNode* node)
{
    COBDToolScreens* s = Screens();
    s->SetBusy(true);
    if (mode == CRCPopUpMessageHandler::NODE)
        s->EnableAllCodesButton(false);
    m_codes.SetMode(mode, nullptr, node);
    const std::uint32_t r = m_codes.Enter();
    if (r == 0)
        m_open = &m_codes;
    else
        // A codes area that could not be filled has no handler behind its
        // keys: the operator gets the node list back instead of dead keys.
        OnChildReturn(r, &m_codes);
    s->SetBusy(false);
    return r;
}

std::uint32_t CTCMsgHandler::OnChildReturn(std::uint32_t result, CAMsgHandler* child)
{
    if (child != nullptr)
        child->Leave();
    m_open = nullptr;
    if (COBDToolScreens* s = Screens()) {
        s->ShowNodeList(true);
        s->EnableAllCodesButton(true);
    }
    return result;
}
