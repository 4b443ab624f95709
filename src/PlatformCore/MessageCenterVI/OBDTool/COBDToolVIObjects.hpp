#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "OBDTool/COBDToolScreens.hpp"
#include "OBDTool/OBDEvent.hpp"
#include "OBDTool/OBDToolLanguage.hpp"
#include "OBDTool/OBDToolLists.hpp"
#include "OBDTool/OBDToolWidgetRules.hpp"
#include "OBDTool/OBDToolWidgets.hpp"
#include "VIFC/VILister.hpp"

class COBDToolApp;
class CDiagAddressTable;
class CDTCTable;
class VIContainer;
class VIObjectPool;
class VIOutputString;
class VIWorkingSet;
struct VIAPIContext;

// The tool's screens: its pool "OBDTool.iop" with its language pool and VT+
// file, sent as further transfers to the message center's working set, the
// objects made at run time (the working set, the node selection list, the
// three lists and the wrappers of the pool objects it changes), and one
// operation for every change of the screens. Each change is an ISO 11783-6
// command through the message center's client.
class COBDToolVIObjects : public COBDToolScreens {
public:
    using AddressLister = VILister<COBDAddressesVIItem, COBDAddressesDispEntry, COBDAddressesVIList, OVIButton,
                                   VIObjectPool>;
    using NodeLister = VILister<COBDNodesVIItem, COBDNodesDispEntry, VIList, OVIButton, VIObjectPool>;
    using CodeLister = VILister<COBDDtcsVIItem, COBDDtcsDispEntry, VIList, OVIButton, VIObjectPool>;

    static constexpr std::uint32_t kAddressItems = 256;
    static constexpr std::uint32_t kNodeItems = 254;
    static constexpr std::uint32_t kCodeItems = 500;
    static constexpr std::uint32_t kSelectionRows = 254;

    explicit COBDToolVIObjects(COBDToolApp& app);
    ~COBDToolVIObjects() override;
    COBDToolVIObjects(const COBDToolVIObjects&) = delete;
    COBDToolVIObjects& operator=(const COBDToolVIObjects&) = delete;

    // Set-up: 0, or the failing step's negative code.
    int Initialize(VI* client, char letter1, char letter2) override;
    int LoadObjectPool();
    int LoadLanguagePool(char letter1, char letter2) override;
    int LoadVTPlus();
    int TransferPool(bool end);
    int CreateObjects();

    // Screen operations.
    void SetBusy(bool on) override;
    void EnableNodeSelection(bool enable) override { EnableNodeSelection(enable, false); }
    void EnableNodeSelection(bool enable, bool lock);
    void EnableAllCodesButton(bool enable) override;
    void ShowCurrentMask() override;
    void ShowModeIndicator(std::uint32_t mode) override;
    void ShowLeavePrompt() override;
    void ShowCodesArea(std::uint16_t mainPointer) override;
    void ShowInputKeys() override;
    void ShowInteractiveKeys() override;
    void ShowNodePrompt(bool on) override;
    void ShowGoToKey(bool on) override;
    void ShowEnterKey(bool on) override;
    void ShowNumberInput(bool on) override;
    void ShowValueText(bool on) override;
    void ShowFailureMessage(bool on) override;
    void ShowRestartMessage(bool on) override;
    void ShowAddressList(bool on) override;
    void ShowNodeList(bool on) override;
    void ShowCodeList(bool on) override;
    void ShowCodeDetails(const CDTC& code, const CNode* node);
    void LockNodeSelection() override { EnableNodeSelection(false, true); }
    std::uint32_t AddressListTop() const override;
    std::uint32_t AddressListSize() const override;
    void ClearValue() override;
    void SelectNumberInput() override;
    void ClearNumberInputChanged() override;
    std::int32_t NumberInputValue() const override;
    void ShowCodesTitle(std::uint32_t mode, const CNode* node) override;
    void RefreshNodeList() override;
    void CloseCodeDetails() override;
    void Beep() override;
    void ClearDetailSlots();
    void ResetNodeSelection() override;
    void ClearNodeSelection(const CNodeTable& nodes) override;
    void FillNodeSelection(const CNodeTable& nodes) override;
    int FillNodeSelectionRows(const CNodeTable& nodes);
    void ShowNodeBus(std::uint8_t bus);
    void ShowNodeName(const CNode* node);
    void ShowAddressHeader(const CDiagAddress& address) override;
    void ShowValue(const char* text);
    void ShowAddressData(const CDiagAddress& address) override;
    void ShowKindPage(std::uint32_t kind, std::uint16_t mainPointer) override;
    void UpdateAddressRow(std::uint32_t row, const CDiagAddress& address) override;
    void UpdateCodeDetails(CDTCTable& codes, const CDTCData& answer, std::uint16_t nodeIndex) override;
    // The kind's name into the buffer; its text object, -1 above 8.
    int GetKindText(const CDiagAddress& address, std::string* name) const;
    const CDiagAddress* GetListedAddress(std::uint32_t position) const override;

    // The lists.
    void FillAddressList(const CDiagAddressTable& addresses, bool all) override;
    void FillNodeList(const CNodeTable& nodes) override;
    void FillCodeList(const CDTCTable& codes) override;

    // What the widgets call, on the client's message thread.
    void OnButton(std::uint8_t code, std::uint16_t buttonId, std::uint8_t keyNumber);
    void Post(std::uint32_t code, std::uint32_t param1 = 0, std::uint32_t param2 = 0);
    // A chosen row's record: the pointer in the payload, as it does not fit
    // a 32-bit parameter.
    void PostRecord(std::uint32_t code, const void* record);
    bool UiBusy() const;
    // The node of a chosen code row asks its details (none without a
    // diagnostic manager).
    void RequestCodeDetails(const CDTC& code, const CNode& node);

    VIObjectPool* Pool() const { return m_pool; }
    VI* Connection() const { return m_vi; }
    AddressLister& Addresses() { return m_addresses; }
    NodeLister& Nodes() { return m_nodes; }
    CodeLister& Codes() { return m_codes; }
    OVIInputNumber* NumberInput() const { return m_numberInput; }
    OVIInputList* NodeSelection() const { return m_nodeSelection; }
    VIOutputString* HeaderString() const { return m_strings[2]; }
    VIOutputString* ValueString() const { return m_strings[4]; }
    const OBDToolLanguage& Language() const { return m_language; }

private:
    VIAPIContext* Context() const;
    bool Running() const;
    void Point(std::uint16_t pointer, std::uint16_t target);
    void ChangeVariable(std::uint16_t string, std::uint16_t variable);
    void ChangeString(std::uint16_t id, const std::string& text);
    void ChangeActiveMask(std::uint16_t mask);
    std::string FolderPath(const char* file) const;
    int LoadFile(const std::string& path, bool language);
    int CreateNodeSelection();
    template <typename Lister, typename Entry> void CreateList(Lister& lister, std::uint16_t id, std::uint16_t height,
                                                               int rows);

    COBDToolApp& m_app;
    VIObjectPool* m_pool = nullptr;
    VI* m_vi = nullptr;
    char m_folder[260] = {};
    OVIInputList* m_nodeSelection = nullptr;
    struct SelectionRow {
        VIContainer* container = nullptr;
        VIOutputString* name = nullptr;
        VIOutputString* bus = nullptr;
    };
    std::array<SelectionRow, kSelectionRows> m_selectionRows{};
    // 4023, 4025, 4026, 4028, 4034.
    std::array<VIOutputString*, 5> m_strings{};
    OVIInputNumber* m_numberInput = nullptr;
    std::array<COBDAddressesDispEntry*, 9> m_addressRows{};
    std::array<const CDiagAddress*, kAddressItems> m_listed{};
    std::array<COBDAddressesVIItem, kAddressItems> m_addressItems;
    std::array<COBDNodesVIItem, kNodeItems> m_nodeItems;
    std::array<COBDDtcsVIItem, kCodeItems> m_codeItems;
    AddressLister m_addresses;
    NodeLister m_nodes;
    CodeLister m_codes;
    OBDToolLanguage m_language;
    OBDLongPress m_upHold;
    bool m_loadingEnabled = false;
    bool m_created = false;
};
