#pragma once

#include "LzhufParameters.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace skin::lzhuf {

// The adaptive Huffman tree of the LZHUF stream. Nodes live in one table sorted by
// frequency; the two children of a node are always neighbours (an even index and the odd one
// after it), so a code bit chooses between son(n) and son(n) + 1. Encoder and decoder must
// update it identically after every symbol, so every rule here (the order of swaps, the
// halving when the root reaches kMaxFreq) is part of the stream format.
class AdaptiveHuffman {
public:
    AdaptiveHuffman() { reset(); }

    void reset()
    {
        for (int i = 0; i < kSymbols; ++i) {
            freq_[i] = 1;
            son_[i] = static_cast<std::uint32_t>(i + kNodes);
            parent_[i + kNodes] = static_cast<std::uint32_t>(i);
        }
        for (int i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
            freq_[j] = static_cast<std::uint32_t>(freq_[i] + freq_[i + 1]);
            son_[j] = static_cast<std::uint32_t>(i);
            parent_[i] = parent_[i + 1] = static_cast<std::uint32_t>(j);
        }
        freq_[kNodes] = 0xFFFF; // sentinel that stops the swap scan in update()
        parent_[kRoot] = 0;
    }

    // Child table entry of node n: a value >= kNodes is the leaf of symbol (value - kNodes).
    // Indices are unsigned throughout: the hot loops then need no sign extension.
    std::size_t son(std::size_t n) const { return son_[n]; }
    std::size_t parent(std::size_t n) const { return parent_[n]; }
    std::size_t leafOf(std::size_t symbol) const { return parent_[symbol + kNodes]; }

    // Counts one more occurrence of symbol, keeping the table sorted by moving a node that
    // outgrows its neighbours to the end of its block of equal frequencies.
    void update(std::size_t symbol)
    {
        if (freq_[kRoot] == kMaxFreq) rebuild();
        std::size_t c = parent_[symbol + kNodes];
        do {
            const std::uint32_t k = ++freq_[c];
            if (k > freq_[c + 1]) {
                std::size_t l = c + 1;
                while (k > freq_[++l]) {
                }
                --l;
                freq_[c] = freq_[l];
                freq_[l] = k;

                const std::uint32_t i = son_[c];
                parent_[i] = static_cast<std::uint32_t>(l);
                if (i < kNodes) parent_[i + 1] = static_cast<std::uint32_t>(l);
                const std::uint32_t j = son_[l];
                son_[l] = i;
                parent_[j] = static_cast<std::uint32_t>(c);
                if (j < kNodes) parent_[j + 1] = static_cast<std::uint32_t>(c);
                son_[c] = j;
                c = l;
            }
        } while ((c = parent_[c]) != 0);
    }

private:
    // Halves every leaf count (rounding up) and builds the tree again from the leaves.
    void rebuild()
    {
        int j = 0;
        for (int i = 0; i < kNodes; ++i) {
            if (son_[i] >= kNodes) {
                freq_[j] = static_cast<std::uint32_t>((freq_[i] + 1) / 2);
                son_[j] = son_[i];
                ++j;
            }
        }
        for (int i = 0, n = kSymbols; n < kNodes; i += 2, ++n) {
            const unsigned f = freq_[i] + freq_[i + 1];
            int k = n - 1;
            while (f < freq_[k]) --k;
            ++k;
            const std::size_t moved = static_cast<std::size_t>(n - k);
            std::memmove(&freq_[k + 1], &freq_[k], moved * sizeof freq_[0]);
            freq_[k] = static_cast<std::uint32_t>(f);
            std::memmove(&son_[k + 1], &son_[k], moved * sizeof son_[0]);
            son_[k] = static_cast<std::uint32_t>(i);
        }
        for (int i = 0; i < kNodes; ++i) {
            const std::uint32_t k = son_[i];
            parent_[k] = static_cast<std::uint32_t>(i);
            if (k < kNodes) parent_[k + 1] = static_cast<std::uint32_t>(i);
        }
    }

    std::uint32_t freq_[kNodes + 1];
    std::uint32_t son_[kNodes];
    std::uint32_t parent_[kNodes + kSymbols];
};

} // namespace skin::lzhuf
