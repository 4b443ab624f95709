/*
 * Stores the router pointer it is given and does nothing more.
 */
#include "CormiraKX3UIApp/KXSettingsSoftKeyMask.hpp"

KXSettingsSoftKeyMask::KXSettingsSoftKeyMask(UIHandlerRouter* router) : m_router(router) {}
KXSettingsSoftKeyMask::~KXSettingsSoftKeyMask() = default;
