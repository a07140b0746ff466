// Committed pictures (those of recognition/tests/data unless another folder is named) read by the program
// into MusicXML, each in a home of its own, and the check of what it wrote against the test suite's file.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tools/read_dump/read_dump_runner.h"

// The runs of the pictures in folder (from the source root), each into dir/<file>.xml.
inline std::vector<PageRun> DataPageRuns(const std::vector<std::string>& files, const std::string& dir,
                                         const std::string& folder = "recognition/tests/data") {
    std::vector<PageRun> runs;
    for (const std::string& file : files) {
        runs.push_back(ReadDump_MusicXmlRun(file, ReadDump_SourceDir() + "/" + folder + "/" + file,
                                            dir + "/" + file + ".xml"));
    }
    return runs;
}

// dir/<file>.xml passes the outside checker and, scored against the suite's file of the name, has its
// notes, at least `matched` of them read right, among at most `read`.
inline void ExpectScored(const std::string& dir, const std::string& file, const std::string& suite, int notes,
                         int matched, int read = INT_MAX) {
    const std::string path = dir + "/" + file + ".xml";
    EXPECT_TRUE(ReadDump_CheckMusicXml(path));
    const std::string figures = ReadDump_ScoreAgainstSuite(path, suite);
    EXPECT_EQ(ReadDump_OverallFigure(figures, "notes"), notes) << figures;
    EXPECT_GE(ReadDump_OverallFigure(figures, "matched"), matched) << figures;
    EXPECT_LE(ReadDump_OverallFigure(figures, "read"), read) << figures;
}
