/*
 * Turns drawing primitives into the operators of one PDF page's content stream. Each PageWriter
 * call appends text to content, converting millimetres to points and formatting numbers through
 * pdfNumber. image also deflates the colour and alpha planes of a picture and queues them in
 * images, where the writer turns them into objects. Text is mapped from UTF-8 to single WinAnsi
 * bytes for the page's Helvetica font. A compression failure does not stop drawing; it sets
 * compressionFailed, which the caller must check.
 */
#include <cmath>
#include <zlib.h>

#include "torv/core/number_text.hpp"
#include "torv/drawing/pdf.hpp"

namespace torv::kest::drawing {
namespace {

// Points per millimetre.
constexpr double kPointsPerMm = 72.0 / 25.4;
// The thinnest pen written, millimetres.
constexpr double kThinnestPen = 0.05;
// Helvetica's capital height in thousandths of the font size.
constexpr double kPdfCapitalHeight = 0.718;
// How far below the baseline "bottom" lies, in font sizes.
constexpr double kDescent = 0.21;

// Code points below 128 and from 160 to 255 are kept as the same byte. Three others have their own
// bytes. Anything else, including 128–159, becomes '?'.
char winAnsiByte(char32_t c) {
  if (c < 128 || (c >= 160 && c <= 255)) return static_cast<char>(c);
  if (c == 0x2205) return static_cast<char>(216);  // the diameter sign as Ø
  if (c == 0x2013) return static_cast<char>(150);
  if (c == 0x2014) return static_cast<char>(151);
  return '?';
}

// The pixel count is multiplied in 64 bits so that two large ints cannot overflow before the
// comparison. A picture that fails any check is skipped without a trace.
bool isPaintablePicture(const ShadedPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  const auto count = static_cast<std::uint64_t>(picture.width) * static_cast<std::uint64_t>(picture.height);
  if (picture.pixels.size() != count) return false;
  return math::isFinite(picture.lower) && math::isFinite(picture.upper);
}

}  // namespace

// Non-finite input writes 0 so that the content stays parseable. After the point, trailing zeros
// and then a bare point are dropped: "2.500" becomes "2.5" and "3.000" becomes "3". A tiny
// negative that rounds to "-0.000" ends as "-0", which is rewritten to "0".
std::string pdfNumber(double value) {
  if (!std::isfinite(value)) return "0";
  std::string text = core::fixedText(value, 3);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") return "0";
  return text;
}

// Only the low 24 bits count, as red, green, blue from high to low, each scaled to 0–1. For
// example, 0xFF8000 with "rg" gives "1 0.502 0 rg". op chooses stroke ("RG") or fill ("rg").
std::string pdfColour(std::uint32_t colour, std::string_view op) {
  std::string out = pdfNumber(((colour >> 16) & 255) / 255.0);
  out += ' ';
  out += pdfNumber(((colour >> 8) & 255) / 255.0);
  out += ' ';
  out += pdfNumber((colour & 255) / 255.0);
  out += ' ';
  out += op;
  out += '\n';
  return out;
}

// The lead byte decides the length: 240+ takes three more bytes, 224+ two, 192+ one. A stray
// continuation byte (128–191) passes through as its own value. Example: "Ø" is C3 98, which gives
// c = 3, then (3<<6)|0x18 = 216, so byte 216.
std::string pdfText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    char32_t c = lead;
    int more = 0;
    if (lead >= 240) {
      c = lead & 0x07;
      more = 3;
    } else if (lead >= 224) {
      c = lead & 0x0F;
      more = 2;
    } else if (lead >= 192) {
      c = lead & 0x1F;
      more = 1;
    }
    // A sequence cut short by the end uses the bytes there are.
    for (; more > 0 && i < text.size(); --more) c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    const char byte = winAnsiByte(c);
    // These three bytes delimit or escape a PDF literal string, so each is preceded by a
    // backslash.
    if (byte == '(' || byte == ')' || byte == '\\') out += '\\';
    out += byte;
  }
  return out;
}

// zlib level 6 writes into a buffer of compressBound bytes, which is then cut to the real size. On
// any error the result is an empty string, which image treats as failure.
std::string deflated(std::string_view bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  const int status = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                               reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 6);
  if (status != Z_OK) return {};
  out.resize(size);
  return out;
}

// op carries its own leading space and line end, for example " m\n" or " l\n". 25.4 mm becomes
// "72".
void PageWriter::point(math::Vector2 p, const char* op) {
  content += pdfNumber(p.x * kPointsPerMm);
  content += ' ';
  content += pdfNumber(p.y * kPointsPerMm);
  content += op;
}

// An empty dash list still writes "[] 0 d", so a dash pattern from an earlier pen does not carry
// over into a solid line. A width of 0.05 mm becomes "0.142" points.
void PageWriter::setPen(const Pen& pen) {
  content += pdfColour(pen.colour, "RG");
  const double width = pen.width > kThinnestPen ? pen.width : kThinnestPen;  // NaN too takes the thinnest
  content += pdfNumber(width * kPointsPerMm);
  content += " w ";
  if (pen.dashes.empty()) {
    content += "[] 0 d\n";
    return;
  }
  content += '[';
  for (double dash : pen.dashes) {
    content += pdfNumber(dash * kPointsPerMm);
    content += ' ';
  }
  content += "] 0 d\n";
}

// A polyline with fewer than two points writes nothing, not even the pen.
void PageWriter::stroke(const std::vector<math::Vector2>& points, const Pen& pen) {
  if (points.size() < 2) return;
  setPen(pen);
  point(points.front(), " m\n");
  for (std::size_t i = 1; i < points.size(); ++i) point(points[i], " l\n");
  content += "S\n";
}

// All loops share one even-odd fill, so a loop inside another becomes a hole. Loops of fewer than
// three points are skipped. The colour is written once, and only if some loop remains.
void PageWriter::fill(const std::vector<std::vector<math::Vector2>>& loops, std::uint32_t colour) {
  bool any = false;
  for (const auto& loop : loops) {
    if (loop.size() < 3) continue;
    if (!any) content += pdfColour(colour, "rg");
    any = true;
    point(loop.front(), " m\n");
    for (std::size_t i = 1; i < loop.size(); ++i) point(loop[i], " l\n");
    content += "h\n";
  }
  if (any) content += "f*\n";
}

// Dividing by the capital height makes capitals run.height tall: 3.5 mm gives size 4.875 mm, about
// 13.82 pt. horizontal 1 centres and 2 right-aligns the measured width. vertical 2 and 3 shift
// down by half or all of the height, and 1 shifts up by the descent. The offset is rotated by
// angle before it is added to position. The Tm matrix [c s -s c x y] then rotates the glyphs the
// same way.
void PageWriter::text(const TextRun& run) {
  if (run.text.empty()) return;
  const double size = run.height / kPdfCapitalHeight;
  const double width = measureTextWidth(run.text, run.height);
  const double dx = run.horizontal == 1 ? -width / 2 : run.horizontal == 2 ? -width : 0.0;
  double dy = 0;
  if (run.vertical == 2) dy = -run.height / 2;
  if (run.vertical == 3) dy = -run.height;
  if (run.vertical == 1) dy = kDescent * size;
  const double c = std::cos(run.angle);
  const double s = std::sin(run.angle);
  const math::Vector2 origin = run.position + math::Vector2{c * dx - s * dy, s * dx + c * dy};
  content += pdfColour(run.colour, "rg");
  content += "BT /F1 " + pdfNumber(size * kPointsPerMm) + " Tf " + pdfNumber(c) + ' ' + pdfNumber(s) + ' ' +
             pdfNumber(-s) + ' ' + pdfNumber(c) + ' ' + pdfNumber(origin.x * kPointsPerMm) + ' ' +
             pdfNumber(origin.y * kPointsPerMm) + " Tm (" + pdfText(run.text) + ") Tj ET\n";
}

// Each word is read as alpha in the top byte and RGB below. The image is drawn as /Im<k>, where k
// is its 1-based place in images; the writer numbers the page resources the same way. The cm
// matrix stretches the unit square onto the lower-to-upper rectangle. A failed compression still
// stores and draws the image, only flagging compressionFailed.
void PageWriter::image(const ShadedPicture& picture) {
  if (!isPaintablePicture(picture)) return;
  std::string rgb;
  std::string alpha;
  rgb.reserve(picture.pixels.size() * 3);
  alpha.reserve(picture.pixels.size());
  for (std::uint32_t word : picture.pixels) {
    rgb += static_cast<char>((word >> 16) & 255);
    rgb += static_cast<char>((word >> 8) & 255);
    rgb += static_cast<char>(word & 255);
    alpha += static_cast<char>(word >> 24);
  }
  Image stored{picture.width, picture.height, deflated(rgb), deflated(alpha)};
  if (stored.rgb.empty() || stored.alpha.empty()) compressionFailed = true;
  images.push_back(std::move(stored));
  const math::Vector2 size = picture.upper - picture.lower;
  content += "q " + pdfNumber(size.x * kPointsPerMm) + " 0 0 " + pdfNumber(size.y * kPointsPerMm) + ' ' +
             pdfNumber(picture.lower.x * kPointsPerMm) + ' ' + pdfNumber(picture.lower.y * kPointsPerMm) +
             " cm /Im" + std::to_string(images.size()) + " Do Q\n";
}

}  // namespace torv::kest::drawing
