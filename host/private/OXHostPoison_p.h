#pragma once
// Trap procedures that stand in a record's procedure slots between selector calls: calling one
// ends the process and names the slot, so that a plug-in that keeps a record beyond its call
// fails at once instead of reaching host state that has moved on.

#include "OXHostCallState.h"
#include "OXHostFailLoudly.h"

#include <algorithm>
#include <cstddef>
#include <string>

template <size_t N> struct OXProcName {
    char text[N];
    constexpr OXProcName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

template <OXProcName Name, typename Proc> struct OXTrap;

template <OXProcName Name, typename R, typename... Args> struct OXTrap<Name, R (*)(Args...)> {
    static R call(Args...)
    {
        oxhostFailLoudly(std::string(Name.text)
            + " was called through a record whose selector call had returned");
    }
};

/// Puts the trap named `Name` into a procedure slot.
template <OXProcName Name, typename Proc> void oxhostPoison(Proc& slot)
{
    slot = &OXTrap<Name, Proc>::call;
}
