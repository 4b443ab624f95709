#include "BDC/BDC_JobStatus.hpp"

#include <cstring>

namespace {

constexpr const char* kWords[] = {"", "Planned", "Started", "Interrupted", "Completed", "Canceled"};

}  // namespace

const char* BDC_JobStatusText(std::int32_t status)
{
    return status >= 0 && status < std::int32_t(sizeof(kWords) / sizeof(kWords[0])) ? kWords[status] : "";
}

std::int32_t BDC_ParseJobStatus(const char* text)
{
    for (std::int32_t status = 1; text != nullptr && status < std::int32_t(sizeof(kWords) / sizeof(kWords[0]));
         ++status)
        if (std::strcmp(text, kWords[status]) == 0)
            return status;
    return 0;
}
