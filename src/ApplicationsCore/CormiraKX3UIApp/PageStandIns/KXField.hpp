#pragma once

#include "BDC/BDC_ERID.hpp"
#include "CormiraKX3UIApp/PageStandIns/KXSetupStandInPage.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"

// Stands in for the field page: the client, farm and field the operator
// chose and not yet committed.
class KXField : public KXSetupStandInPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXField.id;
    explicit KXField(UIHandlerRouter* router) : KXSetupStandInPage(router, kDataMask, "KXField") {}

    BDC_ERID client, farm, field;
    bool commitsBasicWizardValues = true;
    bool CommitBasicWizardValues() { return commitsBasicWizardValues; }
    // The field's boundaries changed in the recording task.
    void BoundariesChanged() { ++boundaryChanges; }
    int boundaryChanges = 0;
};
