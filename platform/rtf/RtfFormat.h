#pragma once
// Constants of the RTF subset this system reads and writes (doc/rtf.md has the
// grammar and the list of control words).

namespace RtfFormat {

// Lengths in RTF are twips (1/1440 inch). QTextDocument margins are logical
// pixels at 96 dpi, so 15 twips make one pixel.
constexpr double kTwipsPerPixel = 15.0;

// Font sizes are half-points (\fs24 is 12 pt). Rich-edit controls accept 1 to
// 1638 pt; larger values in a damaged file would make the layout rasterise
// giant glyphs, so they are clamped.
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 3276;
// RTF's own size for text without \fs: 12 pt.
constexpr int kDefaultHalfPoints = 24;

// Indents and spacing beyond 22 inches (the RTF maximum page width) are
// clamped.
constexpr int kMaxTwips = 31680;

// Groups nested deeper than this share the state of the deepest tracked group;
// their braces are still counted so the document structure stays intact.
// Real documents rarely go past 20 levels.
constexpr int kMaxGroupDepth = 512;

// A control word is at most 32 letters; longer runs are consumed and ignored.
constexpr int kMaxKeywordLength = 32;

// Numeric parameters saturate here instead of overflowing.
constexpr long long kMaxParameter = 0x7fffffffLL;

// \ucN beyond this is treated as this many fallback characters.
constexpr int kMaxUnicodeSkip = 16;

// Entries kept per table; further entries of a hostile file are ignored.
constexpr int kMaxFonts = 4096;
constexpr int kMaxColours = 4096;
constexpr int kMaxLists = 4096;
constexpr int kMaxListLevels = 9;

// The writer indents list paragraphs by this many twips per level, the way
// rich-edit controls do (\fi-360\li720 for the first level).
constexpr int kListIndentTwips = 360;

} // namespace RtfFormat
