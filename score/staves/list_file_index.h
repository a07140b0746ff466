// The resource lists of 0-terminated 8-bit entries (the instrument name lists, the text word lists):
// reading a list file whole and finding where its entries begin. Each entry begins with a word ended by
// a 0 byte; an empty word, or the end of the bytes, ends the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Answered by an entry's tail reader when the entry runs off the end of the bytes.
constexpr size_t kListFileEnd = SIZE_MAX;

// Reads the list file of that name in the resources folder whole; false when it is missing, unreadable,
// empty or larger than maxBytes.
bool ListFile_Read(const char16_t* name, long maxBytes, std::vector<char>* bytes);

// Copies a list's bytes; false, with bytes empty, for none or more than maxBytes.
bool ListFile_Take(const uint8_t* from, long length, long maxBytes, std::vector<char>* bytes);

// Given where an entry's word begins and the offset just past its 0, answers where the next entry
// begins, or kListFileEnd when the entry runs off the bytes (an answer not past the word ends the list
// too).
using ListEntryTail = std::function<size_t(size_t word, size_t afterWord)>;

// The offsets of the entries' words, in order. Without a tail reader an entry is its word alone. An
// entry that runs off the end of the bytes is dropped, and the list ends there: the entries before it
// stay.
std::vector<size_t> ListFile_Index(const std::vector<char>& bytes, const ListEntryTail& tail = nullptr);
