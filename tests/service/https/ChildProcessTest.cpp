// The child process that carries the HTTPS test service: on Linux through posix_spawn, on
// Windows under Wine through CreateProcessW starting the Linux Python, with sockets for
// its stdio. What the service relies on: its arguments arrive byte for byte, its output
// comes back line by line, and closing its stdin ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/HexText.h"

namespace glyphwell::testing {
namespace {

using namespace std::chrono_literals;

// Prints each argument as the hex of its UTF-8 bytes, one a line, then "end".
constexpr const char* EchoArguments =
    "import sys\n"
    "for a in sys.argv[1:]:\n"
    "    print(a.encode('utf-8', 'surrogateescape').hex())\n"
    "print('end', flush=True)\n";

TEST(ChildProcess, ArgumentsArriveByteForByte) {
    // Windows joins the arguments into one command line; these are the cases its quoting
    // rules make hard. Linux hands them over as they are.
    const std::vector<std::string> arguments = {
        "plain",  "two words", "",       "tab\there",  "quote\"inside", "\"quoted\"",
        "back\\", "back\\\\",  "a\\\"b", "\\\\server", "中文 words",    "--flag=x y"};
    std::vector<std::string> argv = {GLYPHWELL_PYTHON, "-c", EchoArguments};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess child(argv, ChildOptions{.pipeStdout = true});
    for (const std::string& argument : arguments) {
        EXPECT_EQ(child.ReadLine(30s), LowerHexText(argument)) << argument;
    }
    EXPECT_EQ(child.ReadLine(30s), "end");
    EXPECT_TRUE(child.Wait(30s).has_value());
}

TEST(ChildProcess, ClosingStdinEndsAChildThatWaitsForIt) {
    // Under Wine the child's stdin is a socket that arrives non-blocking, as the test
    // service finds it; the script makes it blocking as the service does.
    ChildProcess child({GLYPHWELL_PYTHON, "-c",
                        "import os, sys\n"
                        "os.set_blocking(0, True)\n"
                        "print('ready', flush=True)\n"
                        "data = sys.stdin.buffer.read()\n"
                        "print('read', len(data), flush=True)\n"},
                       ChildOptions{.pipeStdin = true, .pipeStdout = true});
    EXPECT_EQ(child.ReadLine(30s), "ready");
    EXPECT_FALSE(child.Wait(300ms).has_value());  // still waiting for its input
    child.CloseStdin();
    EXPECT_EQ(child.ReadLine(30s), "read 0");
    EXPECT_TRUE(child.Wait(30s).has_value());
}

TEST(ChildProcess, OutputEndingBeforeALineIsAnError) {
    ChildProcess child({GLYPHWELL_PYTHON, "-c", "print('no newline', end='')"},
                       ChildOptions{.pipeStdout = true});
    EXPECT_THROW(child.ReadLine(30s), std::runtime_error);
}

TEST(ChildProcess, AProgramThatCannotStartIsAnError) {
    EXPECT_THROW(
        ChildProcess({"/nonexistent/glyphwell-no-such-program"}, ChildOptions{.pipeStdout = true}),
        std::runtime_error);
}

}  // namespace
}  // namespace glyphwell::testing
