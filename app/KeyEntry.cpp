/*
 * Reads the two keys from a stream, one per line, with or without prompts. ReadKeys takes both
 * lines through ReadLine, which tells an empty line from ended input, and passes them through
 * Trimmed. HiddenTyping brackets the prompt and the read of the second key, so its destructor
 * restores the typing even when ReadLine throws.
 */
#include "app/KeyEntry.h"

#include <optional>
#include <string>

#include "common/Errors.h"

namespace glyphwell {
namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Blanks = " \t";

// One line without its end; nothing when the input had ended before it.
std::optional<std::string> ReadLine(std::istream& in) {
    std::string line;
    // Set by any byte, even a lone line end, so "\n" gives an empty line and only input that has
    // ended gives nothing.
    bool any = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        any = true;
        if (c == '\n') {
            break;
        }
        // Tested before the byte is added: 4096 bytes pass and the next one throws, so endless
        // input cannot grow the string. The line end is not counted, but a carriage return before
        // it is.
        if (line.size() == MaxKeyLineBytes) {
            throw Error("--set-keys：标准输入中有一行超过 " + std::to_string(MaxKeyLineBytes) +
                        " 字节，不可能是密钥");
        }
        line += static_cast<char>(c);
    }
    if (!any) {
        return std::nullopt;
    }
    if (line.ends_with('\r')) {
        line.pop_back();
    }
    return line;
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // For " ab\t" first is 1 and the last non-blank is 2, so 2 - 1 + 1 = 2 characters are kept.
    return std::string(text.substr(first, text.find_last_not_of(Blanks) - first + 1));
}

std::string EndedBefore(std::string_view key) {
    return "--set-keys 从标准输入依次读取 AppID 和 SecretKey，各占一行：输入在 " +
           std::string(key) + " 那一行之前就结束了";
}

// Typing shown again when the hidden line is read, or when reading it fails.
class HiddenTyping {
public:
    explicit HiddenTyping(KeyPrompts& prompts) : prompts_(prompts) { prompts_.HideTyping(); }
    ~HiddenTyping() { prompts_.ShowTyping(); }
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;

private:
    KeyPrompts& prompts_;
};

}  // namespace

Credentials ReadKeys(std::istream& in, KeyPrompts* prompts) {
    if (prompts != nullptr) {
        prompts->Ask("AppID: ");
    }
    std::optional<std::string> appId = ReadLine(in);
    if (!appId) {
        throw Error(EndedBefore("AppID"));
    }
    // Removed before trimming, since Trimmed would stop at the mark and leave the blanks behind
    // it.
    if (appId->starts_with(Utf8Mark)) {
        appId->erase(0, Utf8Mark.size());
    }
    Credentials keys{Trimmed(*appId), {}};

    std::optional<std::string> secretKey;
    if (prompts != nullptr) {
        // Hidden before the prompt shows, so that nothing typed after it is ever echoed.
        const HiddenTyping hidden(*prompts);
        prompts->Ask("SecretKey: ");
        secretKey = ReadLine(in);
    } else {
        secretKey = ReadLine(in);
    }
    // With an empty AppID a missing second line is no error; value_or below makes it an empty
    // SecretKey.
    if (!secretKey && !keys.appId.empty()) {
        throw Error(EndedBefore("SecretKey"));
    }
    keys.secretKey = Trimmed(secretKey.value_or(std::string()));
    return keys;
}

}  // namespace glyphwell
