#pragma once

#include <cstdint>

// The pages through which the operator copies recorded curves to and from a
// data device, and the second and third guidance pages and the page of title
// 343 beside the guidance setup page.

struct TransferPageState {
    // 0 receive, 1 send, 2 asked by the exchange.
    std::uint8_t choice = 0;
    // The exchange's result the result page shows (0-8).
    std::uint8_t result = 0;
    // 1 receive, 2 send; 0 none.
    std::uint8_t direction = 0;
    // The exchange's step (5 send after confirmation).
    std::uint8_t step = 0;
    // The running pop-up is up and the exchange was started.
    bool busyShown = false;
};
TransferPageState& TransferPages();
void TransferPagesReset();

void TransferPageBuild();
void TransferPageKey();
void TransferConfirmBuild();
void TransferConfirmKey();
void TransferBusyShow();
// Moves the transfer pages on to the page the exchange asks for (its result
// or the confirmation of a send) once it has asked.
void TransferPagesFollow();
void TransferResultBuild();
void TransferResultKey();

void GuidancePage2Build();
void GuidancePage3Build();
void InfoPageBuild();
// A steering-unit option received while the second guidance page shows.
void Page2OptionRefresh();
