// The ledger-line finder: the short horizontal lines above and below five-line staves on which notes
// outside the stave sit. Each ledger line's two ends go into the point registry (kinds 2 and 3).
#pragma once

#include <cstdint>

struct LedgerRecord {
    int32_t y;
    int32_t left;
    int32_t right;  // exclusive
    int32_t cost;   // always 500
    int32_t stave;
    int32_t position;  // -6, -8, ... above the stave, 6, 8, ... below it
};

struct LedgerInfo {
    int32_t y;
    int32_t stave;
    int32_t position;
};

void Findledg_Find();
int32_t Findledg_Count();
LedgerInfo Findledg_Info(int ledger);
int32_t Findledg_Y(int ledger);
int32_t Findledg_Left(int ledger);
int32_t Findledg_Right(int ledger);
int32_t Findledg_Cost(int ledger);
void Findledg_Delete(int ledger);
void Findledg_Erase(int ledger);
void Findledg_Free();

// The evidence that a line runs along row y over columns [n, m) near stave t: closed columns and the
// strongest upper and lower edges, less what a stave line of no ledger would give.
int32_t Findledg_Evidence(int32_t y, int32_t n, int32_t m, int stave);
