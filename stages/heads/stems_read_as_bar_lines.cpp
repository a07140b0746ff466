// A stem of a head the engine does not read (a fa, an outline head of another shape) standing by a bar line
// or across the stave reads to the engine as a bar line; these passes give the stem back to its head.
#include "stages/heads/stems_read_as_bar_lines.h"

#include <algorithm>

#include "stages/symbol_arrays.h"

void Shapes_SplitDoubleBarsAtStems(const NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols,
                                   int32_t symbolCount) {
    constexpr int16_t kSingleWidth = 5;
    for (int32_t i = 0; i < symbolCount; ++i) {
        SymbolRecord& bar = symbols[i];
        if (bar.kind != kSymbolBarDouble)
            continue;
        for (int32_t k = 0; k < noteCount; ++k) {
            const NoteRecord& n = notes[k];
            if (!HeadOfAnotherShape(n.headStyle) || n.doubt > kDoubtValid ||
                n.staveInGroup != bar.staveInGroup)
                continue;
            const int32_t near = std::max<int32_t>(2, n.space / 3);
            if (n.left >= bar.right - near && n.left <= bar.right + 2) {
                bar.kind = kSymbolBarSingle;
                bar.right = static_cast<int16_t>(bar.left + kSingleWidth - 1);
                break;
            }
            if (n.right >= bar.left - 2 && n.right <= bar.left + near) {
                bar.kind = kSymbolBarSingle;
                bar.left = static_cast<int16_t>(bar.right - kSingleWidth + 1);
                break;
            }
        }
    }
}

void Shapes_DropBarLinesAtStems(const NoteRecord* notes, int32_t noteCount, SymbolRecord* symbols,
                                int32_t* symbolCount) {
    if (notes == nullptr || symbols == nullptr || symbolCount == nullptr)
        return;
    // A head in a clef, a key or a time signature the engine read is that sign's paper and a bar line's.
    auto inASign = [&](const NoteRecord& n) {
        for (int32_t i = 0; i < *symbolCount; ++i) {
            const SymbolRecord& s = symbols[i];
            const int32_t overlap =
                std::min<int32_t>(s.right, n.right) - std::max<int32_t>(s.left, n.left) + 1;
            if (s.kind < kSymbolBarSingle && s.doubt <= kDoubtValid && s.staveInGroup == n.staveInGroup &&
                overlap * 3 > n.right - n.left + 1)
                return true;
        }
        return false;
    };
    auto onAStem = [&](const SymbolRecord& bar) {
        for (int32_t k = 0; k < noteCount; ++k) {
            const NoteRecord& n = notes[k];
            if (!HeadOfAnotherShape(n.headStyle) || n.doubt > kDoubtValid ||
                n.staveInGroup != bar.staveInGroup || inASign(n))
                continue;
            const int32_t near = std::max<int32_t>(2, n.space / 3);
            const bool down = n.stemDown != 0 && n.stemRight == 0;
            const bool up = n.stemDown == 0 && n.stemRight != 0;
            if ((down && bar.left >= n.left - 2 && bar.right <= n.left + near) ||
                (up && bar.right <= n.right + 2 && bar.left >= n.right - near))
                return true;
        }
        return false;
    };
    for (int32_t i = 0; i < *symbolCount;) {
        if (symbols[i].kind == kSymbolBarSingle && onAStem(symbols[i]))
            Symbols_RemoveAt(symbols, symbolCount, i);
        else
            ++i;
    }
}
