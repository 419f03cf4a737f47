// FuzzReplay.cpp
//
// Feeds files to a fuzz target's entry point without the fuzzer, so that the kept corpus and every input that
// once broke the library run with the ordinary tests on both builds. Arguments are files or directories (every
// regular file inside, in name order); a broken invariant aborts inside the target.
#include "fuzz/FuzzCheck.h"
#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
bool Replay(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::printf("%s (%d bytes)\n", path.c_str(), static_cast<int>(bytes.size()));
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

std::vector<std::string> FilesIn(const std::string& directory)
{
    std::vector<std::string> files;
    if (DIR* pDir = opendir(directory.c_str()))
    {
        while (const dirent* pEntry = readdir(pDir))
        {
            const std::string path = directory + "/" + pEntry->d_name;
            struct stat info;
            if (pEntry->d_name[0] != '.' && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                files.push_back(path);
        }
        closedir(pDir);
    }
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i)
    {
        struct stat info;
        if (stat(argv[i], &info) != 0)
        {
            std::fprintf(stderr, "no such file or directory: %s\n", argv[i]);
            return 1;
        }
        const std::vector<std::string> files = S_ISDIR(info.st_mode) ? FilesIn(argv[i])
                                                                     : std::vector<std::string>{ argv[i] };
        for (const std::string& path : files)
        {
            if (!Replay(path))
                return 1;
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;
}
