#include "AdaptiveHuffman.h"
#include "ByteOrder.h"
#include "LzhufCodec.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

namespace skin {
namespace {

using namespace lzhuf;

constexpr int kNil = kRingSize; // "no node" in the match tree

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    // Appends the low n (<= 32) bits of value, most significant first.
    void put(std::uint64_t value, int n)
    {
        acc_ = (acc_ << n) | (value & ((std::uint64_t{1} << n) - 1));
        count_ += n;
        while (count_ >= 8) {
            count_ -= 8;
            out_.push_back(static_cast<std::uint8_t>(acc_ >> count_));
        }
    }

    // Pads the last byte with zero bits.
    void finish()
    {
        if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ << (8 - count_)));
        count_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t acc_ = 0;
    int count_ = 0;
};

// The classic longest-match finder: one binary search tree per first byte over the ring
// buffer's positions, ordered by the following kLookAhead bytes. Inserting a position both
// finds its longest match (the nearest one among equals) and, on a full-length match,
// replaces the older node.
class MatchTree {
public:
    // Bytes past the ring's end mirror its first kLookAhead - 1 bytes for the comparisons.
    std::uint8_t text[kRingSize + kLookAhead - 1] = {};
    int matchLength = 0;
    int matchPosition = 0;

    MatchTree()
    {
        for (int i = kRingSize + 1; i <= kRingSize + 256; ++i) right_[i] = kNil;
        for (int i = 0; i < kRingSize; ++i) parent_[i] = kNil;
    }

    void insert(int r)
    {
        int cmp = 1;
        const std::uint8_t* key = &text[r];
        int p = kRingSize + 1 + key[0];
        right_[r] = left_[r] = kNil;
        matchLength = 0;
        for (;;) {
            if (cmp >= 0) {
                if (right_[p] != kNil) {
                    p = right_[p];
                } else {
                    right_[p] = r;
                    parent_[r] = p;
                    return;
                }
            } else {
                if (left_[p] != kNil) {
                    p = left_[p];
                } else {
                    left_[p] = r;
                    parent_[r] = p;
                    return;
                }
            }
            int i = 1;
            for (; i < kLookAhead; ++i) {
                cmp = key[i] - text[p + i];
                if (cmp != 0) break;
            }
            if (i > kThreshold) {
                const int position = ((r - p) & (kRingSize - 1)) - 1;
                if (i > matchLength) {
                    matchPosition = position;
                    matchLength = i;
                    if (matchLength >= kLookAhead) break;
                } else if (i == matchLength && position < matchPosition) {
                    matchPosition = position;
                }
            }
        }
        // A full-length match: r takes p's place in the tree.
        parent_[r] = parent_[p];
        left_[r] = left_[p];
        right_[r] = right_[p];
        parent_[left_[p]] = r;
        parent_[right_[p]] = r;
        if (right_[parent_[p]] == p)
            right_[parent_[p]] = r;
        else
            left_[parent_[p]] = r;
        parent_[p] = kNil;
    }

    void remove(int p)
    {
        if (parent_[p] == kNil) return;
        int q;
        if (right_[p] == kNil) {
            q = left_[p];
        } else if (left_[p] == kNil) {
            q = right_[p];
        } else {
            q = left_[p];
            if (right_[q] != kNil) {
                do q = right_[q];
                while (right_[q] != kNil);
                right_[parent_[q]] = left_[q];
                parent_[left_[q]] = parent_[q];
                left_[q] = left_[p];
                parent_[left_[p]] = q;
            }
            right_[q] = right_[p];
            parent_[right_[p]] = q;
        }
        parent_[q] = parent_[p];
        if (right_[parent_[p]] == p)
            right_[parent_[p]] = q;
        else
            left_[parent_[p]] = q;
        parent_[p] = kNil;
    }

private:
    // Index kNil (= kRingSize) is written to freely; kRingSize + 1 + b roots byte b's tree.
    int left_[kRingSize + 1];
    int right_[kRingSize + 257];
    int parent_[kRingSize + 1];
};

class Encoder {
public:
    explicit Encoder(std::vector<std::uint8_t>& out) : bits_(out) {}

    void symbol(int c)
    {
        // Walk from the leaf to the root; an odd node index is a 1 bit.
        std::uint64_t code = 0;
        int length = 0;
        std::size_t k = tree_.leafOf(static_cast<std::size_t>(c));
        do {
            if (length == 64) { // deeper than any real tree gets; keep going bit by bit
                symbolSlow(c);
                return;
            }
            code |= static_cast<std::uint64_t>(k & 1) << length;
            ++length;
        } while ((k = tree_.parent(k)) != kRoot);
        if (length > 32) {
            bits_.put(code >> 32, length - 32);
            bits_.put(code, 32);
        } else {
            bits_.put(code, length);
        }
        tree_.update(static_cast<std::size_t>(c));
    }

    void position(int pos)
    {
        const int upper = pos >> 6;
        bits_.put(kPositionCode[upper] >> (8 - kPositionCodeLength[upper]), kPositionCodeLength[upper]);
        bits_.put(static_cast<unsigned>(pos) & 0x3F, 6);
    }

    void finish() { bits_.finish(); }

private:
    void symbolSlow(int c)
    {
        std::vector<int> path;
        for (std::size_t k = tree_.leafOf(static_cast<std::size_t>(c)); k != kRoot; k = tree_.parent(k))
            path.push_back(static_cast<int>(k & 1));
        for (auto it = path.rbegin(); it != path.rend(); ++it) bits_.put(static_cast<unsigned>(*it), 1);
        tree_.update(static_cast<std::size_t>(c));
    }

    BitWriter bits_;
    AdaptiveHuffman tree_;
};

} // namespace

std::vector<std::uint8_t> LzhufCodec::encode(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("too large for an LZHUF stream");

    std::vector<std::uint8_t> out;
    out.reserve(size / 2 + 16);
    bytes::appendLe32(out, static_cast<std::uint32_t>(size));
    if (size == 0) return out;

    Encoder enc(out);
    auto tree = std::make_unique<MatchTree>();
    std::uint8_t* const text = tree->text;
    constexpr int mask = kRingSize - 1;

    int s = 0;
    int r = kRingSize - kLookAhead;
    for (int i = 0; i < r; ++i) text[i] = ' ';
    std::size_t next = 0;
    int len = 0;
    for (; len < kLookAhead && next < size; ++len) text[r + len] = data[next++];
    for (int i = 1; i <= kLookAhead; ++i) tree->insert(r - i);
    tree->insert(r);

    do {
        int matchLength = tree->matchLength;
        if (matchLength > len) matchLength = len;
        if (matchLength <= kThreshold) {
            matchLength = 1;
            enc.symbol(text[r]);
        } else {
            enc.symbol(255 - kThreshold + matchLength);
            enc.position(tree->matchPosition);
        }
        int i = 0;
        for (; i < matchLength && next < size; ++i) {
            tree->remove(s);
            const std::uint8_t c = data[next++];
            text[s] = c;
            if (s < kLookAhead - 1) text[s + kRingSize] = c;
            s = (s + 1) & mask;
            r = (r + 1) & mask;
            tree->insert(r);
        }
        for (; i < matchLength; ++i) {
            tree->remove(s);
            s = (s + 1) & mask;
            r = (r + 1) & mask;
            if (--len) tree->insert(r);
        }
    } while (len > 0);
    enc.finish();
    return out;
}

} // namespace skin
