// FuzzInput.h
//
// Reads a fuzz input as a stream of numbers. Each float or int starts with a selector byte that picks an edge
// value from a table (0, -0, denormals, the largest and smallest floats, the infinities, NaN, INT_MIN, INT_MAX,
// negative counts), a small ordinary value, or the next four bytes as they stand, so that a mutation of one byte
// reaches every edge value. A stream that has run out reads as zeros. Callers read each value into a local or a
// braced list: the order in which a call's arguments are evaluated differs between compilers, and the replay
// driver (g++) must decode an input as the fuzzer (clang) did.
#pragma once
#include "kq/maths/Vec3.h"
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace KQFuzz
{
class Input
{
public:
    Input(const uint8_t* pData, size_t size) : m_pData(pData), m_nSize(size), m_nPosition(0) {}

    bool IsEmpty() const { return m_nPosition >= m_nSize; }

    uint8_t Byte()
    {
        return m_nPosition < m_nSize ? m_pData[m_nPosition++] : 0;
    }

    bool Bool() { return (Byte() & 1) != 0; }

    // A value in [0, count); count must be positive.
    int Choice(int count) { return Byte() % count; }

    float Float()
    {
        static const float k_afEdges[] =
        {
            0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 10.0f, 1000.0f, 1.0e-7f, -1.0e-7f,
            std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
            std::numeric_limits<float>::min(), 1.0e-30f, 1.0e18f, -1.0e18f, 1.0e30f,
            std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
            std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
        };
        constexpr int k_nEdges = static_cast<int>(sizeof(k_afEdges) / sizeof(k_afEdges[0]));
        const uint8_t selector = Byte();
        if (selector < k_nEdges)
            return k_afEdges[selector];
        if (selector < 128)
            return Raw<float>();
        // Ordinary values: multiples of 1/16 in [-4, 4), and a few of them carrying the next byte's fraction.
        const float value = static_cast<float>(selector - 192) * (1.0f / 16.0f);
        return selector < 160 ? value + static_cast<float>(Byte()) * (1.0f / 4096.0f) : value;
    }

    // A float that is ordinary more often than not: the world and the shapes are mostly fed sane numbers, with an
    // edge value now and then.
    float OrdinaryFloat(float scale)
    {
        const uint8_t selector = Byte();
        if (selector < 16)
            return Float();
        return (static_cast<float>(selector) - 136.0f) * (scale / 120.0f) +
               static_cast<float>(Byte()) * (scale / 30720.0f);
    }

    KQ::Vec3 Vector() { return KQ::Vec3{ Float(), Float(), Float() }; }
    KQ::Vec3 OrdinaryVector(float scale)
    {
        return KQ::Vec3{ OrdinaryFloat(scale), OrdinaryFloat(scale), OrdinaryFloat(scale) };
    }

    // An int from [low, high] mostly, with the extremes and values just outside now and then.
    int Int(int low, int high)
    {
        const uint8_t selector = Byte();
        switch (selector)
        {
        case 0: return INT_MIN;
        case 1: return INT_MAX;
        case 2: return -1;
        case 3: return 0;
        case 4: return low - 1;
        case 5: return high + 1;
        case 6: return Raw<int>();
        default: break;
        }
        const long long span = static_cast<long long>(high) - low + 1;
        return static_cast<int>(low + static_cast<long long>(selector) % span);
    }

    unsigned int Word() { return Raw<unsigned int>(); }

private:
    template <class T>
    T Raw()
    {
        unsigned char bytes[sizeof(T)];
        for (unsigned char& b : bytes)
            b = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPosition;
};
} // namespace KQFuzz
