#pragma once
// Where a listing's lines come from: the link, or (fuzz targets, tests of the
// line rules) a list of lines. The readers never see the port itself.
#include <cstdint>
#include <string>
#include <vector>

#include "devicelink/link/link_session.h"

namespace monitor {

class ListingSource {
public:
  virtual ~ListingSource() = default;
  virtual devicelink::LinkResult ReadLine(std::string& line, int size, uint32_t timeoutMs) = 0;
  virtual devicelink::LinkResult WaitOk(uint32_t timeoutMs) = 0;
  // Reads and drops what the host still sends (after a failure).
  virtual void Discard() = 0;
  // A command in the middle of a listing (echo checked on the link).
  virtual devicelink::LinkResult Send(const std::string& command) = 0;
};

// The lines of an open session.
class LinkListing final : public ListingSource {
public:
  explicit LinkListing(devicelink::LinkSession& link) : link_(link) {}
  devicelink::LinkResult ReadLine(std::string& line, int size, uint32_t timeoutMs) override {
    return link_.ReadLine(line, size, timeoutMs);
  }
  devicelink::LinkResult WaitOk(uint32_t timeoutMs) override { return link_.WaitOk(timeoutMs); }
  devicelink::LinkResult Send(const std::string& command) override {
    return link_.Send(command, devicelink::SendFlag::Echo);
  }
  void Discard() override {
    int byte = 0;
    for (int i = 0; i < 100000 && link_.ReadChar(byte, 10) == devicelink::LinkResult::Ok; ++i) {
    }
  }

private:
  devicelink::LinkSession& link_;
};

// Lines from memory; past the last one every read times out. A line "ok"
// answers WaitOk, anything else before it is skipped as the link does.
class LinesListing final : public ListingSource {
public:
  explicit LinesListing(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  devicelink::LinkResult ReadLine(std::string& line, int size, uint32_t) override {
    if (next_ >= lines_.size()) return devicelink::LinkResult::TimedOut;
    line = lines_[next_++].substr(0, static_cast<std::size_t>(size > 0 ? size - 1 : 0));
    return devicelink::LinkResult::Ok;
  }
  devicelink::LinkResult WaitOk(uint32_t) override {
    while (next_ < lines_.size())
      if (lines_[next_++].rfind("ok", 0) == 0) return devicelink::LinkResult::Ok;
    return devicelink::LinkResult::TimedOut;
  }
  void Discard() override { next_ = lines_.size(); }
  // Commands are kept; every one is taken.
  devicelink::LinkResult Send(const std::string& command) override {
    sent.push_back(command);
    return devicelink::LinkResult::Ok;
  }
  std::vector<std::string> sent;

private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

}  // namespace monitor
