#pragma once
// Failure conventions shared by the whole framework: operations return a VLE_ERROR_CODE
// (0 is success); structural faults throw VLSysException, which command and thread
// boundaries turn back into its code.
//
// Every throw goes through `VL_Throw`, which names its site by a source and a record number.
// Both are the framework's own fixed values (a source such as
// "SysComponents/RowFilterCore/RowFilter" and the record number given for that fault), not
// the compiler's file and line, so callers and logs may match on them and they stay when the
// file is edited. Sites without a fixed record pass `__FILE__` and `__LINE__`.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <source_location>

namespace VL {

enum [[nodiscard]] VLE_ERROR_CODE : int32_t {
    VLE_SUCCESS = 0,
    VLE_CANCELLED = 1,
    VLE_NO_RESOURCE = 2,
    VLE_NOT_READY = 4,
    VLE_NOT_IMPLEMENTED = 5,
    VLE_UNSUPPORTED = 6,
    VLE_ALLOC_ERROR = 8,
    VLE_NO_MEMORY_RECORD = 9,
    VLE_ALLOCATOR_FAILED = 10,
    VLE_NO_SHARED_DATA = 11,
    VLE_INSTANTIATION_ERROR = 12,
    VLE_DISPOSED = 14,
    VLE_DIB_SETUP_FAILED = 15,
    VLE_BAD_ARGUMENT = 16,
    VLE_CONTEXT_REJECTED = 21,
    VLE_FILTER_NOT_FOUND = 22,
    VLE_TOO_MANY_UNITS = 23,
    VLE_DATASPEC_MISMATCH = 29,
    VLE_DESCRIPTOR_POOL_ERROR = 30,
    VLE_BAD_DIB_SIZE = 31,
    VLE_BAD_PIXEL_FORMAT = 32,
    VLE_CHANNEL_NOT_IN_FORMAT = 33,
    VLE_BUFFER_TOO_SMALL = 34,
    VLE_NO_CONVERSION_PATH = 35,
    VLE_UNKNOWN_EXCEPTION = 47,
};

/// Drops a code on purpose: its failure is of no consequence where the call is made (cleanup,
/// best-effort work). `why` says so at the call site; a call that cannot fail uses
/// VL_CannotFail instead.
inline void VL_IgnoreError(VLE_ERROR_CODE, const char* why) { (void)why; }

/// A call that cannot fail where it is made; `why` says why. A failure all the same is a fault:
/// it is reported on stderr with the reason and the code, and a checked build (VL_CHECKED,
/// defined in the sanitizer builds) aborts there so that the tests catch it.
inline void VL_CannotFail(VLE_ERROR_CODE code, const char* why)
{
    if (code == VLE_SUCCESS)
        return;
    std::fprintf(stderr, "VL_CannotFail: failed with code %d: %s\n", static_cast<int>(code), why);
#ifdef VL_CHECKED
    std::abort();
#endif
}

/// VL_CannotFail for per-pixel loops: a checked build reports and aborts as VL_CannotFail
/// does; a release build does not test the code, so the loop carries no branch for it.
inline void VL_CannotFailPerPixel(VLE_ERROR_CODE code, const char* why)
{
#ifdef VL_CHECKED
    VL_CannotFail(code, why);
#else
    (void)code;
    (void)why;
#endif
}

/// A code that fails only on corrupted state (a block the memory manager does not know, a
/// broken share count), which the callee has already recorded as the application's last
/// error; `what` names the corruption. A checked build stops there, naming the site; a
/// release build goes on with the record.
inline void VL_StopOnCorruption(VLE_ERROR_CODE code, const char* what,
    const std::source_location site = std::source_location::current())
{
#ifdef VL_CHECKED
    if (code == VLE_SUCCESS)
        return;
    std::fprintf(stderr, "VL_StopOnCorruption: %s:%u in %s: failed with code %d: %s\n",
        site.file_name(), static_cast<unsigned>(site.line()), site.function_name(),
        static_cast<int>(code), what);
    std::abort();
#else
    (void)code;
    (void)what;
    (void)site;
#endif
}

/// The framework's exception. The message is a static text; `what()` returns it.
/// Thrown by value, caught by reference; copying copies the four fields.
class VLSysException : public std::exception {
public:
    VLSysException(const char* message, const char* sourceFile, int32_t line, VLE_ERROR_CODE code)
        : message(message)
        , sourceFile(sourceFile)
        , line(line)
        , code(code)
    {
    }
    const char* what() const noexcept override { return message; }

    const char* message;
    const char* sourceFile;
    int32_t line;
    VLE_ERROR_CODE code;
};

/// Throws VLSysException {message, source, record, code}; `message` and `source` are static
/// texts.
[[noreturn]] inline void VL_Throw(
    VLE_ERROR_CODE code, const char* message, const char* source, int32_t record)
{
    throw VLSysException(message, source, record, code);
}

} // namespace VL
