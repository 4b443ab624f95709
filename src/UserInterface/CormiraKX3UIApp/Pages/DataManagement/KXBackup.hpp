#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UICheckField.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIListField.hpp"
#include "UISupport/UITextualField.hpp"
#include "UISupport/UIWizardPage.hpp"

class KXDataManagerCoordinator;
class UIPageEvent;
class UIStringChangeEvent;

// The backup step: the name of the backup folder on the card, "Default",
// one found there or one typed, and whether the display's data go once the
// backup is made. Next asks before an existing backup is replaced and
// before the display's data are deleted; "no" to either copies nothing and
// brings this page back. The page hands its choices to the coordinator,
// which checks the name before it reaches the card.
class KXBackup : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 1269;
    static constexpr std::uint16_t kNameList = 5243;
    static constexpr std::uint16_t kNameInputAttributes = 6837;
    static constexpr std::uint16_t kDeleteCheck = 2192;
    static constexpr std::uint16_t kNextPointer = 1274;
    static constexpr std::uint16_t kNextKey = 2176;
    // The longest name the list's entries hold: a longer one would be cut
    // and name another folder than the one typed.
    static constexpr std::size_t kMaxNameLength = UITextualField::kMaxLength;

    KXBackup(UIHandlerRouter* router, KXDataManagerCoordinator& data);
    ~KXBackup() override;

    void RefreshData() override;
    void NextEvent() override;

    // The selected entry's name as the operator gave it; empty when none is
    // selected.
    std::string GetSelectedName() const;
    bool IsOverwriteAccepted() const { return m_overwriteConfirmed; }
    bool IsDeleteAfterBackup() const { return m_deleteCheck.IsChecked(); }

    UIListField& GetNameList() { return m_nameList; }
    UICheckField& GetDeleteCheck() { return m_deleteCheck; }

private:
    void OnNameTyped(UIStringChangeEvent* event);
    void OnOverwriteYes(UIPageEvent*);
    void OnDeleteYes(UIPageEvent*);
    void OnNo(UIPageEvent*);

    KXDataManagerCoordinator& m_data;
    UIGenericPopupPage m_overwritePopup;
    UIGenericPopupPage m_deletePopup;
    UIListField m_nameList;
    UICheckField m_deleteCheck;
    UIBooleanDisposition m_next;
    bool m_overwriteConfirmed = false;
    // Typed names longer than a list entry holds, by entry: the entry
    // shows them cut, but the coordinator must see what was typed.
    std::map<int, std::string> m_typedNames;
    std::vector<std::uint32_t> m_handles;
};
