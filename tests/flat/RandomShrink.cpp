// RandomShrink.cpp
#include "flat/RandomShrink.h"
#include "flat/RandomProgram.h"
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace FlatRandom
{
namespace
{
constexpr int k_nMaxCallbacks = 400;    // callbacks of one call tried one by one


// The run with only these calls, in a child whose output is dropped: true when it fails or crashes.
bool Fails(uint64_t seed, int numCalls, const std::vector<int>& calls, const std::vector<int>& quiet)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        Program program;
        _exit(program.Run(seed, numCalls, &calls, &quiet, false) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::vector<int> Without(const std::vector<int>& calls, size_t begin, size_t end)
{
    std::vector<int> rest(calls.begin(), calls.begin() + static_cast<long>(begin));
    rest.insert(rest.end(), calls.begin() + static_cast<long>(end), calls.end());
    return rest;
}
} // namespace

Shrunk Shrink(uint64_t seed, int numCalls)
{
    Shrunk shrunk;
    std::vector<int>& calls = shrunk.m_calls;
    std::vector<int>& quiet = shrunk.m_quiet;
    for (int n = 0; n < numCalls; ++n)
        calls.push_back(n);
    if (!Fails(seed, numCalls, calls, quiet))
        return shrunk;
    // Leave out one of `parts` chunks at a time; when none can go, cut finer, down to single calls.
    size_t parts = 2;
    while (calls.size() >= 2)
    {
        const size_t chunk = (calls.size() + parts - 1) / parts;
        bool removed = false;
        for (size_t begin = 0; begin < calls.size(); begin += chunk)
        {
            const std::vector<int> rest = Without(calls, begin, std::min(calls.size(), begin + chunk));
            if (!rest.empty() && Fails(seed, numCalls, rest, quiet))
            {
                calls = rest;
                parts = parts > 2 ? parts - 1 : 2;
                removed = true;
                std::printf("  %zu calls left\n", calls.size());
                break;
            }
        }
        if (!removed)
        {
            if (chunk == 1)
                break;
            parts = std::min(calls.size(), 2 * parts);
        }
    }
    // Then the callbacks of each call left and of the end (call numCalls), made quiet where the run still fails
    // without their calls: all of a call's at once, else one at a time.
    std::vector<int> quieter = calls;
    quieter.push_back(numCalls);
    for (int n : quieter)
    {
        quiet.push_back(QuietKey(n, 0));
        if (Fails(seed, numCalls, calls, quiet))
            continue;
        quiet.pop_back();
        for (int k = 1; k < k_nMaxCallbacks; ++k)
        {
            quiet.push_back(QuietKey(n, k));
            if (!Fails(seed, numCalls, calls, quiet))
                quiet.pop_back();
        }
    }
    return shrunk;
}

std::vector<int> ParseCallList(const char* pText)
{
    std::vector<int> calls;
    while (*pText != '\0')
    {
        char* pEnd = nullptr;
        const long first = strtol(pText, &pEnd, 10);
        long last = first;
        if (*pEnd == '-')
            last = strtol(pEnd + 1, &pEnd, 10);
        for (long n = first; n <= last; ++n)
            calls.push_back(static_cast<int>(n));
        if (pEnd == pText || *pEnd == '\0')
            break;
        pText = pEnd + 1;
    }
    return calls;
}

std::string FormatCallList(const std::vector<int>& calls)
{
    std::string text;
    for (size_t i = 0; i < calls.size();)
    {
        size_t j = i;
        while (j + 1 < calls.size() && calls[j + 1] == calls[j] + 1)
            ++j;
        text += (text.empty() ? "" : ",") + std::to_string(calls[i]);
        if (j > i)
            text += "-" + std::to_string(calls[j]);
        i = j + 1;
    }
    return text;
}
} // namespace FlatRandom

namespace FlatRandom
{
std::vector<int> ParseQuietList(const char* pText)
{
    std::vector<int> keys;
    while (*pText != '\0')
    {
        char* pEnd = nullptr;
        const long call = strtol(pText, &pEnd, 10);
        long callback = 0;
        if (*pEnd == '.')
            callback = strtol(pEnd + 1, &pEnd, 10);
        keys.push_back(QuietKey(static_cast<int>(call), static_cast<int>(callback)));
        if (pEnd == pText || *pEnd == '\0')
            break;
        pText = pEnd + 1;
    }
    return keys;
}

std::string FormatQuietList(const std::vector<int>& keys)
{
    std::string text;
    for (int key : keys)
    {
        text += (text.empty() ? "" : ",") + std::to_string(key / 1024);
        if (key % 1024 != 0)
            text += "." + std::to_string(key % 1024);
    }
    return text;
}
} // namespace FlatRandom
