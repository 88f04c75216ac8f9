// The sanitizers' settings, linked into every executable of the sanitizer build
// (-DMAIDUO_SANITIZE=ON): the program, the packer, the tools and every unit test run with the
// same settings however they are started (CTest, the desktop harness, by hand). The runtime
// reads these first; ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS of the environment are read
// after them and win. Why each setting is here: tests/sanitizers/README.md.

// The runtime calls these before any constructor runs: they must not be instrumented
// themselves, and must stay visible to it from the executable. Their names are the runtime's,
// reserved ones as they must be (hence the NOLINTs).
#define MAIDUO_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used, no_sanitize_address))

MAIDUO_SANITIZER_HOOK const char* __asan_default_options() // NOLINT(bugprone-reserved-identifier)
{
    return
        // The browser engine deletes some of its objects through a pointer of another size.
        // Our own code cannot: -Wall warns of a delete through a base without a virtual
        // destructor.
        "new_delete_type_mismatch=0:"
        // Stricter checks of our code: whole strings given to the C library's string
        // functions, use of a function's locals after it returned, the order of constructors
        // of globals in different files.
        "strict_string_checks=1:"
        "detect_stack_use_after_return=1:"
        "check_initialization_order=1:"
        "strict_init_order=1:"
        "detect_leaks=1:"
        "suppressions=" MAIDUO_SANITIZER_DIR "/asan.supp";
}

MAIDUO_SANITIZER_HOOK const char* __lsan_default_options() // NOLINT(bugprone-reserved-identifier)
{
    return "suppressions=" MAIDUO_SANITIZER_DIR "/lsan.supp";
}

MAIDUO_SANITIZER_HOOK const char* __ubsan_default_options() // NOLINT(bugprone-reserved-identifier)
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Libraries stay loaded to the end of the process: LeakSanitizer checks at exit, and a leak
// made by a library unloaded before then (the X display's OpenGL driver, unloaded when Qt
// closes the display) could neither be named in a report nor matched by a suppression; its
// code's address would even be taken for another file's. A dlclose() that unloads nothing is
// allowed: the library is then unloaded at exit, its finalisers run there.
extern "C" __attribute__((visibility("default"), used)) int dlclose(void*)
{
    return 0;
}
