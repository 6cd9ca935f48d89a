#pragma once
// The coroutine library types, wherever the standard library keeps them: libc++ before 14 has
// them only in <experimental/coroutine> (clang 14 compiles co_await against either). Code
// names them as sv::coroutine_handle and sv::suspend_always.

#if __has_include(<coroutine>)
#include <coroutine>
namespace sv {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace sv
#else
#include <experimental/coroutine>
// Clang 14 warns at every co_await that it takes the experimental traits; that is the point
// here. Left on for the rest of the translation unit: the warnings come where sequences are
// written, after this header.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
namespace sv {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace sv
#endif
