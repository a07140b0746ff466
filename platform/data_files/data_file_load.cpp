// Whole data files read by plain stream calls, and the reports kept for the main task.
#include "platform/data_files/data_file_load.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "foundation/files/file_stream.h"
#include "foundation/messages/messages.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/formatter.h"

namespace {

constexpr int kOpenKeyUnits = 64;
constexpr int kOpenTextUnits = 512;

struct KeptReports {
    std::mutex lock;
    std::vector<std::function<void()>> reports;
};

// Never destroyed: a load that ends while the program exits may still keep a report.
KeptReports& Kept() {
    static KeptReports* kept = new KeptReports;
    return *kept;
}

// The stream is closed by the C library alone: File_Close would touch the file layer's error record,
// which the main task may be using at the same time.
template <typename Byte>
DataFileRead ReadWhole(const char16_t* path, long least, long most, std::vector<Byte>* bytes) {
    bytes->clear();
    FILE* stream = File_Open(path, kFileRead, false, 0);
    if (stream == nullptr) {
        return DataFileRead::kNotOpened;
    }
    const long size = File_ReadExtent(stream);
    if (size < 0 || size < least || size > most) {
        std::fclose(stream);
        return DataFileRead::kWrongSize;
    }
    bytes->assign(size_t(size), 0);
    const bool read = size == 0 || File_ReadBytes(stream, bytes->data(), int(size)) == 0;
    std::fclose(stream);
    return read ? DataFileRead::kRead : DataFileRead::kNotRead;
}

}  // namespace

DataFileRead DataFile_ReadWhole(const char16_t* path, long least, long most, std::vector<uint8_t>* bytes) {
    return ReadWhole(path, least, most, bytes);
}

DataFileRead DataFile_ReadWhole(const char16_t* path, long least, long most, std::vector<char>* bytes) {
    return ReadWhole(path, least, most, bytes);
}

void DataFile_ReportNotOpened(const char16_t* path) {
    std::u16string named = path != nullptr ? path : u"";
    DataLoad_Report([named] {
        char16_t intro[kOpenKeyUnits];
        LoadStringByKey(nullptr, "ER_noopen_", intro, kOpenKeyUnits);
        char16_t text[kOpenTextUnits];
        Str_Format(text, kOpenTextUnits, u"%s%s", intro, named.c_str());
        Error_ReportKeyText("ER_noopen_", text);
    });
}

void DataLoad_Report(std::function<void()> report) {
    if (IsMainTask()) {
        report();
        return;
    }
    KeptReports& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.lock);
    kept.reports.push_back(std::move(report));
}

void DataLoad_GiveKeptReports() {
    std::vector<std::function<void()>> reports;
    {
        KeptReports& kept = Kept();
        const std::lock_guard<std::mutex> guard(kept.lock);
        reports.swap(kept.reports);
    }
    for (const std::function<void()>& report : reports) {
        report();
    }
}
