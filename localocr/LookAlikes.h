#pragma once

#include <vector>

#include "localocr/LineReading.h"

namespace glyphwell {

// Characters that look alike in many screen fonts (l, 1, I and |; O, o and 0) chosen from
// their neighbours inside a run of letters and digits: a digit between two lower-case
// letters is an l ("fi1e"), a letter between two digits a digit ("2O24"), a zero inside an
// upper-case word an O. At the ends of a run the neighbours say less, so there the choice
// changes only when the recogniser itself held the other look-alike a close second
// ("zramct1" read with "l" next). Camel-case words keep their I ("getId"). First,
// full-width letters and digits become ASCII, and full-width punctuation too unless it
// stands beside CJK text ("Ｆｉｌｅ，ｅｄｉｔ" is "File,edit"; "版本：2" keeps its colon); and
// three mixed strokes standing alone ("1I1") are a Python string's quotes, and a Greek
// theta outside Greek words is a zero ("count = θ").
void ChooseLookAlikes(std::vector<PlacedCharacter>& characters);

}  // namespace glyphwell
