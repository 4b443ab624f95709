#include "ISOTaskData/TaskDataDisplayRecord.hpp"

TaskDataDdiPresentation GetDefaultDdiPresentation(std::uint16_t ddi)
{
    switch (ddi) {
    case 80:
    case 89:
    case 148:
        return {1.0, 0, 2};
    case 81:
    case 82:
    case 90:
    case 91:
        return {1.0, 0, 0};
    case 116:  // total area in m², shown in hectares
        return {0.0001, 0, 2};
    case 117:  // total distances in mm, shown in kilometres
    case 118:
        return {0.000001, 0, 2};
    case 119:  // total times in seconds, shown in hours; the constant the
    case 120:  // reports were made with, not 1/3600
        return {0.000278, 0, 2};
    default:
        return {};
    }
}
