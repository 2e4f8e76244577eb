// platform/system/SanitizerDefaults.h
//
// The address sanitizer's defaults for our programs; included by the one
// file of each program that holds main, because the sanitizer finds the
// function by its name in the executable.
//
// The sanitizer follows every thread's dynamic thread-local blocks through
// its own hook on __tls_get_addr, and its leak check scans them as roots.
// The GL driver's libraries are loaded at run time and use such blocks; when
// one of them happens to start 16 bytes into a page, the hook takes the bytes
// before it for an old C library's block header and records a range made of
// garbage (seen: 0x165f to 0x1800002761). The leak check then reads from it
// and crashes, failing about one run in forty of a program that drew with
// GL, though every test in it passed. Without the hook nothing is lost: the
// blocks are heap blocks that the thread's own control block leads to, so the
// leak check still reaches what they point at.
#pragma once

extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
