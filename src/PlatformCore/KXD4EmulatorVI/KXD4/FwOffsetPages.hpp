#pragma once

#include <cstddef>
#include <cstdint>

// The setup screens beside the guidance page: the number entries of the
// implement width, the machine's two lateral offsets and further values,
// and the offsets page.

constexpr std::size_t kEeRow65Value = 322;
constexpr std::size_t kEeCurveValue = 498;
constexpr std::size_t kEeDataSet = 544;

constexpr std::uint16_t kTextWidthImperial = 59;
constexpr std::uint16_t kTextWidthMetric = 353;
constexpr std::uint16_t kTextWidthImperialComma = 362;
constexpr std::uint16_t kTextWidthMetricComma = 363;
constexpr std::uint16_t kTextRow65Imperial = 61;
constexpr std::uint16_t kTextRow65Metric = 62;
constexpr std::uint16_t kTextOffset1Range = 414;
constexpr std::uint16_t kTextOffset1Cleared = 415;
constexpr std::uint16_t kTextOffset2Range = 481;
constexpr std::uint16_t kTextDataSetRange = 420;

void WidthEntry();
void Row65Entry();
void CurveValueEntry();
void OffsetsPageBuild();
void OffsetsPageKey();
void Offset1Entry();
void Offset2Entry();
void DataSetEntry();
// which 1 or 2.
void SideField(std::uint8_t side, std::uint8_t which);
void OffsetValue(bool highlight, std::uint8_t which);
// The largest offset 1 in tenths of the unit in use.
std::uint32_t Offset1Limit();
