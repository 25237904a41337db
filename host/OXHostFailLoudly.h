#pragma once
// The host's answer to a fault that would corrupt it if it went on (a record or procedure used
// after its call, a host-thread callback from another thread): it ends the process at once.
// Included by the host and by the services it hands to the plug-in alike.

#include <string>

/// Ends the process with "oxhost: <message>" on the error stream.
[[noreturn]] void oxhostFailLoudly(const std::string& message);
