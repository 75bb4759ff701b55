// A reference to a callable, for a parameter that is called before the
// function returns and never kept. Unlike std::function it copies nothing:
// passing a lambda that holds more than two references allocates no memory,
// which matters for steps that run once per item of a long report.
//
// REQUIRES: the callable outlives the reference (a temporary lambda passed
// as the argument does).
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

template <typename Signature>
class FunctionRef;

template <typename Result, typename... Args>
class FunctionRef<Result(Args...)> {
 public:
  template <typename Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
             std::is_invocable_r_v<Result, Callable&, Args...>)
  FunctionRef(Callable&& callable) {  // NOLINT: converts like std::function
    using Target = std::remove_reference_t<Callable>;
    if constexpr (std::is_function_v<Target>) {
      // A function has no object address; its pointer is kept instead.
      target_.function = reinterpret_cast<void (*)()>(&callable);
      call_ = [](Pointer target, Args... args) -> Result {
        return std::invoke(reinterpret_cast<Target*>(target.function), std::forward<Args>(args)...);
      };
    } else {
      target_.object = const_cast<void*>(static_cast<const void*>(std::addressof(callable)));
      call_ = [](Pointer target, Args... args) -> Result {
        return std::invoke(*static_cast<Target*>(target.object), std::forward<Args>(args)...);
      };
    }
  }

  Result operator()(Args... args) const { return call_(target_, std::forward<Args>(args)...); }

 private:
  union Pointer {
    void* object;
    void (*function)();
  };
  Pointer target_;
  Result (*call_)(Pointer, Args...);
};
