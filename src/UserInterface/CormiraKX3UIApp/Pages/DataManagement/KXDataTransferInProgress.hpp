#pragma once

#include "UISupport/UIGenericWarningPage.hpp"

// The alarm shown while a shut-down waits for a data transfer to end; it
// has no accept button and closes when acknowledged.
class KXDataTransferInProgress : public UIGenericWarningPage {
public:
    explicit KXDataTransferInProgress(UIHandlerRouter* router)
        : UIGenericWarningPage(router, "DataTransferInProgressAlarm", 1406, 1407, 128, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                               1010, 1002)
    {
    }
};
