#include <signal.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include <array>

#include "app/StandardInput.h"

namespace glyphwell {
namespace {

constexpr std::array<int, 4> EndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal's settings before the typing was hidden, for the signal handler too.
struct termios savedSettings {};
volatile sig_atomic_t typingHidden = 0;
std::array<struct sigaction, EndingSignals.size()> savedActions{};

struct sigaction savedStopAction {};
struct sigaction savedContinueAction {};

// Shows the typing again, then ends the program as the signal would have.
void RestoreAndEnd(int signal) {
    if (typingHidden) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The settings with the typing hidden.
void HideTyping(int when) {
    struct termios hidden = savedSettings;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, when, &hidden);
}

// Ctrl+Z: the shell gets its terminal back as it was, and the program stops as the signal
// would have stopped it.
void RestoreAndStop(int) {
    const int savedErrno = errno;
    if (typingHidden) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
    }
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    ::sigemptyset(&stop);
    ::sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    ::raise(SIGTSTP);
    // Continued (fg, bg or a plain SIGCONT): RestoreAndStop is the handler again, and
    // SIGCONT's own handler has hidden the typing once more.
    struct sigaction again {};
    again.sa_handler = RestoreAndStop;
    again.sa_flags = SA_RESTART;
    ::sigemptyset(&again.sa_mask);
    ::sigaction(SIGTSTP, &again, nullptr);
    errno = savedErrno;
}

// However the program was stopped (Ctrl+Z, SIGSTOP), the shell may have shown the typing
// again meanwhile: it is hidden before anything more is read.
void HideAgain(int) {
    const int savedErrno = errno;
    if (typingHidden) {
        HideTyping(TCSANOW);
    }
    errno = savedErrno;
}

}  // namespace

void KeepMemoryPrivate() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

bool StandardInputIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

void ShowStandardInputTyping(bool shown) {
    if (!shown && !typingHidden) {
        struct termios settings {};
        if (::tcgetattr(STDIN_FILENO, &settings) != 0) {
            return;  // no terminal: nothing is echoed anyway
        }
        savedSettings = settings;
        struct sigaction action {};
        action.sa_handler = RestoreAndEnd;
        ::sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
            ::sigaction(EndingSignals[i], &action, &savedActions[i]);
        }
        struct sigaction stop {};
        stop.sa_handler = RestoreAndStop;
        stop.sa_flags = SA_RESTART;  // the read of the secret goes on after the stop
        ::sigemptyset(&stop.sa_mask);
        ::sigaction(SIGTSTP, &stop, &savedStopAction);
        struct sigaction resume {};
        resume.sa_handler = HideAgain;
        resume.sa_flags = SA_RESTART;
        ::sigemptyset(&resume.sa_mask);
        ::sigaction(SIGCONT, &resume, &savedContinueAction);
        typingHidden = 1;
        // What was typed ahead, before the prompt, was shown: it is not taken as the secret.
        HideTyping(TCSAFLUSH);
    } else if (shown && typingHidden) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
        typingHidden = 0;
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
            ::sigaction(EndingSignals[i], &savedActions[i], nullptr);
        }
        ::sigaction(SIGTSTP, &savedStopAction, nullptr);
        ::sigaction(SIGCONT, &savedContinueAction, nullptr);
    }
}

}  // namespace glyphwell
