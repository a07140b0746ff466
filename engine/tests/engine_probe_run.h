// Running the engine probe from the tests as outside checks run it: its standard output, one tab-separated
// line per thing found, kept in a temporary file and read back; its standard error dropped.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace engine_probe {

using Line = std::vector<std::string>;

struct ProbeRun {
    int status = -1;  // the exit status; -1 when it did not start or did not exit
    std::string out;
};

inline ProbeRun RunProbe(std::vector<std::string> args) {
    const std::string output =
        (std::filesystem::temp_directory_path() / ("engine-probe-" + std::to_string(getpid()) + ".txt"))
            .string();
    args.insert(args.begin(), std::string(TESSARELLE_BIN_DIR) + "/engine_probe");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProbeRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    run.out = text.str();
    std::filesystem::remove(output);
    return run;
}

inline Line Fields(const std::string& line) {
    Line fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

// The probe's lines for a page (relative to the source tree unless absolute), run up to the step named in
// until when one is given; a failed run fails the test that asked.
inline std::vector<Line> ProbeLines(const std::string& page, const std::string& until = "") {
    std::vector<std::string> args = {page.front() == '/' ? page
                                                         : std::string(TESSARELLE_SOURCE_DIR) + "/" + page};
    if (!until.empty()) {
        args.push_back("--until");
        args.push_back(until);
    }
    const ProbeRun run = RunProbe(args);
    EXPECT_EQ(run.status, 0) << page;
    std::vector<Line> lines;
    std::stringstream in(run.out);
    std::string text;
    while (std::getline(in, text)) {
        lines.push_back(Fields(text));
    }
    return lines;
}

}  // namespace engine_probe
