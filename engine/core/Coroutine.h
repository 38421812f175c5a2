#pragma once

// C++20 coroutine types. The web toolchain's standard library still keeps them in
// std::experimental; its compiler finds them there, and the engine names them as in the standard.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
