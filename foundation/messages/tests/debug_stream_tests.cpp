// The debug stream: every flush empties its buffer, whether or not the debug switch is on.
#include <gtest/gtest.h>

#include "foundation/messages/debug_stream.h"

namespace {

TEST(DebugStream, FlushEmptiesTheBuffer) {
    dostream stream;
    stream << "bar " << 12;
    EXPECT_EQ(stream.rdbuf()->str(), "bar 12");
    stream << std::flush;
    EXPECT_EQ(stream.rdbuf()->str(), "");
    DebugStream_SetEnabled(true);
    stream << "page" << std::endl;
    EXPECT_EQ(stream.rdbuf()->str(), "");
    DebugStream_SetEnabled(false);
    g_DebugStream << "nothing reads this" << std::flush;
    EXPECT_EQ(g_DebugStream.rdbuf()->str(), "");
}

}  // namespace
