#pragma once
// The entries of a host parameter's range list (Minimum, Minimum + Step, ...
// up to Maximum) without holding them all: a list of more than 10,000
// steps is filled in batches, so that opening its dialog does not wait for
// it. Which entry shows the current value is arithmetic.
#include <string>
#include <vector>

namespace ioconfig {

class RangeListFill {
public:
  // Up to this many steps a list is filled at once.
  static constexpr int kInlineSteps = 10000;

  RangeListFill(int minimum, int maximum, int step, int current, int defaultValue);

  // The range cannot be listed: a positive Maximum with a Step of 0 or
  // less. The list then holds the default alone.
  bool StepInvalid() const { return stepInvalid_; }
  // More than kInlineSteps steps: filled in batches.
  bool Deferred() const { return count_ - 1 > kInlineSteps; }
  long long Count() const { return count_; }
  std::string Text(long long index) const;
  // The entry equal to the current value; 0 (the first) when none is, -1
  // for an empty list.
  long long CurrentIndex() const;

  // The next batch of at most `limit` entries; empty once all were given.
  std::vector<std::string> NextBatch(int limit);
  bool Done() const { return next_ >= count_; }
  long long Given() const { return next_; }

private:
  long long minimum_;
  long long maximum_;
  long long step_;
  long long current_;
  long long default_;
  long long count_ = 0;
  long long next_ = 0;
  bool stepInvalid_ = false;
};

}  // namespace ioconfig
