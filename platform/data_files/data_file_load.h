// The start-up's loads of the program's data files, which may run on a thread of their own beside the
// main task. A file is read whole without the file layer's shared error record; a load's reports, which
// only the main task may give, are given at once there and kept in order on any other thread until the
// main task gives them out.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

enum class DataFileRead {
    kRead,
    kNotOpened,  // missing, or there but not to be opened
    kWrongSize,  // shorter than the least or longer than the most the caller takes
    kNotRead,
};

// Reads the file whole when its length lies from least to most bytes.
DataFileRead DataFile_ReadWhole(const char16_t* path, long least, long most, std::vector<uint8_t>* bytes);
DataFileRead DataFile_ReadWhole(const char16_t* path, long least, long most, std::vector<char>* bytes);

// Reports a data file that cannot be opened ("ER_noopen_" and its path), as the file layer does.
void DataFile_ReportNotOpened(const char16_t* path);

// Gives the report at once on the main task; on any other thread keeps it for DataLoad_GiveKeptReports.
void DataLoad_Report(std::function<void()> report);
// Gives the kept reports, oldest first (main task only).
void DataLoad_GiveKeptReports();
