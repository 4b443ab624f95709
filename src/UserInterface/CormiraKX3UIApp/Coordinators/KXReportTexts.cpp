#include "CormiraKX3UIApp/Coordinators/KXReportTexts.hpp"

#include <utility>

KXReportTexts::KXReportTexts() : m_texts(std::make_shared<const Map>()) {}

std::shared_ptr<const KXReportTexts::Map> KXReportTexts::Snapshot() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_texts;
}

void KXReportTexts::Replace(Map texts)
{
    auto next = std::make_shared<const Map>(std::move(texts));
    std::lock_guard<std::mutex> guard(m_lock);
    m_texts = std::move(next);
}
