// Byte copy and zero fill for records and scratch blocks.
#pragma once

namespace corvin {

// Copies n bytes from src to dst. Blocks above 3200 bytes that lie more than n bytes apart are
// copied in bulk; everything else byte by byte from the first byte, so an overlap with dst after
// src repeats the leading source bytes. n <= 0 copies nothing.
void copyBytes(const void* src, void* dst, int n);

// Sets n bytes to zero; n <= 0 zeroes nothing.
void zeroBytes(void* block, int n);

// Reference style: the count by address, then the block.
void zerobytes_(const int* n, void* block);

}  // namespace corvin
