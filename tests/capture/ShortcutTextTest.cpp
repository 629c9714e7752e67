/*
 * Checks how a shortcut setting becomes a key combination and how that combination is written out
 * again: as setting text, as a keysym name, as a portal trigger and inside messages. Each row of
 * the main table goes through ChooseCaptureShortcut; a row that turns the shortcut on is also
 * formatted and parsed back, so writing and reading must agree. The later tests start from
 * ParseKeyCombination, from combinations built by Keys or from raw setting text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "capture/ShortcutText.h"

namespace glyphwell {
namespace {

using Kind = ShortcutChoice::Kind;

// Four flags in a row look alike at the call, so their order has to stay that of KeyCombination: a
// swapped pair would still compile.
KeyCombination Keys(bool ctrl, bool alt, bool shift, bool super, std::string key) {
    return {ctrl, alt, shift, super, std::move(key)};
}

// One Config.ini setting (nothing: the key is missing), what it asks for, and the text the
// combination is written back as.
struct SettingCase {
    std::string name;
    std::optional<std::string> setting;
    Kind kind;
    // This and the text are compared only when the kind is On; the other rows fill them with None
    // and an empty string.
    KeyCombination combination;
    std::string text;
};

class Setting : public testing::TestWithParam<SettingCase> {};

TEST_P(Setting, ChoosesTheShortcut) {
    const SettingCase& step = GetParam();
    // A missing key must stay missing instead of turning into an empty string, since missing
    // chooses the default and empty turns the shortcut off. The view points into the test
    // parameter, which outlives the call.
    const std::optional<std::string_view> setting =
        step.setting ? std::optional<std::string_view>(*step.setting) : std::nullopt;
    const ShortcutChoice choice = ChooseCaptureShortcut(setting);
    ASSERT_EQ(choice.kind, step.kind);
    if (step.kind == Kind::On) {
        EXPECT_EQ(choice.combination, step.combination);
        // The text is the normal form, not the setting as typed: Win+Shift+O comes back as
        // Shift+Super+O.
        EXPECT_EQ(KeyCombinationText(choice.combination), step.text);
        // The text written back reads as the same combination.
        EXPECT_EQ(ParseKeyCombination(step.text), step.combination);
    }
}

const KeyCombination None{};

// Off and Invalid are kept apart: blank text or the word none, in small letters or capitals, is
// Off, while the word off is Invalid. F24 is the last function key, and F0 and F05 are refused. A
// plus sign separates parts, so Ctrl++Q has an empty one. Ctrl and Control are the same modifier,
// so naming both counts as naming it twice.
INSTANTIATE_TEST_SUITE_P(
    Table, Setting,
    testing::Values(
        SettingCase{"MissingIsTheDefault", std::nullopt, Kind::On,
                    Keys(true, true, true, false, "T"), "Ctrl+Alt+Shift+T"},
        SettingCase{"EmptyIsOff", "", Kind::Off, None, ""},
        SettingCase{"BlankIsOff", "   ", Kind::Off, None, ""},
        SettingCase{"NoneIsOff", "none", Kind::Off, None, ""},
        SettingCase{"NoneInCapitalsIsOff", " NONE ", Kind::Off, None, ""},
        SettingCase{"CtrlAltQ", "Ctrl+Alt+Q", Kind::On, Keys(true, true, false, false, "Q"),
                    "Ctrl+Alt+Q"},
        SettingCase{"AnyCaseAndSpaces", " ctrl + SHIFT+ alt +q ", Kind::On,
                    Keys(true, true, true, false, "Q"), "Ctrl+Alt+Shift+Q"},
        SettingCase{"ControlSpelledOut", "Control+Alt+7", Kind::On,
                    Keys(true, true, false, false, "7"), "Ctrl+Alt+7"},
        SettingCase{"SuperWinAndMetaAreOneKey", "Win+Shift+O", Kind::On,
                    Keys(false, false, true, true, "O"), "Shift+Super+O"},
        SettingCase{"Meta", "meta+f", Kind::On, Keys(false, false, false, true, "F"), "Super+F"},
        SettingCase{"FunctionKeyAlone", "F9", Kind::On, Keys(false, false, false, false, "F9"),
                    "F9"},
        SettingCase{"LastFunctionKey", "shift+f24", Kind::On,
                    Keys(false, false, true, false, "F24"), "Shift+F24"},
        SettingCase{"PrintAlone", "PrintScreen", Kind::On,
                    Keys(false, false, false, false, "Print"), "Print"},
        SettingCase{"NamedKeyAlias", "Ctrl+PgDown", Kind::On,
                    Keys(true, false, false, false, "PageDown"), "Ctrl+PageDown"},
        SettingCase{"SpaceWithAlt", "Alt+space", Kind::On, Keys(false, true, false, false, "Space"),
                    "Alt+Space"},
        // A key that types, without Ctrl, Alt or Super, would be taken from every program.
        SettingCase{"LetterAlone", "Q", Kind::Invalid, None, ""},
        SettingCase{"ShiftLetter", "Shift+Q", Kind::Invalid, None, ""},
        SettingCase{"ShiftSpace", "Shift+Space", Kind::Invalid, None, ""},
        SettingCase{"ModifiersOnly", "Ctrl+Alt", Kind::Invalid, None, ""},
        SettingCase{"TrailingPlus", "Ctrl+Alt+", Kind::Invalid, None, ""},
        SettingCase{"EmptyPart", "Ctrl++Q", Kind::Invalid, None, ""},
        SettingCase{"ModifierTwice", "Ctrl+Control+Q", Kind::Invalid, None, ""},
        SettingCase{"TwoKeys", "Ctrl+Q+W", Kind::Invalid, None, ""},
        SettingCase{"KeyBeforeModifier", "Q+Ctrl", Kind::Invalid, None, ""},
        SettingCase{"UnknownModifier", "Hyper+Q", Kind::Invalid, None, ""},
        SettingCase{"UnknownKey", "Ctrl+Alt+Enter", Kind::Invalid, None, ""},
        SettingCase{"NoFunctionKeyZero", "F0", Kind::Invalid, None, ""},
        SettingCase{"NoLeadingZero", "F05", Kind::Invalid, None, ""},
        SettingCase{"NoFunctionKey25", "F25", Kind::Invalid, None, ""},
        SettingCase{"PunctuationKey", "Ctrl+Alt+,", Kind::Invalid, None, ""},
        SettingCase{"FullWidthLetter", "Ctrl+Alt+Ｑ", Kind::Invalid, None, ""},
        SettingCase{"OtherWordsForOff", "off", Kind::Invalid, None, ""}),
    [](const testing::TestParamInfo<SettingCase>& param) { return param.param.name; });

// The keysym and portal trigger names of each kind of key.
TEST(ShortcutNames, KeysymsAndPortalTriggers) {
    // The keysym of a letter is lower case even with Shift held; the trigger names Shift
    // separately. Aliases are resolved first, so PgUp gives Page_Up, and Super is written LOGO in
    // a trigger.
    const struct {
        std::string setting;
        std::string keysym;
        std::string trigger;
    } cases[] = {
        {"Ctrl+Alt+Shift+T", "t", "CTRL+ALT+SHIFT+t"},
        {"Super+7", "7", "LOGO+7"},
        {"F9", "F9", "F9"},
        {"Alt+Space", "space", "ALT+space"},
        {"Ctrl+PgUp", "Page_Up", "CTRL+Page_Up"},
        {"Shift+PrintScreen", "Print", "SHIFT+Print"},
        {"Ctrl+Del", "Delete", "CTRL+Delete"},
    };
    for (const auto& step : cases) {
        const std::optional<KeyCombination> combination = ParseKeyCombination(step.setting);
        // Has to end the test on failure, because the lines below dereference the combination.
        ASSERT_TRUE(combination) << step.setting;
        EXPECT_EQ(KeysymName(*combination), step.keysym) << step.setting;
        EXPECT_EQ(PortalTriggerText(*combination), step.trigger) << step.setting;
    }
}

TEST(ShortcutMessages, NameTheShortcutAndQuoteASettingSafely) {
    EXPECT_EQ(ShortcutTakenMessage(Keys(true, true, true, false, "T")),
              "快捷键 Ctrl+Alt+Shift+T 已被其他程序占用，全局快捷键未启用");
    EXPECT_EQ(InvalidShortcutMessage(" Ctrl+Alt+Enter "),
              "快捷键设置“Ctrl+Alt+Enter”无效，全局快捷键未启用");
    // Cut at a character's edge, never inside one; bytes that are not UTF-8 are replaced.
    const std::string long_setting = std::string(39, 'x') + "键键";
    // 39 letters and two characters of three bytes each make 45 bytes. The cut falls before the
    // first of those characters, so no part of one is left, and an ellipsis marks it.
    EXPECT_EQ(InvalidShortcutMessage(long_setting),
              "快捷键设置“" + std::string(39, 'x') + "…”无效，全局快捷键未启用");
    // The byte FF never occurs in UTF-8; it comes out as EF BF BD, the encoding of U+FFFD.
    EXPECT_EQ(InvalidShortcutMessage("Ctrl+\xFF"),
              "快捷键设置“Ctrl+\xEF\xBF\xBD”无效，全局快捷键未启用");
}

}  // namespace
}  // namespace glyphwell
