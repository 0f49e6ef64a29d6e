#pragma once

// Handlers that Qt calls (slots reached through connect, event overrides, timers) start inside
// runGuarded: the program's errors are shown in the error box right there, so no exception ever
// travels through Qt's event loop.

#include <functional>
#include <utility>

namespace vt {

// Runs the handler; a vt::Error or other std::exception it throws is shown in the error box and
// swallowed. Returns false when the handler ended with an error.
bool runGuarded(const std::function<void()>& handler);

// Wraps a callable for connect(): the returned functor runs it inside runGuarded with the
// signal's arguments.
template <class F>
auto guarded(F&& handler) {
    return [h = std::forward<F>(handler)](auto&&... args) mutable {
        runGuarded([&] { h(std::forward<decltype(args)>(args)...); });
    };
}

}  // namespace vt
