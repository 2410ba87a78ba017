#pragma once
// The route layout's tokens. Each call finds the one token at a position:
// the longest match over the rules, the earlier rule on equal length, where a
// rule's following context (a character that must come next and is not
// consumed) counts towards the length compared. In the range state only the
// unit rules, ":s", a line feed and the catch-all apply.
#include <cstddef>
#include <string_view>

namespace route {

enum RouteRule : int {
  kRuleCycle4 = 1,
  kRuleCycle8 = 2,
  kRuleCycle16 = 3,
  kRuleCycle32 = 4,
  kRuleRangeStart = 5,
  kRuleOpen = 6,
  kRuleClose = 7,
  kRuleLineFeed = 8,
  kRuleComment = 9,
  kRuleBlank = 10,
  kRuleSemicolon = 11,
  kRuleOption = 12,
  kRuleEsnForm = 13,
  kRuleUnitNumber = 14,
  kRuleSubIdAlone = 15,
  kRuleOther = 16,
  kRuleRangeLineFeed = 17,
};

struct RouteToken {
  RouteRule rule;
  std::size_t length;  // characters consumed (the context is not)
};

// The token at `pos` (< input.size()).
RouteToken ScanRouteToken(std::string_view input, std::size_t pos, bool rangeState);

}  // namespace route
