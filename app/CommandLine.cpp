/*
 * Turns the program's arguments into one request and carries it out without a window. Parsing
 * walks the arguments once, collecting options in any order, and checks which ones may stand
 * together only after the walk. Running then prints help or version, passes settings work on, or
 * recognises a picture and prints its lines. Failures are reported through the exit status and the
 * error stream, and the usage text takes its list of kinds from the same table that bounds the
 * kind number.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <vector>

#include "app/ProgramVersion.h"
#include "app/RecognisePictureFile.h"
#include "app/SettingsCommands.h"
#include "common/ErrorText.h"
#include "common/FileMessages.h"
#include "common/ParagraphText.h"
#include "common/ProductSettings.h"
#include "service/RecognitionKinds.h"

namespace glyphwell {
namespace {

// Kept apart from 1, so that a script can tell misunderstood arguments from a picture that could
// not be read.
constexpr int UsageStatus = 2;

// "--name=value" or "--name value": the value, taken from the next argument if need be.
std::optional<std::string_view> OptionValue(std::span<const std::string_view> arguments,
                                            std::size_t& at, std::string_view name) {
    // Call this only after IsOption has accepted arguments[at] for the same name: the substr below
    // relies on the argument being either the bare name or the name followed by '='.
    const std::string_view argument = arguments[at];
    if (argument == name) {
        if (at + 1 >= arguments.size()) {
            return std::nullopt;
        }
        // Moving the caller's index makes its loop skip the value. The next argument is taken
        // whatever it looks like, so "--recognize --help" names a picture called "--help".
        return arguments[++at];
    }
    // "--kind=2" gives "2", and "--kind=" gives an empty view rather than nothing, so callers have
    // to deal with empty values themselves.
    return argument.substr(name.size() + 1);
}

// The lines joined into paragraphs, one paragraph a line; none for no text.
std::vector<std::string> ParagraphsOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    std::vector<std::string> paragraphs;
    const std::string joined = JoinIntoParagraphs(text);
    for (std::size_t start = 0; start < joined.size();) {
        // The last paragraph may have no line end; find then gives npos and min cuts it to the
        // text's size. "ab\ncd" gives "ab" from 0 to 2, then "cd" from 3 to 5, and start becomes
        // 6, which ends the loop. A final line end adds no empty paragraph.
        const std::size_t end = std::min(joined.find('\n', start), joined.size());
        paragraphs.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return paragraphs;
}

// The '=' check keeps a longer word from passing as the option: "--kinds" is not "--kind". The
// size test comes first so that the index stays inside the argument.
bool IsOption(std::string_view argument, std::string_view name) {
    return argument == name ||
           (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
            argument[name.size()] == '=');
}

}  // namespace

std::optional<CommandLineRequest> ParseCommandLine(std::span<const std::string_view> arguments,
                                                   std::string& problem) {
    CommandLineRequest request;
    // The request alone can't show what was asked for: its action starts as Help and its kind as
    // 0, so an explicit "--kind 0" would look like no --kind at all. These flags record what was
    // really given.
    bool recognize = false;
    bool kindGiven = false;
    std::optional<CommandLineRequest::Action> settingsAction;  // --set-keys or --where
    std::string_view settingsOption;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        // Help and version win at once over whatever follows, but an error in an earlier argument
        // has already been returned by then.
        if (argument == "--help" || argument == "-h") {
            return CommandLineRequest{CommandLineRequest::Action::Help, {}, 0};
        }
        if (argument == "--version") {
            return CommandLineRequest{CommandLineRequest::Action::Version, {}, 0};
        }
        if (IsOption(argument, "--recognize")) {
            const auto value = OptionValue(arguments, at, "--recognize");
            // Covers both a missing value, with --recognize as the last argument, and an empty one
            // from "--recognize=".
            if (!value || value->empty()) {
                problem = "--recognize 后面需要图片文件名";
                return std::nullopt;
            }
            // When --recognize is repeated, the last picture replaces the earlier ones.
            request.picture = std::string(*value);
            recognize = true;
        } else if (argument == "--set-keys" || argument == "--where") {
            // A second settings option is refused even if it repeats the first; the message names
            // the one that came first.
            if (settingsAction) {
                problem = std::string(settingsOption) + " 只能单独使用";
                return std::nullopt;
            }
            settingsAction = argument == "--where" ? CommandLineRequest::Action::Where
                                                   : CommandLineRequest::Action::SetKeys;
            settingsOption = argument;
        } else if (argument == "--verbose" || argument == "-v") {
            request.verbose = true;
        } else if (argument == "--paragraph") {
            request.paragraph = true;
        } else if (IsOption(argument, "--kind")) {
            const auto value = OptionValue(arguments, at, "--kind");
            // Starting at -1 lets the range check catch failed conversions too, since from_chars
            // leaves the number untouched on an empty value or an overflow. In both cases its
            // pointer can still equal the end, so the pointer test alone would let them through.
            // "2x" fails on the pointer instead, as reading stops at the x.
            int kind = -1;
            const char* end = value ? value->data() + value->size() : nullptr;
            if (!value || std::from_chars(value->data(), end, kind).ptr != end || kind < 0 ||
                kind >= static_cast<int>(RecognitionKinds.size())) {
                problem = "--kind 后面需要 0 到 " + std::to_string(RecognitionKinds.size() - 1) +
                          " 之间的数字";
                return std::nullopt;
            }
            request.kind = kind;
            kindGiven = true;
        } else {
            problem = "不认识的参数 " + std::string(argument);
            return std::nullopt;
        }
    }
    // Tested after the loop so that "--where --verbose" and "--verbose --where" are refused alike.
    if (settingsAction) {
        if (recognize || kindGiven || request.verbose || request.paragraph) {
            problem = std::string(settingsOption) + " 只能单独使用";
            return std::nullopt;
        }
        request.action = *settingsAction;
        return request;
    }
    if (!recognize && request.paragraph) {
        problem = "--paragraph 只能与 --recognize 一起使用";
        return std::nullopt;
    }
    if (!recognize) {
        // Only one reason is reported, --kind before --verbose; the last text is also what an
        // empty argument list gets.
        problem = kindGiven         ? "--kind 只能与 --recognize 一起使用"
                  : request.verbose ? "--verbose 只能与 --recognize 一起使用"
                                    : "没有指定要做什么";
        return std::nullopt;
    }
    request.action = CommandLineRequest::Action::Recognize;
    return request;
}

std::string UsageText(std::string_view programName) {
    std::string kinds;
    // The number printed beside each kind is its index in RecognitionKinds, which is the number
    // --kind accepts, so reordering that table changes what existing command lines mean.
    for (std::size_t i = 0; i < RecognitionKinds.size(); ++i) {
        kinds += "                      " + std::to_string(i) + "  " +
                 std::string(RecognitionKinds[i].text) + "\n";
    }
    const std::string name(programName);
    return "Usage: " + name + " [PICTURE...]          open the window (with the picture; a\n" +
           "                                  running window is handed it)\n" + "       " + name +
           " --background          run with a tray icon, the window hidden\n" + "       " + name +
           " --recognize PICTURE [--kind N] [--verbose] [--paragraph]\n" + "       " + name +
           " --capture [--kind N]\n" + "       " + name + " --set-keys | --where\n" + "       " +
           name + " --help | --version\n\n" +
           "  --recognize PICTURE  print the text lines of a JPEG, PNG, GIF, BMP, WebP or TIFF\n"
           "                       file on standard output (UTF-8, one a line). With an AppID or "
           "a\n"
           "                       token in the settings files (see --where), the cloud\n"
           "                       service reads it; otherwise the built-in recogniser does\n"
           "                       and nothing is sent.\n"
           "  --kind N             the cloud service's recognition kind (default 0):\n" +
           kinds +
           "  --capture            capture a region of the screen now: its text goes on the\n"
           "                       clipboard and a notification says so. The running\n"
           "                       Glyphwell of this session does it, else one is started.\n"
           "                       With --kind N, that kind; else the window's list's.\n"
           "                       While Glyphwell runs, the shortcut Ctrl+Alt+Shift+T\n"
           "                       does the same (CaptureShortcut= in Config.ini names\n"
           "                       another; empty or none turns it off).\n"
           "  --verbose, -v        name the engine that read the picture, and why, on\n"
           "                       standard error\n"
           "  --paragraph          the lines joined into one paragraph, as the result\n"
           "                       box's 复制为一段 joins them\n"
           "  --set-keys           read the AppID and then the SecretKey from standard\n"
           "                       input, one line each (asked for on a terminal, the\n"
           "                       SecretKey not shown), save them into the Config.ini the\n"
           "                       program reads (the SecretKey protected), forget the\n"
           "                       cached token and print the file's path. An empty AppID\n"
           "                       goes back to the built-in recogniser.\n"
           "  --where              print the paths of the Config.ini and set.dat in use\n"
           "  --background         start with a tray icon (区域识别, 显示窗口, 退出) and no\n"
           "                       window; closing the window puts it back in the tray\n"
           "  --help               show this text\n"
           "  --version            show the version\n\n"
           "Exit status: 0 when the picture was read, 1 when it was not (the reason on\n"
           "standard error), 2 for arguments that are not understood.\n"
           "--set-keys and --where: 0 when done, 1 when not (the reason on standard error).\n";
}

int RunCommandLine(std::string_view programName, std::span<const std::string_view> arguments,
                   std::ostream& out, std::ostream& err, OutputTarget outTarget) {
    std::string problem;
    const std::optional<CommandLineRequest> request = ParseCommandLine(arguments, problem);
    if (!request) {
        err << programName << ": " << problem << "\n"
            << "用法请见 '" << programName << " --help'\n";
        return UsageStatus;
    }
    switch (request->action) {
        case CommandLineRequest::Action::Help:
            out << UsageText(programName);
            return 0;
        case CommandLineRequest::Action::Version:
            out << settings::ProductName << " " << ProgramVersion << "\n";
            return 0;
        case CommandLineRequest::Action::SetKeys:
            return SetKeysFromStandardInput(out, err, outTarget);
        case CommandLineRequest::Action::Where:
            return PrintSettingsPlace(out, err, outTarget);
        case CommandLineRequest::Action::Recognize:
            // Recognition is the one action that goes on below, where exceptions become an error
            // report and status 1.
            break;
    }
    try {
        // The whole result is held before anything is printed, so a recognition that throws leaves
        // standard output empty. The first stream pointer is null unless --verbose was given.
        std::vector<std::string> lines = RecognisePictureFile(
            Utf8Path(request->picture), request->kind, request->verbose ? &err : nullptr, &err);
        if (request->paragraph) {
            lines = ParagraphsOf(lines);
        }
        for (const std::string& line : lines) {
            out << TextForOutput(line, outTarget) << "\n";
        }
        // Buffered text may fail to reach its target only when it is written out, on a full disk
        // for instance. Flushing first brings such a failure into the stream's state, so the
        // status isn't 0 for output that was lost.
        out.flush();
        return out ? 0 : 1;
    } catch (...) {
        const std::optional<std::string> text = ErrorReportText(std::current_exception());
        // An exception may have no report text; the status is still 1, with nothing printed here.
        if (text) {
            err << *text << "\n";
        }
        return 1;
    }
}

}  // namespace glyphwell
