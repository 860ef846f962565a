/*
 * Measures text through the shared defaultTextMeasure hook and stores the results on the entities.
 * refreshTextMetrics does nothing when no hook is set; otherwise it dispatches by entity type.
 * Single-line text keeps its extents; MText without a set width or columns keeps its natural
 * unwrapped width in text heights; MLeader MText content keeps its natural size. Block references
 * recurse into their block's entities, visiting each block once per cache and at most eight levels
 * deep. Each store records a font key built from the font spec, and a later refresh is skipped
 * when the content, the style and the key all still match.
 */
#include <cmath>
#include <numbers>
#include <string>

#include "torv/core/number_text.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/text_codes.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/text_metrics.hpp"

namespace torv::engine {
namespace {

// decodeTextCodes modes: the symbols only for MText runs (their escapes
// are already decoded); every code for single-line text.
constexpr std::int32_t kRunCodes = 1;
constexpr std::int32_t kSingleLineCodes = 0;
// Nested block references are followed this deep.
constexpr int kMaxBlockDepth = 8;
constexpr double kFallbackAdvance = 0.6;  // per code point, in text heights

// Trailing spaces add to the advance but not to the ink; for example "AB" plus two spaces at h 1
// gives advance 2.4 and inkRight 1.2, and a run of spaces only has no ink.
MTextPieceMeasure fallbackMeasure(const std::u32string& points, double height, double widthFactor) {
  const double each = kFallbackAdvance * height * widthFactor;
  std::size_t inked = points.size();
  while (inked > 0 && points[inked - 1] == U' ') --inked;
  MTextPieceMeasure m;
  m.advance = each * static_cast<double>(points.size());
  m.inkRight = each * static_cast<double>(inked);
  m.hasInk = inked != 0;
  return m;
}

// A run's own font replaces the base font and drops the big font and the base oblique; its width
// factor multiplies the base one, and its oblique in degrees is added in radians.
MTextPieceMeasure measureRun(const TextFontSpec& base, const MTextRun& run, const std::string& text, double height) {
  TextFontSpec spec = base;
  if (!run.fontName.empty()) {
    spec.font = run.fontName;
    spec.bigFont.clear();
    spec.oblique = 0;
  }
  spec.widthFactor *= run.widthFactor;
  spec.oblique += run.oblique * std::numbers::pi / 180;
  const std::u32string points = decodeTextCodes(text, kRunCodes).codePoints;
  MTextPieceMeasure m;
  const TextMeasure& hook = defaultTextMeasure();
  std::optional<TextExtents> e;
  // An empty hook and a hook that answers nothing both lead to the 0.6-per-code-point fallback.
  if (hook) e = hook(spec, points);
  if (e) {
    m.advance = e->advance * height;
    m.hasInk = e->hasInk;
    if (e->hasInk) {
      m.inkRight = e->maxX * height;
      m.descent = std::max(0.0, -e->minY) * height;
    }
  } else {
    m = fallbackMeasure(points, height, spec.widthFactor);
  }
  // Tracking scales the advance but keeps the gap after the ink fixed; for example advance 10,
  // inkRight 9 and tracking 1.5 give advance 15 and inkRight 14.
  if (run.tracking != 1) {
    const double tail = m.advance - m.inkRight;
    m.advance *= run.tracking;
    if (m.hasInk) m.inkRight = m.advance - tail;
  }
  return m;
}

// Memoizes the spec and its key per style name in the cache; without a drawing every style gets
// the unknown-style font.
const std::pair<TextFontSpec, std::string>& styleSpec(const Drawing* drawing, const std::string& style,
                                                      TextStyleSpecCache& cache) {
  auto found = cache.styles.find(style);
  if (found != cache.styles.end()) return found->second;
  TextFontSpec spec = drawing ? drawing->textFontSpec(style) : Drawing::unknownStyleFont();
  std::string key = spec.key();
  return cache.styles.emplace(style, std::pair{std::move(spec), std::move(key)}).first->second;
}

// Width and height of a content laid out unwrapped, in text heights.
std::pair<double, double> naturalSize(const std::string& content, double height, double lineSpacing,
                                      const TextFontSpec& spec) {
  MTextLayoutParams params;
  params.height = height;
  params.lineSpacing = lineSpacing;
  const MTextLayout layout = layoutMText(content, params, mtextMeasureFor(spec));
  return {(layout.maxX - layout.minX) / height, layout.height / height};
}

void refreshText(const Drawing* drawing, TextEntity& text, TextStyleSpecCache& cache) {
  // The structured binding copies the cached pair, so the overrides below never change the cache.
  auto [spec, key] = styleSpec(drawing, text.textStyle, cache);
  if (text.widthFactor || text.oblique) {
    // Scale 1 applies only the entity's own width factor and oblique.
    spec = applyTextOverrides(spec, text.widthFactor, text.oblique, 1);
    key = spec.key();
  }
  // A valid cache still needs a matching key, since a style edit can change the font without
  // changing the style name.
  if (text.cachedExtents() && text.measuredKey == key) return;
  const std::u32string points = decodeTextCodes(text.content, kSingleLineCodes).codePoints;
  // Calls the hook unchecked, relying on refreshTextMetrics having tested it; when the hook
  // answers nothing, the old cache stays as it was.
  if (const auto e = defaultTextMeasure()(spec, points)) text.setMeasuredExtents(*e, std::move(key));
}

void refreshMText(const Drawing* drawing, MTextEntity& mtext) {
  const bool hasColumns = mtext.columns.type != 0 && mtext.columns.width > 0;
  // Only free-width, column-less MText with a positive height is measured; a zero, negative or NaN
  // height fails the test.
  if (mtext.width > 0 || hasColumns || !(mtext.height > 0)) return;
  const TextFontSpec spec = drawing ? drawing->textFontSpec(mtext.textStyle) : Drawing::unknownStyleFont();
  std::string key = spec.key();
  if (mtext.cachedWidthFactor() && mtext.measuredKey == key) return;
  const auto size = naturalSize(mtext.content, mtext.height, mtext.lineSpacingFactor, spec);
  mtext.setMeasuredWidth(size.first, spec.font, std::move(key));
}

void refreshMLeader(const Drawing* drawing, MLeaderEntity& leader) {
  // The style is the leader style's text style when that is set, else "Standard".
  if (leader.contentType != MLeaderEntity::kMTextContent || leader.textContent.empty()) return;
  std::string style = "Standard";
  if (drawing) {
    const MLeaderStyle* own = drawing->mleaderStyles.findByName(leader.styleName);
    if (own && !own->textStyle.empty()) style = own->textStyle;
  }
  const double height = leader.textHeight;
  // Rejects zero, negative and NaN heights, which would make naturalSize divide by them.
  if (!(height > 0)) return;
  const TextFontSpec spec = drawing ? drawing->textFontSpec(style) : Drawing::unknownStyleFont();
  std::string key = spec.key();
  if (leader.cachedTextSize() && leader.measuredFontKey == key) return;
  // The content measures as a fresh MText would: attachment 1, spacing 1.
  leader.setMeasuredTextSize(naturalSize(leader.textContent, height, 1.0, spec), std::move(key));
}

void refreshBlock(const Drawing* drawing, const BlockReferenceEntity& reference, int depth,
                  TextStyleSpecCache& cache) {
  // The depth test comes before the block is marked done, so a block cut off by depth can still be
  // visited by a shallower reference later.
  if (!drawing || depth >= kMaxBlockDepth) return;
  const Block* block = drawing->blocks.findByName(reference.blockName);
  if (!block || !cache.blocksDone.insert(block->name).second) return;
  for (const auto& entity : block->entities)
    if (entity) refreshTextMetrics(drawing, *entity, depth + 1, cache);
}

}  // namespace

std::string TextFontSpec::key() const {
  // Numbers are written with 9 significant digits, so specs that differ only beyond that share a
  // key and are not measured again.
  return font + "|" + bigFont + "|" + core::generalText(widthFactor, 9) + "|" + core::generalText(oblique, 9);
}

TextFontSpec Drawing::unknownStyleFont() { return TextFontSpec{"txt.shx", "", 1.0, 0}; }

// A missing style falls back to the unknown-style font.
TextFontSpec Drawing::textFontSpec(std::string_view styleName) const {
  const TextStyle* style = textStyles.findByName(styleName);
  if (!style) return unknownStyleFont();
  // The style table keeps its oblique angle in radians already.
  return TextFontSpec{style->fontFile, style->bigFontFile, style->widthFactor > 0 ? style->widthFactor : 1.0,
                      style->obliqueAngle};
}

// A width factor override applies only when positive, while any oblique override applies, even 0.
TextFontSpec applyTextOverrides(TextFontSpec spec, std::optional<double> widthFactor, std::optional<double> oblique,
                                double scale) {
  if (widthFactor && *widthFactor > 0) spec.widthFactor = *widthFactor;
  if (oblique) spec.oblique = *oblique;
  // A scale stretches the oblique's slope; for example an oblique of pi/4 with scale 2 becomes
  // atan(2), about 1.107.
  if (scale > 0 && std::abs(scale - 1) > 1e-12) {
    spec.widthFactor *= scale;
    spec.oblique = std::atan(std::tan(spec.oblique) * scale);
  }
  return spec;
}

MTextMeasure mtextMeasureFor(TextFontSpec spec) {
  // The spec is moved into the closure, so later changes to the caller's spec do not reach the
  // measure.
  return [spec = std::move(spec)](const MTextRun& run, const std::string& text, double height) {
    return measureRun(spec, run, text, height);
  };
}

void refreshTextMetrics(const Drawing* drawing, Entity& entity, int depth, TextStyleSpecCache& cache) {
  if (!defaultTextMeasure()) return;
  switch (entity.type()) {
    case EntityType::Text: refreshText(drawing, static_cast<TextEntity&>(entity), cache); break;
    case EntityType::MText: refreshMText(drawing, static_cast<MTextEntity&>(entity)); break;
    case EntityType::MLeader: refreshMLeader(drawing, static_cast<MLeaderEntity&>(entity)); break;
    case EntityType::BlockReference:
      refreshBlock(drawing, static_cast<const BlockReferenceEntity&>(entity), depth, cache);
      break;
    default: break;
  }
}

// Cached measurements of the entities

std::optional<TextExtents> TextEntity::cachedExtents() const {
  // The font key is not compared here; callers that care, such as refreshText, compare measuredKey
  // themselves.
  if (!measured || measuredText != content || measuredStyle != textStyle) return std::nullopt;
  return measuredExtents;
}

// Snapshots content and style so that cachedExtents can detect later edits.
void TextEntity::setMeasuredExtents(TextExtents extents, std::string fontKey) {
  measuredExtents = extents;
  measured = true;
  measuredText = content;
  measuredStyle = textStyle;
  measuredKey = std::move(fontKey);
}

std::optional<double> MTextEntity::cachedWidthFactor() const {
  if (!widthCached || cachedContent != content || cachedStyle != textStyle) return std::nullopt;
  return cachedWidth;
}

// Leaves measuredKey untouched; setMeasuredWidth is the variant that also records the key.
void MTextEntity::cacheWidthFactor(double factor, std::string fontName) {
  cachedWidth = factor;
  widthCached = true;
  cachedContent = content;
  cachedStyle = textStyle;
  cachedFont = std::move(fontName);
}

void MTextEntity::setMeasuredWidth(double factor, std::string fontName, std::string fontKey) {
  cacheWidthFactor(factor, std::move(fontName));
  measuredKey = std::move(fontKey);
}

}  // namespace torv::engine
