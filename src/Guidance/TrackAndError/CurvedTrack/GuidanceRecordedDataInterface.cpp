/*
 * Default bodies that let a store override only what it supports. GetOrigin and GetShifts leave
 * their references untouched here, so a caller must test the result before it uses the values.
 */
#include "CurvedTrack/GuidanceRecordedDataInterface.hpp"

bool GuidanceRecordedDataInterface::Initialize(BDC_ERID, std::uint32_t, double, double) { return false; }
bool GuidanceRecordedDataInterface::AppendPoint(double, double, float) { return false; }
bool GuidanceRecordedDataInterface::AppendEndMarker() { return false; }
bool GuidanceRecordedDataInterface::SetShifts(double, double) { return false; }
bool GuidanceRecordedDataInterface::GetOrigin(double&, double&) { return false; }
bool GuidanceRecordedDataInterface::GetShifts(double&, double&) { return false; }
bool GuidanceRecordedDataInterface::SaveField() { return false; }
void GuidanceRecordedDataInterface::SetBackgroundSave(bool) {}
void GuidanceRecordedDataInterface::Release() {}
