#pragma once

// The coroutine library under one name, `coro`: the standard <coroutine> where the library has
// it, else the older <experimental/coroutine> (the browser build's library has only that one).
// TESSALINE_EXPERIMENTAL_COROUTINE picks the older one even where both exist, so that the
// routines are built and tested with each.
#if !defined(TESSALINE_EXPERIMENTAL_COROUTINE) && __has_include(<coroutine>)
#include <coroutine>
namespace coro = std;
#else
#include <experimental/coroutine>
namespace coro = std::experimental;
#endif
