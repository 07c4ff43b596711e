// The `info` block of one design: what its headers say and what one load gave the host.
// One "key: value" line per fact, in a fixed order, so that it can be compared and grepped.
#pragma once

#include <cstdio>
#include <string>

#include "design_survey.h"
#include "load.h"

namespace dgnhost {

void PrintInfo(std::FILE* out, const std::string& path, const DesignSurvey& survey,
               const LoadedDesign& design);

} // namespace dgnhost
