#pragma once

// The meaning of each Error::code. Codes are stored and compared by callers,
// so the values never change; several meanings share a value on purpose.
namespace torv::core::code {
inline constexpr int refused = 1;
inline constexpr int notComputable = 2;
inline constexpr int beyondPathEnd = 2;
inline constexpr int notFound = 3;
inline constexpr int newerSavedBody = 5;
inline constexpr int newerDesignFile = 5;
inline constexpr int acisUnsupported = 5;
inline constexpr int writeFailed = 6;
inline constexpr int cannotOpen = 7;
inline constexpr int cannotFind = 7;
inline constexpr int notAcis = 9;
inline constexpr int damaged = 10;
inline constexpr int kernel = 11;
inline constexpr int cancelled = 13;
inline constexpr int evaluatorInternal = 14;
inline constexpr int readFailed = 14;
}  // namespace torv::core::code
