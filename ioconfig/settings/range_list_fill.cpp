/*
 * Computes range list entries on demand from minimum, step and index, handing them out in batches
 * through NextBatch. The members are long long, so the arithmetic on int inputs does not wrap.
 */
#include "ioconfig/settings/range_list_fill.h"

namespace ioconfig {

RangeListFill::RangeListFill(int minimum, int maximum, int step, int current, int defaultValue)
    : minimum_(minimum), maximum_(maximum), step_(step), current_(current), default_(defaultValue) {
  // A maximum of 0 or less, or one below the minimum, leaves the list empty.
  if (maximum_ <= 0 || maximum_ < minimum_) return;
  if (step_ <= 0) {
    stepInvalid_ = true;
    count_ = 1;
    return;
  }
  // Minimum 0, maximum 100 and step 5 give 100 / 5 + 1 = 21 entries.
  count_ = (maximum_ - minimum_) / step_ + 1;
}

std::string RangeListFill::Text(long long index) const {
  if (stepInvalid_) return std::to_string(default_);
  return std::to_string(minimum_ + index * step_);
}

long long RangeListFill::CurrentIndex() const {
  if (count_ == 0) return -1;
  if (stepInvalid_) return 0;
  // A value off the grid, such as 37 with minimum 0 and step 5, shows the first entry.
  if (current_ < minimum_ || current_ > maximum_ || (current_ - minimum_) % step_ != 0) return 0;
  return (current_ - minimum_) / step_;
}

std::vector<std::string> RangeListFill::NextBatch(int limit) {
  std::vector<std::string> batch;
  while (next_ < count_ && static_cast<int>(batch.size()) < limit) batch.push_back(Text(next_++));
  return batch;
}

}  // namespace ioconfig
