// Sixteen bytes of text looked at together, for the readers that go through
// millions of lines and names: a comparison of all of them at once, and one
// bit for each byte that matched.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A comparison gives 0xFF for each byte that matches.
typedef unsigned char Bytes16 __attribute__((vector_size(16)));

inline Bytes16 LoadBytes16(const char* p)
{
    Bytes16 v;
    std::memcpy(&v, p, 16);
    return v;
}

// One bit for each byte of sixteen compared whose top bit is set, the first byte lowest.
inline std::uint64_t MatchBits(Bytes16 matches)
{
#if defined(__SSE2__)
    return unsigned(_mm_movemask_epi8(reinterpret_cast<__m128i>(matches)));
#else
    // The top bit of each byte, moved by one multiplication into the top byte.
    constexpr std::uint64_t Highs = 0x8080808080808080ull;
    constexpr std::uint64_t Gather = 0x0102040810204080ull;
    std::uint64_t halves[2];
    std::memcpy(halves, &matches, 16);
    return (((halves[0] & Highs) >> 7) * Gather >> 56) | ((((halves[1] & Highs) >> 7) * Gather >> 56) << 8);
#endif
}
