#pragma once

#include <istream>
#include <ostream>

#include "app/KeyEntry.h"
#include "app/OutputText.h"

// --set-keys and --where: the settings files of this run (store/SettingsPlace.h), the same
// ones the window reads.
namespace glyphwell {

// Reads the keys from `in` (KeyEntry.h ReadKeys; `prompts` when it is a terminal) and saves
// them as the window's "保存配置" does, the SecretKey protected, into this run's Config.ini;
// then forgets the cached token, which belongs to the old keys (an empty AppID with no token
// is the built-in recogniser). Prints the settings file's path on `out` and returns 0. Any
// failure: its message on `err` and 1; a Config.ini that cannot be written is left as it
// was, and the token cache with it.
int SetKeys(std::istream& in, KeyPrompts* prompts, std::ostream& out, std::ostream& err,
            OutputTarget outTarget);

// The same with standard input, asking on standard error when it is a terminal.
int SetKeysFromStandardInput(std::ostream& out, std::ostream& err, OutputTarget outTarget);

// Prints the paths of this run's Config.ini and set.dat, one a line, and returns 0; 1 with
// the message on `err` when they have no place. Makes nothing.
int PrintSettingsPlace(std::ostream& out, std::ostream& err, OutputTarget outTarget);

}  // namespace glyphwell
