#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/InstanceChannel.h"
#include "app/InstanceFolder.h"
#include "common/Errors.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view Name = "GlyphwellChannelTest";
constexpr std::size_t Bound = 64;

// The runtime folder of a session of our own, private as the system makes it.
class PrivateSession : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
        setenv("DISPLAY", ":97", 1);
    }

    std::filesystem::path SocketPath() const {
        return folder_ / (std::string(Name) + "_97.socket");
    }

    // A channel that takes what starts with "take" and records every message it is given.
    InstanceChannel Open() {
        return InstanceChannel(Name, Bound, [this](std::string_view message) {
            const std::lock_guard lock(mutex_);
            received_.emplace_back(message);
            return message.starts_with("take");
        });
    }

    std::vector<std::string> Received() {
        const std::lock_guard lock(mutex_);
        return received_;
    }

    testing::TemporaryFolder folder_;
    std::mutex mutex_;
    std::vector<std::string> received_;
};

TEST_F(PrivateSession, TheInstanceTakesOrRefusesEachMessageAndTheSenderHearsWhich) {
    const InstanceChannel channel = Open();
    EXPECT_EQ(HandToRunningInstance(Name, "take this\n", 1s), HandOver::Taken);
    EXPECT_EQ(HandToRunningInstance(Name, "not this\n", 1s), HandOver::Refused);
    EXPECT_EQ(Received(), (std::vector<std::string>{"take this\n", "not this\n"}));
    struct stat info {};
    ASSERT_EQ(::lstat(SocketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PrivateSession, AMessageOverTheBoundOrWithoutItsLineEndNeverReachesTheInstance) {
    const InstanceChannel channel = Open();
    EXPECT_EQ(HandToRunningInstance(Name, "take" + std::string(Bound, 'x') + "\n", 1s),
              HandOver::Refused);
    EXPECT_EQ(HandToRunningInstance(Name, "take this", 1s), HandOver::Refused);
    EXPECT_EQ(HandToRunningInstance(Name, "take\nand more\n", 1s), HandOver::Refused);
    EXPECT_EQ(Received(), std::vector<std::string>{});
    // The channel goes on.
    EXPECT_EQ(HandToRunningInstance(Name, "take\n", 1s), HandOver::Taken);
}

TEST_F(PrivateSession, WithoutAnInstanceTheSenderGivesUpAfterItsPatience) {
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(HandToRunningInstance(Name, "take\n", 200ms), HandOver::NoInstance);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 150ms);
}

TEST_F(PrivateSession, TheSenderWaitsForAnInstanceThatOpensItsChannelLate) {
    auto sent =
        std::async(std::launch::async, [] { return HandToRunningInstance(Name, "take\n", 10s); });
    // Until the channel opens the sender keeps trying.
    EXPECT_EQ(sent.wait_for(200ms), std::future_status::timeout);
    const InstanceChannel channel = Open();
    EXPECT_EQ(sent.get(), HandOver::Taken);
}

TEST_F(PrivateSession, ASocketLeftByAnInstanceThatCrashedIsReplacedAndTheLastOneIsRemoved) {
    {
        const UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, SocketPath().c_str());
        ASSERT_EQ(::bind(stale.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    {
        const InstanceChannel channel = Open();
        EXPECT_EQ(HandToRunningInstance(Name, "take\n", 1s), HandOver::Taken);
    }
    EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

TEST_F(PrivateSession, AFolderOpenToOthersHoldsNoChannel) {
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    EXPECT_THROW(Open(), Error);
}

TEST(PeerCheck, AConnectionOfThisUsersIsTheUsers) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const UniqueFd one(pair[0]);
    const UniqueFd other(pair[1]);
    EXPECT_TRUE(PeerIsThisUser(one.Get()));
    EXPECT_FALSE(PeerIsThisUser(-1));
}

// Another user who reaches the socket (its folder opened to everyone on purpose here) is
// answered nothing, and the instance never sees the message. Needs root to be another user.
TEST_F(PrivateSession, AnotherUsersConnectionIsRefusedUnread) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can connect as another user";
    }
    const InstanceChannel channel = Open();
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms::all);
    std::filesystem::permissions(SocketPath(), std::filesystem::perms::all);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            std::_Exit(10);
        }
        const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, SocketPath().c_str());
        if (::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::_Exit(11);
        }
        static_cast<void>(::send(socket.Get(), "take\n", 5, MSG_NOSIGNAL));
        char answer[8];
        // The instance closes the connection without a word (a reset, as the message went
        // unread).
        std::_Exit(::recv(socket.Get(), answer, sizeof answer, 0) <= 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Received(), std::vector<std::string>{});
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(HandToRunningInstance(Name, "take\n", 1s), HandOver::Taken);  // the user's own
}

}  // namespace
}  // namespace glyphwell
