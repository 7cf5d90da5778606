#include "events/bar_check.hpp"

#include <numeric>

namespace nuvor {

// A bar of TIME n/d holds whole * n / d ticks. The comparison is made as
// ticks * d == whole * n so that a bar that cannot come out even (TIME 3/8
// at 100 ticks per whole note needs 37 1/2) is reported with the exact need.
void BarCheck::bar(std::int16_t number, std::int16_t ticks) {
  ++bars_closed_;
  if (!have_time_ || denominator_ <= 0 || whole_ <= 0) return;
  const std::int64_t need_times_den = std::int64_t{whole_} * numerator_;
  if (std::int64_t{ticks} * denominator_ == need_times_den) return;
  ++reported_;
  report_.write(prefix_);
  report_.write("bar ");
  report_.write_int(std::int64_t{number} - 1);
  report_.write(" holds ");
  report_.write_int(ticks);
  report_.write(" ticks, TIME ");
  report_.write_int(numerator_);
  report_.put('/');
  report_.write_int(denominator_);
  report_.write(" needs ");
  const std::int64_t whole_part = need_times_den / denominator_;
  std::int64_t rest = need_times_den % denominator_;
  std::int64_t den = denominator_;
  if (rest == 0) {
    report_.write_int(whole_part);
  } else {
    const std::int64_t common = std::gcd(rest, den);
    rest /= common;
    den /= common;
    if (whole_part != 0) {
      report_.write_int(whole_part);
      report_.put(' ');
    }
    report_.write_int(rest);
    report_.put('/');
    report_.write_int(den);
  }
  report_.put('\n');
}

}  // namespace nuvor
