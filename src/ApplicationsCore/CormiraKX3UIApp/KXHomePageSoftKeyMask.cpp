/*
 * Counts each message offered and declines it, so the caller sees it as not taken.
 */
#include "CormiraKX3UIApp/KXHomePageSoftKeyMask.hpp"

KXHomePageSoftKeyMask::KXHomePageSoftKeyMask(UIHandlerRouter* router) : m_router(router) {}
KXHomePageSoftKeyMask::~KXHomePageSoftKeyMask() = default;

bool KXHomePageSoftKeyMask::ProcessMessage(const IPCMessage&)
{
    ++m_offered;
    return false;
}
