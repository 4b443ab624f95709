#pragma once

#include <cstdint>
#include <string>

// The report files hold UTF-8 (the CSV, and the file names on the card);
// the PDF draws in its font's code page. What a report shows arrives in
// two other code pages: the task data database keeps its texts in
// ISO 8859-1, the code page its XML reader stores, and the terminal gives
// its label texts and unit labels in the code page of the display
// language. Each text is converted once, as it enters the report.

// ISO 8859-1.
extern const std::uint32_t kTaskDataCodePage;

// The code page of the terminal's texts for a language code; ISO 8859-1
// for a null or unknown code.
std::uint32_t ReportDisplayCodePage(const char* languageCode);

// The text in UTF-8; a byte the code page does not define becomes U+FFFD.
std::string ReportUtf8(std::uint32_t codePage, const std::string& text);
