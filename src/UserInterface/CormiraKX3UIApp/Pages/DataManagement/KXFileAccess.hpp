#pragma once

#include <cstdint>

#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIPopupPage.hpp"
#include "UISupport/UISimpleNumberField.hpp"
#include "UISupport/UIStringField.hpp"

// The transfer's progress popup: one status text for the coordinator's
// transfer state (those without a text of their own show the copying
// text), the byte count and the bar, which the coordinator fills; its
// cancel asks the file-system service to cancel the transfer.
class KXFileAccess : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 1339;
    static constexpr std::uint16_t kCancelButton = 1141;
    static constexpr std::uint16_t kPreparingText = 5882;
    static constexpr std::uint16_t kCopyingText = 5884;
    static constexpr std::uint16_t kTaskDataImportText = 7538;
    static constexpr std::uint16_t kReportsText = 7668;
    static constexpr std::uint16_t kByteCount = 5881;
    static constexpr std::uint16_t kByteUnit = 5883;
    static constexpr std::uint16_t kProgressBar = 1346;
    static constexpr std::uint32_t kMostPercent = 95;

    explicit KXFileAccess(UIHandlerRouter* router);

    void SetState(std::uint32_t state);
    std::uint32_t GetState() const { return m_state; }
    // The bar stops short of full: the transfer is done only when the
    // coordinator says so.
    static std::uint32_t ShownPercent(std::uint32_t percent) { return percent < kMostPercent ? percent : kMostPercent; }
    void CancelEvent() override;

private:
    std::uint32_t m_state = 0;
    UIIntegerDisposition m_stateText;
    UISimpleNumberField m_byteCount;
    UIStringField m_byteUnit;
};
