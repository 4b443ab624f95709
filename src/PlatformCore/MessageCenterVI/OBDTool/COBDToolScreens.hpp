#pragma once

#include <cstdint>

class CDiagAddress;
class CDiagAddressTable;
class CDTCTable;
class CNode;
class CNodeTable;
class VI;
struct CDTCData;

// The screen operations the tool's core calls, one interface so that the
// tool's object pool can come later: its VI objects implement it. Results
// are 0 or the operation's error.
class COBDToolScreens {
public:
    virtual ~COBDToolScreens() = default;

    // Loads the tool's pools through the message center's client.
    virtual int Initialize(VI* client, char letter1, char letter2) = 0;
    virtual int LoadLanguagePool(char letter1, char letter2) = 0;
    // The terminal's busy cursor around every wait for the bus.
    virtual void SetBusy(bool on) = 0;
    // Change Active Mask to the application's current mask.
    virtual void ShowCurrentMask() = 0;
    virtual void ShowFailureMessage(bool on) = 0;
    virtual void ShowRestartMessage(bool on) = 0;
    virtual void EnableNodeSelection(bool enable) = 0;
    virtual void ClearNodeSelection(const CNodeTable& nodes) = 0;
    virtual void FillNodeSelection(const CNodeTable& nodes) = 0;
    // Item 0 the prompt row, chosen.
    virtual void ResetNodeSelection() = 0;
    virtual void EnableAllCodesButton(bool enable) = 0;
    // The node list of the trouble-code screen.
    virtual void FillNodeList(const CNodeTable& nodes) = 0;
    virtual void ShowNodeList(bool on) = 0;
    virtual void CloseCodeDetails() = 0;
    virtual void ShowLeavePrompt() = 0;

    // The addresses screen and its details.
    // The node selection disabled with the loading mark in its place.
    virtual void LockNodeSelection() = 0;
    virtual void ShowNodePrompt(bool on) = 0;
    virtual void ShowModeIndicator(std::uint32_t mode) = 0;
    virtual void ShowAddressList(bool on) = 0;
    virtual void FillAddressList(const CDiagAddressTable& addresses, bool all) = 0;
    virtual const CDiagAddress* GetListedAddress(std::uint32_t position) const = 0;
    // The addresses list's first position in view and its item count.
    virtual std::uint32_t AddressListTop() const = 0;
    virtual std::uint32_t AddressListSize() const = 0;
    virtual void UpdateAddressRow(std::uint32_t row, const CDiagAddress& address) = 0;
    // The value string without its variable, showing one blank.
    virtual void ClearValue() = 0;
    virtual void ShowAddressHeader(const CDiagAddress& address) = 0;
    virtual void ShowAddressData(const CDiagAddress& address) = 0;
    virtual void ShowKindPage(std::uint32_t kind, std::uint16_t mainPointer) = 0;
    virtual void ShowGoToKey(bool on) = 0;
    virtual void ShowEnterKey(bool on) = 0;
    virtual void ShowNumberInput(bool on) = 0;
    virtual void ShowValueText(bool on) = 0;
    virtual void ShowInputKeys() = 0;
    virtual void ShowInteractiveKeys() = 0;
    // The number input opened for entry.
    virtual void SelectNumberInput() = 0;
    virtual void ClearNumberInputChanged() = 0;
    // The operator's value in the address's own terms: stored value plus
    // stored offset.
    virtual std::int32_t NumberInputValue() const = 0;
    virtual void Beep() = 0;

    // The codes list.
    virtual void ShowCodeList(bool on) = 0;
    // The codes area's header for a list mode (0 one address, 1 one node,
    // 2 all nodes).
    virtual void ShowCodesTitle(std::uint32_t mode, const CNode* node) = 0;
    virtual void ShowCodesArea(std::uint16_t mainPointer) = 0;
    virtual void FillCodeList(const CDTCTable& codes) = 0;
    virtual void UpdateCodeDetails(CDTCTable& codes, const CDTCData& answer, std::uint16_t nodeIndex) = 0;
    // The node list's rows drawn again, its position kept.
    virtual void RefreshNodeList() = 0;
};
