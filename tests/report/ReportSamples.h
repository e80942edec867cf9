#pragma once

// Sample reports shared by the report tests.

#include "report/Report.h"

#include <QByteArray>

#include <ostream>

namespace ReportSamples {

// Every field present, every block kind once, texts with "/" and Chinese.
Report full();
// A first-generation report with only the required keys, written exactly as the encoder writes it.
extern const char* const firstGenerationJson;

}  // namespace ReportSamples

// Failures show the report as its file.
void PrintTo(const Report& report, std::ostream* os);
