#include "CormiraKX3UIApp/Pages/DataManagement/KXFileAccess.hpp"

#include <initializer_list>

#include "FileSystemService/FileSystemServiceAPI.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::int32_t kCopyingState = 2;

struct StateText {
    std::int32_t state;
    std::uint16_t shown;
    std::initializer_list<std::uint16_t> hidden;
};

}  // namespace

KXFileAccess::KXFileAccess(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "KXFileAccess", kCancelButton, 0xFFFF, 0xFFFF),
      m_stateText(kCopyingState),
      m_byteCount(kByteCount, 0),
      m_byteUnit(kByteUnit)
{
    for (const StateText& entry : {StateText{0, kPreparingText, {kCopyingText, kTaskDataImportText, kReportsText}},
                                   StateText{2, kCopyingText, {kPreparingText, kReportsText, kTaskDataImportText}},
                                   StateText{5, kTaskDataImportText, {kPreparingText, kCopyingText, kReportsText}},
                                   StateText{7, kReportsText, {kCopyingText, kTaskDataImportText, kPreparingText}}}) {
        // The steps' texts lie over each other: the others go before the
        // step's own shows, so that two are never drawn at once.
        for (std::uint16_t hidden : entry.hidden)
            m_stateText.AddHideObject(entry.state, hidden);
        m_stateText.AddShowObject(entry.state, entry.shown);
    }
    m_byteCount.SetValue(0);
    m_byteUnit.SetValue("bytes");
    UIManager::ChangeNumericValue(kProgressBar, 0);
}

void KXFileAccess::SetState(std::uint32_t state)
{
    m_state = state;
    m_stateText.SetValue(static_cast<std::int32_t>(state));
}

void KXFileAccess::CancelEvent()
{
    FSCancelTransfer();
    UIPopupPage::CancelEvent();
}
