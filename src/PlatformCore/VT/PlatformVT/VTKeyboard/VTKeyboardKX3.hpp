#pragma once

#include <cstdint>
#include <string>

#include "VTCommon/VTPoolObjRef.hpp"
#include "VTKeyboard/VTKeyboardKX3PageManager.hpp"
#include "VTKeyboard/VTKeyboardKX3Session.hpp"
#include "VTObjects/VTInternalPool.hpp"

class VTInputString;

// The terminal's on-screen keyboard (pool 3201): the operator edits the text
// of an input string of any pool on one of two page designs, in the layout,
// shift state and character set the string allows; Accept writes the text
// back, Cancel leaves the string as it was.
class VTKeyboardKX3 : public VTInternalPool {
public:
    static constexpr std::uint16_t kAcceptKey = 1308;
    static constexpr std::uint16_t kBackspaceKey = 1309;
    static constexpr std::uint16_t kClearKey = 1314;
    static constexpr std::uint16_t kCancelKey = 1318;
    static constexpr std::uint16_t kShiftKey = 1313;
    // The layout keys, layouts 0 to 4 in order.
    static constexpr std::uint16_t kLayoutKeys[5] = {1481, 1475, 1472, 1479, 1311};
    static constexpr std::uint16_t kExtendedLabel = 1480;
    static constexpr std::uint16_t kLabelFont = 1102;
    static constexpr std::uint16_t kTextFont = 1087;
    static constexpr std::uint16_t kPageWidth = 640;
    static constexpr std::uint16_t kPageHeight = 480;
    // Where the soft key mask of both pages goes.
    static constexpr std::int32_t kSoftKeysX = 640;
    static constexpr std::int32_t kSoftKeysWidth = 160;
    static constexpr std::int32_t kSoftKeysHeight = 400;

    VTKeyboardKX3();
    ~VTKeyboardKX3() override;

    std::uint32_t OnEnterRelease() override;
    void Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                bool selectableContext) override;
    void AfterKeyPress(const VTMessage& message) override;
    void Refresh() override;
    bool LoadPool() override { return LoadKeyboard(); }

    bool LoadKeyboard();
    void OpenKeyboard(std::uint16_t poolId, std::uint16_t objectId);
    void HideKeyboard();
    void CancelKeyboard();

    // The program-wide shown flag.
    static bool IsShown();
    VTInputString* GetEditedInputString() const { return m_session.GetEditedInputString(); }
    std::uint16_t GetEditedObjectId() const { return m_session.GetEditedObjectId(); }
    // The input string it edits; none while it is not shown.
    VTPoolObjRef GetTarget() const;
    std::uint16_t GetCurrentMask() { return m_pages.GetCurrentPage().GetMaskId(); }

    VTKeyboardKX3Session& GetSession() { return m_session; }
    VTKeyboardKX3PageManager& GetPageManager() { return m_pages; }
    std::int32_t GetCharacterSet() const { return m_characterSet; }
    std::int32_t GetLayout() const { return m_layout; }
    std::int32_t GetShift() const { return m_shift; }
    std::uint16_t GetFocusKey() const { return m_focusKey; }

private:
    void ApplyCharacterSet(const VTInputString& string);
    void UpdateLabels();
    void UpdateKeyStates();
    void ShowText();
    void ShowPage();
    void FocusFirstKey(bool request);
    void SetLayoutFromKey(std::int32_t layout);
    void Close();

    VTKeyboardKX3Session m_session;
    VTKeyboardKX3PageManager m_pages;
    std::int32_t m_characterSet = 0;
    std::int32_t m_layout = 0;
    std::int32_t m_shift = 0;
    std::uint16_t m_focusKey = 0xFFFF;
};
