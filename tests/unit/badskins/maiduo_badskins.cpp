// maiduo-badskins GOOD.skn OUTDIR: writes the bad skin corpus made from GOOD.skn as
// OUTDIR/<name>.skn, and OUTDIR/manifest.tsv with one "<name>\t<expected outcome>" per line.
#include "BadSkinCorpus.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: maiduo-badskins GOOD.skn OUTDIR\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        const std::vector<std::uint8_t> good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string dir = argv[2];
        std::ofstream manifest(dir + "/manifest.tsv", std::ios::trunc);
        for (const auto& bad : badskins::makeCorpus(good)) {
            std::ofstream out(dir + "/" + bad.name + ".skn", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bad.bytes.data()), static_cast<std::streamsize>(bad.bytes.size()));
            manifest << bad.name << '\t' << badskins::statusName(bad.expected) << '\n';
            if (!out || !manifest) throw std::runtime_error("cannot write into " + dir);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "maiduo-badskins: %s\n", e.what());
        return 1;
    }
    return 0;
}
