/*
 * Prints and flushes the message, then aborts without running destructors or exit handlers.
 */
#include "OXHostFailLoudly.h"

#include <cstdio>
#include <cstdlib>

void oxhostFailLoudly(const std::string& message)
{
    std::fprintf(stderr, "oxhost: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}
