#pragma once

#include "SysCompBatchCleaner.h"

namespace VL {

class IODataSpec;
class PixelFormat;

/// Makes one-input, one-output data specs for designers. With `keep` the generator
/// owns what it made and gives it back when it dies; otherwise the caller disposes each.
/// Not copyable: a copy would give its data specs two owners. One thread at a time.
class IODataSpecGenerator {
public:
    explicit IODataSpecGenerator(bool keep = true);
    IODataSpecGenerator(const IODataSpecGenerator&) = delete;
    IODataSpecGenerator& operator=(const IODataSpecGenerator&) = delete;
    virtual ~IODataSpecGenerator();

    /// A data spec of (input, output); null when it cannot be made. Creation failures of
    /// the application throw as `VL_CreateIODataSpec`.
    IODataSpec* generate(const PixelFormat* input, const PixelFormat* output);

private:
    SysCompBatchCleaner m_made;
    bool m_keep;
};

} // namespace VL
