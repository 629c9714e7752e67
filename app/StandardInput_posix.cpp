#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>

#include "app/StandardInput.h"

namespace glyphwell {
namespace {

constexpr std::array<int, 4> EndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal's settings before the typing was hidden, for the signal handler too.
struct termios savedSettings {};
volatile sig_atomic_t typingHidden = 0;
std::array<struct sigaction, EndingSignals.size()> savedActions{};

// Shows the typing again, then ends the program as the signal would have.
void RestoreAndEnd(int signal) {
    if (typingHidden) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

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
        typingHidden = 1;
        settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // What was typed ahead, before the prompt, was shown: it is not taken as the secret.
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings);
    } else if (shown && typingHidden) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
        typingHidden = 0;
        for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
            ::sigaction(EndingSignals[i], &savedActions[i], nullptr);
        }
    }
}

}  // namespace glyphwell
