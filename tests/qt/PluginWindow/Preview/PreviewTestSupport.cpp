// The preview tests' program-wide settings for ThreadSanitizer.
#if defined(__SANITIZE_THREAD__)
// Qt is not built for ThreadSanitizer: a queued signal's event is allocated on the sending
// thread and freed on the receiving one under Qt's own, unseen locking. Memory calls made
// inside Qt are left out; the code under test stays checked.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libQt6Core.so\n"; }
#endif
