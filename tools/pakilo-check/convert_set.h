// Turning a folder of artwork into a picture set the mascot loads.
#pragma once

#include <string>

namespace pakilo_check {

struct ConvertOptions {
    int alphaThreshold = 128;  // pixels with less alpha are transparent
    bool force = false;        // write into a folder that is not empty
};

// Converts the art in src into 24-bit BMP frames in dst and appends to report what was
// written and the check of the result, to errors why nothing could be written. Returns 0 when the
// set is written and every frame is usable, 1 when the source cannot be converted or a frame has a
// problem, 2 when dst is refused or cannot be written.
int ConvertSet(const std::string& src, const std::string& dst, const ConvertOptions& options,
               std::string& report, std::string& errors);

}  // namespace pakilo_check
