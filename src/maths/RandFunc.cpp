// RandFunc.cpp
#include "kq/maths/RandFunc.h"

namespace KQ
{
namespace
{
// Produces a repeatable sequence from two counters that start at the seed and advance by different
// steps. Each call adds both counters to the table entries picked by their low six bits, then
// steps them. Both steps are odd, so each counter passes through all 2^32 values before it
// repeats.
constexpr unsigned k_nRandStepA = 0x0C241DB3u;
constexpr unsigned k_nRandStepB = 0x754Fu;

constexpr unsigned k_pnRandTable[64] =
{
    0xA447C7D9u, 0xB13790DBu, 0x55B3015Bu, 0x669C7335u, 0x04F5F838u, 0xF7EF9E3Eu, 0xCB379F92u, 0x686FCDE8u,
    0x5176BE68u, 0x898718CFu, 0x3FE31635u, 0x9B65D36Eu, 0x914A32ECu, 0xD4B2BCC7u, 0xFD625AD5u, 0x25660658u,
    0xEA95B95Bu, 0x3A76D1FFu, 0x05DBF20Du, 0xCC74EE3Au, 0x38CB9173u, 0x28949294u, 0x9FEE10BFu, 0xE09C398Du,
    0x05F8ED16u, 0x37742E24u, 0x31A663D3u, 0x1D378F05u, 0xDF7792A8u, 0x11A57EE2u, 0xF7A8B997u, 0x8E90621Du,
    0xED02EFB2u, 0x90378730u, 0x30890B9Eu, 0x0D61EE52u, 0x6236AFEEu, 0x221558DAu, 0xA29CA710u, 0xA45167C3u,
    0xEF861D0Bu, 0x348024FBu, 0x08BFC7E2u, 0x7BAD8B8Bu, 0xD42FCF3Fu, 0x592FBE57u, 0xC3A19DF8u, 0xB40D8D9Du,
    0x85448D66u, 0xCCB865B7u, 0x65C208A5u, 0x27A131E5u, 0xD7C29286u, 0x57AC1E14u, 0x483B39A6u, 0xC591E127u,
    0x8F6BBFB0u, 0x46AC2FC8u, 0x4AFF8E25u, 0x03025008u, 0xEC309BD4u, 0x3775D047u, 0x6CE9FAF4u, 0xA51B63F8u,
};

// Unsigned, so every sum wraps modulo 2^32.
unsigned s_nRandA = 0;
unsigned s_nRandB = 0;
} // namespace

// Without this call the sequence is that of seed 0. The counters are shared by all callers, so
// seeding restarts the sequence for everyone.
void RandFunc::KqRandSeed(unsigned seed)
{
    s_nRandA = seed;
    s_nRandB = seed;
}

unsigned RandFunc::KqRandInt()
{
    const unsigned r = s_nRandA + s_nRandB + k_pnRandTable[s_nRandA & 63u] + k_pnRandTable[s_nRandB & 63u];
    s_nRandA += k_nRandStepA;
    s_nRandB += k_nRandStepB;
    return r;
}
} // namespace KQ
