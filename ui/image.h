#pragma once
// A picture the program carries: the bytes of a PNG, usually embedded at
// build time (see resources/). Controls decode it when they are given it;
// bytes that are no PNG are refused there.
#include <string>
#include <string_view>

namespace ui {

class Image {
public:
  Image() = default;
  explicit Image(std::string_view png) : png_(png) {}
  bool IsNull() const { return png_.empty(); }
  const std::string& Png() const { return png_; }

private:
  std::string png_;
};

// Width and height of the picture; false when the bytes are no image.
bool ImageSize(const Image& image, int* width, int* height);

}  // namespace ui
