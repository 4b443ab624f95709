#pragma once

#include <cstddef>
#include <string>

#include "BDC/BDC_ERID.hpp"

// The selected client, farm, field, task and operator, with the texts shown
// for them.
class Resources {
public:
    static constexpr std::size_t LICENSE_SIZE = 20;
    static constexpr std::size_t TASK_NOTES_SIZE = 255;

    Resources();
    explicit Resources(const BDC_ERID& client);
    virtual ~Resources() = default;
    Resources(const Resources&) = default;
    Resources& operator=(const Resources&) = default;

    BDC_ERID GetClientERID() const { return m_client; }
    BDC_ERID GetFarmERID() const { return m_farm; }
    BDC_ERID GetFieldERID() const { return m_field; }
    BDC_ERID GetTaskERID() const { return m_task; }
    BDC_ERID GetOperatorERID() const { return m_operator; }
    const char* GetLicense() const { return m_license; }
    const char* GetTaskNotes() const { return m_taskNotes; }

    void SetClientERID(BDC_ERID erid) { m_client = erid; }
    void SetFarmERID(BDC_ERID erid) { m_farm = erid; }
    void SetFieldERID(BDC_ERID erid) { m_field = erid; }
    void SetTaskERID(BDC_ERID erid) { m_task = erid; }
    void SetOperatorERID(BDC_ERID erid) { m_operator = erid; }
    // Cut to 19 and 254 characters.
    void SetLicense(std::string text);
    void SetTaskNotes(std::string text);

private:
    BDC_ERID m_client;
    BDC_ERID m_farm;
    BDC_ERID m_field;
    BDC_ERID m_task;
    BDC_ERID m_operator;
    char m_license[LICENSE_SIZE];
    char m_taskNotes[TASK_NOTES_SIZE];
};

// Copies text into a field of size bytes, cut to size - 1 characters, the
// rest of the field zero.
void CSDRCopyText(char* field, std::size_t size, const std::string& text);
