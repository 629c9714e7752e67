/*
 * Tests the local socket through which a second start hands its message to the instance already
 * running. Each fixture test gets a private runtime folder and a display number, from which both
 * sides work out the same socket path. An exchange goes message, answer, confirmation, action: the
 * handler decides at the message, but the action it returns runs after the sender has confirmed.
 * Because the channel works beside the test's own thread, the records are guarded by a mutex and
 * actions are waited for. Raw sockets play the peers that stall, give up, answer wrongly or belong
 * to another user.
 */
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
// The longest message the channel accepts, in bytes.
constexpr std::size_t Bound = 64;

// The runtime folder of a session of our own, private as the system makes it.
class PrivateSession : public ::testing::Test {
protected:
    // Has to come before a channel is opened or a message sent, as both find the folder through
    // these variables. They stay set for the whole process, so each fixture test sets them afresh.
    void SetUp() override {
        std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
        setenv("DISPLAY", ":97", 1);
    }

    // Repeats the naming rule of the channel: display ":97" gives
    // "GlyphwellChannelTest_97.socket". It stays with 97 even when a test changes DISPLAY.
    std::filesystem::path SocketPath() const {
        return folder_ / (std::string(Name) + "_97.socket");
    }

    // A channel that takes what starts with "take" and records every message it is given,
    // and each taken one once it is acted on.
    InstanceChannel Open() {
        // The callbacks hold a pointer to the fixture, so the channel must not outlive it; the
        // tests keep their channels in local variables.
        return InstanceChannel(Name, Bound,
                               [this](std::string_view message) -> InstanceChannel::Action {
                                   const std::lock_guard lock(mutex_);
                                   received_.emplace_back(message);
                                   if (!message.starts_with("take")) {
                                       // An empty action is the refusal; the sender then gets
                                       // HandOver::Refused.
                                       return {};
                                   }
                                   // The text is copied because the action runs after the handler
                                   // has returned, when the view may no longer point at anything.
                                   // The later run also lets it lock the same mutex without a
                                   // deadlock.
                                   return [this, done = std::string(message)] {
                                       const std::lock_guard actLock(mutex_);
                                       acted_.push_back(done);
                                   };
                               });
    }

    std::vector<std::string> Received() {
        const std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<std::string> Acted() {
        const std::lock_guard lock(mutex_);
        return acted_;
    }
    // The acted-on messages once there are `count` of them (the action follows the sender's
    // confirmation, a moment after the sender returns).
    std::vector<std::string> ActedOnce(std::size_t count) {
        // The 30 seconds are a ceiling, not a delay: the loop ends as soon as the count is
        // reached. When time runs out the shorter list is returned, so the caller's comparison
        // fails and shows what did arrive.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (Acted().size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        return Acted();
    }

    // A connection of our own to the instance's socket, as any program of the user's could
    // make.
    UniqueFd Connect() const {
        UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, SocketPath().c_str());
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one.
        EXPECT_EQ(::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address),
                  0);
        return socket;
    }

    testing::TemporaryFolder folder_;
    // Guards received_ and acted_, which the channel's callbacks fill while the test reads them.
    std::mutex mutex_;
    std::vector<std::string> received_;
    std::vector<std::string> acted_;
};

TEST_F(PrivateSession, TheInstanceTakesOrRefusesEachMessageAndTheSenderHearsWhich) {
    const InstanceChannel channel = Open();
    EXPECT_EQ(HandToRunningInstance(Name, "take this\n", 1s), HandOver::Taken);
    EXPECT_EQ(HandToRunningInstance(Name, "not this\n", 1s), HandOver::Refused);
    EXPECT_EQ(Received(), (std::vector<std::string>{"take this\n", "not this\n"}));
    // The refused message is in Received() but must not appear here.
    EXPECT_EQ(ActedOnce(1), std::vector<std::string>{"take this\n"});
    struct stat info {};
    // lstat looks at the entry itself, so a link to a socket elsewhere would not pass.
    ASSERT_EQ(::lstat(SocketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PrivateSession, AMessageOverTheBoundOrWithoutItsLineEndNeverReachesTheInstance) {
    const InstanceChannel channel = Open();
    // 4 + 64 + 1 = 69 bytes against a bound of 64. All three messages begin with "take", so the
    // handler would have accepted them had they reached it.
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
    // The limit lies below the 200 ms of patience to allow for timer inaccuracy. There is no upper
    // limit, since a busy machine may take longer.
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
        // Binding creates the file and closing the descriptor does not remove it, which is just
        // what a crashed instance leaves: a socket path with nobody listening.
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
    // The channel's destructor has run at the end of the block and has to take the file with it.
    EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

TEST_F(PrivateSession, AFolderOpenToOthersHoldsNoChannel) {
    // The mode becomes 0701. Permission to pass through the folder is enough for a refusal, even
    // though others still cannot list it.
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    EXPECT_THROW(Open(), Error);
}

TEST_F(PrivateSession, IdlePeersHoldUpNoOtherSender) {
    const InstanceChannel channel = Open();
    // Served one after another, eight idle peers would keep the sender past its patience.
    std::vector<UniqueFd> idle;
    // The connections stay open until the test ends because the vector owns them.
    for (int i = 0; i < 8; ++i) {
        idle.push_back(Connect());
    }
    const UniqueFd slow = Connect();
    // MSG_NOSIGNAL turns a send to a closed connection into an error; otherwise SIGPIPE would end
    // the whole test program.
    ASSERT_EQ(::send(slow.Get(), "ta", 2, MSG_NOSIGNAL), 2);  // a request that never ends
    EXPECT_EQ(HandToRunningInstance(Name, "take this\n", 1s), HandOver::Taken);
    EXPECT_EQ(ActedOnce(1), std::vector<std::string>{"take this\n"});
}

TEST_F(PrivateSession, ARequestIsActedOnOnlyWhenTheSenderConfirmsItHeardTheAnswer) {
    const InstanceChannel channel = Open();
    char answer[8] = {};
    {
        // A sender that gives up after the answer (it waited too long, say) reports a refusal:
        // the instance must not act on it.
        const UniqueFd gaveUp = Connect();
        ASSERT_EQ(::send(gaveUp.Get(), "take 1\n", 7, MSG_NOSIGNAL), 7);
        // Three bytes are "OK\n". Waiting for them proves that the instance had accepted the
        // message before the sender went away unconfirmed.
        ASSERT_EQ(::recv(gaveUp.Get(), answer, sizeof answer, 0), 3);
        EXPECT_EQ(std::string(answer, 3), "OK\n");
    }
    {
        // Something other than the confirmation is no confirmation.
        const UniqueFd wrong = Connect();
        ASSERT_EQ(::send(wrong.Get(), "take 2\n", 7, MSG_NOSIGNAL), 7);
        ASSERT_EQ(::recv(wrong.Get(), answer, sizeof answer, 0), 3);
        ASSERT_EQ(::send(wrong.Get(), "NO\n", 3, MSG_NOSIGNAL), 3);
        char end = 0;
        // Zero from recv is an orderly end of the connection, so the instance has finished with
        // this peer before the next message goes out.
        EXPECT_EQ(::recv(wrong.Get(), &end, 1, 0), 0) << "the instance closed it";
    }
    EXPECT_EQ(HandToRunningInstance(Name, "take 3\n", 1s), HandOver::Taken);
    // All three messages were accepted, but only the confirmed one was acted on.
    EXPECT_EQ(ActedOnce(1), std::vector<std::string>{"take 3\n"});
    EXPECT_EQ(Received(), (std::vector<std::string>{"take 1\n", "take 2\n", "take 3\n"}));
}

TEST_F(PrivateSession, EveryInstanceOfTheUserHearsAMessageForAll) {
    const InstanceChannel first = Open();
    // The first channel is already open and keeps its _97 socket; the second gets _98 beside it.
    setenv("DISPLAY", ":98", 1);  // another session's instance, in the same folder
    const InstanceChannel second = Open();
    {
        // A socket left by an instance that ended hears nothing and counts for nothing.
        const UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (folder_ / (std::string(Name) + "_99.socket")).c_str());
        ASSERT_EQ(::bind(stale.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    // The result counts the running instances that did not take the message: none here, although
    // the dead _99 socket lies in the same folder, and two for the refused message below.
    EXPECT_EQ(TellEveryRunningInstance(Name, "take all\n"), 0U);
    EXPECT_EQ(ActedOnce(2), (std::vector<std::string>{"take all\n", "take all\n"}));
    EXPECT_EQ(TellEveryRunningInstance(Name, "not this\n"), 2U) << "two refused it";
}

TEST(InstanceFolderChoice, ARelativeXdgValueIsIgnoredAsIfItWereNotSet) {
    const testing::TemporaryFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", "runtime", 1);
    setenv("XDG_CACHE_HOME", "cache", 1);
    // Both XDG values are relative, so the choice falls through to the home folder. With HOME
    // relative as well, nothing usable is left and the call throws.
    EXPECT_EQ(InstanceFolder(), (home / ".cache" / "glyphwell").string());
    setenv("HOME", "home", 1);
    EXPECT_THROW(static_cast<void>(InstanceFolder()), Error);
    unsetenv("XDG_CACHE_HOME");
}

TEST_F(PrivateSession, ASocketPathTooLongIsSaidByTheInstanceAndTheSenderAlike) {
    // The socket's file name has 30 characters, so with the folder name and two slashes the path
    // is over 128 bytes, more than the 108 that sun_path holds on Linux. A single name of 96 is
    // still valid for a directory.
    const std::filesystem::path deep = folder_ / std::string(96, 'r');
    std::filesystem::create_directory(deep);
    // Private like the fixture's folder, so that the length is the one thing left to complain
    // about.
    std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    const auto messageOf = [](auto call) {
        try {
            call();
        } catch (const Error& error) {
            return std::string(error.what());
        }
        // Lacks the searched word, so a call that unexpectedly succeeds fails the test.
        return std::string("(no failure)");
    };
    const std::string instance = messageOf([this] { static_cast<void>(Open()); });
    const std::string sender =
        messageOf([] { static_cast<void>(HandToRunningInstance(Name, "take\n", 100ms)); });
    EXPECT_NE(instance.find("太长"), std::string::npos) << instance;
    EXPECT_EQ(instance, sender);
}

TEST(PeerCheck, AConnectionOfThisUsersIsTheUsers) {
    // Both ends are made by this process and so belong to its user. A descriptor that cannot be
    // asked, such as -1, counts as not this user's.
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
    // With the file permissions out of the way, the check of the peer's user is what has to
    // refuse. This must follow Open(), which rejects a folder open to others.
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms::all);
    std::filesystem::permissions(SocketPath(), std::filesystem::perms::all);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _Exit on every path: a normal return would run its copies of the
    // destructors, which could remove the parent's files, and go on with the remaining tests. The
    // codes 10, 11 and 12 tell which step failed.
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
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
        // The result is ignored since the instance may already have closed the connection; what
        // counts is that no answer comes back.
        static_cast<void>(::send(socket.Get(), "take\n", 5, MSG_NOSIGNAL));
        char answer[8];
        // The instance closes the connection without a word (a reset, as the message went
        // unread).
        std::_Exit(::recv(socket.Get(), answer, sizeof answer, 0) <= 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to compare.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Received(), std::vector<std::string>{});
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_all);
    // Shows that the channel still serves its own user after turning the other one away.
    EXPECT_EQ(HandToRunningInstance(Name, "take\n", 1s), HandOver::Taken);  // the user's own
}

}  // namespace
}  // namespace glyphwell
