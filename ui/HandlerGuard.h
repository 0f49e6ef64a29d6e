#pragma once

// Handlers that Qt calls (slots reached through connect, event overrides, timers) start inside
// runGuarded: the program's errors are shown in the error box right there, so no exception ever
// travels through Qt's event loop.

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vt {

// Runs the handler; a vt::Error or other std::exception it throws is shown in the error box and
// swallowed. Returns false when the handler ended with an error.
bool runGuarded(const std::function<void()>& handler);

namespace detail {

template <class F, class Tuple, std::size_t... I>
constexpr bool invocableWithLeading(std::index_sequence<I...>) {
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

// Calls f with as many of the leading arguments as it takes, as connect() does for a slot that
// takes fewer arguments than the signal carries.
template <class F, class Tuple, std::size_t N = std::tuple_size_v<Tuple>>
void callWithLeading(F& f, Tuple& args) {
    if constexpr (invocableWithLeading<F, Tuple>(std::make_index_sequence<N>())) {
        [&]<std::size_t... I>(std::index_sequence<I...>) { f(std::get<I>(args)...); }
        (std::make_index_sequence<N>());
    } else {
        static_assert(N > 0, "the handler cannot take the signal's arguments");
        if constexpr (N > 0) callWithLeading<F, Tuple, N - 1>(f, args);
    }
}

}  // namespace detail

// Wraps a callable for connect(): the returned functor runs it inside runGuarded with the
// signal's arguments (the leading ones it takes).
template <class F>
auto guarded(F&& handler) {
    return [h = std::forward<F>(handler)](auto&&... args) mutable {
        runGuarded([&] {
            std::tuple<decltype(args)...> all(std::forward<decltype(args)>(args)...);
            detail::callWithLeading(h, all);
        });
    };
}

}  // namespace vt
