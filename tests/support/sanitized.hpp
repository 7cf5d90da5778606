// Whether the tests run under AddressSanitizer, which keeps malloc to itself,
// so that allocation faults can't be injected from outside.
#pragma once

namespace nuvor::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace nuvor::testing
