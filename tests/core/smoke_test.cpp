/*
 * Runs the whole program once on scripted input, quitting at the first key, and checks status 1
 * and the title line.
 */
#include <gtest/gtest.h>

#include "scripted/scripted_dos.h"

TEST(program, quits_on_q) {
    scripted::reset();
    scripted::state().input = "q";
    EXPECT_EQ(scripted::run_program({"tova"}), 1);
    EXPECT_NE(scripted::state().output.find("\x1b[4;37mC:\\>*.*\x1b[0;37m 2048000fre\r\n"), std::string::npos)
        << scripted::visible(scripted::state().output);
}
