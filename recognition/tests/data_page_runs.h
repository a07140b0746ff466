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

// path passes the outside checker and, by the figures its scoring gave, has `notes` notes, at least
// `matched` of them read right, among at most `read`.
inline void ExpectFigures(const std::string& path, const std::string& figures, int notes, int matched,
                          int read) {
    EXPECT_TRUE(ReadDump_CheckMusicXml(path));
    EXPECT_EQ(ReadDump_OverallFigure(figures, "notes"), notes) << figures;
    EXPECT_GE(ReadDump_OverallFigure(figures, "matched"), matched) << figures;
    EXPECT_LE(ReadDump_OverallFigure(figures, "read"), read) << figures;
}

// dir/<file>.xml scored against the suite's file of the name, as ExpectFigures checks it.
inline void ExpectScored(const std::string& dir, const std::string& file, const std::string& suite, int notes,
                         int matched, int read = INT_MAX) {
    const std::string path = dir + "/" + file + ".xml";
    ExpectFigures(path, ReadDump_ScoreAgainstSuite(path, suite), notes, matched, read);
}

// dir/<file>.xml scored against the MusicXML file truth (from the source root), as ExpectFigures checks it.
inline void ExpectScoredAgainst(const std::string& dir, const std::string& file, const std::string& truth,
                                int notes, int matched, int read = INT_MAX) {
    const std::string path = dir + "/" + file + ".xml";
    ExpectFigures(path, ReadDump_ScoreAgainst(path, ReadDump_SourceDir() + "/" + truth), notes, matched,
                  read);
}
