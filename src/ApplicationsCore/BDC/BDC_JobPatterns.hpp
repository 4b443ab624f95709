#pragma once

#include "BDC/BDC_XMLLoader.hpp"

// The setup-file handlers of jobs and their members. None abandons the
// load: an element without its owner or key attribute is skipped.
void BDC_ReadJob(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobNotes(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobNote(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobNoteOperatorRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadNonLogTime(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadNonLogTimeValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobFieldDefinition(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobFieldPlannedArea(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobFieldProcessedArea(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobFieldNotes(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop);
void BDC_ReadJobFieldPrescriptionLayer(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                       std::int32_t* stop);
