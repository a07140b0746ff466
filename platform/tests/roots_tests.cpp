// The roots: XDG variables with their defaults under $HOME, the data files beside the executable unless
// TESSARELLE_RESOURCES names another folder, overrides for tests, and the private runtime folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/roots/roots.h"

namespace fs = std::filesystem;

namespace {

// Sets variables for one test and puts the old values back afterwards.
class Environment {
public:
    // Walks the saved values backwards because one name may be set several times. XDG_DATA_HOME,
    // set three times in one test, has saved its original state, then unset, then the first path;
    // undoing from the end finishes on the original. Going forwards would leave the first path
    // behind.
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }
    // A null value removes the variable. The old value is copied into a string before the change,
    // since the pointer from getenv may not survive setenv or unsetenv.
    void Set(const std::string& name, const char* value) {
        const char* old = getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            setenv(name.c_str(), value, 1);
        } else {
            unsetenv(name.c_str());
        }
    }

private:
    // In order of the calls to Set; nullopt marks a variable that did not exist, which is
    // different from one set to nothing.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class Roots : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the final name over the X characters in place.
        char pattern[] = "/tmp/tessarelle-roots-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        temp_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        fs::remove_all(temp_, ignored);
    }
    std::string temp_;
};

TEST_F(Roots, XdgVariablesAndTheirDefaults) {
    Environment env;
    // The slash at the end must not show up doubled in the paths expected below.
    env.Set("HOME", (temp_ + "/home/").c_str());
    env.Set("XDG_DATA_HOME", nullptr);
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_DOCUMENTS_DIR", nullptr);
    env.Set("TMPDIR", nullptr);
    EXPECT_EQ(Roots_DataHome(), temp_ + "/home/.local/share");
    EXPECT_EQ(Roots_ConfigHome(), temp_ + "/home/.config");
    EXPECT_EQ(Roots_UserDocuments(), temp_ + "/home/Documents");
    EXPECT_EQ(Roots_Temporary(), "/tmp");

    env.Set("XDG_DATA_HOME", (temp_ + "/data//").c_str());
    env.Set("XDG_CONFIG_HOME", (temp_ + "/config").c_str());
    env.Set("TMPDIR", (temp_ + "/t").c_str());
    EXPECT_EQ(Roots_DataHome(), temp_ + "/data");
    EXPECT_EQ(Roots_ConfigHome(), temp_ + "/config");
    EXPECT_EQ(Roots_Temporary(), temp_ + "/t");

    // A relative value is not a valid XDG path and is ignored.
    env.Set("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(Roots_DataHome(), temp_ + "/home/.local/share");

    // Overrides win over the environment until cleared.
    Roots_SetDataHome(temp_ + "/override/");
    Roots_SetConfigHome(temp_ + "/override-config");
    EXPECT_EQ(Roots_DataHome(), temp_ + "/override");
    EXPECT_EQ(Roots_ConfigHome(), temp_ + "/override-config");
    Roots_SetDataHome("");
    Roots_SetConfigHome("");
    EXPECT_EQ(Roots_DataHome(), temp_ + "/home/.local/share");
}

TEST_F(Roots, ResourcesAndExecutableFolder) {
    Environment env;
    // On Linux this link leads to the running binary, so the expected folder is found without the
    // roots code.
    const std::string executable = fs::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(Roots_ExecutableFolder(), executable);

    // A value inherited from the caller's shell would otherwise take the place of the default.
    env.Set("TESSARELLE_RESOURCES", nullptr);
    EXPECT_EQ(Roots_Resources(), executable + "/Resources");
    env.Set("TESSARELLE_RESOURCES", (temp_ + "/res").c_str());
    EXPECT_EQ(Roots_Resources(), temp_ + "/res");
    // The variable still names /res here, so this also shows that the override wins over it.
    Roots_SetResources(temp_ + "/mine");
    EXPECT_EQ(Roots_Resources(), temp_ + "/mine");
    Roots_SetResources("");

    // Removed again so that the resources follow the executable folder, which the next override
    // moves.
    env.Set("TESSARELLE_RESOURCES", nullptr);
    Roots_SetExecutableFolder(temp_ + "/bin");
    EXPECT_EQ(Roots_ExecutableFolder(), temp_ + "/bin");
    EXPECT_EQ(Roots_Resources(), temp_ + "/bin/Resources");
    Roots_SetExecutableFolder("");
    EXPECT_EQ(Roots_ExecutableFolder(), executable);
}

TEST_F(Roots, RuntimeFolderIsPrivate) {
    Environment env;
    env.Set("XDG_RUNTIME_DIR", (temp_ + "/run").c_str());
    EXPECT_EQ(Roots_Runtime(), temp_ + "/run");

    // The name ends in the user id: user 1000 gets tessarelle-1000.
    const std::string mine = temp_ + "/tessarelle-" + std::to_string(getuid());
    EXPECT_EQ(Roots_RuntimeFallback(temp_), mine);
    struct stat info;
    // lstat does not follow links, so the check below proves a real folder and not a link to one.
    ASSERT_EQ(lstat(mine.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(Roots_RuntimeFallback(temp_), mine);  // found again as it is

    // A folder others can enter, or a link planted in its place, is not used.
    chmod(mine.c_str(), 0755);
    EXPECT_EQ(Roots_RuntimeFallback(temp_), "");
    // The name has to be free before the link can take it; remove succeeds because the folder is
    // empty.
    fs::remove(mine);
    fs::create_directories(temp_ + "/elsewhere");
    // The target gets the accepted mode, so the refusal below comes from the link and not from the
    // permissions.
    chmod((temp_ + "/elsewhere").c_str(), 0700);
    fs::create_directory_symlink(temp_ + "/elsewhere", mine);
    EXPECT_EQ(Roots_RuntimeFallback(temp_), "");
    // Removes the link itself and leaves its target, freeing the name for a plain file.
    fs::remove(mine);
    std::ofstream(mine).put('x');
    EXPECT_EQ(Roots_RuntimeFallback(temp_), "");
}

}  // namespace
