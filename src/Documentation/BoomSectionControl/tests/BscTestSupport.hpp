#pragma once

#include <string>

#include "BoomSectionControl/BSCBitMap.hpp"
#include "BoomSectionControl/BSCDebugHistory.hpp"
#include "BoomSectionControl/BscSection.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"

namespace bsctest {

// A section that swept the quadrilateral of its previous and current ends
// (corners in the order previous left, previous right, current right,
// current left) while applying.
inline BscSection Swept(const BscPoint& previousLeft, const BscPoint& previousRight, const BscPoint& currentRight,
                        const BscPoint& currentLeft)
{
    BscSection s;
    s.applying = 1;
    s.previousLeft = previousLeft;
    s.previousRight = previousRight;
    s.currentRight = currentRight;
    s.currentLeft = currentLeft;
    return s;
}

// An axis-aligned rectangle of whole inches swept northward.
inline BscSection SweptRectangle(double west, double south, double east, double north)
{
    return Swept({west, south}, {east, south}, {east, north}, {west, north});
}

inline std::string History() { return testsupport::HistoryText(BSC_DebugHistory()); }

inline std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

} // namespace bsctest
