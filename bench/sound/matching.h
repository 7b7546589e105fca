#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// Follows a recording of the sink through the known test sound: which stretch
// of the recording is which stretch of the file. Works by correlation, not by
// equal samples, so a server that resamples (PipeWire's 48 kHz float sink)
// is followed as well as one that passes the samples through.

namespace bench {

// A stretch of the recording that is the file played on from `offset`.
struct Segment {
    size_t at;     // index in the recording
    size_t offset; // index in the file
    size_t length;
};

struct Analysis {
    std::vector<Segment> segments;
    size_t unmatched = 0; // sounding samples that are not the file: mixed or garbled
};

Analysis analyse(const std::vector<qint16>& recording, const std::vector<qint16>& file);

} // namespace bench
