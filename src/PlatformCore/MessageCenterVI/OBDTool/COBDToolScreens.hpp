#pragma once

#include <cstdint>

class CNodeTable;
class VI;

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
};
