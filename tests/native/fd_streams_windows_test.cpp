// The fd buffers' cases of Windows alone; the shared ones are in fd_streams_test.cpp.
#include "native/fd_streams.hpp"
#include "pipe.hpp"

#include <gtest/gtest.h>
#include <istream>
#include <string>

namespace {

TEST(FdInputBuffer, AFailedReadIsReportedNotTakenForTheEnd) {
    Pipe pipe;
    ASSERT_GE(pipe.writeEnd, 0);
    FdInputBuffer keyboard(pipe.writeEnd); // a pipe's write end cannot be read
    std::istream in(&keyboard);
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_NE(keyboard.error(), 0);
}

} // namespace
