// LZHUF throughput in MB (10^6 bytes) of unpacked data per second, on the data of a real skin
// (the 352,633-byte vector: an ini text and six 24-bit bitmaps) and on a generated 4 MiB mix
// of the same kinds, plus the worst cases for the adaptive tree.
#include "AdaptiveHuffman.h"
#include "LzhufCodec.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::vector<std::uint8_t> readVector(const char* name)
{
    std::ifstream f(std::string(MAIDUO_BENCH_VECTORS) + "/" + name, std::ios::binary);
    std::vector<std::uint8_t> v{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    if (v.empty())
        std::fprintf(stderr, "missing test vector %s\n", name);
    return v;
}

// A deterministic stand-in for a large skin: 64 KiB of CRLF ini text, then 24-bit bitmap
// rows: gradients with a little noise, flat panels with edges, and smooth "photo" areas.
std::vector<std::uint8_t> mixed4MiB()
{
    std::uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    std::vector<std::uint8_t> v;
    const char* const keys[] = {"Color", "TextColor", "Image", "Top", "Left", "Right", "Bottom", "FontSize"};
    for (int section = 0; v.size() < std::size_t{64} * 1024; ++section) {
        const std::string head = "[Section" + std::to_string(section) + "]\r\n";
        v.insert(v.end(), head.begin(), head.end());
        for (int k = 0; k < 6; ++k) {
            char line[64];
            const int n = std::snprintf(line, sizeof line, "%s = #%02X%02X%02X\r\n", keys[rnd() % 8], rnd() & 0xFF,
                                        rnd() & 0xFF, rnd() & 0xFF);
            v.insert(v.end(), line, line + n);
        }
    }
    const std::size_t total = 4u << 20;
    const int width = 640;
    for (int image = 0; v.size() < total; ++image) {
        for (int y = 0; y < 480 && v.size() < total; ++y) {
            for (int x = 0; x < width && v.size() < total; ++x) {
                int r, g, b;
                switch (image % 3) {
                case 0: // gradient with noise
                    r = x * 255 / width + static_cast<int>(rnd() % 5) - 2;
                    g = y * 255 / 480 + static_cast<int>(rnd() % 5) - 2;
                    b = 128;
                    break;
                case 1: // flat panels with bevelled edges
                    r = g = b = ((x / 80 + y / 60) % 2) ? 0xD4 : 0x80;
                    if (x % 80 == 0 || y % 60 == 0)
                        r = g = b = 0xFF;
                    break;
                default: // smooth texture
                    r = (x * y / 37 + static_cast<int>(rnd() % 9)) & 0xFF;
                    g = (x * 3 + y * 2) & 0xFF;
                    b = (y * 5 + static_cast<int>(rnd() % 3)) & 0xFF;
                    break;
                }
                v.push_back(static_cast<std::uint8_t>(b & 0xFF));
                v.push_back(static_cast<std::uint8_t>(g & 0xFF));
                v.push_back(static_cast<std::uint8_t>(r & 0xFF));
            }
        }
    }
    v.resize(total);
    return v;
}

struct Data {
    std::vector<std::uint8_t> plain;
    std::vector<std::uint8_t> packed;
};

const Data& data(const std::string& name)
{
    static const Data mixed352633{readVector("mixed_352633.bin"), readVector("mixed_352633.lzh")};
    static const Data random64k{readVector("random_64k.bin"), readVector("random_64k.lzh")};
    static const Data mixed4{[] {
        Data d;
        d.plain = mixed4MiB();
        d.packed = skin::LzhufCodec::encode(d.plain.data(), d.plain.size());
        return d;
    }()};
    return name == "mixed_352633" ? mixed352633 : name == "random_64k" ? random64k : mixed4;
}

void report(benchmark::State& state, const Data& d)
{
    const double bytes = static_cast<double>(d.plain.size()) * static_cast<double>(state.iterations());
    state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
    state.counters["ratio"] = static_cast<double>(d.plain.size()) / static_cast<double>(d.packed.size());
}

void decode(benchmark::State& state, const std::string& name)
{
    const Data& d = data(name);
    std::vector<std::uint8_t> out;
    for ([[maybe_unused]] auto _ : state) {
        const auto status = skin::LzhufCodec::decode(d.packed.data(), d.packed.size(), out, 32u << 20);
        if (status != skin::LzhufCodec::Status::Ok || out != d.plain)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, d);
}

void encode(benchmark::State& state, const std::string& name)
{
    const Data& d = data(name);
    for ([[maybe_unused]] auto _ : state) {
        auto packed = skin::LzhufCodec::encode(d.plain.data(), d.plain.size());
        benchmark::DoNotOptimize(packed.data());
    }
    report(state, d);
}

// A yardstick for the figures of the 1988 program, which are for another build on another
// day: the same stream decoded the way that program is built, one bit per call through a
// 16-bit buffer fed by getc(), every byte through the ring buffer and out with putc().
class BitwiseReference {
public:
    std::size_t run(const Data& d)
    {
        in_ = fmemopen(const_cast<std::uint8_t*>(d.packed.data()), d.packed.size(), "rb");
        out_ = std::fopen("/dev/null", "wb");
        if (!in_ || !out_)
            return 0;
        const std::uint8_t* h = d.packed.data();
        const long size = h[0] | h[1] << 8 | h[2] << 16 | static_cast<long>(h[3]) << 24;
        std::fseek(in_, 4, SEEK_SET);
        using namespace skin::lzhuf;
        AdaptiveHuffman tree;
        std::uint8_t ring[kRingSize] = {};
        for (int i = 0; i < kRingSize - kLookAhead; ++i)
            ring[i] = ' ';
        int r = kRingSize - kLookAhead;
        for (long count = 0; count < size;) {
            int c = static_cast<int>(tree.son(kRoot));
            while (c < kNodes)
                c = static_cast<int>(tree.son(c + bit()));
            c -= kNodes;
            tree.update(c);
            if (c < 256) {
                std::putc(c, out_);
                ring[r++] = static_cast<std::uint8_t>(c);
                r &= kRingSize - 1;
                ++count;
                continue;
            }
            int i = byte();
            const int upper = kPositionDecode.upper[i] << 6;
            for (int j = kPositionDecode.length[i] - 2; j > 0; --j)
                i = (i << 1) + bit();
            const int from = (r - (upper | (i & 0x3F)) - 1) & (kRingSize - 1);
            for (int k = 0; k < c - 255 + kThreshold; ++k) {
                const int b = ring[(from + k) & (kRingSize - 1)];
                std::putc(b, out_);
                ring[r++] = static_cast<std::uint8_t>(b);
                r &= kRingSize - 1;
                ++count;
            }
        }
        std::fclose(in_);
        std::fclose(out_);
        return static_cast<std::size_t>(size);
    }

private:
    void feed()
    {
        while (length_ <= 8) {
            int c = std::getc(in_);
            if (c < 0)
                c = 0;
            buffer_ = static_cast<std::uint16_t>(buffer_ | c << (8 - length_));
            length_ += 8;
        }
    }
    int bit()
    {
        feed();
        const int b = buffer_ >> 15;
        buffer_ = static_cast<std::uint16_t>(buffer_ << 1);
        --length_;
        return b;
    }
    int byte()
    {
        feed();
        const int b = buffer_ >> 8;
        buffer_ = static_cast<std::uint16_t>(buffer_ << 8);
        length_ -= 8;
        return b;
    }

    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    std::uint16_t buffer_ = 0;
    int length_ = 0;
};

void decodeBitwiseReference(benchmark::State& state, const std::string& name)
{
    const Data& d = data(name);
    for ([[maybe_unused]] auto _ : state) {
        BitwiseReference reference;
        if (reference.run(d) != d.plain.size())
            state.SkipWithError("reference decoding failed");
    }
    report(state, d);
}

} // namespace

BENCHMARK_CAPTURE(decodeBitwiseReference, mixed_352633, std::string("mixed_352633"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeBitwiseReference, mixed_4MiB, std::string("mixed_4MiB"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, mixed_352633, std::string("mixed_352633"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, mixed_4MiB, std::string("mixed_4MiB"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, random_64k, std::string("random_64k"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, mixed_352633, std::string("mixed_352633"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, mixed_4MiB, std::string("mixed_4MiB"))->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
