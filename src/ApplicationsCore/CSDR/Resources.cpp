#include "CSDR/Resources.hpp"

#include <algorithm>
#include <cstring>

void CSDRCopyText(char* field, std::size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

Resources::Resources()
{
    std::memset(m_license, 0, sizeof(m_license));
    std::memset(m_taskNotes, 0, sizeof(m_taskNotes));
}

Resources::Resources(const BDC_ERID& client) : Resources() { m_client = client; }

void Resources::SetLicense(std::string text) { CSDRCopyText(m_license, sizeof(m_license), text); }

void Resources::SetTaskNotes(std::string text) { CSDRCopyText(m_taskNotes, sizeof(m_taskNotes), text); }
