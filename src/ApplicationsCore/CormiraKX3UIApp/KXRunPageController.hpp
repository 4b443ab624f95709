#pragma once

#include <cstdint>

class UIHandlerRouter;

// The run page's shortcuts and soft keys, not built yet.
class KXRunPageController {
public:
    explicit KXRunPageController(UIHandlerRouter* router);
    virtual ~KXRunPageController();
    KXRunPageController(const KXRunPageController&) = delete;
    KXRunPageController& operator=(const KXRunPageController&) = delete;

private:
    UIHandlerRouter* m_router;
};
