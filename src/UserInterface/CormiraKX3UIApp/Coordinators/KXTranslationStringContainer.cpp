#include "CormiraKX3UIApp/Coordinators/KXTranslationStringContainer.hpp"

#include <utility>

#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

KXTranslationStringContainer::KXTranslationStringContainer(UIHandlerRouter* router,
                                                           std::function<void(const Map&)> changed)
    : UITextFieldTranslator(*router), m_router(router), m_changed(std::move(changed))
{
    for (std::size_t i = 0; i < kObjects.size(); ++i) {
        m_strings.emplace(kObjects[i], std::string());
        m_handles[i] = m_router->AddHandler(this, &KXTranslationStringContainer::OnStringValue, kObjects[i], UI_ANY_ID);
    }
}

KXTranslationStringContainer::~KXTranslationStringContainer()
{
    for (std::uint32_t handle : m_handles)
        m_router->RemoveHandler(handle);
}

void KXTranslationStringContainer::RequestTranslations()
{
    for (std::uint16_t id : kObjects)
        UIManager::RequestStringValue(id);
}

void KXTranslationStringContainer::OnStringValue(UIStringValueEvent* event)
{
    const auto it = m_strings.find(event->GetObjectId());
    if (it == m_strings.end())
        return;
    it->second.assign(event->GetString(), event->GetLength());
    if (m_changed)
        m_changed(m_strings);
}
