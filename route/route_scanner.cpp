/*
 * Finds the one token at a position. Each rule offers its match to a Matcher, which keeps the
 * offer with the greatest compared length and, on a tie, the one offered first. ScanRouteToken
 * picks the rules from the range-state flag and offers them in table order, so the order of its
 * Offer calls settles ties. At reads '\0' past the end, so rules can look ahead without checking
 * bounds.
 */
#include "route/route_scanner.h"

namespace route {
namespace {

bool BlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool WordChar(char c) {
  return Digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool WhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

class Matcher {
public:
  Matcher(std::string_view in, std::size_t pos) : in_(in), pos_(pos) {}

  // Offers a rule's match: `text` consumed, `total` compared (text + context).
  void Offer(RouteRule rule, std::size_t text, std::size_t total) {
    // bestTotal_ starts at 0, so an offer of compared length 0 never wins.
    if (total > bestTotal_) {  // equal length: the earlier rule, offered first, stays
      best_ = {rule, text};
      bestTotal_ = total;
    }
  }
  RouteToken Best() const { return best_; }

  char At(std::size_t q) const { return q < in_.size() ? in_[q] : '\0'; }
  bool Has(std::size_t q) const { return q < in_.size(); }
  std::size_t SkipBlanks(std::size_t q) const {
    while (Has(q) && BlankOrTab(in_[q])) ++q;
    return q;
  }
  std::size_t Digits(std::size_t q) const {
    std::size_t n = 0;
    while (Has(q + n) && Digit(in_[q + n])) ++n;
    return n;
  }
  std::size_t WordAfterHash(std::size_t q) const {
    std::size_t n = 0;
    while (Has(q + 1 + n) && WordChar(in_[q + 1 + n])) ++n;
    return n;
  }
  // Length of the SEP context at q: one separator character or an option
  // word; 0 when none (a CR and the end of the input are no separator).
  std::size_t Sep(std::size_t q) const {
    if (!Has(q)) return 0;
    switch (in_[q]) {
      case ' ': case '\t': case '\n': case '.': case ';': case '{': case '}':
        return 1;
      case '#': {
        const std::size_t word = WordAfterHash(q);
        // After '#', the context is the whole option word, so a lone '#' or '#' before a non-word
        // character is no separator.
        return word > 0 ? 1 + word : 0;
      }
      default:
        return 0;
    }
  }
  // A run of digits of min..max characters at pos, optionally ":" digit, that
  // a separator follows.
  void OfferNumber(RouteRule rule, std::size_t min, std::size_t max) {
    const std::size_t n = Digits(pos_);
    if (n < min || n > max) return;
    std::size_t text = n;
    // The ':' and its digit join the match only when a separator follows the digit; otherwise the
    // plain run is tried. Example: "12:3 " consumes 4 and compares 5, while "12:34" offers
    // nothing, since ':' after "12" is no separator.
    if (At(pos_ + n) == ':' && Digit(At(pos_ + n + 1))) {
      const std::size_t sep = Sep(pos_ + n + 2);
      if (sep > 0) {
        Offer(rule, n + 2, n + 2 + sep);
        return;
      }
    }
    const std::size_t sep = Sep(pos_ + text);
    if (sep > 0) Offer(rule, text, text + sep);
  }
  void OfferCycle() {
    // Blanks, an optional '=' and more blanks may come before the value. Example: "cycle = 16;"
    // consumes the first 10 characters and compares 11, the ';' counting only as context.
    if (in_.substr(pos_, 5) != "cycle") return;
    std::size_t q = SkipBlanks(pos_ + 5);
    if (At(q) == '=') q = SkipBlanks(q + 1);
    RouteRule rule;
    std::size_t digits = 1;
    if (At(q) == '4') {
      rule = kRuleCycle4;
    } else if (At(q) == '8') {
      rule = kRuleCycle8;
    } else if (At(q) == '1' && At(q + 1) == '6') {
      rule = kRuleCycle16, digits = 2;
    } else if (At(q) == '3' && At(q + 1) == '2') {
      rule = kRuleCycle32, digits = 2;
    } else {
      return;
    }
    const std::size_t end = q + digits;
    const std::size_t after = SkipBlanks(end);
    // Blanks, then a line feed or ';', must follow the value, so "cycle 163;" matches no cycle
    // rule.
    if (At(after) == '\n' || At(after) == ';') {
      if (Has(after)) Offer(rule, end - pos_, after + 1 - pos_);
    }
  }
  // No context is needed, and the blanks after ".." are consumed. Example: "12 .. 40" consumes 6,
  // beating the unit number's 2 consumed plus 1 separator.
  void OfferRangeStart() {
    const std::size_t n = Digits(pos_);
    if (n < 1 || n > 4) return;
    std::size_t q = SkipBlanks(pos_ + n);
    if (At(q) != '.' || At(q + 1) != '.') return;
    q = SkipBlanks(q + 2);
    Offer(kRuleRangeStart, q - pos_, q - pos_);
  }
  void OfferComment() {
    // The comment runs through its line feed, and a '#' on the last line without one matches no
    // comment.
    if (At(pos_) != '#' || !Has(pos_ + 1) || !WhiteSpace(in_[pos_ + 1])) return;
    const std::size_t lf = in_.find('\n', pos_ + 2);
    if (lf == std::string_view::npos) return;
    Offer(kRuleComment, lf + 1 - pos_, lf + 1 - pos_);
  }
  void OfferSubIdAlone() {
    if (At(pos_) != ':' || !Digit(At(pos_ + 1))) return;
    const std::size_t sep = Sep(pos_ + 2);
    if (sep > 0) Offer(kRuleSubIdAlone, 2, 2 + sep);
  }

private:
  std::string_view in_;
  std::size_t pos_;
  RouteToken best_{kRuleOther, 0};
  std::size_t bestTotal_ = 0;
};

}  // namespace

RouteToken ScanRouteToken(std::string_view input, std::size_t pos, bool rangeState) {
  Matcher m(input, pos);
  // Reads the character without a bounds check, so pos must lie inside the input.
  const char c = input[pos];
  // Rules in table order: on equal length the first offered stays.
  if (!rangeState) {
    m.OfferCycle();
    m.OfferRangeStart();
    if (c == '{') m.Offer(kRuleOpen, 1, 1);
    if (c == '}') m.Offer(kRuleClose, 1, 1);
    if (c == '\n') m.Offer(kRuleLineFeed, 1, 1);
    m.OfferComment();
    // A line feed is left out here because it has its own rules.
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r') m.Offer(kRuleBlank, 1, 1);
    if (c == ';') m.Offer(kRuleSemicolon, 1, 1);
    if (c == '#') {
      const std::size_t word = m.WordAfterHash(pos);
      // The option rule and the comment rule exclude each other: the option needs a word character
      // after '#', the comment whitespace.
      if (word > 0) m.Offer(kRuleOption, 1 + word, 1 + word);
    }
  }
  // The two digit ranges do not overlap, so a run of 5 to 7 digits matches neither rule and falls
  // to the catch-all one character at a time.
  m.OfferNumber(kRuleEsnForm, 8, 16);
  m.OfferNumber(kRuleUnitNumber, 1, 4);
  m.OfferSubIdAlone();
  // This offer and the range line feed give every position a token of at least one character.
  if (c != '\n') m.Offer(kRuleOther, 1, 1);
  if (rangeState && c == '\n') m.Offer(kRuleRangeLineFeed, 1, 1);
  return m.Best();
}

}  // namespace route
