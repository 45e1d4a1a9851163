// Linked into every program of a sanitizer build (TILTWELL_SANITIZE).

// The settings the sanitizers start with; the environment's ASAN_OPTIONS, LSAN_OPTIONS
// and UBSAN_OPTIONS still come on top.

// The leak checker's record of dynamic TLS blocks, kept by intercepting __tls_get_addr,
// now and then holds a block of nonsense bounds under this glibc, and the checker then
// crashes reading it ("Tracer caught signal 11"). Without the record those blocks are
// still found, as heap blocks the threads' TLS points to.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

// Leaks of the system libraries themselves are listed in this file.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0:suppressions=" TILTWELL_LEAK_SUPPRESSIONS;
}

// Libraries stay loaded until the process ends. LeakSanitizer checks at exit, and by
// then Qt and Mesa have unloaded their plugins and drivers, whose memory it could then
// neither reach through their globals nor name in a report.
extern "C" int dlclose(void*) {
    return 0;
}
