#pragma once

class DebugHistory;

// "ISODoc BL": the ISO documentation's history, registered on first use.
DebugHistory& ISODocLog();
