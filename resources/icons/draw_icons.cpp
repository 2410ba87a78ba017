// Draws the program's pictures at build time and writes them as PNG files
// into the folder named on the command line: the program icon (32 and 64
// pixels), the 16-pixel item pictures of the system tree, the worded
// pictures of the route tab, the frames of the connecting and log upload
// animations, the firmware manager's icon, the unit properties tree's
// picture and the Elgal card tree's two item pictures. Shapes are
// sampled 4 x 4 times per pixel for smooth edges; the same code always
// gives the same bytes.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Colour channels and alpha are fractions from 0 to 1; Byte turns them into 8-bit values when the
// PNG is written.
struct Rgba {
  double r, g, b, a;
};

// Holds a picture as unpremultiplied RGBA pixels, row by row. It starts fully transparent and is
// built up by successive Fill calls, each blended over what earlier calls left.
class Canvas {
public:
  explicit Canvas(int size) : Canvas(size, size) {}
  Canvas(int width, int height)
      : size_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), Rgba{0, 0, 0, 0}) {}

  // One whole pixel, no blending: the worded pictures are drawn on a grid.
  void Set(int x, int y, Rgba colour) {
    // Points outside the canvas are dropped silently, so Words may place ink beyond the edge
    // without harm.
    if (x >= 0 && y >= 0 && x < size_ && y < height_) pixels_[static_cast<std::size_t>(y * size_ + x)] = colour;
  }

  // Paints colour where inside(x, y) holds, x and y from 0 to 1 across the
  // picture; colour may vary with the place.
  void Fill(const std::function<bool(double, double)>& inside, const std::function<Rgba(double, double)>& colour) {
    constexpr int kSub = 4;
    // Both loops and both coordinates use size_, the width, so Fill covers a square canvas. The
    // pictures made with the two-size constructor are painted only with Set.
    for (int py = 0; py < size_; ++py)
      for (int px = 0; px < size_; ++px) {
        int hits = 0;
        for (int sy = 0; sy < kSub; ++sy)
          for (int sx = 0; sx < kSub; ++sx) {
            // Each sample sits at the centre of its quarter cell. For pixel 3 of a 16-pixel
            // canvas, sample 0 gives x = (3 + 0.125) / 16 ≈ 0.195.
            const double x = (px + (sx + 0.5) / kSub) / size_;
            const double y = (py + (sy + 0.5) / kSub) / size_;
            if (inside(x, y)) ++hits;
          }
        if (hits == 0) continue;
        // Coverage is the share of the 16 samples that fall inside; for example, 12 hits give
        // 0.75. It scales the colour's alpha, so edges fade out.
        const double cover = static_cast<double>(hits) / (kSub * kSub);
        // The colour is taken once, at the pixel centre, not once per sample.
        Rgba c = colour((px + 0.5) / size_, (py + 0.5) / size_);
        c.a *= cover;
        Rgba& d = pixels_[static_cast<std::size_t>(py * size_ + px)];
        // This is source-over blending on unpremultiplied channels. The new alpha is c.a + d.a(1 -
        // c.a), and each channel is the alpha-weighted mix divided by that alpha. For example,
        // half-covered white over opaque black gives alpha 1 and grey 0.5.
        const double a = c.a + d.a * (1 - c.a);
        // When both colours are fully transparent there is nothing to write, and skipping also
        // avoids dividing by zero.
        if (a <= 0) continue;
        d.r = (c.r * c.a + d.r * d.a * (1 - c.a)) / a;
        d.g = (c.g * c.a + d.g * d.a * (1 - c.a)) / a;
        d.b = (c.b * c.a + d.b * d.a * (1 - c.a)) / a;
        d.a = a;
      }
  }
  void Fill(const std::function<bool(double, double)>& inside, Rgba colour) {
    Fill(inside, [colour](double, double) { return colour; });
  }

  bool WritePng(const std::string& path) const;

private:
  int size_;  // the width
  int height_;
  std::vector<Rgba> pixels_;
};

// Writes the value big-endian, as PNG stores all its integers.
void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Builds one PNG chunk: the length of the data alone, the four-letter type, the data, then the
// CRC-32 of type and data together.
void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// Values outside 0..1 are clamped first, then rounded, so 0.5 becomes 128.
std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

bool Canvas::WritePng(const std::string& path) const {
  std::string raw;  // each scan line: filter 0, then RGBA
  for (int y = 0; y < height_; ++y) {
    raw += '\0';
    for (int x = 0; x < size_; ++x) {
      const Rgba& p = pixels_[static_cast<std::size_t>(y * size_ + x)];
      raw += static_cast<char>(Byte(p.r));
      raw += static_cast<char>(Byte(p.g));
      raw += static_cast<char>(Byte(p.b));
      raw += static_cast<char>(Byte(p.a));
    }
  }
  // compressBound gives the largest output compress2 can produce. compress2 writes the actual size
  // back into packedSize for the resize below.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(packedSize);
  std::string header;
  Put32(header, static_cast<std::uint32_t>(size_));
  Put32(header, static_cast<std::uint32_t>(height_));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter choice, no interlace
  // The fixed eight-byte PNG signature comes first. IHDR must be the first chunk and IEND the
  // last, with the image data between them.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose is checked as well, because buffered data may fail to reach the file only when the
  // stream is closed.
  return std::fclose(f) == 0 && ok;
}

// Splits 0xRRGGBB into fractions; for example, 0x2F74C0 gives red 47/255 ≈ 0.18.
Rgba Hex(unsigned rgb, double a = 1) {
  return Rgba{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, a};
}

// Clamping the point into the rectangle shrunk by radius finds the nearest point of that inner
// box. Away from the corners this distance is small, so only the corners get cut round.
bool RoundedBox(double x, double y, double l, double t, double r, double b, double radius) {
  const double cx = std::clamp(x, l + radius, r - radius);
  const double cy = std::clamp(y, t + radius, b - radius);
  return x >= l && x <= r && y >= t && y <= b && std::hypot(x - cx, y - cy) <= radius;
}

bool Disc(double x, double y, double cx, double cy, double radius) { return std::hypot(x - cx, y - cy) <= radius; }

// A ring segment around (cx, cy) within `spread` radians of the direction
// `towards` (0 right, pi left).
bool Arc(double x, double y, double cx, double cy, double radius, double width, double towards, double spread) {
  // The point must lie within half the band width of the circle.
  const double d = std::hypot(x - cx, y - cy);
  if (std::fabs(d - radius) > width / 2) return false;
  // The angle is taken relative to `towards` and wrapped into -pi..pi. This keeps a segment facing
  // left, where atan2 jumps from pi to -pi, in one piece.
  double angle = std::atan2(y - cy, x - cx) - towards;
  while (angle > M_PI) angle -= 2 * M_PI;
  while (angle < -M_PI) angle += 2 * M_PI;
  return std::fabs(angle) <= spread;
}

bool Segment(double x, double y, double x1, double y1, double x2, double y2, double width) {
  const double dx = x2 - x1, dy = y2 - y1;
  // t is the point's projection onto the line, clamped to the two ends, so the shape is a stroke
  // with round caps. The two ends must differ, or the division is by zero.
  const double t = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - (x1 + t * dx), y - (y1 + t * dy)) <= width / 2;
}

// The program: a radio mast sending on a blue tile.
Canvas ProgramIcon(int size) {
  Canvas c(size);
  // Later Fill calls paint over earlier ones, so the tile goes first and the lamp last.
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.03, 0.03, 0.97, 0.97, 0.2); },
         [](double, double y) {
           const Rgba top = Hex(0x2F74C0), bottom = Hex(0x163E6E);
           // Blends linearly from the top colour to the bottom colour by y; at y 0.5 each channel
           // is halfway between them.
           return Rgba{top.r + (bottom.r - top.r) * y, top.g + (bottom.g - top.g) * y, top.b + (bottom.b - top.b) * y, 1};
         });
  const Rgba white = Hex(0xFFFFFF);
  c.Fill([](double x, double y) {
    return Segment(x, y, 0.5, 0.3, 0.34, 0.86, 0.07) || Segment(x, y, 0.5, 0.3, 0.66, 0.86, 0.07) ||
           Segment(x, y, 0.41, 0.6, 0.59, 0.6, 0.05) || Segment(x, y, 0.28, 0.86, 0.72, 0.86, 0.07);
  }, white);
  c.Fill([](double x, double y) {
    // Four arcs, two radii on each side, are centred on the mast's top at (0.5, 0.3), where the
    // disc below is drawn.
    return Arc(x, y, 0.5, 0.3, 0.15, 0.055, 0, 0.7) || Arc(x, y, 0.5, 0.3, 0.15, 0.055, M_PI, 0.7) ||
           Arc(x, y, 0.5, 0.3, 0.26, 0.055, 0, 0.6) || Arc(x, y, 0.5, 0.3, 0.26, 0.055, M_PI, 0.6);
  }, Hex(0x9FE3FF));
  c.Fill([](double x, double y) { return Disc(x, y, 0.5, 0.3, 0.075); }, Hex(0xFFB23F));
  return c;
}

// A system: three linked stations.
Canvas SystemImage() {
  Canvas c(16);
  c.Fill([](double x, double y) {
    return Segment(x, y, 0.5, 0.25, 0.2, 0.75, 0.08) || Segment(x, y, 0.5, 0.25, 0.8, 0.75, 0.08) ||
           Segment(x, y, 0.2, 0.75, 0.8, 0.75, 0.08);
  }, Hex(0x5A6B7D));
  c.Fill([](double x, double y) { return Disc(x, y, 0.5, 0.25, 0.17); }, Hex(0x2F74C0));
  c.Fill([](double x, double y) { return Disc(x, y, 0.2, 0.75, 0.17) || Disc(x, y, 0.8, 0.75, 0.17); }, Hex(0x3C9A4C));
  return c;
}

// A unit: a box with its aerial.
Canvas UnitImage() {
  Canvas c(16);
  c.Fill([](double x, double y) { return Segment(x, y, 0.7, 0.08, 0.7, 0.45, 0.09); }, Hex(0x303840));
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.12, 0.4, 0.88, 0.92, 0.1); }, Hex(0x5A6B7D));
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.24, 0.52, 0.6, 0.68, 0.03); }, Hex(0x9FE3FF));
  c.Fill([](double x, double y) { return Disc(x, y, 0.74, 0.78, 0.07); }, Hex(0x6EE06E));
  return c;
}

// A card: a green board with gold contacts.
Canvas CardImage() {
  Canvas c(16);
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.1, 0.15, 0.9, 0.75, 0.06); }, Hex(0x2E8B57));
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.3, 0.3, 0.55, 0.55, 0.03); }, Hex(0x1C1C1C));
  // Five contacts, each 0.08 wide and spaced 0.14 apart, hang below the board's lower edge at
  // 0.75.
  c.Fill([](double x, double y) {
    for (int i = 0; i < 5; ++i)
      if (RoundedBox(x, y, 0.16 + i * 0.14, 0.75, 0.24 + i * 0.14, 0.92, 0.01)) return true;
    return false;
  }, Hex(0xE0B040));
  return c;
}

// An I/O point: a terminal with a signal arrow.
Canvas IoImage() {
  Canvas c(16);
  c.Fill([](double x, double y) { return Disc(x, y, 0.3, 0.5, 0.22); }, Hex(0xD9822B));
  c.Fill([](double x, double y) { return Disc(x, y, 0.3, 0.5, 0.09); }, Hex(0xFFFFFF));
  c.Fill([](double x, double y) {
    return Segment(x, y, 0.52, 0.5, 0.88, 0.5, 0.1) || Segment(x, y, 0.88, 0.5, 0.72, 0.34, 0.1) ||
           Segment(x, y, 0.88, 0.5, 0.72, 0.66, 0.1);
  }, Hex(0x303840));
  return c;
}

// Connecting, frame 0 to 3: a computer and a unit with a pulse running
// from one to the other.
Canvas ConnectingFrame(int frame) {
  Canvas c(32);
  // The computer is drawn on the left; the unit with its aerial and light is on the right.
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.04, 0.3, 0.36, 0.62, 0.04); }, Hex(0x5A6B7D));
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.08, 0.34, 0.32, 0.56, 0.02); }, Hex(0x9FE3FF));
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.1, 0.66, 0.3, 0.72, 0.02); }, Hex(0x5A6B7D));
  c.Fill([](double x, double y) { return Segment(x, y, 0.84, 0.16, 0.84, 0.42, 0.05); }, Hex(0x303840));
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.66, 0.4, 0.96, 0.76, 0.05); }, Hex(0x2F74C0));
  c.Fill([](double x, double y) { return Disc(x, y, 0.88, 0.66, 0.04); }, Hex(0x6EE06E));
  c.Fill([](double x, double y) { return Segment(x, y, 0.38, 0.58, 0.64, 0.58, 0.025); }, Hex(0xB0B8C0));
  // The pulse moves 0.06 of the width per frame. Its centre is at x 0.42, 0.48, 0.54 and 0.60 for
  // frames 0 to 3, along the cable that runs from 0.38 to 0.64.
  const double at = 0.42 + 0.06 * frame;
  c.Fill([at](double x, double y) { return Disc(x, y, at, 0.58, 0.06); }, Hex(0xFFB23F));
  return c;
}

// Log upload, frame 0 to 3: a page of log lines with an arrow climbing out
// of it towards the computer.
Canvas UploadFrame(int frame) {
  Canvas c(32);
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.12, 0.08, 0.62, 0.92, 0.04); }, Hex(0xFFFFFF));
  c.Fill([](double x, double y) {
    // The outline is four bands, each 0.05 wide, centred on the page's edges, so half of each band
    // lies outside the white page.
    return (x >= 0.12 && x <= 0.62 && (std::fabs(y - 0.08) < 0.025 || std::fabs(y - 0.92) < 0.025)) ||
           (y >= 0.08 && y <= 0.92 && (std::fabs(x - 0.12) < 0.025 || std::fabs(x - 0.62) < 0.025));
  }, Hex(0x5A6B7D));
  c.Fill([](double x, double y) {
    for (int i = 0; i < 5; ++i)
      if (Segment(x, y, 0.2, 0.22 + i * 0.14, 0.52, 0.22 + i * 0.14, 0.04)) return true;
    return false;
  }, Hex(0x7D8B99));
  // The arrow climbs 0.13 per frame: its tip sits at y 0.6, 0.47, 0.34 and 0.21, with a shaft 0.3
  // long below it.
  const double tip = 0.6 - 0.13 * frame;
  c.Fill([tip](double x, double y) {
    return Segment(x, y, 0.8, tip, 0.8, tip + 0.3, 0.08) || Segment(x, y, 0.8, tip, 0.69, tip + 0.12, 0.07) ||
           Segment(x, y, 0.8, tip, 0.91, tip + 0.12, 0.07);
  }, Hex(0x3C9A4C));
  return c;
}

// The firmware manager: a chip with a download arrow on it.
Canvas FirmwareIcon() {
  Canvas c(32);
  c.Fill([](double x, double y) {
    for (int i = 0; i < 4; ++i) {
      const double at = 0.26 + i * 0.16;
      // Four horizontal and four vertical pins are drawn at 0.26, 0.42, 0.58 and 0.74. They go
      // first, so the chip body covers their middles and only the ends show.
      if (Segment(x, y, 0.06, at, 0.94, at, 0.05) || Segment(x, y, at, 0.06, at, 0.94, 0.05)) return true;
    }
    return false;
  }, Hex(0xC0C8D0));
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.16, 0.16, 0.84, 0.84, 0.06); }, Hex(0x1C1C1C));
  c.Fill([](double x, double y) {
    return Segment(x, y, 0.5, 0.26, 0.5, 0.66, 0.1) || Segment(x, y, 0.5, 0.72, 0.32, 0.52, 0.09) ||
           Segment(x, y, 0.5, 0.72, 0.68, 0.52, 0.09);
  }, Hex(0xFFB23F));
  return c;
}

// A unit's properties: a unit with a settings cog beside it.
Canvas PropertiesImage() {
  Canvas c(16);
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.06, 0.3, 0.62, 0.92, 0.08); }, Hex(0x5A6B7D));
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.16, 0.42, 0.5, 0.58, 0.03); }, Hex(0x9FE3FF));
  c.Fill([](double x, double y) {
    const double d = std::hypot(x - 0.72, y - 0.3), a = std::atan2(y - 0.3, x - 0.72);
    // The radius is 0.2, raised to 0.26 wherever cos(6a) is positive, which gives six teeth around
    // the centre.
    return d <= 0.2 + 0.06 * (std::cos(6 * a) > 0 ? 1 : 0);
  }, Hex(0xD9822B));
  c.Fill([](double x, double y) { return Disc(x, y, 0.72, 0.3, 0.08); }, Hex(0xFFFFFF));
  return c;
}

// An Elgal card tree item: a slot card, and the same lit when selected.
Canvas ElgalItemImage(bool selected) {
  Canvas c(16);
  // Selection changes only the board and light colours; the contacts and chip stay the same.
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.2, 0.08, 0.8, 0.92, 0.06); },
         selected ? Hex(0x2F74C0) : Hex(0x2E8B57));
  c.Fill([](double x, double y) {
    for (int i = 0; i < 4; ++i)
      if (RoundedBox(x, y, 0.06, 0.18 + i * 0.2, 0.22, 0.28 + i * 0.2, 0.01)) return true;
    return false;
  }, Hex(0xE0B040));
  c.Fill([](double x, double y) { return Disc(x, y, 0.5, 0.3, 0.1); }, selected ? Hex(0xFFB23F) : Hex(0x6EE06E));
  c.Fill([](double x, double y) { return RoundedBox(x, y, 0.34, 0.52, 0.66, 0.78, 0.02); }, Hex(0x1C1C1C));
  return c;
}

// A 5 x 7 letter grid of our own, only the letters the pictures use.
struct Glyph {
  char letter;
  const char* rows[7];
};
// Each row has five characters, '#' for ink and '.' for ground, with the top row first.
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'d', {"....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####"}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'t', {".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."}},
};

// Any character not in the table, a space included, returns null, and Words treats it as a 3-pixel
// gap.
const Glyph* GlyphOf(char letter) {
  for (const Glyph& g : kGlyphs)
    if (g.letter == letter) return &g;
  return nullptr;  // a space
}

// The words centred on a plain ground, one grid cell per pixel.
Canvas Words(const std::string& text, int width, int height, Rgba ink, Rgba ground) {
  Canvas c(width, height);
  // Every pixel is set to the ground first, so the picture has no transparent parts.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) c.Set(x, y, ground);
  int textWidth = 0;
  // Each letter takes 5 pixels plus 1 of spacing, and every other character takes 3. The last
  // letter's trailing pixel is left out of the centring. For "Good" in 32 pixels, that is 24 - 1 =
  // 23, so x starts at (32 - 23) / 2 = 4.
  for (char ch : text) textWidth += GlyphOf(ch) ? 6 : 3;
  int x = (width - (textWidth - 1)) / 2;
  // (16 - 7) / 2 = 3, so the seven glyph rows fill rows 3 to 9 of a 16-pixel picture.
  const int top = (height - 7) / 2;
  for (char ch : text) {
    const Glyph* g = GlyphOf(ch);
    if (!g) {
      x += 3;
      continue;
    }
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g->rows[row][col] == '#') c.Set(x + col, top + row, ink);
    x += 6;
  }
  return c;
}

}  // namespace

// Every picture is drawn while the table is built, before any file is written. The first file that
// cannot be written ends the run with status 1, and the files already written stay.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  struct Out {
    const char* name;
    Canvas canvas;
  } outs[] = {{"corvane_32.png", ProgramIcon(32)}, {"corvane_64.png", ProgramIcon(64)}, {"tree_system.png", SystemImage()},
              {"tree_unit.png", UnitImage()},     {"tree_card.png", CardImage()},      {"tree_io.png", IoImage()},
              {"route_list_all.png", Words("List All Units", 96, 16, Hex(0x000000), Hex(0xFFFFFF))},
              {"route_list_all_on.png", Words("List All Units", 96, 16, Hex(0x000000), Hex(0xFF0000))},
              {"route_good.png", Words("Good", 32, 16, Hex(0x0000FF), Hex(0xFFFFFF))},
              {"route_bad.png", Words("Bad", 32, 16, Hex(0xFF00FF), Hex(0x000000))},
              {"connecting_0.png", ConnectingFrame(0)}, {"connecting_1.png", ConnectingFrame(1)},
              {"connecting_2.png", ConnectingFrame(2)}, {"connecting_3.png", ConnectingFrame(3)},
              {"upload_0.png", UploadFrame(0)},         {"upload_1.png", UploadFrame(1)},
              {"upload_2.png", UploadFrame(2)},         {"upload_3.png", UploadFrame(3)},
              {"firmware.png", FirmwareIcon()},         {"properties.png", PropertiesImage()},
              {"elgal_item.png", ElgalItemImage(false)}, {"elgal_item_selected.png", ElgalItemImage(true)}};
  for (const Out& out : outs)
    if (!out.canvas.WritePng(folder + "/" + out.name)) {
      std::fprintf(stderr, "%s: cannot write %s/%s\n", argv[0], folder.c_str(), out.name);
      return 1;
    }
  return 0;
}
